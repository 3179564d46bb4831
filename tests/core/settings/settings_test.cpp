// Settings: defaults, stored value encoding, save order and the maximized placement rule.
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mirvane {
namespace {

const SettingsContext kContext{"C:\\Tools\\ミルベイン\\", "C:\\WINDOWS"};

// Written out by hand instead of asking DefaultSettings, so a changed default fails a test. Fields
// not set here are expected to be false, zero or empty.
StoredSettings ExpectedDefaults() {
  StoredSettings d;
  // The placement's third and fourth values are height and width, in that order, as the save order
  // below shows; the last is the splitter position stored as HSpl.
  d.window = {false, false, false, {"ＭＳ Ｐゴシック", 9, false, false}, {0, 0, 300, 250, false, 150}};
  Settings& s = d.settings;
  s.Active = "ALT+A";
  s.PopupR = "ALT+C";
  s.AutoPaste = true;
  s.SaveText = true;
  s.EditExText = "C:\\WINDOWS\\Notepad.EXE";
  s.EditExGraphic = "C:\\WINDOWS\\Pbrush.EXE";
  s.MaxTCnt = 50;
  s.MultiEnter = true;
  s.Infu = ">";
  s.MaxGCnt = 30;
  s.GraClip = true;
  s.JPG = 90;
  s.MaxMCnt = 30;
  s.MaxmnuLen = 40;
  s.RireAdd = true;
  s.GetCusFile = "C:\\Tools\\ミルベイン\\Mirvane.txt";
  s.AutoFile = "AtCp";
  s.AutoBmpex = 1;
  s.OverFg = true;
  s.DropFold = "[DIR]";
  s.DropFile = "[FILE]";
  s.ActClick = 1;
  s.ExcludeApps = kDefaultExcludedApps;
  return d;
}

// Every field away from its default, so a value written or read under the
// wrong name or type shows up.
StoredSettings Changed() {
  StoredSettings c;
  // The maximized flag stays false. With it true, saving leaves out the bounds, and -8, 20, 480
  // and 640 would not come back on loading.
  c.window = {true, true, true, {"ＭＳ 明朝", 12, true, true}, {-8, 20, 480, 640, false, 222}};
  Settings& s = c.settings;
  s.Active = "Ctrl+Alt+Z";
  s.PopupR = "Shift+Ctrl+F5";
  s.PopupS = "Alt+S";
  s.ClipViewStop = true;
  s.AppIcon = true;
  s.AutoPaste = false;
  s.PasteMode = 1;
  s.SaveText = false;
  s.SaveGraphic = true;
  s.AutoDir = "D:\\保存";
  s.EditExText = "C:\\ed.exe";
  s.EditExGraphic = "C:\\paint.exe";
  s.MaxTCnt = 120;
  s.MultiEnter = false;
  s.MultiLine = "----";
  s.Infu = "｜";
  s.InfuE = "<";
  s.SetCur = true;
  s.PasteFormats = true;
  s.MaxGCnt = 10;
  s.GraClip = false;
  s.JPG = 75;
  s.MaxMCnt = 25;
  s.MaxmnuLen = 60;
  s.PopupDspMode = 1;
  s.RireAdd = false;
  s.GetCusNo = 2;
  s.GetCusFile = "E:\\定型文2.txt";
  // The last name contains a character whose second byte equals a backslash, so the value must
  // pass through the store without being treated as an escape or a separator.
  s.GetUserFile = {"E:\\定型文1.txt", "E:\\定型文2.txt", "E:\\ソ.txt"};
  s.AutoFile = "Cap";
  s.AutoBmpex = 6;
  s.OverFg = false;
  s.WordSkip = true;
  s.DropFold = "<D>";
  s.DropFile = "<F>";
  s.ActClick = 3;
  s.ActDblClick = 2;
  s.ExcludeApps = "pw.exe;ソフト.exe";
  return c;
}

TEST(Settings, EmptyStoreLoadsEveryDefaultAndWritesNothing) {
  MemorySettingsStore store;
  EXPECT_EQ(LoadSettings(store, kContext), ExpectedDefaults());
  EXPECT_EQ(DefaultSettings(kContext), ExpectedDefaults());
  // Checked after the load: reading from an empty store falls back to defaults in memory and does
  // not write them back.
  EXPECT_TRUE(store.Writes().empty());
}

TEST(Settings, SaveThenLoadGivesBackEveryField) {
  MemorySettingsStore store;
  const StoredSettings changed = Changed();
  // The trip alone would not notice a value name changed in both saving and loading at once. The
  // exact list in the next test does.
  SaveSettings(store, changed.settings, changed.window);
  EXPECT_EQ(LoadSettings(store, kContext), changed);
}

TEST(Settings, SaveWritesEveryValueInOrderWithItsEncoding) {
  MemorySettingsStore store;
  const StoredSettings d = ExpectedDefaults();
  SaveSettings(store, d.settings, d.window);
  using W = MemorySettingsStore::Write;
  // The comparison covers section, name, text and order. Booleans are stored as 1 or 0 and numbers
  // as decimal text. Odd spellings such as Latalic and Postin are part of the stored format: under
  // any other name, values already saved would no longer be found. HSpl and WinState come before
  // the bounds, and a maximized save ends after those two.
  const std::vector<W> expected = {
      {"Window", "WinTop", "0"},
      {"Window", "Inyo", "0"},
      {"Window", "Preview", "0"},
      {"HotKey", "Active", "ALT+A"},
      {"HotKey", "PopupR", "ALT+C"},
      {"HotKey", "PopupS", ""},
      {"HotKey", "PopupF", ""},
      {"Option", "ClipViewStop", "0"},
      {"Option", "AppIcon", "0"},
      {"Option", "AutoPaste", "1"},
      {"Option", "PasteMode", "0"},
      {"Option", "SaveText", "1"},
      {"Option", "SaveGraphic", "0"},
      {"Option", "AutoDir", ""},
      {"Option", "EditExText", "C:\\WINDOWS\\Notepad.EXE"},
      {"Option", "EditExGraphic", "C:\\WINDOWS\\Pbrush.EXE"},
      {"Option", "MaxTCnt", "50"},
      {"Option", "MultiEnter", "1"},
      {"Option", "MultiLine", ""},
      {"Option", "Infu", ">"},
      {"Option", "InfuE", ""},
      {"Option", "SetCur", "0"},
      {"Option", "PasteFormats", "0"},
      {"Option", "MaxGCnt", "30"},
      {"Option", "GraClip", "1"},
      {"Option", "JPG", "90"},
      {"Option", "MaxMCnt", "30"},
      {"Option", "MaxmnuLen", "40"},
      {"Option", "PopupDspMode", "0"},
      {"Option", "RireAdd", "1"},
      {"Option", "GetCusNo", "0"},
      {"Option", "GetCusFile", "C:\\Tools\\ミルベイン\\Mirvane.txt"},
      {"Option", "GetUserFile1", ""},
      {"Option", "GetUserFile2", ""},
      {"Option", "GetUserFile3", ""},
      {"Option", "AutoFile", "AtCp"},
      {"Option", "AutoBmpex", "1"},
      {"Option", "OverFg", "1"},
      {"Option", "WordSkip", "0"},
      {"Option", "DropFold", "[DIR]"},
      {"Option", "DropFile", "[FILE]"},
      {"Option", "ActClick", "1"},
      {"Option", "ActDblClick", "0"},
      {"Option", "ExcludeApps", kDefaultExcludedApps},
      {"Font", "Name", "ＭＳ Ｐゴシック"},
      {"Font", "Size", "9"},
      {"Font", "Bold", "0"},
      {"Font", "Latalic", "0"},
      {"Postin", "HSpl", "150"},
      {"Postin", "WinState", "0"},
      {"Postin", "Left", "0"},
      {"Postin", "Top", "0"},
      {"Postin", "Height", "300"},
      {"Postin", "Width", "250"},
  };
  EXPECT_EQ(store.Writes(), expected);
}

TEST(Settings, MaximizedSaveKeepsTheEarlierBounds) {
  MemorySettingsStore store;
  StoredSettings first = Changed();
  SaveSettings(store, first.settings, first.window);
  // Empties only the log of writes. The stored values remain, which the final load depends on.
  store.ClearWrites();

  StoredSettings second = first;
  // These bounds describe the maximized window. They must not reach the store, or the size to
  // restore to would be lost.
  second.window.placement = {0, 0, 900, 1200, true, 180};
  SaveSettings(store, second.settings, second.window);

  const auto& writes = store.Writes();
  // Stops the test here if there are fewer than two writes; size() - 2 is unsigned and would wrap
  // to a huge index.
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[writes.size() - 2], (MemorySettingsStore::Write{"Postin", "HSpl", "180"}));
  EXPECT_EQ(writes.back(), (MemorySettingsStore::Write{"Postin", "WinState", "1"}));
  // The result mixes two saves: bounds from the first, maximized flag and splitter 180 from the
  // second.
  EXPECT_EQ(LoadSettings(store, kContext).window.placement, (WindowPlacement{-8, 20, 480, 640, true, 180}));
}

// Each text is read once as a number and twice as a boolean. The two booleans have opposite
// defaults, so unreadable text (true, false) can be told from a stored nonzero (true, true) and a
// stored zero (false, false).
TEST(Settings, StoredTextsReadAsIntegersAndBooleans) {
  struct Case {
    const char* stored;
    std::int32_t jpg;  // default 90
    bool autoPaste;    // default true
    bool appIcon;      // default false
  };
  // Hexadecimal may begin with 0x, 0X or $, after an optional sign, and may fill all 32 bits:
  // 0xFFFFFFFF wraps to -1, while 0x100000000 needs a 33rd bit and gives the default. Decimal does
  // not wrap, so 2147483648 gives the default too. A blank before or after the digits makes the
  // text unreadable. JPG has no lower limit on loading, so 0 and -5 come through.
  const Case cases[] = {
      {"2", 2, true, true},
      {"0", 0, false, false},
      {"-5", -5, true, true},
      {"+7", 7, true, true},
      {"0x1E", 30, true, true},
      {"0X1e", 30, true, true},
      {"$1E", 30, true, true},
      {"-$1E", -30, true, true},
      {"0xFFFFFFFF", -1, true, true},
      {"abc", 90, true, false},
      {"", 90, true, false},
      {"0x", 90, true, false},
      {"0x1G", 90, true, false},
      {"$", 90, true, false},
      {"-", 90, true, false},
      {" 5", 90, true, false},
      {"5 ", 90, true, false},
      {"2147483647", 2147483647, true, true},
      {"-2147483648", INT32_MIN, true, true},
      {"2147483648", 90, true, false},
      {"0x100000000", 90, true, false},
  };
  for (const Case& c : cases) {
    MemorySettingsStore store;
    store.Set("Option", "JPG", c.stored);
    store.Set("Option", "AutoPaste", c.stored);
    store.Set("Option", "AppIcon", c.stored);
    const Settings s = LoadSettings(store, kContext).settings;
    EXPECT_EQ(s.JPG, c.jpg) << '"' << c.stored << '"';
    EXPECT_EQ(s.AutoPaste, c.autoPaste) << '"' << c.stored << '"';
    EXPECT_EQ(s.AppIcon, c.appIcon) << '"' << c.stored << '"';
  }
}

// A limit that parses but is below 1 is replaced by the default, not raised to 1 as the options
// dialog does. There is no upper limit on loading: 2147483647 is kept.
TEST(Settings, ListLimitsBelowOneReadAsTheirDefaults) {
  struct Case {
    const char* stored;
    std::int32_t maxTCnt;  // default 50
    std::int32_t maxGCnt;  // default 30
  };
  // One text serves both settings, whose defaults differ, so 50 and 30 prove that each falls back
  // to its own.
  const Case cases[] = {
      {"1", 1, 1},
      {"0", 50, 30},
      {"-5", 50, 30},
      {"-$1E", 50, 30},
      {"0xFFFFFFFF", 50, 30},
      {"-2147483648", 50, 30},
      {"0x7FFFFFFF", 2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    MemorySettingsStore store;
    store.Set("Option", "MaxTCnt", c.stored);
    store.Set("Option", "MaxGCnt", c.stored);
    const Settings s = LoadSettings(store, kContext).settings;
    EXPECT_EQ(s.MaxTCnt, c.maxTCnt) << '"' << c.stored << '"';
    EXPECT_EQ(s.MaxGCnt, c.maxGCnt) << '"' << c.stored << '"';
  }
}

// A value stored as empty is not the same as a missing one: AutoFile stays empty and does not turn
// into AtCp. GetCusFile is the exception, because an empty path there is replaced by the standard
// file's.
TEST(Settings, EmptyStringsStayEmptyExceptTheCurrentCustomFile) {
  MemorySettingsStore store;
  store.Set("Option", "AutoFile", "");
  store.Set("Option", "Infu", "");
  store.Set("HotKey", "PopupR", "");
  store.Set("Option", "GetCusFile", "");
  const Settings s = LoadSettings(store, kContext).settings;
  EXPECT_EQ(s.AutoFile, "");
  EXPECT_EQ(s.Infu, "");
  EXPECT_EQ(s.PopupR, "");
  EXPECT_EQ(s.GetCusFile, "C:\\Tools\\ミルベイン\\Mirvane.txt");
}

TEST(Settings, StoreFailuresPropagate) {
  MemorySettingsStore store;
  // MaxTCnt sits in the middle of the save order, so values both before and after it show where
  // saving stopped.
  store.FailWrites("Option", "MaxTCnt", "アクセスが拒否されました。");
  const StoredSettings d = ExpectedDefaults();
  try {
    SaveSettings(store, d.settings, d.window);
    // Reached only if nothing was thrown. It records the failure and returns from the test, so the
    // catch below plays no part.
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_STREQ(e.what(), "アクセスが拒否されました。");
  }
  ASSERT_FALSE(store.Writes().empty());
  // EditExGraphic comes just before MaxTCnt. The failed write is not logged, earlier writes stay
  // in the store, and later ones such as HSpl are not attempted.
  EXPECT_EQ(store.Writes().back().name, "EditExGraphic");
  EXPECT_FALSE(store.Get("Postin", "HSpl"));

  MemorySettingsStore reading;
  reading.FailReads("Font", "Size");
  // A read that fails is an error, unlike a missing value: it must not quietly become the default
  // size.
  EXPECT_THROW(LoadSettings(reading, kContext), PlatformError);
}

TEST(Settings, TheDefaultPictureEditorIsKnownInAnyCase) {
  EXPECT_EQ(DefaultPictureEditor(kContext), "C:\\WINDOWS\\Pbrush.EXE");
  EXPECT_EQ(DefaultSettings(kContext).settings.EditExGraphic, DefaultPictureEditor(kContext));
  // The whole path counts, with case ignored: one extra character at the end, or the same file
  // name in another folder, makes it a different editor.
  EXPECT_TRUE(IsDefaultPictureEditor("c:\\windows\\PBRUSH.exe", kContext));
  EXPECT_FALSE(IsDefaultPictureEditor("C:\\WINDOWS\\Pbrush.EXE2", kContext));
  EXPECT_FALSE(IsDefaultPictureEditor("C:\\Tools\\Pbrush.EXE", kContext));
  EXPECT_FALSE(IsDefaultPictureEditor("", kContext));
}

}  // namespace
}  // namespace mirvane
