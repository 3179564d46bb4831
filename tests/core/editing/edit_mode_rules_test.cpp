// Saving an edited text (in place, at the top, the duplicate rule, no change) and the edit tool bar's states.
#include "core/editing/edit_mode_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_test_support.h"

namespace mirvane {
namespace {

using testing::Limits;
using testing::MakeTexts;
using testing::Texts;

// Checks where SaveEditedText puts a text and which tool bar buttons the text editor and the
// picture viewer enable. WithSelection builds a list with chosen selected rows and a current row,
// a save runs on it, and Texts and Selected read the outcome back as strings and row numbers. The
// tool bar tests need no list and compare whole EditToolStates values.
std::vector<int> Selected(const TextList& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.IsSelected(i)) out.push_back(i);
  }
  return out;
}

// Selected rows and the current row are given separately, so a case can make row 0 current while
// only row 2 is selected.
TextList WithSelection(std::vector<std::string> texts, std::vector<int> selected, int current) {
  TextList list = MakeTexts(texts);
  for (int i : selected) list.Select(i, true);
  list.SetCurrent(current);
  return list;
}

TEST(SaveEditedText, WhereTheTextGoes) {
  const std::string longText(300, 'x');
  // Replacing in place may leave duplicates: "d" saved over "b" gives a, d, c, d. A text that goes
  // to the top may not: saving "c" as new gives c, a, b, d, still four entries.
  const struct {
    const char* name;
    std::vector<int> selected;
    int current;
    bool newText;
    std::string text;
    std::vector<std::string> after;
    // The row that holds the text afterwards; it must be both the only selected row and the
    // current one.
    int stored;
  } cases[] = {
      {"one selected entry is replaced in place", {1}, 1, false, "B!", {"a", "B!", "c", "d"}, 1},
      {"even when another entry holds the same text", {1}, 1, false, "d", {"a", "d", "c", "d"}, 1},
      {"the selected entry, not the focused unselected row", {2}, 0, false, "C!", {"a", "b", "C!", "d"}, 2},
      {"several joined entries: added at the top",
       {0, 1, 2},
       2,
       false,
       "a b c",
       {"a b c", "a", "b", "c", "d"},
       0},
      {"no selection: added at the top", {}, 1, false, "e", {"e", "a", "b", "c", "d"}, 0},
      {"a new text goes to the top though one is selected", {1}, 1, true, "e", {"e", "a", "b", "c", "d"}, 0},
      {"a new text equal to an entry moves that entry up", {0}, 0, true, "c", {"c", "a", "b", "d"}, 0},
      {"a joined edit equal to an entry moves it up", {0, 1}, 0, false, "d", {"d", "a", "b", "c"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextList list = WithSelection({"a", "b", "c", "d"}, c.selected, c.current);
    EXPECT_TRUE(SaveEditedText(list, c.text, true, c.newText, Limits()));
    EXPECT_EQ(Texts(list), c.after);
    EXPECT_EQ(Selected(list), std::vector<int>{c.stored});
    EXPECT_EQ(list.Current(), c.stored);
  }
}

TEST(SaveEditedText, ReplacedEntryTakesTheNewDisplayLine) {
  TextList list = WithSelection({"a", "b"}, {0}, 0);
  // 254 letters, one double-byte character and "tail" make 260 bytes. The record keeps them all,
  // but the display line stops at 255 bytes, after the first byte of that character.
  const std::string text = std::string(254, 'x') + "\x82\xa0" + "tail";
  SaveEditedText(list, text, true, false, Limits());
  EXPECT_EQ(list.Record(0).Text, text);
  EXPECT_EQ(list.Record(0).Len, static_cast<int>(text.size()));
  EXPECT_EQ(list.Line(0), text.substr(0, 255));
}

TEST(SaveEditedText, AtTheLimitTheOldestEntryMakesRoom) {
  TextList list = WithSelection({"a", "b", "c"}, {0, 1}, 1);
  // Two selected rows count as a joined edit, so "new" is added at the top; with room for three,
  // "c" at the bottom drops out.
  SaveEditedText(list, "new", true, false, Limits(3));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"new", "a", "b"}));
}

TEST(SaveEditedText, UnmodifiedTextChangesNothing) {
  TextList list = WithSelection({"a", "b", "c"}, {0, 2}, 2);
  // The third argument says whether the text was modified; when it is false, neither an edit nor a
  // new text is stored, and the selection stays as it was.
  EXPECT_FALSE(SaveEditedText(list, "other", false, false, Limits()));
  EXPECT_FALSE(SaveEditedText(list, "other", false, true, Limits()));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Selected(list), (std::vector<int>{0, 2}));
  EXPECT_EQ(list.Current(), 2);
}

TEST(SaveEditedText, NewTextOnAnEmptyList) {
  TextList list;
  EXPECT_TRUE(SaveEditedText(list, "first", true, true, Limits()));
  EXPECT_EQ(Texts(list), std::vector<std::string>{"first"});
  EXPECT_EQ(list.Current(), 0);
  EXPECT_TRUE(list.IsSelected(0));
}

TEST(EditToolStates, TextEditorSavesAndPrintsOnly) {
  EXPECT_EQ(TextEditToolStates(), (EditToolStates{false, false, true, true, false}));
}

TEST(EditToolStates, PictureViewerPagesUpToBothEnds) {
  const struct {
    int count, current;
    bool bitmap;
    // The first flag is off only at row 0 and the second only at the last row, so a single entry
    // turns off both. A current row of -1 matches neither end and leaves both on. The last flag
    // follows whether the entry is a bitmap.
    EditToolStates states;
  } cases[] = {
      {1, 0, true, {false, false, false, false, true}},  {3, 0, true, {false, true, false, false, true}},
      {3, 1, false, {true, true, false, false, false}},  {3, 2, true, {true, false, false, false, true}},
      {2, -1, false, {true, true, false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " entries, current " << c.current);
    EXPECT_EQ(PictureViewToolStates(c.count, c.current, c.bitmap), c.states);
  }
}

}  // namespace
}  // namespace mirvane
