// Item saves and numbered series: dialog set-ups, the overwrite question, names, numbers and failures.
#include "core/files/continuous_save.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/files/item_save.h"
#include "core/files/memory_file_system.h"
#include "core/history/history_files.h"
#include "core/pictures/bmp_file.h"
#include "core/pictures/jpeg_codec.h"
#include "core/pictures/picture_file.h"
#include "core/pictures/png_codec.h"
#include "list_test_support.h"

namespace mirvane {
namespace {

using testing::Limits;
using testing::MakeTexts;

// Ends in a backslash, while World creates the folder without one; the folder check in Context
// evens out the difference.
constexpr const char* kProgram = "C:\\Prog\\";

// Answers are set before the call, and everything asked or shown is logged for checking after it.
class FakePrompts : public SavePrompts {
 public:
  std::optional<ChosenFile> AskFileName(const SaveDialogRequest& request) override {
    requests.push_back(request);
    // An empty queue answers like a cancelled dialog, the same as a nullopt put there on purpose.
    // The answer is copied out before pop_front destroys the entry.
    std::optional<ChosenFile> answer = names.empty() ? std::nullopt : names.front();
    if (!names.empty()) names.pop_front();
    return answer;
  }
  // The question is stored as a string of its own, since the view need not outlive the call.
  bool AskOverwrite(std::string_view question) override {
    questions.emplace_back(question);
    return overwrite;
  }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  // busyChanges shows how often the cursor was switched, busy where it ended, which is what counts
  // after an exception.
  void SetBusy(bool on) override {
    busyChanges.push_back(on);
    busy = on;
  }

  std::deque<std::optional<ChosenFile>> names;
  // The default answer is No, so a test that expects a file to be replaced must say so.
  bool overwrite = false;
  std::vector<SaveDialogRequest> requests;
  std::vector<std::string> questions;
  std::vector<std::string> messages;
  std::vector<bool> busyChanges;
  bool busy = false;
};

// Gives a plain white picture of the metafile's own size without looking at its bytes, so the
// made-up metafiles here can be rendered.
class FakeRenderer : public MetafileRenderer {
 public:
  DibImage Render(const Metafile& m) const override {
    DibImage d;
    d.width = m.width;
    d.height = m.height;
    d.pixels.assign(d.Stride() * static_cast<std::size_t>(d.height), 0xFF);
    return d;
  }
};

// Four pixels by two, with every byte, row padding included, set to the shade, so that pictures
// can be told apart after a save.
DibImage SmallBitmap(std::uint8_t shade) {
  DibImage d;
  d.width = 4;
  d.height = 2;
  d.pixels.assign(d.Stride() * 2, shade);
  return d;
}

// The four bytes are no real metafile. That is enough because a save writes them out as held, and
// the tag in the last byte shows which item was written.
Picture SomeMetafile(std::uint8_t tag) {
  Metafile m;
  m.bytes = {1, 2, 3, tag};
  m.width = 8;
  m.height = 4;
  return Picture{m};
}

// A program folder, the default series settings and the fakes, wired into a context.
struct World {
  // The defaults the series tests start from: a set AutoFile, so no dialog opens, and overwriting
  // from number one.
  World() {
    fs.CreateDirectories("C:\\Prog");
    settings.AutoFile = "AtCp";
    settings.OverFg = true;
    settings.AutoBmpex = kFormatDevice;
    settings.JPG = 90;
  }
  // The context works on this World's own members: tests change settings after calling this and
  // the save sees the change. The folder check holds this pointer, so a context must not outlive
  // its World.
  SaveContext Context() {
    return SaveContext{fs,
                       prompts,
                       dialog,
                       renderer,
                       [this](const std::string& path) {
                         // One closing backslash is cut, so "C:\Save\" is looked up as "C:\Save".
                         // The test for empty comes first because back() on an empty string is
                         // undefined.
                         std::string p = path;
                         if (!p.empty() && p.back() == '\\') p.pop_back();
                         return fs.FolderExists(p);
                       },
                       settings,
                       kProgram};
  }
  MemoryFileSystem fs;
  FakePrompts prompts;
  SaveDialogState dialog;
  FakeRenderer renderer;
  Settings settings;
};

// The blanks inside a description belong to it and must survive the split; only the bar separates.
TEST(SaveDialogSetups, FiltersSplitIntoTheirEntriesWithTheirBlanks) {
  const auto bitmap = SplitFilter(SaveDialogSetupOf(SaveSetup::BitmapItem).filter);
  // Guards the loop below, which indexes the eight expected descriptions by the number of entries
  // found.
  ASSERT_EQ(bitmap.size(), 8u);
  const std::vector<std::string> descriptions = {"ﾃﾞﾊﾞｲｽ ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)", "白黒   ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)",
                                                 "16色   ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)", "256色  ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)",
                                                 "24ﾋﾞｯﾄ ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)", "JPG ﾌｧｲﾙ       (*.Jpg)",
                                                 "すべてのﾌｧｲﾙ (*.*)",      "PNG ﾌｧｲﾙ       (*.png)"};
  for (std::size_t i = 0; i < bitmap.size(); ++i) {
    EXPECT_EQ(bitmap[i].first, descriptions[i]);
    // Counted from 0 here, while a filterIndex counts from 1: the JPG entry at i = 5 is filter
    // index 6.
    EXPECT_EQ(bitmap[i].second, i == 5 ? "*.jpg" : i == 6 ? "*.*" : i == 7 ? "*.png" : "*.bmp");
  }
  EXPECT_EQ(SplitFilter(SaveDialogSetupOf(SaveSetup::Text).filter),
            (std::vector<std::pair<std::string, std::string>>{{"ﾃｷｽﾄﾌｧｲﾙ (*.txt)", "*.txt"},
                                                              {"すべてのﾌｧｲﾙ (*.*)", "*.*"}}));
  EXPECT_EQ(SplitFilter(SaveDialogSetupOf(SaveSetup::MetafileSeries).filter),
            (std::vector<std::pair<std::string, std::string>>{{"ｴﾝﾊﾝｽﾄﾞﾒﾀﾌｧｲﾙ (*.emf)", "*.emf"},
                                                              {"すべてのﾌｧｲﾙ (*.*)", "*.*"}}));
  // "ポ" ends in the byte of "|": it must stay whole.
  EXPECT_EQ(SplitFilter("ポ|*.a"), (std::vector<std::pair<std::string, std::string>>{{"ポ", "*.a"}}));
}

// One state goes through all the calls, so each check depends on those before it.
TEST(SaveDialogSetups, EachSetupKeepsOrResetsTheFilterIndexAndFolderAsTheDialogDid) {
  SaveDialogState state;
  SaveDialogRequest r = state.Prepare(SaveSetup::BitmapSeries, "C:\\Auto");
  EXPECT_EQ(r.filterIndex, 1);
  EXPECT_EQ(r.initialDir, "");  // never set yet: the platform's default folder
  // Records the entry the user picked. Set-ups that keep the index show 6 from here on, until one
  // puts it back to 1.
  state.Chosen(6);
  r = state.Prepare(SaveSetup::BitmapSeries, "C:\\Auto");
  EXPECT_EQ(r.filterIndex, 6);
  EXPECT_EQ(r.title, "ビットマップの連続保存するﾌｧｲﾙ名を指定してください");
  // The text set-up keeps the index but takes the folder it is given, which then becomes the
  // dialog's last folder.
  r = state.Prepare(SaveSetup::Text, "C:\\Auto");
  EXPECT_EQ(r.filterIndex, 6);
  EXPECT_EQ(r.initialDir, "C:\\Auto");
  EXPECT_EQ(r.title, "保存するﾌｧｲﾙ名を指定してください");
  EXPECT_EQ(r.defaultExt, "txt");
  // The series set-ups of pictures start where the dialog last started.
  r = state.Prepare(SaveSetup::MetafileSeries, "C:\\Other");
  // "C:\Other" is passed in but not used: the folder left by the text set-up still stands.
  EXPECT_EQ(r.initialDir, "C:\\Auto");
  EXPECT_EQ(r.defaultExt, "emf");
  // The single bitmap does both: it sets the index back to 1 and takes the given folder.
  r = state.Prepare(SaveSetup::BitmapItem, "C:\\Other");
  EXPECT_EQ(r.filterIndex, 1);
  EXPECT_EQ(r.initialDir, "C:\\Other");
  // An empty folder is taken as given too and replaces "C:\Other".
  r = state.Prepare(SaveSetup::TextSeries, "");
  EXPECT_EQ(r.title, "連続保存するﾌｧｲﾙ名を指定してください");
  EXPECT_EQ(r.initialDir, "");
  EXPECT_EQ(SaveDialogSetupOf(SaveSetup::MetafileItem).defaultExt, "emf");
}

TEST(SaveTextAs, WritesTheTextAndAsksBeforeReplacingAFile) {
  World w;
  SaveContext ctx = w.Context();
  // Set after the context was made, yet the last request below must show it.
  w.settings.AutoDir = "C:\\Auto";
  // One answer for each of the four calls: cancel, a new file, an existing file refused, and the
  // same file accepted.
  w.prompts.names = {std::nullopt, ChosenFile{"C:\\a.txt", 1}, ChosenFile{"C:\\a.txt", 2},
                     ChosenFile{"C:\\a.txt", 1}};
  SaveTextAs(ctx, "never");
  EXPECT_TRUE(w.fs.Files().empty());
  SaveTextAs(ctx, "テキスト\r\n");
  EXPECT_EQ(w.fs.Content("C:\\a.txt"), "テキスト\r\n");
  EXPECT_TRUE(w.prompts.questions.empty());
  SaveTextAs(ctx, "second");  // No
  EXPECT_EQ(w.fs.Content("C:\\a.txt"), "テキスト\r\n");
  ASSERT_EQ(w.prompts.questions.size(), 1u);
  EXPECT_EQ(w.prompts.questions[0], "C:\\a.txt\rこのﾌｧｲﾙは既に存在します。\r\r上書きしますか？");
  w.prompts.overwrite = true;
  // An empty text is written as an empty file, not skipped.
  SaveTextAs(ctx, "");
  EXPECT_EQ(w.fs.Content("C:\\a.txt"), "");
  EXPECT_EQ(w.prompts.requests.back().initialDir, "C:\\Auto");
  // The 2 was chosen in the third call, where the overwrite was then refused, so the index is
  // remembered even when nothing is written.
  EXPECT_EQ(w.prompts.requests.back().filterIndex, 2);  // kept from the last use
}

TEST(SavePictureAs, BitmapTakesTheChosenFormMetafileIsWrittenAsHeld) {
  World w;
  SaveContext ctx = w.Context();
  GraphicList list;
  AddGraphicItem(list, SomeMetafile(7), "m", Position::Bottom, Limits());
  AddGraphicItem(list, Picture{SmallBitmap(0x80)}, "b", Position::Bottom, Limits());
  // A leftover index, so that the reset to 1 for a bitmap can be seen.
  w.dialog.Chosen(2);
  w.prompts.names = {ChosenFile{"C:\\b.bmp", kFormatMonochrome}, ChosenFile{"C:\\m.bmp", 2}};
  SavePictureAs(ctx, list, 1);
  EXPECT_EQ(w.prompts.requests[0].filterIndex, 1);
  EXPECT_EQ(w.prompts.requests[0].defaultExt, "bmp");
  EXPECT_EQ(ReadBmp(AsBytes(w.fs.Content("C:\\b.bmp"))).bitCount, 1);
  SavePictureAs(ctx, list, 0);
  EXPECT_EQ(w.prompts.requests[1].defaultExt, "emf");
  // Unlike the bitmap, the metafile dialog keeps the index, here the one picked for the bitmap
  // just saved.
  EXPECT_EQ(w.prompts.requests[1].filterIndex, kFormatMonochrome);
  // Neither the ".bmp" name nor the chosen index converts a metafile: its four bytes arrive
  // unchanged.
  EXPECT_EQ(w.fs.Content("C:\\m.bmp"), std::string("\1\2\3\7", 4));
  // Each save switches the cursor on and off once.
  EXPECT_EQ(w.prompts.busyChanges, (std::vector<bool>{true, false, true, false}));
}

TEST(SavePictureAs, ExistingFileIsKeptOnNoAndBusyCursorEndsOnError) {
  World w;
  SaveContext ctx = w.Context();
  GraphicList list;
  AddGraphicItem(list, Picture{SmallBitmap(0x80)}, "b", Position::Bottom, Limits());
  w.fs.AddFile("C:\\b.jpg", "old");
  w.prompts.names = {ChosenFile{"C:\\b.jpg", kFormatJpeg}, ChosenFile{"C:\\b.jpg", kFormatJpeg}};
  SavePictureAs(ctx, list, 0);
  EXPECT_EQ(w.fs.Content("C:\\b.jpg"), "old");
  // The overwrite question comes before the busy cursor, so a No leaves no trace in the log.
  EXPECT_TRUE(w.prompts.busyChanges.empty());
  w.prompts.overwrite = true;
  w.fs.FailWritesTo("C:\\b.jpg");
  // The second try passes the question and fails in the write. The error reaches the caller, the
  // old contents stay, and the cursor must be off again.
  EXPECT_THROW(SavePictureAs(ctx, list, 0), FileError);
  EXPECT_EQ(w.fs.Content("C:\\b.jpg"), "old");
  EXPECT_FALSE(w.prompts.busy);
}

// Builds expected names with the program's own function, so these comparisons check which numbers
// were used. The form of a name is checked where it is written out in full.
std::vector<std::string> Numbered(const std::string& base, std::initializer_list<int> numbers) {
  std::vector<std::string> out;
  for (const int n : numbers) out.push_back(NumberedFileName(base, n));
  return out;
}

TEST(TextSeries, DefaultSettingsWriteEveryTextInTheProgramFolderInListOrder) {
  World w;
  SaveContext ctx = w.Context();
  TextList list = MakeTexts({"one", "two", "three"});
  list.Select(1, true);  // the selection plays no part
  SaveTextSeries(ctx, list);
  EXPECT_EQ(w.fs.Files(), Numbered("C:\\Prog\\AtCp.txt", {1, 2, 3}));
  EXPECT_EQ(w.fs.Content("C:\\Prog\\AtCp001.txt"), "one");
  EXPECT_EQ(w.fs.Content("C:\\Prog\\AtCp003.txt"), "three");
  EXPECT_TRUE(w.prompts.requests.empty());
  // One busy span covers the whole series, not one for each file.
  EXPECT_EQ(w.prompts.busyChanges, (std::vector<bool>{true, false}));
}

// With OverFg the count starts at 1 and replaces what is there, leaving files beyond the series
// alone: two texts over three old files leave 003. Without it each text takes the next free
// number: with 002 present, "a" goes to 001 and "b" to 003.
TEST(TextSeries, OverFgOverwritesFromOneOrSkipsTakenNumbers) {
  struct Case {
    bool overFg;
    std::vector<int> present;
    std::vector<std::string> expected;  // contents of 001 to 005, "-" for no file
  };
  const Case cases[] = {
      {false, {1, 2, 3}, {"old", "old", "old", "a", "b"}},
      {true, {1, 2, 3}, {"a", "b", "old", "-", "-"}},
      {false, {2}, {"a", "old", "b", "-", "-"}},
  };
  for (const Case& c : cases) {
    World w;
    w.settings.OverFg = c.overFg;
    for (const int n : c.present) w.fs.AddFile(NumberedFileName("C:\\Prog\\AtCp.txt", n), "old");
    SaveContext ctx = w.Context();
    SaveTextSeries(ctx, MakeTexts({"a", "b"}));
    for (int n = 1; n <= 5; ++n) {
      const std::string name = NumberedFileName("C:\\Prog\\AtCp.txt", n);
      // Numbers start at 1 and the expected list at 0, hence n - 1. A missing file is shown as
      // "-".
      EXPECT_EQ(w.fs.Exists(name) ? w.fs.Content(name) : "-", c.expected[static_cast<std::size_t>(n - 1)])
          << c.overFg << " " << name;
    }
  }
}

// A closing backslash in AutoDir must not be doubled. A folder that does not exist is passed over
// without a message or a dialog.
TEST(TextSeries, FolderComesFromAutoDirWhenItExistsElseTheProgramFolder) {
  struct Case {
    const char* autoDir;
    const char* first;
  };
  const Case cases[] = {
      {"C:\\Save", "C:\\Save\\AtCp001.txt"},
      {"C:\\Save\\", "C:\\Save\\AtCp001.txt"},
      {"C:\\Missing", "C:\\Prog\\AtCp001.txt"},
      {"", "C:\\Prog\\AtCp001.txt"},
  };
  for (const Case& c : cases) {
    World w;
    w.fs.CreateDirectories("C:\\Save");
    w.settings.AutoDir = c.autoDir;
    SaveContext ctx = w.Context();
    SaveTextSeries(ctx, MakeTexts({"x"}));
    EXPECT_EQ(w.fs.Files(), std::vector<std::string>{c.first}) << c.autoDir;
    EXPECT_TRUE(w.prompts.messages.empty());
  }
}

// A program folder code page 932 cannot spell comes as none: the series is named
// relatively, which the file system resolves in the program folder, never at the root.
TEST(TextSeries, AProgramFolderGivenAsNoneKeepsTheSeriesRelative) {
  const struct {
    const char* autoDir;
    std::vector<std::string> files;
  } cases[] = {
      {"", {"AtCp001.txt", "AtCp002.txt"}},
      {"Save\\Missing", {"AtCp001.txt", "AtCp002.txt"}},
      {"Save", {"Save\\AtCp001.txt", "Save\\AtCp002.txt"}},
  };
  for (const auto& c : cases) {
    World w;
    w.fs.CreateDirectories("Save");
    w.settings.AutoDir = c.autoDir;
    SaveContext ctx = w.Context();
    // Cleared in this context only; the World and its folder check stay as they were.
    ctx.programFolder.clear();
    SaveTextSeries(ctx, MakeTexts({"a", "b"}));
    // With no program folder to fall back on, the names carry no prefix at all, not even a
    // backslash, which would put them at the root.
    EXPECT_EQ(w.fs.Files(), c.files) << c.autoDir;
  }
}

TEST(TextSeries, WithoutAutoFileTheChosenNameGivesStemAndExtension) {
  World w;
  // An empty AutoFile is what makes the series ask for a name.
  w.settings.AutoFile.clear();
  w.fs.CreateDirectories("C:\\d");
  w.prompts.names = {std::nullopt, ChosenFile{"C:\\d\\memo.TXT", 1}};
  SaveContext ctx = w.Context();
  SaveTextSeries(ctx, MakeTexts({"a", "b"}));
  EXPECT_EQ(w.fs.Files().size(), 0u);
  SaveTextSeries(ctx, MakeTexts({"a", "b"}));
  // The number goes between stem and extension, and "TXT" comes out in lower case. The cancelled
  // first run used up no numbers.
  EXPECT_EQ(w.fs.Files(), (std::vector<std::string>{"C:\\d\\memo001.txt", "C:\\d\\memo002.txt"}));
  EXPECT_EQ(w.prompts.requests.back().title, "連続保存するﾌｧｲﾙ名を指定してください");
}

TEST(TextSeries, ThousandthFileHasFourDigitsAndItemsBeyondTheLimitAreWritten) {
  World w;
  // The list is built under its own limit of 1000, so it holds far more than the 50 set here. The
  // series must follow the list, not the setting.
  w.settings.MaxTCnt = 50;
  TextList list;
  for (int i = 0; i < 1000; ++i) AddTextItem(list, std::to_string(i), Position::Bottom, Limits(1000));
  SaveContext ctx = w.Context();
  SaveTextSeries(ctx, list);
  EXPECT_EQ(w.fs.Files().size(), 1000u);
  // The text at index i goes to number i + 1, so "998" is in 999. The number is padded to three
  // digits and simply grows to four at 1000.
  EXPECT_EQ(w.fs.Content("C:\\Prog\\AtCp999.txt"), "998");
  EXPECT_EQ(w.fs.Content("C:\\Prog\\AtCp1000.txt"), "999");
}

// The second of three files fails: the first stays, the third is not tried, and the cursor is
// released although the error leaves the function.
TEST(TextSeries, FailedFileStopsTheSeriesAndKeepsWhatWasWritten) {
  World w;
  w.fs.FailWritesTo("C:\\Prog\\AtCp002.txt");
  SaveContext ctx = w.Context();
  EXPECT_THROW(SaveTextSeries(ctx, MakeTexts({"a", "b", "c"})), FileError);
  EXPECT_EQ(w.fs.Files(), std::vector<std::string>{"C:\\Prog\\AtCp001.txt"});
  EXPECT_FALSE(w.prompts.busy);
}

// The metafile sits between the bitmaps on purpose: numbering by list position would give the
// bitmaps 001 and 003, not 001 and 002.
GraphicList MixedGraphics() {
  GraphicList list;
  AddGraphicItem(list, Picture{SmallBitmap(0x10)}, "b1", Position::Bottom, Limits());
  AddGraphicItem(list, SomeMetafile(1), "m1", Position::Bottom, Limits());
  AddGraphicItem(list, Picture{SmallBitmap(0xF0)}, "b2", Position::Bottom, Limits());
  return list;
}

TEST(PictureSeries, BitmapsAndMetafilesNumberSeparately) {
  World w;
  SaveContext ctx = w.Context();
  const GraphicList list = MixedGraphics();
  SaveBitmapSeries(ctx, list);
  SaveMetafileSeries(ctx, list);
  EXPECT_EQ(w.fs.Files(), (std::vector<std::string>{"C:\\Prog\\AtCp001.bmp", "C:\\Prog\\AtCp001.emf",
                                                    "C:\\Prog\\AtCp002.bmp"}));
  // The second bitmap of the list, though it is the third item.
  EXPECT_EQ(ReadBmp(AsBytes(w.fs.Content("C:\\Prog\\AtCp002.bmp"))), SmallBitmap(0xF0));
  EXPECT_EQ(w.fs.Content("C:\\Prog\\AtCp001.emf"), std::string("\1\2\3\1", 4));
  // A second run without OverFg continues after the files already there.
  w.settings.OverFg = false;
  SaveBitmapSeries(ctx, list);
  // 001 and 002 are taken, so the two bitmaps go to 003 and 004. The last one existing shows that
  // the whole run was written.
  EXPECT_TRUE(w.fs.Exists("C:\\Prog\\AtCp004.bmp"));
  EXPECT_TRUE(w.prompts.messages.empty());
}

TEST(PictureSeries, JpegFormatWritesJpegFilesAtTheJpgQuality) {
  World w;
  w.settings.AutoBmpex = kFormatJpeg;
  // Differs from the 90 that World sets, so a save that did not follow the setting would give
  // other bytes.
  w.settings.JPG = 40;
  SaveContext ctx = w.Context();
  SaveBitmapSeries(ctx, MixedGraphics());
  const std::string bytes = w.fs.Content("C:\\Prog\\AtCp001.jpg");
  // Encoded with the same function and quality, so the file can be compared byte for byte.
  const std::vector<std::uint8_t> expected = EncodeJpeg(SmallBitmap(0x10), 40);
  EXPECT_EQ(bytes, std::string(expected.begin(), expected.end()));
  EXPECT_TRUE(w.fs.Exists("C:\\Prog\\AtCp002.jpg"));
}

TEST(PictureSeries, DialogChoosesNameAndFormatWhenAutoFileIsEmpty) {
  World w;
  w.settings.AutoFile.clear();
  // The first answer serves the bitmap series, the second cancels the metafile series.
  w.prompts.names = {ChosenFile{"C:\\g.BMP", kFormatMonochrome}, std::nullopt};
  SaveContext ctx = w.Context();
  SaveBitmapSeries(ctx, MixedGraphics());
  EXPECT_EQ(w.fs.Files(), (std::vector<std::string>{"C:\\g001.bmp", "C:\\g002.bmp"}));
  // The format picked in the dialog applies to every file of the series, so the second is
  // monochrome too.
  EXPECT_EQ(ReadBmp(AsBytes(w.fs.Content("C:\\g002.bmp"))).bitCount, 1);
  SaveMetafileSeries(ctx, MixedGraphics());  // cancelled
  EXPECT_EQ(w.fs.Files().size(), 2u);
  EXPECT_EQ(w.prompts.requests[1].title, "メタファイルの連続保存するﾌｧｲﾙ名を指定してください");
}

// A picture with alpha: the first pixel transparent.
Picture AlphaPicture() {
  DibImage d = SmallBitmap(0x40);
  // Set before the pixels are sized, because Stride depends on it: 4 pixels of 4 bytes give rows
  // of 16 and 32 bytes in all.
  d.bitCount = 32;
  d.pixels.assign(d.Stride() * static_cast<std::size_t>(d.height), 0x40);
  // Alpha is the fourth byte of each pixel, at 3, 7, 11 and so on. Only the first is 0; the rest
  // are opaque.
  for (std::size_t i = 3; i < d.pixels.size(); i += 4) d.pixels[i] = i == 3 ? 0 : 0xFF;
  return Picture{MakePngImage(EncodePng(d))};
}

TEST(PictureSeries, PicturesWithAlphaOpenOnThePngEntryAndJoinTheBitmapSeries) {
  World w;
  GraphicList list;
  AddGraphicItem(list, AlphaPicture(), "a", Position::Bottom, Limits());
  AddGraphicItem(list, Picture{SmallBitmap(0x80)}, "b", Position::Bottom, Limits());
  SaveContext ctx = w.Context();
  // A leftover JPEG choice, which the dialog must not offer for a picture with alpha.
  w.dialog.Chosen(kFormatJpeg);
  w.prompts.names = {ChosenFile{"C:\\a.png", kFormatPng}};
  SavePictureAs(ctx, list, 0);
  EXPECT_EQ(w.prompts.requests[0].filterIndex, kFormatPng);
  EXPECT_EQ(w.prompts.requests[0].defaultExt, "png");
  const auto held = list.Record(0).Picture.Png().Bytes();
  // The held PNG is written as it is, not encoded again.
  EXPECT_EQ(w.fs.Content("C:\\a.png"), std::string(AsChars(held)));

  // The series takes both; under the PNG entry both are PNG files.
  w.settings.AutoFile.clear();
  w.prompts.names = {ChosenFile{"C:\\s.png", kFormatPng}};
  SaveBitmapSeries(ctx, list);
  // Here the decoded pictures are compared, so the series may encode the file its own way as long
  // as the pixels agree.
  EXPECT_EQ(DecodePng(AsBytes(w.fs.Content("C:\\s001.png"))), DecodePng(held));
  EXPECT_EQ(DecodePng(AsBytes(w.fs.Content("C:\\s002.png"))).width, SmallBitmap(0).width);
  // From the settings, the PNG code names the files ".png".
  w.settings.AutoFile = "AtCp";
  w.settings.AutoBmpex = kFormatPng;
  SaveBitmapSeries(ctx, list);
  EXPECT_TRUE(w.fs.Exists("C:\\Prog\\AtCp001.png"));
  EXPECT_TRUE(w.fs.Exists("C:\\Prog\\AtCp002.png"));
}

// Each list is given to the series of the other kind, so both find nothing to save.
TEST(PictureSeries, NoItemOfTheKindShowsTheMessageAndWritesNothing) {
  World w;
  SaveContext ctx = w.Context();
  GraphicList bitmaps;
  AddGraphicItem(bitmaps, Picture{SmallBitmap(0)}, "b", Position::Bottom, Limits());
  GraphicList metafiles;
  AddGraphicItem(metafiles, SomeMetafile(0), "m", Position::Bottom, Limits());
  SaveMetafileSeries(ctx, bitmaps);
  SaveBitmapSeries(ctx, metafiles);
  EXPECT_EQ(w.prompts.messages,
            (std::vector<std::string>{std::string(kNothingToSave), std::string(kNothingToSave)}));
  EXPECT_TRUE(w.fs.Files().empty());
  // The search for items comes before the busy cursor, so an empty series does not switch it at
  // all.
  EXPECT_TRUE(w.prompts.busyChanges.empty());
}

}  // namespace
}  // namespace mirvane
