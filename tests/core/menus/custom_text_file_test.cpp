// Custom text files: line rules, the tables, the cache and the groups in the menu.
#include "core/menus/custom_text_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mirvane {
namespace {

using Entry = std::pair<std::string, std::string>;  // caption, text

// Feeds file contents to the custom text parser, the caching store and the menu builder, and
// compares the tables, messages and items that result. ParseCustomText fills tables indexed by
// group and slot, with entries counted from 1 and the group's title in caption slot 0; an empty
// text ends a group, which is where Entries stops. CustomTextStore puts a cache on top: it asks a
// CustomFileSource for date and contents, reports failures to a MessageSink and keeps its tables
// until a changed file has been read.
std::vector<Entry> Entries(const CustomTables& t, int g) {
  std::vector<Entry> out;
  for (int j = 1; j < kCustomSlots && !t.CustomTexts[g][j].empty(); ++j) {
    out.emplace_back(t.CustomCaptions[g][j], t.CustomTexts[g][j]);
  }
  return out;
}

std::vector<Entry> FirstGroup(std::string_view file) { return Entries(ParseCustomText(file), 1); }

TEST(CustomTextFormat, LineRules) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<Entry> expected;
  };
  // Blanks are trimmed only next to the bars: "  cap  ||  text  " gives "  cap" and "text  ". In
  // the last case the literal is split after \x83 because a hex escape would otherwise take the E
  // as another digit; the two bytes form one character, so the line doesn't end in /E.
  const Case cases[] = {
      {"single-line entry trims only toward the bars", "[g]\r\n  cap  ||  text  \r\n", {{"  cap", "text  "}}},
      {"the double-byte space is not a blank", "[g]\r\nA　||　B\r\n", {{"A　", "　B"}}},
      {"plain line is caption and text", "[g]\r\n a b \r\n", {{" a b ", " a b "}}},
      {"second || belongs to the text", "[g]\r\na||b||c\r\n", {{"a", "b||c"}}},
      {"|| at the line start gives an empty caption", "[g]\r\n||text\r\n", {{"", "text"}}},
      {"nothing after || is dropped", "[g]\r\ncap||\r\ncap||  \r\nnext\r\n", {{"next", "next"}}},
      {"multi-line closed by /E alone ends with CR LF",
       "[g]\r\nm|\r\nl1\r\nl2\r\n/E\r\n",
       {{"m", "l1\r\nl2\r\n"}}},
      {"multi-line closed by text/E ends without a break",
       "[g]\r\nm|\r\nl1\r\nend/E\r\n",
       {{"m", "l1\r\nend"}}},
      {"blank and || lines inside a multi-line entry are text",
       "[g]\r\nm|\r\n\r\na||b\r\n/E\r\n",
       {{"m", "\r\na||b\r\n"}}},
      {"comments are skipped inside a multi-line entry", "[g]\r\nm|\r\n;x\r\ny\r\n/E\r\n", {{"m", "y\r\n"}}},
      {"blank lines outside entries are ignored", "[g]\r\n\r\n\r\nx\r\n", {{"x", "x"}}},
      {"/E outside a multi-line entry is an entry", "[g]\r\n/E\r\n", {{"/E", "/E"}}},
      {"multi-line with no text is dropped", "[g]\r\nm|\r\n/E\r\nx\r\n", {{"x", "x"}}},
      {"header cuts a multi-line entry short", "[g]\r\nm|\r\nl1\r\n[h]\r\n", {}},
      {"end of file cuts a multi-line entry short", "[g]\r\nm|\r\nl1\r\n", {}},
      {"entries before the first header are dropped",
       "a\r\npre|\r\nx\r\n/E\r\n[g]\r\nm|\r\ny\r\n/E\r\n",
       {{"m", "y\r\n"}}},
      {"a lone LF stays in the line, a lone CR ends it", "[g]\r\na\nb\rc", {{"a\nb", "a\nb"}, {"c", "c"}}},
      {"0x1A ends the file", "[g]\r\nx\r\ny\x1A\r\nz\r\n", {{"x", "x"}, {"y", "y"}}},
      // The trail bytes of "ポ" and "－" are 0x7C ("|"), that of "ゾ" is 0x5D ("]").
      {"trailing ポ or － is no multi-line mark",
       "[g]\r\nabcポ\r\n値段－\r\nnext\r\n",
       {{"abcポ", "abcポ"}, {"値段－", "値段－"}, {"next", "next"}}},
      {"a trail byte 0x7C never forms ||", "[g]\r\nポ||x\r\n", {{"ポ", "x"}}},
      {"a trailing ゾ is no header end", "[g]\r\n[ゾ\r\n", {{"[ゾ", "[ゾ"}}},
      {"E as a trail byte is no /E",
       "[g]\r\nm|\r\na/\x83"
       "E\r\n/E\r\n",
       {{"m",
         "a/\x83"
         "E\r\n"}}},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the name tells which rule failed.
  for (const Case& c : cases) EXPECT_EQ(FirstGroup(c.file), c.expected) << c.name;
}

TEST(CustomTextFormat, ThirtyEntriesPerGroupThenDropped) {
  std::string file = "[g]\r\n";
  // One entry more than a group holds: e1 to e30 are kept and e31 is dropped.
  for (int i = 1; i <= 31; ++i) file += "e" + std::to_string(i) + "\r\n";
  // A multi-line entry in the full group must still be read to its /E and thrown away. The next
  // header then starts an empty group, whose "m" holds "y" and not "x".
  file += "m|\r\nx\r\n/E\r\n[h]\r\nm|\r\ny\r\n/E\r\n";
  const CustomTables t = ParseCustomText(file);
  const std::vector<Entry> g = Entries(t, 1);
  ASSERT_EQ(g.size(), 30u);
  EXPECT_EQ(g.back(), Entry("e30", "e30"));
  // Looks directly at the slot after the last entry, since Entries would not show a text stored
  // behind a gap.
  EXPECT_TRUE(t.CustomTexts[1][31].empty());
  EXPECT_EQ(Entries(t, 2), (std::vector<Entry>{{"m", "y\r\n"}}));
}

TEST(CustomTextFormat, ThirtyFirstHeaderEndsTheReading) {
  std::string file;
  for (int g = 1; g <= 31; ++g) file += "[g" + std::to_string(g) + "]\r\nt" + std::to_string(g) + "\r\n";
  const CustomTables t = ParseCustomText(file);
  EXPECT_EQ(t.CustomCaptions[30][0], "g30");
  // If only the header were ignored and reading went on, "t31" would turn up here as a second
  // entry of group 30.
  EXPECT_EQ(Entries(t, 30), (std::vector<Entry>{{"t30", "t30"}}));
}

// An in-memory file source. A path missing from the map has date 0, which the store takes as "no
// such file"; reads counts calls to ReadAll, so the tests can tell a cached load from a real one.
class FakeFiles : public CustomFileSource {
 public:
  std::map<std::string, std::pair<FileDate, std::string>> files;
  std::optional<std::string> readError;
  int reads = 0;

  FileDate GetFileDate(std::string_view path) override {
    const auto it = files.find(std::string(path));
    return it == files.end() ? 0 : it->second.first;
  }
  std::string ReadAll(std::string_view path) override {
    // Counted before the throw, so a failed attempt is a read too.
    ++reads;
    if (readError) throw std::runtime_error(*readError);
    return files.at(std::string(path)).second;
  }
};

class FakeMessages : public MessageSink {
 public:
  std::vector<std::string> shown;
  void ShowMessage(std::string_view text) override { shown.emplace_back(text); }
};

class CustomTextStoreTest : public ::testing::Test {
 protected:
  FakeFiles files;
  FakeMessages messages;
  // Declared last because members are initialised in declaration order and the store is built from
  // the two fakes.
  CustomTextStore store{files, messages};
};

TEST_F(CustomTextStoreTest, ReadsAgainOnlyWhenPathOrDateChanges) {
  files.files["C:\\a.txt"] = {100, "[g]\r\none\r\n"};
  files.files["C:\\b.txt"] = {100, "[g]\r\nbee\r\n"};
  EXPECT_TRUE(store.LoadCustomFile("C:\\a.txt"));
  EXPECT_TRUE(store.LoadCustomFile("C:\\a.txt"));
  // The second load succeeds from the cache: same path, same date, no further read.
  EXPECT_EQ(files.reads, 1);

  // Only the new date makes the store look at the contents again; it never compares the text
  // itself.
  files.files["C:\\a.txt"] = {102, "[g]\r\ntwo\r\n"};
  EXPECT_TRUE(store.LoadCustomFile("C:\\a.txt"));
  EXPECT_EQ(files.reads, 2);
  EXPECT_EQ(store.Tables().CustomTexts[1][1], "two");

  EXPECT_TRUE(store.LoadCustomFile("C:\\b.txt"));
  EXPECT_EQ(files.reads, 3);
  EXPECT_EQ(store.Tables().CustomTexts[1][1], "bee");
  EXPECT_EQ(store.CustomFilePath(), "C:\\b.txt");
  EXPECT_TRUE(messages.shown.empty());
}

TEST_F(CustomTextStoreTest, MissingFileShowsMessageAndKeepsTables) {
  files.files["C:\\a.txt"] = {100, "[g]\r\none\r\n"};
  ASSERT_TRUE(store.LoadCustomFile("C:\\a.txt"));
  EXPECT_FALSE(store.LoadCustomFile("C:\\ユーザ\\無い.txt"));
  EXPECT_EQ(messages.shown,
            (std::vector<std::string>{"指定された[C:\\ユーザ\\無い.txt]のカスタムファイルがありません"}));
  EXPECT_EQ(store.Tables().CustomTexts[1][1], "one");
  // Path and date still belong to the tables that were kept, so the cache key and the contents
  // stay in step after a failed load.
  EXPECT_EQ(store.CustomFilePath(), "C:\\a.txt");
  EXPECT_EQ(store.CustomFileDate(), 100);
}

TEST_F(CustomTextStoreTest, UnreadableFileShowsPlatformTextAndKeepsTablesAndKey) {
  files.files["C:\\a.txt"] = {100, "[g]\r\none\r\n"};
  ASSERT_TRUE(store.LoadCustomFile("C:\\a.txt"));
  // The new date gets the load past the cache and as far as the read, which then throws.
  files.files["C:\\a.txt"].first = 102;
  files.readError = "アクセスが拒否されました。";
  EXPECT_FALSE(store.LoadCustomFile("C:\\a.txt"));
  // The text of the exception is shown unchanged as the message.
  EXPECT_EQ(messages.shown, (std::vector<std::string>{"アクセスが拒否されました。"}));
  EXPECT_EQ(store.Tables().CustomTexts[1][1], "one");
  // Had 102 been remembered here, the next load would find nothing changed and go on serving
  // "one".
  EXPECT_EQ(store.CustomFileDate(), 100);

  // Once readable the changed file is read, because the key was kept.
  files.readError.reset();
  EXPECT_TRUE(store.LoadCustomFile("C:\\a.txt"));
  // The first load, the failed attempt and the successful one make three.
  EXPECT_EQ(files.reads, 3);
}

TEST(CustomMenu, GroupsStopAtEmptyTitleAndEntriesCarryGroupAndIndex) {
  // Four groups: one without entries, one with two, one with an empty title, and one behind it
  // that the menu must not reach.
  const CustomTables t = ParseCustomText(
      "[空]\r\n[挨拶]\r\nおはよう||おはようございます\r\n署名|\r\n山田\r\n/E\r\n[]\r\n[見えない]\r\nx\r\n");
  MenuModel menu;
  AppendCustomGroups(t, 40, menu);
  const auto& items = menu.Items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].caption, "空");
  // A group without entries still appears in the menu; only an empty title ends the list.
  EXPECT_TRUE(items[0].children.empty());
  EXPECT_FALSE(items[0].pastes);
  EXPECT_EQ(items[0].tag, 0);
  const auto& entries = items[1].children;
  ASSERT_EQ(entries.size(), 2u);
  for (int j = 0; j < 2; ++j) {
    // The tag is the group's number in the tables, so 2 here. The index counts from 0 while slots
    // count from 1: index 0 is slot 1.
    EXPECT_EQ(entries[j].tag, 2);
    EXPECT_EQ(entries[j].index, j);
    EXPECT_TRUE(entries[j].pastes);
  }
  EXPECT_EQ(entries[0].caption, "おはよう");
  EXPECT_EQ(entries[1].caption, "署名");
}

TEST(CustomMenu, CaptionsAreCutInBytesEvenInsideACharacter) {
  const CustomTables t = ParseCustomText("[abc漢字]\r\nxy漢||text\r\n");
  MenuModel menu;
  // With a limit of 4 bytes, "abc漢字" (3 + 4 bytes) keeps "abc" and the first byte of "漢", while
  // "xy漢" is exactly 4 bytes long and stays whole.
  AppendCustomGroups(t, 4, menu);
  ASSERT_EQ(menu.Items().size(), 1u);
  EXPECT_EQ(menu.Items()[0].caption, "abc\x8a");
  EXPECT_EQ(menu.Items()[0].children.at(0).caption, "xy漢");
  EXPECT_EQ(t.CustomTexts[1][1], "text");
}

// Reads a real file through the file interface, as the program does.
class DiskFiles : public CustomFileSource {
 public:
  // The date only tells whether the file can be opened: 1 if so, 0 for missing. A change to a file
  // that is already loaded would go unnoticed.
  FileDate GetFileDate(std::string_view path) override { return std::ifstream(std::string(path)) ? 1 : 0; }
  std::string ReadAll(std::string_view path) override {
    // Binary mode keeps CR LF pairs as they are, and the expected texts contain them.
    std::ifstream in(std::string(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST(CustomMenu, SampleFileBuildsTheMenu) {
  DiskFiles files;
  FakeMessages messages;
  CustomTextStore store(files, messages);
  MenuModel menu;
  // Loads the file through the store and then adds its groups to the menu; the return value tells
  // whether the load worked.
  ASSERT_TRUE(BuildCustomMenu(store, MIRVANE_TEST_DATA "/custom/sample.txt", 40, menu));
  EXPECT_EQ(Entries(store.Tables(), 1), (std::vector<Entry>{{"おはよう", "おはようございます。"},
                                                            {"署名", "山田　太郎\r\n\r\n"},
                                                            {"ポ", "ポ"},
                                                            {"値段－", "値段－"},
                                                            {"[ゾ", "[ゾ"},
                                                            {"", "見出しなし"},
                                                            {"/E", "/E"},
                                                            {"改行\n入り", "改行\n入り"}}));
  // Group 3 is in the tables but not in the menu, which ends at the empty title of group 2. The
  // menu therefore has a single item below.
  EXPECT_EQ(store.Tables().CustomCaptions[3][0], "見えない");
  EXPECT_TRUE(store.Tables().CustomCaptions[4][0].empty());
  ASSERT_EQ(menu.Items().size(), 1u);
  EXPECT_EQ(menu.Items()[0].caption, "挨拶");
  // The eight entries listed above, including the one whose caption is empty: only an empty text
  // ends a group.
  EXPECT_EQ(menu.Items()[0].children.size(), 8u);

  MenuModel missing;
  EXPECT_FALSE(BuildCustomMenu(store, MIRVANE_TEST_DATA "/custom/none.txt", 40, missing));
  // One message in total, so the successful load before it showed none.
  EXPECT_EQ(messages.shown.size(), 1u);
}

}  // namespace
}  // namespace mirvane
