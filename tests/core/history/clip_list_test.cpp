// History lists: duplicate rule, limits, display lines, joining, deleting, moving and the current item.
#include "core/history/clip_list.h"

#include <gtest/gtest.h>

#include "fake_text_codec.h"
#include "list_test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace mirvane {
namespace {

using testing::Limits;
using testing::MakeTexts;
using testing::Texts;
using testing::Titles;

// Exercises the text and picture history lists through the free functions that add, replace, join,
// delete, restore and move entries. Small lists come from MakeTexts and MakeGraphics, an operation
// runs on them, and then order, selection and current item are compared with the expected result.
// The two kinds of list differ in ways that recur below: texts follow a duplicate rule and can
// have several entries selected, while pictures may repeat and have a single selection that is
// also the current item.
std::vector<int> Selected(const TextList& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.IsSelected(i)) out.push_back(i);
  }
  return out;
}

// The buffer is sized from the stride, so it agrees with width and height. Its bytes are all zero,
// which makes two bitmaps of the same size equal.
Picture Bitmap(int w, int h) {
  DibImage dib;
  dib.width = w;
  dib.height = h;
  dib.pixels.resize(dib.Stride() * static_cast<std::size_t>(h));
  return Picture{dib};
}

// Titles are the numbers from 0 in list order, so a test can read the order back from them. The
// picture limit in Limits() is 30, so a larger n would not give n entries.
GraphicList MakeGraphics(int n) {
  GraphicList list;
  for (int i = 0; i < n; ++i)
    AddGraphicItem(list, Bitmap(1, 1), std::to_string(i), Position::Bottom, Limits());
  return list;
}

TEST(AddTextItem, EqualTextMovesToTopWhateverThePosition) {
  // Position places new texts only; an equal text goes to the top even when the bottom is asked
  // for.
  for (Position pos : {Position::Top, Position::Bottom}) {
    TextList list = MakeTexts({"a", "b", "c"});
    list.SetCurrent(2);
    list.Select(2, true);
    AddTextItem(list, "c", pos, Limits());
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "b"}));
    // The entry moves whole: its selection and focus go with it.
    EXPECT_EQ(list.Current(), 0);
    EXPECT_EQ(Selected(list), std::vector<int>{0});
  }
}

TEST(AddTextItem, AnEqualTextMovesUpTakingTheNewerFormats) {
  ClipFormats html;
  html.Html = "<b>c</b>";
  const auto withHtml = std::make_shared<const ClipFormats>(html);
  TextList list = MakeTexts({"a", "b"});
  AddTextItem(list, CapturedText{"c", {}}, Position::Top, Limits(), withHtml);
  // The file name marks this record, so that a record moved up whole can be told from a new one
  // with the same text.
  list.Record(0).StoredIn = "HsTxt001.dat";
  // This puts a above c, so the next addition really has to move c.
  AddTextItem(list, "a", Position::Top, Limits());
  // The same formats again (an equal copy): the very record moves up, still in its file.
  AddTextItem(list, CapturedText{"c", {}}, Position::Top, Limits(),
              std::make_shared<const ClipFormats>(html));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(list.Record(0).StoredIn, "HsTxt001.dat");
  // Other formats, or none (a plain copy of the same text): a new record, in no file yet.
  ClipFormats rtf;
  rtf.Rtf = "{\\rtf1 c}";
  // The order goes from c, a, b to b, c, a here, and the addition at the bottom below then makes
  // it c, b, a.
  AddTextItem(list, "b", Position::Top, Limits());
  AddTextItem(list, CapturedText{"c", {}}, Position::Bottom, Limits(),
              std::make_shared<const ClipFormats>(rtf));
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "b", "a"}));
  ASSERT_TRUE(list.Record(0).Formats);
  EXPECT_EQ(*list.Record(0).Formats, rtf);
  EXPECT_EQ(list.Record(0).StoredIn, "");
  AddTextItem(list, CapturedText{"c", {}}, Position::Top, Limits(), std::make_shared<const ClipFormats>());
  EXPECT_FALSE(list.Record(0).Formats) << "empty formats are none";
  EXPECT_EQ(list.Count(), 3);
}

TEST(AddTextItem, TextsDifferingInCaseOrTrailingBlanksAreDistinct) {
  TextList list = MakeTexts({"abc", "ABC", "abc ", "abc\r\n", ""});
  EXPECT_EQ(list.Count(), 5);
  // The empty text is an entry of its own, shown as an empty line.
  EXPECT_EQ(list.Line(4), "");
}

TEST(AddTextItem, FullListLosesExactlyItsLastEntry) {
  TextList list;
  // The numbers 0 to 49 fill the list exactly, so the addition at the top pushes out 49 and leaves
  // 48 last.
  for (int i = 0; i < 50; ++i) AddTextItem(list, std::to_string(i), Position::Bottom, Limits(50));
  AddTextItem(list, "new", Position::Top, Limits(50));
  EXPECT_EQ(list.Count(), 50);
  EXPECT_EQ(list.Record(0).Text, "new");
  EXPECT_EQ(list.Record(49).Text, "48");

  // After the limit is lowered the list does not shrink: one out, one in.
  AddTextItem(list, "newer", Position::Top, Limits(10));
  // Fifty entries stand against a limit of 10, yet only 48 falls out, so 47 is last now.
  EXPECT_EQ(list.Count(), 50);
  EXPECT_EQ(list.Record(49).Text, "47");
}

TEST(AddTextItem, ZeroLimitStillKeepsTheNewEntry) {
  TextList list;
  // A limit of 0 works like a limit of 1: the older entry is evicted, the one just added is not.
  AddTextItem(list, "a", Position::Top, Limits(0));
  AddTextItem(list, "b", Position::Top, Limits(0));
  EXPECT_EQ(Texts(list), std::vector<std::string>{"b"});
}

TEST(AddTextItem, DisplayLineIsTheFirst255BytesEvenInsideACharacter) {
  std::string text(254, 'x');
  text += "ポ";  // bytes 254 and 255: the cut falls between lead and trail byte
  text += std::string(44, 'y');
  TextList list;
  AddTextItem(list, text, Position::Top, Limits());
  // The 254 single bytes and the lead byte make up the 255. Only the display line is cut: the
  // record and the joined text keep all 254 + 2 + 44 = 300 bytes.
  EXPECT_EQ(list.Line(0), text.substr(0, 255));
  EXPECT_EQ(list.Record(0).Text, text);
  EXPECT_EQ(list.Record(0).Len, 300);
  list.Select(0, true);
  EXPECT_EQ(JoinSelectedTexts(list, Limits()), text);
}

TEST(AddTextItem, CurrentItemFollowsItsEntryAndIsLostWithIt) {
  TextList list = MakeTexts({"a", "b", "c"});
  list.SetCurrent(1);
  AddTextItem(list, "d", Position::Top, Limits(4));
  // The fourth entry still fits the limit of 4, so b moves from place 1 to 2 and the current index
  // goes with it.
  EXPECT_EQ(list.Current(), 2);
  EXPECT_EQ(list.Record(list.Current()).Text, "b");
  // The list is now d, a, b, c and full, so place 3 is the next to be evicted.
  list.SetCurrent(3);
  AddTextItem(list, "e", Position::Top, Limits(4));  // evicts "c", the current entry
  EXPECT_EQ(list.Current(), -1);
}

TEST(AddGraphicItem, KindSizeAndTitleComeFromThePicture) {
  GraphicList list;
  Metafile meta;
  meta.width = 30;
  meta.height = 40;
  AddGraphicItem(list, Bitmap(7, 5), "窓", Position::Bottom, Limits());
  // The empty title is replaced when the entry is added, so the record and the display line both
  // show the substitute.
  AddGraphicItem(list, Picture{meta}, "", Position::Bottom, Limits());
  // A picture that holds neither kind is still added, with an empty type name and code.
  AddGraphicItem(list, Picture{}, "x", Position::Bottom, Limits());

  const TGrhClipRec& bmp = list.Record(0);
  EXPECT_EQ(bmp.TypeName, "ビットマップ");
  EXPECT_EQ(bmp.TypeCode, "B");
  EXPECT_EQ(bmp.Width, 7);
  EXPECT_EQ(bmp.Height, 5);
  EXPECT_EQ(list.Line(0), "窓");

  const TGrhClipRec& emf = list.Record(1);
  EXPECT_EQ(emf.TypeName, "エンハンスドメタファイル");
  EXPECT_EQ(emf.TypeCode, "M");
  EXPECT_EQ(emf.Width, 30);
  EXPECT_EQ(emf.Title, "不明なグラフィック");
  EXPECT_EQ(list.Line(1), "不明なグラフィック");

  EXPECT_EQ(list.Record(2).TypeName, "");
  EXPECT_EQ(list.Record(2).TypeCode, "");
}

TEST(AddGraphicItem, AppendingToAFullListReplacesTheLastEntry) {
  GraphicList list;
  // Pictures 1 to 30 fill the list, and 31 to 35 each take the place of the last entry. So 29
  // stays at index 28 and 35 ends at index 29.
  for (int i = 1; i <= 35; ++i)
    AddGraphicItem(list, Bitmap(1, 1), std::to_string(i), Position::Bottom, Limits());
  ASSERT_EQ(list.Count(), 30);
  EXPECT_EQ(list.Record(28).Title, "29");
  EXPECT_EQ(list.Record(29).Title, "35");
}

TEST(AddGraphicItem, EqualPicturesAreAddedAgain) {
  GraphicList list;
  AddGraphicItem(list, Bitmap(2, 2), "a", Position::Top, Limits());
  AddGraphicItem(list, Bitmap(2, 2), "a", Position::Top, Limits());
  EXPECT_EQ(list.Count(), 2);
}

TEST(ReplaceTextItem, NewRecordInPlaceKeepingSelection) {
  TextList list = MakeTexts({"a", "b", "c"});
  list.Select(1, true);
  list.SetCurrent(1);
  // Kept for comparison only: the record it points to may be gone after the replacement. A
  // different address shows that a fresh record was put in place and the old one was not edited.
  const TClipRec* old = &list.Record(1);
  ReplaceTextItem(list, "c", 1);  // no duplicate rule
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c", "c"}));
  EXPECT_NE(&list.Record(1), old);
  EXPECT_EQ(list.Record(1).Len, 1);
  EXPECT_EQ(list.Line(1), "c");
  EXPECT_TRUE(list.IsSelected(1));
  EXPECT_EQ(list.Current(), 1);
  // Index 3 equals the count, the first value out of range.
  EXPECT_THROW(ReplaceTextItem(list, "x", 3), std::out_of_range);
}

TEST(JoinSelectedTexts, SeparatorFollowsMultiEnterAndMultiLine) {
  struct Case {
    bool multiEnter;
    const char* multiLine;
    const char* expected;
  };
  const Case cases[] = {
      {false, "", "abc"},
      {false, "--", "abc"},
      {true, "", "a\r\nb\r\nc"},
      {true, "--", "a\r\n--\r\nb\r\n--\r\nc"},
  };
  // The entry x stays unselected, so the join has to skip a gap. MultiLine has an effect only
  // together with MultiEnter, and then stands on a line of its own between two texts.
  TextList list = MakeTexts({"a", "x", "b", "c"});
  for (int i : {0, 2, 3}) list.Select(i, true);
  for (const Case& c : cases) {
    ListSettings s;
    s.MultiEnter = c.multiEnter;
    s.MultiLine = c.multiLine;
    EXPECT_EQ(JoinSelectedTexts(list, s), c.expected) << c.multiEnter << " " << c.multiLine;
  }
}

TEST(JoinSelectedTexts, EmptyResultSoFarTakesNoSeparator) {
  TextList list = MakeTexts({"", "b", "c"});
  EXPECT_EQ(JoinSelectedTexts(list, Limits()), "");
  SelectAllItems(list, true);
  // A separator is added only when something has been gathered before it, so the empty first text
  // does not leave a line break at the front.
  EXPECT_EQ(JoinSelectedTexts(list, Limits()), "b\r\nc");
}

TEST(DeleteSelectedItems, SelectsTheEntryBeforeTheLowestRemoved) {
  struct Case {
    std::vector<int> selected;
    std::vector<std::string> left;
    int select;
  };
  // The entry selected afterwards is the lowest removed index less one, but not below 0: removing
  // 2 and 3 selects 1, removing 0 and 3 selects 0.
  const Case cases[] = {
      {{0, 3}, {"b", "c", "e"}, 0},
      {{2, 3}, {"a", "b", "e"}, 1},
      {{4}, {"a", "b", "c", "d"}, 3},
  };
  for (const Case& c : cases) {
    TextList texts = MakeTexts({"a", "b", "c", "d", "e"});
    for (int i : c.selected) texts.Select(i, true);
    DeleteSelectedItems(texts);
    EXPECT_EQ(Texts(texts), c.left);
    EXPECT_EQ(Selected(texts), std::vector<int>{c.select});
    EXPECT_EQ(texts.Current(), c.select);

    GraphicList pictures = MakeGraphics(5);
    // A picture list has only one selection, so the last index of the case is used alone; removing
    // picture 3 leaves 2 current.
    pictures.Select(c.selected.back(), true);
    DeleteSelectedItems(pictures);
    EXPECT_EQ(pictures.Count(), 4);
    EXPECT_EQ(pictures.Current(), c.selected.back() == 0 ? 0 : c.selected.back() - 1);
  }
}

TEST(DeleteSelectedItems, NothingSelectedOrEverythingSelected) {
  TextList list = MakeTexts({"a", "b"});
  // Being current is not enough to be deleted: without a selection the call changes nothing.
  list.SetCurrent(1);
  DeleteSelectedItems(list);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Current(), 1);

  SelectAllItems(list, true);
  DeleteSelectedItems(list);
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Current(), -1);
}

TEST(ClearList, RemovesEverything) {
  GraphicList list = MakeGraphics(3);
  list.SetCurrent(1);
  ClearList(list);
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Current(), -1);
}

TEST(RestoreItems, PutsADeleteOrAClearBackWhereItWas) {
  struct Case {
    std::vector<int> selected;       // empty: a clear
    std::vector<std::string> added;  // captured meanwhile, at the top
    int limit;
    std::vector<std::string> after;
    std::vector<int> selectedAfter;
  };
  // Removed entries are put back one by one, in ascending order of their old index. With x
  // captured meanwhile the list is x, a, c, e; b goes in at 1 and d at 3, which gives x, b, a, d,
  // c, e. In the last case the limit of 5 has already dropped d; e goes in at 4, and c falls off
  // the end.
  const Case cases[] = {
      {{1, 3}, {}, 50, {"a", "b", "c", "d", "e"}, {1, 3}},
      {{}, {}, 50, {"a", "b", "c", "d", "e"}, {0, 1, 2, 3, 4}},
      // A capture in between: the old places still count from the top.
      {{1, 3}, {"x"}, 50, {"x", "b", "a", "d", "c", "e"}, {1, 3}},
      {{}, {"x", "y"}, 50, {"a", "b", "c", "d", "e", "y", "x"}, {0, 1, 2, 3, 4}},
      // Within the limit the oldest fall out, as for any addition.
      {{}, {"x"}, 5, {"a", "b", "c", "d", "e"}, {0, 1, 2, 3, 4}},
      {{4}, {"x", "y"}, 5, {"y", "x", "a", "b", "e"}, {4}},
  };
  for (const Case& c : cases) {
    TextList list = MakeTexts({"a", "b", "c", "d", "e"});
    // Each record gets a file name first, so that finding it empty after the restore proves that
    // it was cleared.
    for (int i = 0; i < list.Count(); ++i)
      list.Record(i).StoredIn = "HsTxt00" + std::to_string(i + 1) + ".dat";
    for (int i : c.selected) list.Select(i, true);
    // Both ways of removing return the entries with what is needed to put them back, and
    // RestoreItems takes that value over by move.
    RemovedItems<TClipRec> removed = c.selected.empty() ? ClearList(list) : DeleteSelectedItems(list);
    for (const std::string& t : c.added) AddTextItem(list, t, Position::Top, Limits(c.limit));
    RestoreItems(list, std::move(removed), c.limit);
    EXPECT_EQ(Texts(list), c.after);
    EXPECT_EQ(Selected(list), c.selectedAfter);
    EXPECT_EQ(list.Current(), c.selectedAfter.front());
    // The files may have been written over since: a restored record is written again.
    for (int i : c.selectedAfter) EXPECT_EQ(list.Record(i).StoredIn, "") << i;
  }

  GraphicList pictures = MakeGraphics(3);
  RestoreItems(pictures, ClearList(pictures), 30);
  EXPECT_EQ(Titles(pictures), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(pictures.Current(), 0);
  RestoreItems(pictures, RemovedItems<TGrhClipRec>{}, 30);  // nothing to undo
  EXPECT_EQ(pictures.Count(), 3);
}

TEST(GraphicSelection, OneSelectedEntryWhichIsTheCurrentItem) {
  GraphicList list = MakeGraphics(3);
  EXPECT_EQ(list.Current(), -1);
  list.Select(0, true);
  // Selecting a second picture takes the selection away from the first, and the current item
  // follows it.
  list.Select(2, true);
  EXPECT_EQ(list.Current(), 2);
  EXPECT_EQ(list.SelectedCount(), 1);
  SelectAllItems(list, true);
  // Even selecting everything leaves a single entry selected, and clearing the selection below
  // also clears the current item.
  EXPECT_EQ(list.SelectedCount(), 1);
  SelectAllItems(list, false);
  EXPECT_EQ(list.Current(), -1);
  EXPECT_EQ(list.SelectedCount(), 0);
}

TEST(MoveItem, EntryModeSwapsWithTheNeighbourAndFollowsIt) {
  TextList list = MakeTexts({"a", "b", "c"});
  list.SetCurrent(1);
  list.Select(1, true);
  MoveItem(list, MoveMode::Entry, Direction::Down);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(list.Current(), 2);
  EXPECT_EQ(Selected(list), std::vector<int>{2});
  MoveItem(list, MoveMode::Entry, Direction::Down);  // already last
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(list.Current(), 2);

  // From a, c, b with b current, two steps bring b to the top; the third finds no neighbour and
  // changes nothing.
  MoveItem(list, MoveMode::Entry, Direction::Up);
  MoveItem(list, MoveMode::Entry, Direction::Up);
  MoveItem(list, MoveMode::Entry, Direction::Up);  // already first
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(list.Current(), 0);
}

TEST(MoveItem, SelectionModeMovesOnlyTheSelection) {
  TextList texts = MakeTexts({"a", "b", "c"});
  texts.SetCurrent(0);
  texts.Select(0, true);
  MoveItem(texts, MoveMode::Selection, Direction::Down);
  EXPECT_EQ(Texts(texts), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Selected(texts), (std::vector<int>{0, 1}));  // a text list adds to the selection
  EXPECT_EQ(texts.Current(), 1);

  GraphicList pictures = MakeGraphics(3);
  // Setting the current picture is enough, because in a picture list the current entry is also the
  // selected one.
  pictures.SetCurrent(1);
  MoveItem(pictures, MoveMode::Selection, Direction::Up);
  EXPECT_EQ(Titles(pictures), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(pictures.Current(), 0);
  EXPECT_EQ(pictures.SelectedCount(), 1);
}

TEST(MoveItem, NoCurrentPictureMeansNothingToMove) {
  GraphicList list = MakeGraphics(3);
  MoveItem(list, MoveMode::Entry, Direction::Down);
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(list.Current(), -1);
}

TEST(CopyToSavedTexts, AddsTheJoinedSelectionWithTheDuplicateRule) {
  TextList history = MakeTexts({"a", "b", "c"});
  // The selection joins to the text that already stands second here, so the duplicate rule moves
  // it up instead of adding a third entry.
  TextList saved = MakeTexts({"x", "a\r\nc"});
  history.Select(0, true);
  history.Select(2, true);
  CopyToSavedTexts(history, saved, Limits(), testing::FakeTextCodec());
  EXPECT_EQ(Texts(saved), (std::vector<std::string>{"a\r\nc", "x"}));

  SelectAllItems(history, false);
  // Without a selection the joined text is empty, and it is saved like any other. The second call
  // finds it already there, so the list grows by one entry, not two.
  CopyToSavedTexts(history, saved, Limits(), testing::FakeTextCodec());
  CopyToSavedTexts(history, saved, Limits(), testing::FakeTextCodec());
  EXPECT_EQ(Texts(saved), (std::vector<std::string>{"", "a\r\nc", "x"}));
}

}  // namespace
}  // namespace mirvane
