// History files: numbered names, text and picture round trips, damaged files and failed writes.
#include "core/history/history_files.h"

#include <gtest/gtest.h>

#include "list_test_support.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/files/memory_file_system.h"
#include "core/pictures/bmp_file.h"
#include "core/pictures/picture_file.h"
#include "core/pictures/png_codec.h"

namespace mirvane {
namespace {

using testing::Limits;
using testing::MakeTexts;
using testing::Texts;
using testing::Titles;

using Names = std::vector<std::string>;

const std::string kFolder = "C:\\Mirvane\\";
const std::string kTxt = kFolder + "History\\HsTxt.dat";
const std::string kIndex = kFolder + "History\\HsGrh.dat";
const std::string kGrh = kFolder + "History\\HsGrh";

std::string Txt(int n) { return NumberedFileName(kTxt, n); }

std::string Grh(int n, const char* ext) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", n);
  return kGrh + digits + ext;
}

DibImage Pixels(int w, int h, std::uint8_t seed) {
  DibImage d;
  d.width = w;
  d.height = h;
  d.bitCount = 24;
  d.pixels.resize(d.Stride() * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < d.pixels.size(); ++i) d.pixels[i] = static_cast<std::uint8_t>(seed + i * 13);
  return d;
}

std::string LoadData(const char* name) {
  std::ifstream in(std::string(MIRVANE_TEST_DATA "/") + name, std::ios::binary);
  EXPECT_TRUE(in) << "missing test data " << name;
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string BmpBytes(const DibImage& d) { return std::string(AsChars(WriteBmp(d))); }

TEST(NumberedFileName, StemNumberAndLowerCaseExtension) {
  struct Case {
    const char* base;
    int number;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\P\\History\\HsTxt.dat", 1, "C:\\P\\History\\HsTxt001.dat"},
      {"C:\\P\\History\\HsTxt.dat", 42, "C:\\P\\History\\HsTxt042.dat"},
      {"C:\\P\\History\\HsTxt.dat", 999, "C:\\P\\History\\HsTxt999.dat"},
      {"C:\\P\\History\\HsTxt.dat", 1000, "C:\\P\\History\\HsTxt1000.dat"},
      {"C:\\P\\History\\HsTxt.dat", 0, "C:\\P\\History\\HsTxt000.dat"},
      {"C:\\P\\Text\\Mrvn.TXT", 2, "C:\\P\\Text\\Mrvn002.txt"},
      {"D:\\out\\memo.Bmp", 3, "D:\\out\\memo003.bmp"},
      {"C:\\a.b\\AtCp", 1, "C:\\a.b\\AtCp001"},
      {"C:AtCp", 1, "C:AtCp001"},
      {"AtCp.tar.GZ", 5, "AtCp.tar005.gz"},
      // "ソ" ends in 0x5C; "ア" ends in 0x41, an upper-case A that must not be lowered.
      {"C:\\x\\b.ソ", 1, "C:\\x\\b001.ソ"},
      {"C:\\ソ\\memo.アTXT", 1, "C:\\ソ\\memo001.アtxt"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumberedFileName(c.base, c.number), c.expected) << c.base;
}

TEST(TextHistoryFiles, TextsComeBackByteForByteInOrder) {
  const std::vector<std::string> texts = {
      "line 1\r\nline 2\r\n", "\ttabbed\t", std::string("nul\0and\x1a ctrl-z", 15), "", "ソ表ポ\\|",
      "  trailing  ",
  };
  MemoryFileSystem fs;
  SaveTextList(fs, MakeTexts(texts), kTxt, true, 50, true);
  EXPECT_EQ(fs.Files(), (Names{Txt(1), Txt(2), Txt(3), Txt(4), Txt(5), Txt(6)}));
  EXPECT_EQ(fs.Content(Txt(3)), texts[2]);
  EXPECT_EQ(fs.Content(Txt(4)), "");

  TextList back;
  LoadTextList(fs, back, kTxt, 50);
  EXPECT_EQ(Texts(back), texts);
}

TEST(TextHistoryFiles, LoadSkipsMissingNumbersStopsAtTheLimitAndMergesDuplicates) {
  MemoryFileSystem fs;
  fs.AddFile(Txt(2), "two");
  fs.AddFile(Txt(4), "four");
  fs.AddFile(Txt(5), "two");
  fs.AddFile(Txt(6), "unreadable");
  fs.SetUnreadable(Txt(6));
  fs.AddFile(Txt(50), "fifty");
  fs.AddFile(Txt(51), "fifty-one");
  fs.AddFile(Txt(0), "zero");

  TextList list;
  LoadTextList(fs, list, kTxt, 50);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"two", "four", "fifty"}));

  // The next save numbers them afresh and leaves nothing of the old set below the limit.
  SaveTextList(fs, list, kTxt, true, 50, true);
  EXPECT_EQ(fs.Files(), (Names{Txt(1), Txt(2), Txt(3), Txt(51)}));
  EXPECT_EQ(fs.Content(Txt(1)), "two");
  EXPECT_EQ(fs.Content(Txt(3)), "fifty");
}

TEST(TextHistoryFiles, EmptyListClearsTheOldFiles) {
  MemoryFileSystem fs;
  for (int n : {0, 1, 7, 50, 51}) fs.AddFile(Txt(n), "old");
  SaveTextList(fs, TextList{}, kTxt, true, 50, false);
  EXPECT_EQ(fs.Files(), Names{Txt(51)});
}

TEST(TextHistoryFiles, NumbersAboveTheLimitAndWithoutClearingFollowOverFg) {
  struct Case {
    bool clearFirst;
    bool overFg;
    Names written;  // the numbers of the three items, top first
  };
  const Case cases[] = {
      {true, false, {Txt(1), Txt(2), Txt(4)}},  // 3 > MaxTCnt and taken: passed over
      {true, true, {Txt(1), Txt(2), Txt(3)}},
      {false, false, {Txt(4), Txt(5), Txt(6)}},  // a series goes on after the files there
      {false, true, {Txt(1), Txt(2), Txt(3)}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    for (int n : {1, 2, 3}) fs.AddFile(Txt(n), "old");
    SaveTextList(fs, MakeTexts({"a", "b", "c"}), kTxt, c.clearFirst, 2, c.overFg);
    EXPECT_EQ(fs.Content(c.written[0]), "a") << c.clearFirst << c.overFg;
    EXPECT_EQ(fs.Content(c.written[1]), "b") << c.clearFirst << c.overFg;
    EXPECT_EQ(fs.Content(c.written[2]), "c") << c.clearFirst << c.overFg;
  }
}

TEST(TextHistoryFiles, FailedWriteLeavesTheFilesNotYetReplaced) {
  MemoryFileSystem fs;
  for (int n : {1, 2, 3, 4}) fs.AddFile(Txt(n), "old " + std::to_string(n));
  fs.FailWritesTo(Txt(1));
  EXPECT_THROW(SaveTextList(fs, MakeTexts({"new 1", "new 2"}), kTxt, true, 50, true), FileError);
  // The highest number goes first.
  EXPECT_EQ(fs.Content(Txt(2)), "new 2");
  EXPECT_EQ(fs.Content(Txt(1)), "old 1");
  // Nothing of the old set is deleted before every new file is written.
  EXPECT_EQ(fs.Content(Txt(3)), "old 3");
  EXPECT_EQ(fs.Content(Txt(4)), "old 4");
}

TEST(TextHistoryFiles, FullDiskLeavesTheOldHistoryWhole) {
  MemoryFileSystem fs;
  fs.AddFile(Txt(1), std::string(50, 'o'));
  fs.AddFile(Txt(2), std::string(50, 'p'));
  // 100 bytes stored: the new 20-byte file 2 fits beside them, then the 60-byte file 1 does not.
  fs.SetCapacity(125);
  EXPECT_THROW(
      SaveTextList(fs, MakeTexts({std::string(60, 'm'), std::string(20, 'n')}), kTxt, true, 50, true),
      FileError);
  EXPECT_EQ(fs.Content(Txt(1)), std::string(50, 'o'));
  EXPECT_EQ(fs.Content(Txt(2)), std::string(20, 'n'));
}

TEST(TextHistoryFiles, HugeLimitsWorkFromTheFilesThatExist) {
  MemoryFileSystem fs;
  fs.AddFile(Txt(1), "one");
  fs.AddFile(Txt(7), "seven");
  fs.AddFile(Txt(2147483647), "at the very top");
  fs.AddFile(kFolder + "History\\HsTxt99999999999.dat", "beyond any number");
  fs.AddFile(kFolder + "History\\HsTxt07.dat", "not a name the program writes");
  TextList list;
  LoadTextList(fs, list, kTxt, INT32_MAX);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "seven", "at the very top"}));

  SaveTextList(fs, MakeTexts({"new", "one"}), kTxt, true, INT32_MAX, false);
  EXPECT_EQ(fs.Files(), (Names{Txt(1), Txt(2), kFolder + "History\\HsTxt07.dat",
                               kFolder + "History\\HsTxt99999999999.dat"}));
  // A series past the last number cannot wrap around.
  SaveTextList(fs, MakeTexts({"a", "b"}), kTxt, false, INT32_MAX, false);
  EXPECT_EQ(fs.Content(Txt(3)), "a");
}

// A text and its original as one string, to compare what loads.
std::string Key(const CapturedText& t) {
  return t.Original.empty() ? t.Text : t.Text + " | " + Utf8FromUtf16(t.Original);
}

// What the next start would load from the disk as it stands.
std::vector<std::string> Loadable(MemoryFileSystem& fs, int maxTCnt) {
  TextList list;
  LoadTextList(fs, list, kTxt, maxTCnt);
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(Key(TextOf(list.Record(i))));
  return out;
}

bool Holds(const std::vector<std::string>& loaded, const std::string& text) {
  return std::find(loaded.begin(), loaded.end(), text) != loaded.end();
}

// Kills the exit save after every single change to the disk: at each moment every entry of
// the old set that the new set keeps, and every entry of the new set once written, loads,
// every third one with the original its companion holds.
TEST(TextHistoryFiles, KilledSaveNeverLosesAnEntry) {
  struct Case {
    const char* name;
    int oldCount;
    std::vector<int> order;  // the new list: -k is the new text k, k >= 0 the old text k
    int maxTCnt;
  };
  std::vector<int> shifted, moved, reversed, dropping;
  for (int k = 1; k <= 15; ++k) shifted.push_back(-k);
  for (int k = 0; k < 35; ++k) shifted.push_back(k);
  for (int k = 1; k < 10; ++k) moved.push_back(k);
  moved.push_back(0);  // the top entry moved to the bottom: a cycle through every number
  for (int k = 9; k >= 0; --k) reversed.push_back(k);
  dropping = {-1, -2, 0, 1, 2, 5, 6, 7};  // 3 and 4 deleted, the rest past the limit
  const Case cases[] = {
      {"15 new over 35 old", 35, shifted, 50},
      {"top moved to the bottom", 10, moved, 50},
      {"reversed", 10, reversed, 50},
      {"deleted and dropped", 10, dropping, 8},
  };
  const auto entry = [](int k) {
    const std::string name = k < 0 ? "new " + std::to_string(-k) : "old " + std::to_string(k);
    if (k % 3 != 0) return CapturedText{name, {}};
    return CapturedText{name + " ??", *Utf16FromUtf8(name + " \xF0\x9F\x98\x80")};
  };
  // The old entries either loaded at the start, so the save knows their files, or added
  // anew, so it reads the files to find them.
  for (const bool loadedAtStart : {true, false})
    for (const Case& c : cases) {
      std::vector<std::string> newTexts;
      for (int k : c.order) newTexts.push_back(Key(entry(k)));
      MemoryFileSystem oldSet;
      TextList oldList;
      for (int k = 0; k < c.oldCount; ++k) AddTextItem(oldList, entry(k), Position::Bottom, Limits());
      SaveTextList(oldSet, oldList, kTxt, true, 100, true);
      int covered = 0;
      std::set<std::string> written;
      for (int budget = 0;; ++budget) {
        // Records a save wrote are known to be in their files: each disk here is new to them.
        TextList newList;
        for (int k : c.order) AddTextItem(newList, entry(k), Position::Bottom, Limits());
        for (std::size_t i = 0; loadedAtStart && i < c.order.size(); ++i) {
          if (c.order[i] >= 0) newList.Record(static_cast<int>(i)).StoredIn = Txt(c.order[i] + 1);
        }
        MemoryFileSystem fs;
        for (const std::string& name : oldSet.Files()) fs.AddFile(name, oldSet.Content(name));
        fs.SetChangeBudget(budget);
        try {
          SaveTextList(fs, newList, kTxt, true, c.maxTCnt, true);
        } catch (const FileError&) {
        }
        // A save that stayed within the budget ran to its end.
        const bool finished = fs.ChangeCount() < budget;
        const std::vector<std::string> loaded = Loadable(fs, c.maxTCnt);
        for (int k : c.order) {
          const std::string text = Key(entry(k));
          if (k >= 0 || written.count(text) != 0) {
            EXPECT_TRUE(Holds(loaded, text))
                << c.name << ": " << text << " lost after " << budget << " changes";
          }
          if (Holds(loaded, text)) written.insert(text);
        }
        if (finished) {
          EXPECT_EQ(loaded, newTexts) << c.name;
          covered = fs.ChangeCount();
          break;
        }
        ASSERT_LT(budget, 1000) << c.name;
      }
      std::printf("[ kill test ] %s%s: killed after each of %d changes, entries lost: 0\n", c.name,
                  loadedAtStart ? " (loaded)" : "", covered);
    }
}

// The exit save leaves alone every file that already holds its entry, without reading it,
// and still leaves on disk exactly what a save of the same list into fresh files would.
TEST(HistoryFiles, SaveLeavesFilesThatHoldTheirEntryUnreadAndUntouched) {
  MemoryFileSystem fs;
  for (int n = 1; n <= 4; ++n) fs.AddFile(Txt(n), "text " + std::to_string(n));
  std::string index;
  for (int n = 1; n <= 3; ++n) {
    index += IndexLine(n, "ビットマップ", "p" + std::to_string(n)) + "\r\n";
    fs.AddFile(Grh(n, ".bmp"), BmpBytes(Pixels(2, 2, static_cast<std::uint8_t>(n))));
  }
  fs.AddFile(kIndex, index);
  TextList texts;
  GraphicList pictures;
  LoadTextList(fs, texts, kTxt, 50);
  LoadGraphicHistory(fs, pictures, kIndex, 30);

  const auto expectSameAsFresh = [&](const char* step) {
    MemoryFileSystem fresh;
    SaveTextList(fresh, MakeTexts(Texts(texts)), kTxt, true, 50, true);
    GraphicList copy;
    for (int i = 0; i < pictures.Count(); ++i)
      AddGraphicItem(copy, pictures.Record(i).Picture, pictures.Record(i).Title, Position::Bottom, Limits());
    SaveGraphicHistory(fresh, copy, kIndex, 30);
    EXPECT_EQ(fs.Files(), fresh.Files()) << step;
    for (const std::string& path : fresh.Files()) EXPECT_EQ(fs.Content(path), fresh.Content(path)) << step;
  };
  // How many files a save writes; unless a new picture has to be looked for among the
  // files, it reads the index and nothing more.
  const auto save = [&](bool newPicture = false) {
    const int before = fs.WriteCount();
    const std::size_t read = fs.BytesRead() + fs.Content(kIndex).size();
    SaveTextList(fs, texts, kTxt, true, 50, true);
    SaveGraphicHistory(fs, pictures, kIndex, 30);
    if (!newPicture) {
      EXPECT_EQ(fs.BytesRead(), read);
    }
    return fs.WriteCount() - before;
  };

  EXPECT_EQ(save(), 0) << "nothing changed";
  expectSameAsFresh("nothing changed");

  ReplaceTextItem(texts, "text 3 edited", 2);
  EXPECT_EQ(save(), 1) << "an edited text: its own file";
  EXPECT_EQ(fs.Content(Txt(3)), "text 3 edited");
  expectSameAsFresh("one text edited");

  // A capture at the top moves every entry down one number: all are rewritten, the
  // last picture past the limit of three is dropped, and the index is written again
  // before each picture file it names is replaced.
  AddTextItem(texts, "new", Position::Top, Limits());
  AddGraphicItem(pictures, Picture{Pixels(3, 3, 9)}, "new", Position::Top, Limits(50, 3));
  EXPECT_EQ(save(true), 5 + 3 + 3 + 1);
  expectSameAsFresh("moved down");
  EXPECT_EQ(save(), 0) << "saved once, the files are known again";
}

TEST(TextHistoryFiles, OriginalsGoToCompanionsAndShiftJisTextsLeaveTheFolderAsBefore) {
  const std::vector<CapturedText> texts = {
      {"絵??", u"絵\U0001F600"}, {"abc", {}}, {"???", u"\uD55C\uAD6D\uC5B4"}, {"??", {}}};
  MemoryFileSystem fs;
  TextList list;
  for (const CapturedText& t : texts) AddTextItem(list, t, Position::Bottom, Limits());
  SaveTextList(fs, list, kTxt, true, 50, true);
  const std::string c1 = kFolder + "History\\HsTxt001.utf8";
  const std::string c3 = kFolder + "History\\HsTxt003.utf8";
  EXPECT_EQ(fs.Files(), (Names{Txt(1), c1, Txt(2), Txt(3), c3, Txt(4)}));
  EXPECT_EQ(fs.Content(Txt(1)), "絵??");
  EXPECT_EQ(fs.Content(c1).substr(0, 3), "\xEF\xBB\xBF");

  TextList back;
  LoadTextList(fs, back, kTxt, 50);
  ASSERT_EQ(back.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(TextOf(back.Record(i)), texts[static_cast<std::size_t>(i)]) << i;

  // A companion that belongs to other bytes (the file replaced without it) is passed over,
  // and saves remove companions with their numbers or once their text needs none.
  fs.AddFile(kFolder + "History\\HsTxt002.utf8", fs.Content(c1));
  TextList again;
  LoadTextList(fs, again, kTxt, 50);
  EXPECT_EQ(again.Record(1).Original, u"");
  std::vector<CapturedText> fewer = {texts[1], texts[2]};
  TextList next;
  for (const CapturedText& t : fewer) AddTextItem(next, t, Position::Bottom, Limits());
  SaveTextList(fs, next, kTxt, true, 50, true);
  EXPECT_EQ(fs.Files(), (Names{Txt(1), Txt(2), kFolder + "History\\HsTxt002.utf8"}));
  TextList last;
  LoadTextList(fs, last, kTxt, 50);
  EXPECT_EQ(TextOf(last.Record(1)), texts[2]);

  // Texts that code page 932 holds: the same files, byte for byte, as they always were.
  MemoryFileSystem plain;
  SaveTextList(plain, MakeTexts({"表示", "b"}), kTxt, true, 50, true);
  EXPECT_EQ(plain.Files(), (Names{Txt(1), Txt(2)}));
  EXPECT_EQ(plain.Content(Txt(1)), "表示");
}

// A loaded text with an original is left alone with its companion, unread, as long as the
// companion is there; without it the text's files are written again.
TEST(TextHistoryFiles, KnownTextKeepsItsCompanionUntouchedUntilTheCompanionGoes) {
  MemoryFileSystem fs;
  TextList first;
  AddTextItem(first, CapturedText{"plain", {}}, Position::Bottom, Limits());
  AddTextItem(first, CapturedText{"絵??", u"絵\U0001F600"}, Position::Bottom, Limits());
  SaveTextList(fs, first, kTxt, true, 50, true);
  const std::string companion = kFolder + "History\\HsTxt002.utf8";
  const std::string companionBytes = fs.Content(companion);
  TextList texts;
  LoadTextList(fs, texts, kTxt, 50);
  ASSERT_EQ(TextOf(texts.Record(1)), TextOf(first.Record(1)));

  const auto save = [&] {
    const int changes = fs.ChangeCount();
    const std::size_t read = fs.BytesRead();
    SaveTextList(fs, texts, kTxt, true, 50, true);
    return std::pair{fs.ChangeCount() - changes, fs.BytesRead() - read};
  };
  EXPECT_EQ(save(), (std::pair<int, std::size_t>{0, 0})) << "nothing changed";
  EXPECT_EQ(fs.Content(companion), companionBytes);

  fs.Delete(companion);
  EXPECT_EQ(save().first, 2) << "the companion, then its file";
  EXPECT_EQ(fs.Content(companion), companionBytes);
  EXPECT_EQ(Loadable(fs, 50), (std::vector<std::string>{"plain", Key(TextOf(first.Record(1)))}));
  EXPECT_EQ(save(), (std::pair<int, std::size_t>{0, 0})) << "written once, known again";
}

TEST(TextHistoryFiles, FilesThatCannotBeReadAreSetAsideNotDestroyed) {
  const std::string aside = kFolder + "History\\unreadable";
  MemoryFileSystem fs;
  fs.AddFile(Txt(1), "one");
  fs.AddFile(Txt(2), "huge");
  fs.SetTooLargeToRead(Txt(2));
  fs.AddFile(Txt(3), "locked");
  fs.SetUnreadable(Txt(3));
  fs.AddFile(aside + "\\HsTxt002.dat", "set aside by an earlier start");
  fs.AddFile(aside + "\\HsTxt002 (2).dat", "and another");

  TextList list;
  EXPECT_EQ(LoadTextList(fs, list, kTxt, 50, aside), 2);
  EXPECT_EQ(Texts(list), std::vector<std::string>{"one"});
  SaveTextList(fs, MakeTexts({"a", "b", "c"}), kTxt, true, 50, true, aside);
  EXPECT_EQ(fs.Content(aside + "\\HsTxt002 (3).dat"), "huge");
  EXPECT_EQ(fs.Content(aside + "\\HsTxt003.dat"), "locked");
  EXPECT_EQ(fs.Content(aside + "\\HsTxt002.dat"), "set aside by an earlier start");
  EXPECT_EQ(fs.Content(Txt(3)), "c");

  // A file that turns unreadable between the start and the save is set aside by the save.
  fs.SetUnreadable(Txt(2));
  SaveTextList(fs, MakeTexts({"x"}), kTxt, true, 50, true, aside);
  EXPECT_EQ(fs.Content(aside + "\\HsTxt002 (4).dat"), "b");
}

TEST(TextHistoryFiles, AnUnreadableFileThatCannotBeSetAsideStopsTheSaveAndIsNamed) {
  const std::string aside = kFolder + "History\\unreadable";
  MemoryFileSystem fs;
  fs.AddFile(Txt(1), "locked");
  fs.SetUnreadable(Txt(1));
  fs.AddFile(aside, "a file where the folder should be");
  try {
    SaveTextList(fs, MakeTexts({"new"}), kTxt, true, 50, true, aside);
    FAIL() << "the save went on";
  } catch (const FileError& e) {
    // The user reads it in the error box, in the program's own language.
    EXPECT_EQ(std::string(e.what()).rfind(
                  "読み込めない履歴ファイル[" + Txt(1) + "]を History\\unreadable に移せません。\r\n", 0),
              0u)
        << e.what();
  }
  EXPECT_EQ(fs.Content(Txt(1)), "locked");
}

TEST(GraphicHistoryFiles, IndexLineQuotesTheTitleAndCleansWhatItCannotHold) {
  EXPECT_EQ(IndexLine(1, "ビットマップ", "部分キャプチャ"), "001,ビットマップ,\"部分キャプチャ\"");
  EXPECT_EQ(IndexLine(12, "エンハンスドメタファイル", "say \"hi\", ok"),
            "012,エンハンスドメタファイル,\"say \"\"hi\"\", ok\"");
  EXPECT_EQ(IndexLine(1000, "ビットマップ",
                      "a\r\nb\x1a"
                      "c"),
            "1000,ビットマップ,\"a  b c\"");
  EXPECT_EQ(IndexLine(1, "ビットマップ", "cut \x83"), "001,ビットマップ,\"cut \"");
  EXPECT_EQ(IndexLine(1, "ビットマップ", "whole ポ"), "001,ビットマップ,\"whole ポ\"");
}

TEST(GraphicHistoryFiles, PicturesAndTitlesComeBackUnchanged) {
  const std::string emf = LoadData("metafile/frame_100x50.emf");
  const std::string wmf = LoadData("metafile/box_96x48.wmf");
  GraphicList list;
  AddGraphicItem(list, Picture{Pixels(5, 3, 1)}, "部分キャプチャ", Position::Bottom, Limits());
  AddGraphicItem(list, ReadPicture(AsBytes(emf)), "a, \"b\"  c", Position::Bottom, Limits());
  AddGraphicItem(list, ReadPicture(AsBytes(wmf)), "drop.wmf", Position::Bottom, Limits());
  AddGraphicItem(list, Picture{Pixels(2, 2, 9)}, "ソフト表示ポ\\|", Position::Bottom, Limits());

  MemoryFileSystem fs;  // no History folder yet
  SaveGraphicHistory(fs, list, kIndex, 30);
  EXPECT_EQ(fs.Files(),
            (Names{kGrh + ".dat", Grh(1, ".bmp"), Grh(2, ".emf"), Grh(3, ".emf"), Grh(4, ".bmp")}));
  EXPECT_EQ(fs.Content(kIndex),
            "001,ビットマップ,\"部分キャプチャ\"\r\n"
            "002,エンハンスドメタファイル,\"a, \"\"b\"\"  c\"\r\n"
            "003,エンハンスドメタファイル,\"drop.wmf\"\r\n"
            "004,ビットマップ,\"ソフト表示ポ\\|\"\r\n");
  EXPECT_EQ(fs.Content(Grh(2, ".emf")), emf);
  EXPECT_EQ(fs.Content(Grh(3, ".emf")), wmf);  // a placeable metafile keeps its own form

  GraphicList back;
  LoadGraphicHistory(fs, back, kIndex, 30);
  ASSERT_EQ(back.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(back.Record(i).Title, list.Record(i).Title);
    EXPECT_EQ(back.Record(i).TypeName, list.Record(i).TypeName);
    EXPECT_EQ(back.Record(i).Width, list.Record(i).Width);
    EXPECT_EQ(back.Record(i).Picture, list.Record(i).Picture) << i;
  }
}

// A 32-bit picture with a transparent corner.
Picture WithAlpha(int w, int h, std::uint8_t seed) {
  DibImage d = Pixels(w, h, seed);
  d.bitCount = 32;
  d.pixels.assign(d.Stride() * static_cast<std::size_t>(h), seed);
  for (std::size_t i = 3; i < d.pixels.size(); i += 4) d.pixels[i] = i < 8 ? 0 : 0xFF;
  return Picture{MakePngImage(EncodePng(d))};
}

TEST(GraphicHistoryFiles, PicturesWithAlphaAreKeptAsPngFilesOfTheirOwnKind) {
  GraphicList list;
  AddGraphicItem(list, WithAlpha(4, 3, 7), "透過", Position::Bottom, Limits());
  AddGraphicItem(list, Picture{Pixels(2, 2, 9)}, "opaque", Position::Bottom, Limits());
  MemoryFileSystem fs;
  fs.AddFile(Grh(1, ".bmp"), BmpBytes(Pixels(1, 1, 0)));  // an older entry of the same number
  SaveGraphicHistory(fs, list, kIndex, 30);
  EXPECT_EQ(fs.Files(), (Names{kGrh + ".dat", Grh(1, ".png"), Grh(2, ".bmp")}));
  EXPECT_EQ(fs.Content(kIndex), "001,PNG,\"透過\"\r\n002,ビットマップ,\"opaque\"\r\n");
  const auto png = list.Record(0).Picture.Png().Bytes();
  EXPECT_EQ(fs.Content(Grh(1, ".png")), std::string(AsChars(png)));  // the bytes as held

  GraphicList back;
  LoadGraphicHistory(fs, back, kIndex, 30);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.Record(0).TypeName, "PNG");
  EXPECT_EQ(back.Record(0).TypeCode, "P");
  EXPECT_EQ(back.Record(0).Width, 4);
  EXPECT_EQ(back.Record(0).Picture, list.Record(0).Picture);
  EXPECT_EQ(back.Record(1).Picture, list.Record(1).Picture);

  // Back to an opaque picture at that number: the PNG file goes, the bitmap takes its place.
  GraphicList opaque;
  AddGraphicItem(opaque, Picture{Pixels(2, 2, 3)}, "b", Position::Bottom, Limits());
  SaveGraphicHistory(fs, opaque, kIndex, 30);
  EXPECT_EQ(fs.Files(), (Names{kGrh + ".dat", Grh(1, ".bmp")}));
}

TEST(GraphicHistoryFiles, PngFilesThatDoNotDecodeAreSetAside) {
  const std::string aside = kFolder + "History\\unreadable";
  const Picture good = WithAlpha(3, 3, 1);
  const std::string bytes(AsChars(good.Png().Bytes()));
  MemoryFileSystem fs;
  fs.AddFile(kIndex, "001,PNG,\"good\"\r\n002,PNG,\"cut\"\r\n003,PNG,\"not png\"\r\n");
  fs.AddFile(Grh(1, ".png"), bytes);
  fs.AddFile(Grh(2, ".png"), bytes.substr(0, bytes.size() - 20));
  fs.AddFile(Grh(3, ".png"), "GIF89a");
  fs.AddFile(Grh(4, ".png"), bytes.substr(0, 40));  // named by no line
  GraphicList list;
  EXPECT_EQ(LoadGraphicHistory(fs, list, kIndex, 30, aside), 3);
  EXPECT_EQ(Titles(list), std::vector<std::string>{"good"});
  EXPECT_EQ(fs.Content(aside + "\\HsGrh002.png"), bytes.substr(0, bytes.size() - 20));
  EXPECT_TRUE(fs.Exists(aside + "\\HsGrh004.png"));
}

// History pictures are read within a drop's limits: a PNG or a metafile past them goes aside
// unread, and a metafile is read only as far as its header says it goes.
TEST(GraphicHistoryFiles, PicturesPastTheLimitsOfADropAreSetAsideUnread) {
  const std::string aside = kFolder + "History\\unreadable";
  const std::string emf = LoadData("metafile/frame_100x50.emf");
  std::string hugeEmf = emf;
  for (int i = 0; i < 4; ++i) hugeEmf[48 + i] = static_cast<char>(0xF0000000u >> (8 * i));  // nBytes
  const std::string png(AsChars(EncodePng(Pixels(2, 2, 9))));
  MemoryFileSystem fs;
  fs.AddFile(kIndex,
             "001,PNG,\"big png\"\r\n002,エンハンスドメタファイル,\"big emf\"\r\n"
             "003,エンハンスドメタファイル,\"trailed\"\r\n");
  fs.AddFile(Grh(1, ".png"), png);
  fs.SetApparentSize(Grh(1, ".png"), kMaxPictureFileBytes + 1);
  fs.AddFile(Grh(2, ".emf"), hugeEmf);
  fs.SetApparentSize(Grh(2, ".emf"), 0xF0000000u);
  fs.AddFile(Grh(3, ".emf"), emf + std::string(100'000, 'x'));
  GraphicList list;
  EXPECT_EQ(LoadGraphicHistory(fs, list, kIndex, 30, aside), 2);
  EXPECT_EQ(Titles(list), std::vector<std::string>{"trailed"});
  EXPECT_EQ(list.Record(0).Picture.Meta().bytes, std::vector<std::uint8_t>(emf.begin(), emf.end()));
  EXPECT_LT(fs.BytesRead(), 10'000u);
  EXPECT_EQ(fs.Content(aside + "\\HsGrh001.png"), png);
  EXPECT_EQ(fs.Content(aside + "\\HsGrh002.emf"), hugeEmf);
}

TEST(GraphicHistoryFiles, LoadPassesOverLinesItCannotUse) {
  MemoryFileSystem fs;
  const std::string bmp = BmpBytes(Pixels(1, 1, 0));
  const std::string emf = LoadData("metafile/frame_100x50.emf");
  fs.AddFile(kIndex,
             "001,ビットマップ,\"one\"\r\n"
             "002,ビットマップ\r\n"  // two fields only
             "003,ビットマップ,\"no file\"\r\n"
             "004,ビットマップ,\"not a picture\"\r\n"
             "005,ビットマップ,\"unreadable\"\r\n"
             "7,BMP,\"seven, as written\"\r\n"  // any other kind is a metafile
             "\r\n"
             "008,ビットマップ,\"eight\"\n"
             "\x1a"
             "009,ビットマップ,\"after ctrl-z\"\r\n");
  fs.AddFile(Grh(1, ".bmp"), bmp);
  fs.AddFile(Grh(2, ".bmp"), BmpBytes(Pixels(1, 1, 2)));
  fs.AddFile(Grh(4, ".bmp"), "BM garbage");
  fs.AddFile(Grh(5, ".bmp"), bmp);
  fs.SetUnreadable(Grh(5, ".bmp"));
  fs.AddFile(kGrh + "7.emf", emf);
  fs.AddFile(Grh(7, ".emf"), "not this one");
  fs.AddFile(kGrh + "7.bmp", bmp);
  fs.AddFile(Grh(8, ".bmp"), bmp);
  fs.AddFile(Grh(9, ".bmp"), BmpBytes(Pixels(1, 1, 9)));

  GraphicList list;
  LoadGraphicHistory(fs, list, kIndex, 30);
  // The pictures of the two-field line and of the line after Ctrl+Z come after, untitled:
  // no line names them, and the save would otherwise delete them.
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"one", "seven, as written", "eight", "不明なグラフィック",
                                                    "不明なグラフィック"}));
  EXPECT_EQ(list.Record(3).StoredIn, Grh(2, ".bmp"));
  EXPECT_EQ(list.Record(4).StoredIn, Grh(9, ".bmp"));
  EXPECT_TRUE(list.Record(1).Picture.IsMetafile());
  EXPECT_EQ(list.Record(1).TypeName, "エンハンスドメタファイル");
}

// The number field names a file beside the index: a line whose number is not digits is
// damaged, never a path, so nothing outside the folder is read, moved or deleted.
TEST(GraphicHistoryFiles, ANumberFieldOfAnythingButDigitsIsADamagedLine) {
  const std::string aside = kFolder + "History\\unreadable";
  const std::string bmp = BmpBytes(Pixels(1, 1, 0));
  const std::string numbers[] = {"\\..\\..\\victim", "..\\victim", "C:\\victim", "+7", "-7", "7a", "０７"};
  for (const std::string& number : numbers) {
    SCOPED_TRACE(number);
    MemoryFileSystem fs;
    const std::string target = kGrh + number + ".bmp";
    fs.AddFile(target, bmp);
    fs.AddFile(kFolder + "victim.bmp", bmp);
    fs.AddFile(kIndex, number + ",ビットマップ,\"climb\"\r\n\"007\",ビットマップ,\"seven\"\r\n");
    fs.AddFile(Grh(7, ".bmp"), bmp);
    GraphicList list;
    EXPECT_EQ(LoadGraphicHistory(fs, list, kIndex, 30, aside), 0);
    EXPECT_EQ(Titles(list), std::vector<std::string>{"seven"});
    SaveGraphicHistory(fs, list, kIndex, 30, aside);
    EXPECT_EQ(fs.Content(target), bmp);
    EXPECT_EQ(fs.Content(kFolder + "victim.bmp"), bmp);
    EXPECT_EQ(fs.Content(kIndex), "001,ビットマップ,\"seven\"\r\n");
  }
}

TEST(GraphicHistoryFiles, IndexLongerThanTheLimitKeepsTheFirstAndTheLast) {
  MemoryFileSystem fs;
  std::string index;
  for (int n = 1; n <= 35; ++n) {
    index += IndexLine(n, "ビットマップ", "p" + std::to_string(n)) + "\r\n";
    fs.AddFile(Grh(n, ".bmp"), BmpBytes(Pixels(1, 1, 0)));
  }
  fs.AddFile(kIndex, index);
  GraphicList list;
  LoadGraphicHistory(fs, list, kIndex, 30);
  ASSERT_EQ(list.Count(), 30);
  EXPECT_EQ(list.Record(28).Title, "p29");
  EXPECT_EQ(list.Record(29).Title, "p35");
}

TEST(GraphicHistoryFiles, SaveLeavesExactlyTheNewSet) {
  MemoryFileSystem fs;
  for (const char* old : {"001.bmp", "001.emf", "002.emf", "003.bmp", "030.emf", "031.bmp"}) {
    fs.AddFile(kGrh + old, "old");
  }
  GraphicList list;
  AddGraphicItem(list, ReadPicture(AsBytes(LoadData("metafile/frame_100x50.emf"))), "m", Position::Bottom,
                 Limits());
  AddGraphicItem(list, Picture{Pixels(1, 1, 0)}, "b", Position::Bottom, Limits());
  AddGraphicItem(list, Picture{}, "nothing to store", Position::Bottom, Limits());
  SaveGraphicHistory(fs, list, kIndex, 30);
  EXPECT_EQ(fs.Files(), (Names{kGrh + ".dat", Grh(1, ".emf"), Grh(2, ".bmp"), Grh(31, ".bmp")}));
  EXPECT_EQ(fs.Content(kIndex), "001,エンハンスドメタファイル,\"m\"\r\n002,ビットマップ,\"b\"\r\n");
}

TEST(GraphicHistoryFiles, FailedWriteKeepsTheOldIndexAndPictures) {
  MemoryFileSystem fs;
  fs.AddFile(kIndex, "001,ビットマップ,\"old\"\r\n");
  fs.AddFile(Grh(1, ".bmp"), BmpBytes(Pixels(1, 1, 0)));
  fs.AddFile(Grh(2, ".bmp"), BmpBytes(Pixels(1, 1, 0)));
  fs.FailWritesTo(Grh(2, ".bmp"));
  GraphicList list;
  AddGraphicItem(list, Picture{Pixels(2, 2, 0)}, "new 1", Position::Bottom, Limits());
  AddGraphicItem(list, Picture{Pixels(2, 2, 0)}, "new 2", Position::Bottom, Limits());
  EXPECT_THROW(SaveGraphicHistory(fs, list, kIndex, 30), FileError);
  EXPECT_EQ(fs.Content(kIndex), "001,ビットマップ,\"old\"\r\n");
  EXPECT_TRUE(fs.Exists(Grh(2, ".bmp")));
}

TEST(GraphicHistoryFiles, PicturesThatCannotBeLoadedAreSetAside) {
  const std::string aside = kFolder + "History\\unreadable";
  const std::string bmp = BmpBytes(Pixels(1, 1, 0));
  MemoryFileSystem fs;
  fs.AddFile(kIndex, "001,ビットマップ,\"good\"\r\n002,ビットマップ,\"truncated\"\r\n003,x,\"huge\"\r\n");
  fs.AddFile(Grh(1, ".bmp"), bmp);
  fs.AddFile(Grh(2, ".bmp"), bmp.substr(0, bmp.size() - 1));
  fs.AddFile(Grh(3, ".emf"), "EMF");
  fs.SetTooLargeToRead(Grh(3, ".emf"));
  GraphicList list;
  EXPECT_EQ(LoadGraphicHistory(fs, list, kIndex, 30, aside), 2);
  EXPECT_EQ(Titles(list), std::vector<std::string>{"good"});
  EXPECT_EQ(fs.Content(aside + "\\HsGrh002.bmp"), bmp.substr(0, bmp.size() - 1));

  // An index that cannot be read takes every picture with it.
  MemoryFileSystem lost;
  lost.AddFile(kIndex, "001,ビットマップ,\"a\"\r\n");
  lost.SetUnreadable(kIndex);
  lost.AddFile(Grh(1, ".bmp"), bmp);
  lost.AddFile(Grh(40, ".emf"), "EMF");
  GraphicList none;
  EXPECT_EQ(LoadGraphicHistory(lost, none, kIndex, 30, aside), 3);
  EXPECT_EQ(lost.Files(), (Names{aside + "\\HsGrh.dat", aside + "\\HsGrh001.bmp", aside + "\\HsGrh040.emf"}));
}

TEST(GraphicHistoryFiles, KilledSaveKeepsEveryIndexedPictureLoadable) {
  std::vector<Picture> old;
  for (int k = 0; k < 5; ++k) old.push_back(Picture{Pixels(2, 2, static_cast<std::uint8_t>(k * 40))});
  int covered = 0;
  for (int budget = 0;; ++budget) {
    GraphicList newList;  // two new pictures over the old five, then the old top moved to the bottom
    AddGraphicItem(newList, Picture{Pixels(3, 1, 7)}, "new 1", Position::Bottom, Limits());
    AddGraphicItem(newList, Picture{Pixels(1, 3, 8)}, "new 2", Position::Bottom, Limits());
    for (int k : {1, 2, 3, 4, 0})
      AddGraphicItem(newList, old[k], "old " + std::to_string(k), Position::Bottom, Limits());
    MemoryFileSystem fs;
    std::string index;
    for (int k = 0; k < 5; ++k) {
      index += IndexLine(k + 1, "ビットマップ", "old " + std::to_string(k)) + "\r\n";
      fs.AddFile(Grh(k + 1, ".bmp"), std::string(AsChars(WritePicture(old[k]))));
    }
    fs.AddFile(kIndex, index);
    fs.SetChangeBudget(budget);
    try {
      SaveGraphicHistory(fs, newList, kIndex, 30);
    } catch (const FileError&) {
    }
    const bool finished = fs.ChangeCount() < budget;
    GraphicList back;
    LoadGraphicHistory(fs, back, kIndex, 30);
    for (int k = 0; k < 5; ++k) {
      bool found = false;
      for (int i = 0; i < back.Count(); ++i) found = found || back.Record(i).Picture == old[k];
      EXPECT_TRUE(found) << "old " << k << " lost after " << budget << " changes";
    }
    // Every picture here is a different one, so none may come back twice.
    for (int i = 0; i < back.Count(); ++i) {
      for (int j = i + 1; j < back.Count(); ++j) {
        EXPECT_FALSE(back.Record(i).Picture == back.Record(j).Picture)
            << "\"" << back.Record(i).Title << "\" twice after " << budget << " changes";
      }
    }
    if (finished) {
      EXPECT_EQ(Titles(back), Titles(newList));
      covered = fs.ChangeCount();
      break;
    }
    ASSERT_LT(budget, 200);
  }
  std::printf("[ kill test ] graphic history: killed after each of %d changes, entries lost: 0\n", covered);
}

// A save cut short leaves copies of entries: under numbers no line names, or named twice. Each
// entry comes back once, with its title; two entries that only look alike stay two.
TEST(GraphicHistoryFiles, AnEntryTheFolderHoldsTwiceComesBackOnce) {
  const std::string a = BmpBytes(Pixels(2, 1, 1)), b = BmpBytes(Pixels(1, 2, 2));
  MemoryFileSystem fs;
  fs.AddFile(kIndex,
             "002,ビットマップ,\"a\"\r\n003,ビットマップ,\"b\"\r\n003,ビットマップ,\"b again\"\r\n"
             "005,ビットマップ,\"a, copied twice\"\r\n");
  fs.AddFile(Grh(1, ".bmp"), a);  // the copy the save had made before it was killed
  fs.AddFile(Grh(2, ".bmp"), a);
  fs.AddFile(Grh(3, ".bmp"), b);
  fs.AddFile(Grh(4, ".bmp"), b);
  fs.AddFile(Grh(5, ".bmp"), a);
  GraphicList list;
  LoadGraphicHistory(fs, list, kIndex, 30, kFolder + "History\\unreadable");
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"a", "b", "a, copied twice"}));
  SaveGraphicHistory(fs, list, kIndex, 30, kFolder + "History\\unreadable");
  EXPECT_EQ(fs.Files(), (Names{kIndex, Grh(1, ".bmp"), Grh(2, ".bmp"), Grh(3, ".bmp")}));
}

// Every picture the folder held before the start is, after the exit, in the history or in
// the aside folder.
TEST(GraphicHistoryFiles, PicturesNoLineNamesComeBackUntitledOrAreSetAsideNeverDeleted) {
  const std::string aside = kFolder + "History\\unreadable";
  const std::vector<std::pair<std::string, std::string>> folder = {
      {Grh(1, ".bmp"), BmpBytes(Pixels(1, 1, 1))},
      {Grh(2, ".bmp"), BmpBytes(Pixels(2, 1, 2))},
      {Grh(3, ".emf"), LoadData("metafile/frame_100x50.emf")},
      {Grh(4, ".bmp"), "BM not a picture"},
      {Grh(7, ".bmp"), BmpBytes(Pixels(3, 1, 3))},
      {Grh(8, ".bmp"), BmpBytes(Pixels(1, 3, 4))},
  };
  const std::string unknown = "不明なグラフィック";
  const std::vector<std::string> fiveUnknown(5, unknown);
  struct Case {
    const char* name;
    const char* index;  // nullptr: no index file
    int maxGCnt;
    std::vector<std::string> titles;
    int setAside;
  };
  const Case cases[] = {
      {"no index", nullptr, 30, fiveUnknown, 1},
      {"a line of one field and one of garbage", "001\r\n\x01\x02,,\"\r\n", 30, fiveUnknown, 1},
      {"a line names the other kind", "002,エンハンスドメタファイル,\"two\"\r\n", 30, fiveUnknown, 1},
      {"a full list leaves no room",
       "007,ビットマップ,\"a\"\r\n008,ビットマップ,\"b\"\r\n",
       2,
       {"a", "b"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    if (c.index) fs.AddFile(kIndex, c.index);
    for (const auto& [path, bytes] : folder) fs.AddFile(path, bytes);
    GraphicList list;
    EXPECT_EQ(LoadGraphicHistory(fs, list, kIndex, c.maxGCnt, aside), c.setAside);
    EXPECT_EQ(Titles(list), c.titles);
    SaveGraphicHistory(fs, list, kIndex, c.maxGCnt, aside);

    std::multiset<std::string> kept;
    for (const std::string& path : fs.Files()) {
      if (path != kIndex) kept.insert(fs.Content(path));
    }
    for (const auto& [path, bytes] : folder) EXPECT_GE(kept.count(bytes), 1u) << path << " was lost";
    GraphicList back;
    LoadGraphicHistory(fs, back, kIndex, c.maxGCnt, aside);
    EXPECT_EQ(Titles(back), c.titles);
  }
}

// Another program holds a file without sharing while the start reads it: the file survives
// every save that runs while it is held, and goes aside as soon as it can.
TEST(HistoryFiles, AFileLockedAtStartIsNeverReplacedOrDeleted) {
  const std::string aside = kFolder + "History\\unreadable";
  MemoryFileSystem fs;
  fs.AddFile(Txt(1), "one");
  fs.AddFile(Txt(2), "two");
  fs.AddFile(Txt(3), "three");
  fs.Lock(Txt(2));
  TextList list;
  std::vector<std::string> left;
  EXPECT_EQ(LoadTextList(fs, list, kTxt, 3, aside, &left), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(left, Names{Txt(2)});
  AddTextItem(list, CapturedText{"new", {}}, Position::Top, Limits());

  // Still held at the exit: the items take the other numbers.
  SaveTextList(fs, list, kTxt, true, 3, true, aside, left);
  EXPECT_EQ(fs.Files(), (Names{Txt(1), Txt(2), Txt(3), Txt(4)}));
  EXPECT_EQ(fs.Content(Txt(2)), "two");
  EXPECT_EQ(fs.Content(Txt(4)), "three");
  SaveTextList(fs, MakeTexts({}), kTxt, true, 3, true, aside, left);
  EXPECT_EQ(fs.Files(), (Names{Txt(2), Txt(4)})) << "an empty list deletes all but the held file";

  // Let go before the exit (a scanner held it only while the start ran): it reads now, so it
  // stays at its number, untouched, and the next start has it in its place.
  fs.Unlock(Txt(2));
  SaveTextList(fs, MakeTexts({"new", "one"}), kTxt, true, 3, true, aside, left);
  EXPECT_EQ(fs.Content(Txt(2)), "two");
  EXPECT_EQ(Loadable(fs, 3), (std::vector<std::string>{"new", "two", "one"}));
  // Let go but still not readable: it goes aside and its number is free again.
  fs.SetUnreadable(Txt(2));
  SaveTextList(fs, MakeTexts({"new", "one", "three"}), kTxt, true, 3, true, aside, left);
  EXPECT_EQ(fs.Content(aside + "\\HsTxt002.dat"), "two");
  EXPECT_EQ(Loadable(fs, 3), (std::vector<std::string>{"new", "one", "three"}));

  // A held companion keeps its number the same way, its text with it.
  MemoryFileSystem held;
  TextList first;
  AddTextItem(first, CapturedText{"絵?", u"絵\U0001F600"}, Position::Bottom, Limits());
  SaveTextList(held, first, kTxt, true, 50, true);
  const std::string companion = kFolder + "History\\HsTxt001.utf8";
  const std::string companionBytes = held.Content(companion);
  held.Lock(companion);
  TextList loaded;
  std::vector<std::string> heldLeft;
  LoadTextList(held, loaded, kTxt, 50, aside, &heldLeft);
  EXPECT_EQ(heldLeft, Names{companion});
  SaveTextList(held, MakeTexts({"other"}), kTxt, true, 50, true, aside, heldLeft);
  EXPECT_EQ(held.Content(companion), companionBytes);
  EXPECT_EQ(held.Content(Txt(1)), "絵?");
  EXPECT_EQ(held.Content(Txt(2)), "other");

  // Pictures: a held picture keeps its number; a held index stops the save, named.
  const std::string bmp = BmpBytes(Pixels(1, 1, 0));
  MemoryFileSystem pictures;
  pictures.AddFile(kIndex, "001,ビットマップ,\"a\"\r\n002,ビットマップ,\"b\"\r\n");
  pictures.AddFile(Grh(1, ".bmp"), bmp);
  pictures.AddFile(Grh(2, ".bmp"), BmpBytes(Pixels(2, 2, 0)));
  pictures.Lock(Grh(1, ".bmp"));
  GraphicList graphic;
  std::vector<std::string> picturesLeft;
  LoadGraphicHistory(pictures, graphic, kIndex, 30, aside, &picturesLeft);
  EXPECT_EQ(Titles(graphic), std::vector<std::string>{"b"});
  EXPECT_EQ(picturesLeft, Names{Grh(1, ".bmp")});
  AddGraphicItem(graphic, Picture{Pixels(3, 3, 0)}, "new", Position::Top, Limits());
  SaveGraphicHistory(pictures, graphic, kIndex, 30, aside, picturesLeft);
  EXPECT_EQ(pictures.Content(Grh(1, ".bmp")), bmp);
  EXPECT_EQ(pictures.Content(kIndex),
            "001,ビットマップ,\"a\"\r\n002,ビットマップ,\"new\"\r\n003,ビットマップ,\"b\"\r\n")
      << "the held picture keeps its line";
  // Let go by the next exit, it reads: it stays, title and all, and comes back in its place.
  pictures.Unlock(Grh(1, ".bmp"));
  SaveGraphicHistory(pictures, graphic, kIndex, 30, aside, picturesLeft);
  EXPECT_EQ(pictures.Content(Grh(1, ".bmp")), bmp);
  GraphicList graphicBack;
  LoadGraphicHistory(pictures, graphicBack, kIndex, 30, aside);
  EXPECT_EQ(Titles(graphicBack), (std::vector<std::string>{"a", "new", "b"}));
  pictures.Lock(Grh(1, ".bmp"));

  pictures.Lock(kIndex);
  GraphicList none;
  std::vector<std::string> indexLeft;
  LoadGraphicHistory(pictures, none, kIndex, 30, aside, &indexLeft);
  EXPECT_EQ(indexLeft, (Names{kIndex, Grh(1, ".bmp")}));
  EXPECT_THROW(
      {
        try {
          SaveGraphicHistory(pictures, GraphicList{}, kIndex, 30, aside, indexLeft);
        } catch (const FileError& e) {
          EXPECT_NE(std::string(e.what()).find(kIndex), std::string::npos) << e.what();
          throw;
        }
      },
      FileError);
  EXPECT_TRUE(pictures.Exists(kIndex));
}

std::shared_ptr<const ClipFormats> Formats(std::string html, std::string rtf,
                                           std::vector<std::u16string> files = {}) {
  ClipFormats f;
  f.Html = std::move(html);
  f.Rtf = std::move(rtf);
  f.Files = std::move(files);
  f.DropEffect = f.Files.empty() ? 0 : kDropEffectCopy;
  return std::make_shared<const ClipFormats>(std::move(f));
}

// What was copied beside a text has a companion of its own, ".fmt", read back at the start,
// left alone while it holds its text's formats, and removed with its text.
TEST(TextHistoryFiles, FormatsGoToTheirOwnCompanionAndComeBack) {
  const std::string aside = kFolder + "History\\unreadable";
  const auto fmt = [](int n) { return NumberedFileName(kFolder + "History\\HsTxt.fmt", n); };
  const auto utf8 = [](int n) { return NumberedFileName(kFolder + "History\\HsTxt.utf8", n); };
  MemoryFileSystem fs;
  TextList list;
  AddTextItem(list, CapturedText{"表", {}}, Position::Bottom, Limits(), Formats("<b>表</b>", "{\\rtf1 x}"));
  AddTextItem(list, CapturedText{"plain", {}}, Position::Bottom, Limits());
  AddTextItem(list, CapturedText{"C:\\?.txt", u"C:\\\uD55C.txt"}, Position::Bottom, Limits(),
              Formats("", "", {u"C:\\\uD55C.txt"}));
  SaveTextList(fs, list, kTxt, true, 50, true);
  EXPECT_EQ(fs.Files(), (Names{Txt(1), fmt(1), Txt(2), Txt(3), fmt(3), utf8(3)}));
  EXPECT_EQ(fs.Content(Txt(1)), "表") << "the text file is as it always was";

  TextList back;
  EXPECT_EQ(LoadTextList(fs, back, kTxt, 50, aside), 0);
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const auto& want = list.Record(i).Formats;
    const auto& got = back.Record(i).Formats;
    ASSERT_EQ(!want, !got) << i;
    if (want) {
      EXPECT_EQ(*got, *want) << i;
    }
  }
  const int changes = fs.ChangeCount();
  const std::size_t read = fs.BytesRead();
  SaveTextList(fs, back, kTxt, true, 50, true, aside);
  EXPECT_EQ(fs.ChangeCount(), changes) << "nothing changed, nothing written";
  EXPECT_EQ(fs.BytesRead(), read);

  // A formats companion gone: the text is written again with it.
  fs.Delete(fmt(1));
  SaveTextList(fs, back, kTxt, true, 50, true, aside);
  EXPECT_TRUE(fs.Exists(fmt(1)));

  // Removed with their texts; an item that moved takes its formats along.
  TextList fewer;
  AddTextItem(fewer, CapturedText{"plain", {}}, Position::Bottom, Limits());
  AddTextItem(fewer, TextOf(back.Record(0)), Position::Bottom, Limits(), back.Record(0).Formats);
  SaveTextList(fs, fewer, kTxt, true, 50, true, aside);
  EXPECT_EQ(fs.Files(), (Names{Txt(1), Txt(2), fmt(2)}));
  TextList moved;
  LoadTextList(fs, moved, kTxt, 50, aside);
  ASSERT_TRUE(moved.Record(1).Formats);
  EXPECT_EQ(moved.Record(1).Formats->Html, "<b>表</b>");

  // A text replaced by a build that knows no formats: its old companion is kept aside.
  fs.AddFile(Txt(2), "written by an older build");
  TextList older;
  EXPECT_EQ(LoadTextList(fs, older, kTxt, 50, aside), 1);
  EXPECT_FALSE(older.Record(1).Formats);
  EXPECT_TRUE(fs.Exists(aside + "\\HsTxt002.fmt"));
}

TEST(TextHistoryFiles, CompanionsThatDoNotBelongAreSetAsideNotDeleted) {
  const std::string aside = kFolder + "History\\unreadable";
  MemoryFileSystem fs;
  TextList first;
  AddTextItem(first, CapturedText{"絵?", u"絵\U0001F600"}, Position::Bottom, Limits());
  AddTextItem(first, CapturedText{"?", u"\uD55C"}, Position::Bottom, Limits());
  SaveTextList(fs, first, kTxt, true, 50, true);
  const auto companion = [](int n) { return NumberedFileName(kFolder + "History\\HsTxt.utf8", n); };
  const std::string stale = fs.Content(companion(1));
  fs.AddFile(Txt(1), "replaced by a program that knows no companions");
  fs.AddFile(companion(2), fs.Content(companion(2)).substr(0, 10));  // damaged
  fs.AddFile(companion(3), stale);                                   // its file is gone
  fs.AddFile(Txt(4), "abc");
  fs.AddFile(companion(4), "x");
  fs.SetApparentSize(companion(4), 1000);  // more than any original of three bytes needs

  TextList list;
  EXPECT_EQ(LoadTextList(fs, list, kTxt, 50, aside), 4);
  SaveTextList(fs, list, kTxt, true, 50, true, aside);
  EXPECT_EQ(fs.Content(aside + "\\HsTxt001.utf8"), stale);
  EXPECT_EQ(fs.Content(aside + "\\HsTxt003.utf8"), stale);
  EXPECT_TRUE(fs.Exists(aside + "\\HsTxt002.utf8"));
  EXPECT_TRUE(fs.Exists(aside + "\\HsTxt004.utf8"));
}

TEST(TextHistoryFiles, TextFilesLargerThanAnyKeptTextAreSetAsideUnread) {
  const std::string aside = kFolder + "History\\unreadable";
  MemoryFileSystem fs;
  fs.AddFile(Txt(1), "one");
  fs.AddFile(Txt(2), "3 GB");
  fs.SetApparentSize(Txt(2), kMaxHistoryTextBytes + 1);
  TextList list;
  EXPECT_EQ(LoadTextList(fs, list, kTxt, 50, aside), 1);
  EXPECT_EQ(Texts(list), std::vector<std::string>{"one"});
  EXPECT_EQ(fs.BytesRead(), 3u);
  EXPECT_TRUE(fs.Exists(aside + "\\HsTxt002.dat"));
}

TEST(Histories, TheStartRemovesTheTemporaryFilesOfAKilledSave) {
  const std::vector<std::pair<std::string_view, std::string_view>> names = {
      {"HsTxt012.dat.208-18-0.tmp", "HsTxt012.dat"},
      {"hstxt001.utf8.1-2-33.tmp", "hstxt001.utf8"},
      {"HsGrh.dat.5-0-0.tmp", "HsGrh.dat"},
      {"HsGrh003.bmp.5-1-0.tmp", "HsGrh003.bmp"},
      {"notes.txt.1-2-3.tmp", "notes.txt"},
      {"HsTxt001.dat.tmp", ""},
      {"HsTxt001.dat.1-2.tmp", ""},
      {"HsTxt001.dat.1-2-x.tmp", ""},
      {"HsTxt001.dat.1--3.tmp", ""},
  };
  for (const auto& [name, target] : names) EXPECT_EQ(TemporaryFileTarget(name), target) << name;

  MemoryFileSystem fs;
  for (const char* name :
       {"History\\HsTxt012.dat.208-18-0.tmp", "History\\HsGrh.dat.5-0-0.tmp",
        "History\\HsGrh003.bmp.5-1-0.tmp", "Text\\Mrvn001.txt.4-0-0.tmp", "History\\notes.txt.1-2-3.tmp",
        "History\\HsTxt001.dat.1-2.tmp", "History\\HsTxt001.dat"}) {
    fs.AddFile(kFolder + name, "x");
  }
  HistorySettings settings;
  settings.ProgramFolder = kFolder;
  TextList clip, saved;
  GraphicList graphic;
  LoadHistories(fs, settings, clip, saved, graphic);
  EXPECT_EQ(fs.Files(), (Names{kFolder + "History\\HsTxt001.dat", kFolder + "History\\HsTxt001.dat.1-2.tmp",
                               kFolder + "History\\notes.txt.1-2-3.tmp"}));
}

// The start says once what it could not take in, and the exit keeps what it left in place.
TEST(Histories, TheStartSaysOnceWhatItCouldNotTakeInAndTheExitKeepsIt) {
  MemoryFileSystem fs;
  HistorySettings settings;
  settings.ProgramFolder = kFolder;
  fs.AddFile(Txt(1), "held");
  fs.Lock(Txt(1));
  fs.AddFile(Txt(2), "denied");
  fs.SetUnreadable(Txt(2));
  fs.AddFile(Txt(3), "three");
  TextList clip, saved;
  GraphicList graphic;
  const HistoryLoad load = LoadHistories(fs, settings, clip, saved, graphic);
  EXPECT_EQ(load.setAside, 1);
  EXPECT_EQ(load.leftInPlace, Names{Txt(1)});
  EXPECT_EQ(LoadMessage(load),
            "読み込めない履歴ファイルが1個あったため、History\\unreadable に移しました。\r\n\r\n"
            "次の履歴ファイルは、ほかのプログラムが使用中などの理由で読み込めませんでした。"
            "終了時に読めるようになっていればそのまま残し、読めなければ History\\unreadable に移します。"
            "移せないときは上書きも削除もせずに残します。\r\n\r\n" +
                Txt(1));
  EXPECT_EQ(LoadMessage(HistoryLoad{}), "");
  SaveHistories(fs, settings, clip, saved, graphic, load);
  EXPECT_EQ(fs.Content(Txt(1)), "held");
  EXPECT_EQ(fs.Content(Txt(2)), "three");
}

// A history switched on, or a limit raised, during the run: the exit leaves the files the
// start never read where they are (a picture index goes aside), and the next start has them all.
TEST(Histories, FilesTheStartNeverReadSurviveTheExit) {
  const std::string aside = kFolder + "History\\unreadable";
  const std::string saved = kFolder + "Text\\Mrvn.txt";
  const std::string bmp = BmpBytes(Pixels(1, 1, 5));
  MemoryFileSystem fs;
  fs.AddFile(Txt(1), "old 1");
  fs.AddFile(Txt(2), "old 2");
  fs.AddFile(kIndex, "001,ビットマップ,\"old\"\r\n");
  fs.AddFile(Grh(1, ".bmp"), bmp);
  fs.AddFile(NumberedFileName(saved, 1), "saved 1");
  fs.AddFile(NumberedFileName(saved, 2), "saved 2");
  HistorySettings settings;
  settings.ProgramFolder = kFolder;
  settings.SaveText = false;
  settings.SaveGraphic = false;
  settings.MaxTCnt = 1;
  TextList clip, texts;
  GraphicList graphic;
  const HistoryLoad load = LoadHistories(fs, settings, clip, texts, graphic);
  EXPECT_EQ(Texts(texts), std::vector<std::string>{"saved 1"});

  settings.SaveText = true;
  settings.SaveGraphic = true;
  settings.MaxTCnt = 50;
  AddTextItem(clip, CapturedText{"new", {}}, Position::Top, Limits());
  AddGraphicItem(graphic, Picture{Pixels(2, 2, 6)}, "g", Position::Top, Limits());
  SaveHistories(fs, settings, clip, texts, graphic, load);
  EXPECT_EQ(fs.Content(Txt(1)), "old 1");
  EXPECT_EQ(fs.Content(Txt(2)), "old 2");
  EXPECT_EQ(fs.Content(Txt(3)), "new");
  EXPECT_EQ(fs.Content(NumberedFileName(saved, 2)), "saved 2");
  EXPECT_EQ(fs.Content(aside + "\\HsGrh.dat"), "001,ビットマップ,\"old\"\r\n");
  EXPECT_EQ(fs.Content(Grh(1, ".bmp")), bmp);
  EXPECT_EQ(fs.Content(kIndex), "002,ビットマップ,\"g\"\r\n");

  TextList clipBack, textsBack;
  GraphicList graphicBack;
  LoadHistories(fs, settings, clipBack, textsBack, graphicBack);
  EXPECT_EQ(Texts(clipBack), (std::vector<std::string>{"old 1", "old 2", "new"}));
  EXPECT_EQ(Texts(textsBack), (std::vector<std::string>{"saved 1", "saved 2"}));
  EXPECT_EQ(Titles(graphicBack), (std::vector<std::string>{"g", "不明なグラフィック"}));
}

TEST(Histories, SettingsDecideWhatIsLoadedAndSaved) {
  MemoryFileSystem fs;
  HistorySettings settings;
  settings.ProgramFolder = "C:\\Mirvane";  // the missing "\" is added
  settings.SaveText = false;
  settings.SaveGraphic = false;
  fs.AddFile(Txt(1), "kept from an earlier run");

  TextList clip = MakeTexts({"clip"});
  TextList saved = MakeTexts({"saved"});
  GraphicList graphic;
  AddGraphicItem(graphic, Picture{Pixels(1, 1, 0)}, "g", Position::Top, Limits());
  SaveHistories(fs, settings, clip, saved, graphic);
  EXPECT_EQ(fs.Files(), (Names{Txt(1), kFolder + "Text\\Mrvn001.txt"}));
  EXPECT_EQ(fs.Content(Txt(1)), "kept from an earlier run");

  settings.SaveText = true;
  settings.SaveGraphic = true;
  SaveHistories(fs, settings, clip, saved, graphic);
  EXPECT_EQ(fs.Content(Txt(1)), "clip");
  EXPECT_TRUE(fs.Exists(Grh(1, ".bmp")));

  TextList clipBack, savedBack;
  GraphicList graphicBack;
  settings.SaveGraphic = false;
  LoadHistories(fs, settings, clipBack, savedBack, graphicBack);
  EXPECT_EQ(Texts(clipBack), std::vector<std::string>{"clip"});
  EXPECT_EQ(Texts(savedBack), std::vector<std::string>{"saved"});
  EXPECT_TRUE(graphicBack.Empty());
  settings.SaveGraphic = true;
  LoadHistories(fs, settings, clipBack, savedBack, graphicBack);
  EXPECT_EQ(Titles(graphicBack), std::vector<std::string>{"g"});
}

}  // namespace
}  // namespace mirvane
