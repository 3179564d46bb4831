// History list operations: adding with the duplicate rule and the limits, joining, deleting, moving.
#include "core/history/clip_list.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/text/sjis.h"

namespace mirvane {

namespace {

// Carries out the edits on the text and graphic lists: adding, replacing, joining, deleting,
// restoring and moving. Insertions, removals and moves go through ListEditor, which corrects the
// current index along the way, so the operations above it only choose which entry becomes current.
// New items pass through AppendWithLimit, which makes room before it inserts. DeleteSelectedItems
// and ClearList hand out the entries with their former indexes, and RestoreItems relies on those
// and on their order. A changed text gets a new record, while HoldPictureAs swaps a picture inside
// its existing one.
std::int32_t ByteLength(std::string_view text) {
  constexpr std::size_t kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  // A size beyond 2147483647 is held at that value instead of turning negative in the cast.
  return static_cast<std::int32_t>(text.size() < kMax ? text.size() : kMax);
}

std::unique_ptr<TClipRec> MakeTextRecord(std::string&& text, std::u16string&& original = {}) {
  auto rec = std::make_unique<TClipRec>();
  // The length is taken before the move, after which text has no specified content.
  rec->Len = ByteLength(text);
  rec->Text = std::move(text);
  rec->Original = std::move(original);
  return rec;
}

}  // namespace

std::string DisplayLine(std::string_view text) {
  return std::string(sjis::CutBytes(text, kDisplayLineBytes));
}

// The structural edits behind the list operations. The current item follows its entry
// when others are inserted, removed or moved around it.
struct ListEditor {
  // index may equal the count, which appends. A current item at or below the new place shifts down
  // with its entry: current 2 becomes 3 after an insert at 0. With -1 nothing shifts.
  template <typename Rec>
  static void Insert(ClipList<Rec>& list, int index, std::string line, std::unique_ptr<Rec> record) {
    typename ClipList<Rec>::Entry entry{std::move(line), std::move(record), false};
    list.entries_.insert(list.entries_.begin() + index, std::move(entry));
    if (list.current_ >= index) ++list.current_;
  }

  // Removing the current entry leaves no current item; choosing another is up to the caller.
  template <typename Rec>
  static void Remove(ClipList<Rec>& list, int index) {
    list.entries_.erase(list.entries_.begin() + index);
    if (list.current_ == index) {
      list.current_ = -1;
    } else if (list.current_ > index) {
      --list.current_;
    }
  }

  // to is the index the entry has afterwards. Moving 1 to 3 in A B C D gives A C D B: B is current
  // at 3 if it was before, while a current C goes from 2 to 1. The selected flag travels with the
  // entry.
  template <typename Rec>
  static void Move(ClipList<Rec>& list, int from, int to) {
    if (from == to) return;
    auto entry = std::move(list.entries_[from]);
    list.entries_.erase(list.entries_.begin() + from);
    list.entries_.insert(list.entries_.begin() + to, std::move(entry));
    int& cur = list.current_;
    if (cur == from) {
      cur = to;
    } else if (from < to && cur > from && cur <= to) {
      --cur;
    } else if (from > to && cur >= to && cur < from) {
      ++cur;
    }
  }

  // Line and record are moved out before Remove erases the entry. The record keeps its address,
  // but the selected flag is not kept.
  template <typename Rec>
  static typename RemovedItems<Rec>::Item Take(ClipList<Rec>& list, int index) {
    auto& entry = list.entries_[index];
    typename RemovedItems<Rec>::Item item{index, std::move(entry.line), std::move(entry.record)};
    Remove(list, index);
    return item;
  }

  template <typename Rec>
  static void SetSelected(ClipList<Rec>& list, int index, bool selected) {
    list.entries_[index].selected = selected;
  }

  // Place and selected flag stay. The old record is destroyed here, so references to it end with
  // this call.
  static void Replace(TextList& list, int index, std::string line, std::unique_ptr<TClipRec> record) {
    auto& entry = list.entries_.at(index);
    entry.line = std::move(line);
    entry.record = std::move(record);
  }

  // Gives write access to a record inside the list; ClipList itself hands records out as const.
  static TGrhClipRec& Record(GraphicList& list, int index) { return *list.entries_.at(index).record; }
};

template <typename Rec>
int ClipList<Rec>::SelectedCount() const {
  int n = 0;
  for (const auto& e : entries_) n += e.selected ? 1 : 0;
  return n;
}

template <typename Rec>
void ClipList<Rec>::SetCurrent(int index) {
  if (index < -1 || index >= Count()) throw std::out_of_range("ClipList::SetCurrent: index out of range");
  current_ = index;
  // With -1 no index matches, so this also clears the selection. A text list keeps its selection
  // as it is.
  if constexpr (kSingleSelection) {
    for (int i = 0; i < Count(); ++i) entries_[i].selected = (i == index);
  }
}

template <typename Rec>
void ClipList<Rec>::Select(int index, bool selected) {
  if (index < 0 || index >= Count()) throw std::out_of_range("ClipList::Select: index out of range");
  if constexpr (kSingleSelection) {
    if (selected) {
      SetCurrent(index);
    } else if (index == current_) {
      SetCurrent(-1);
    }
  } else {
    entries_[index].selected = selected;
  }
}

// The member bodies stand in this file only, so a list of another record type needs its own line
// here to link.
template class ClipList<TClipRec>;
template class ClipList<TGrhClipRec>;

namespace {

// Adds the entry in place of the oldest when the list is full. A limit of zero or less
// still keeps the new entry: there is nothing left to remove for it.
template <typename Rec>
void AppendWithLimit(ClipList<Rec>& list, std::string line, std::unique_ptr<Rec> record, Position position,
                     std::int32_t limit) {
  // Removing before inserting keeps an entry added at the bottom from being the one that drops
  // out. At most one entry goes: a list of 60 under a limit of 50 stays at 60, so a lowered limit
  // does not trim it here.
  if (!list.Empty() && list.Count() >= limit) ListEditor::Remove(list, list.Count() - 1);
  ListEditor::Insert(list, position == Position::Top ? 0 : list.Count(), std::move(line), std::move(record));
}

// The entry at index becomes the current item; in a text list it also joins the selection.
template <typename Rec>
void SelectAsCurrent(ClipList<Rec>& list, int index) {
  if constexpr (ClipList<Rec>::kSingleSelection) {
    list.SetCurrent(index);
  } else {
    list.Select(index, true);
    list.SetCurrent(index);
  }
}

}  // namespace

void AddTextItem(TextList& list, CapturedText text, Position position, const ListSettings& settings,
                 std::shared_ptr<const ClipFormats> formats) {
  // Makes null the one form of "nothing kept", so the comparison below need not tell it from an
  // empty value. A drop effect alone counts as empty.
  if (formats && formats->Empty()) formats.reset();
  // Two texts that differ only where code page 932 has no character share their Shift-JIS
  // form; the originals keep them apart.
  for (int i = 0; i < list.Count(); ++i) {
    const TClipRec& rec = list.Record(i);
    if (rec.Text != text.Text || rec.Original != text.Original) continue;
    // The same pointer settles it without comparing contents, which may be megabytes. Null against
    // a value counts as different.
    const bool same = rec.Formats == formats || (rec.Formats && formats && *rec.Formats == *formats);
    if (!same) {
      // A record never changes in place: the entry gets a new one, which no file holds yet.
      auto newer = MakeTextRecord(std::move(text.Text), std::move(text.Original));
      newer->Formats = std::move(formats);
      // The text is equal, so the fold made for it still fits and need not be made again. rec
      // belongs to the entry, so it must be read before Replace destroys it.
      newer->Folded = rec.Folded;
      ListEditor::Replace(list, i, std::string(list.Line(i)), std::move(newer));
    }
    // A duplicate goes to the top even when position is Bottom. The count does not change, so no
    // limit applies.
    ListEditor::Move(list, i, 0);
    return;
  }
  // The line is cut from the text before the text is moved into the record.
  std::string line = DisplayLine(text.Text);
  auto rec = MakeTextRecord(std::move(text.Text), std::move(text.Original));
  rec->Formats = std::move(formats);
  AppendWithLimit(list, std::move(line), std::move(rec), position, settings.MaxTCnt);
}

// Passes no formats, so an equal text already in the list that carries some gets a record without
// them.
void AddTextItem(TextList& list, std::string text, Position position, const ListSettings& settings) {
  AddTextItem(list, CapturedText{std::move(text), {}}, position, settings);
}

void AddGraphicItem(GraphicList& list, Picture picture, std::string_view title, Position position,
                    const ListSettings& settings) {
  auto rec = std::make_unique<TGrhClipRec>();
  if (picture.IsBitmap() || picture.IsPackedBitmap()) {
    rec->TypeName = "ビットマップ";
    rec->TypeCode = "B";
  } else if (picture.IsMetafile()) {
    rec->TypeName = "エンハンスドメタファイル";
    rec->TypeCode = "M";
  } else if (picture.IsPng()) {
    rec->TypeName = "PNG";
    rec->TypeCode = "P";
  }
  // The sizes are read before the picture is moved away. A picture of none of the kinds above
  // keeps an empty type name and code.
  rec->Width = picture.Width();
  rec->Height = picture.Height();
  rec->Picture = std::move(picture);
  rec->Title = title.empty() ? std::string("不明なグラフィック") : std::string(title);
  std::string line = rec->Title;
  AppendWithLimit(list, std::move(line), std::move(rec), position, settings.MaxGCnt);
}

bool HoldPictureAs(GraphicList& list, const TGrhClipRec* record, Picture same) {
  for (int i = 0; i < list.Count(); ++i) {
    // record is only compared as an address, not read, so the caller may ask about an entry that
    // has since left the list.
    if (&list.Record(i) != record) continue;
    ListEditor::Record(list, i).Picture = std::move(same);
    return true;
  }
  return false;
}

void ReplaceTextItem(TextList& list, CapturedText text, int index) {
  if (index < 0 || index >= list.Count()) throw std::out_of_range("ReplaceTextItem: index out of range");
  std::string line = DisplayLine(text.Text);
  // The new record starts without formats, history file, journal key or fold. No search for an
  // equal text is made, so duplicates can arise.
  ListEditor::Replace(list, index, std::move(line),
                      MakeTextRecord(std::move(text.Text), std::move(text.Original)));
}

std::string JoinSelectedTexts(const TextList& list, const ListSettings& settings) {
  std::string separator;
  if (settings.MultiEnter) {
    separator = "\r\n";
    // A MultiLine of "--" puts it on a line of its own between two texts. Without MultiEnter the
    // texts run together and MultiLine is ignored.
    if (!settings.MultiLine.empty()) separator += settings.MultiLine + "\r\n";
  }
  std::string result;
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.IsSelected(i)) continue;
    // An empty result so far takes no separator, even after an empty selected text.
    if (!result.empty()) result += separator;
    result += list.Record(i).Text;
  }
  return result;
}

CapturedText JoinSelected(const TextList& list, const ListSettings& settings, const TextCodec& codec) {
  CapturedText joined{JoinSelectedTexts(list, settings), {}};
  bool anyOriginal = false;
  for (int i = 0; i < list.Count() && !anyOriginal; ++i) {
    anyOriginal = list.IsSelected(i) && !list.Record(i).Original.empty();
  }
  // An empty Original says the Shift-JIS form is exact. Once one selected text has an original,
  // the whole joined text must be built in Unicode.
  if (!anyOriginal) return joined;
  std::u16string separator;
  if (settings.MultiEnter) {
    separator = u"\r\n";
    if (!settings.MultiLine.empty()) separator += codec.ToUnicode(settings.MultiLine) + u"\r\n";
  }
  // The same joining as the Shift-JIS form, so both forms stay two views of one text.
  bool empty = true;
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.IsSelected(i)) continue;
    const TClipRec& rec = list.Record(i);
    if (!empty) joined.Original += separator;
    joined.Original += UnicodeOf(TextOf(rec), codec);
    // Follows the Shift-JIS text, not joined.Original, because JoinSelectedTexts decides its
    // separators by that form.
    empty = empty && rec.Text.empty();
  }
  return joined;
}

CapturedText TextOf(const TClipRec& rec) { return CapturedText{rec.Text, rec.Original}; }

template <typename Rec>
RemovedItems<Rec> DeleteSelectedItems(ClipList<Rec>& list) {
  RemovedItems<Rec> removed;
  int lowest = -1;
  // Going from the bottom up leaves the indexes still to visit unchanged, so each item records its
  // original place. With 1 and 3 selected, 3 is taken first, then 1; the reversal below restores
  // list order.
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (!list.IsSelected(i)) continue;
    removed.items.push_back(ListEditor::Take(list, i));
    lowest = i;
  }
  std::reverse(removed.items.begin(), removed.items.end());
  // lowest is now the topmost removed index. The entry just above it becomes current, or the new
  // top entry when index 0 was removed.
  if (lowest >= 0 && !list.Empty()) SelectAsCurrent(list, lowest == 0 ? 0 : lowest - 1);
  return removed;
}

template <typename Rec>
RemovedItems<Rec> ClearList(ClipList<Rec>& list) {
  // The current index counts down as entries leave the top and becomes -1 when its own entry goes.
  RemovedItems<Rec> removed;
  while (!list.Empty()) removed.items.push_back(ListEditor::Take(list, 0));
  // Taken from the top, each was at index 0 when it went; its place was its order.
  for (std::size_t i = 0; i < removed.items.size(); ++i) removed.items[i].index = static_cast<int>(i);
  return removed;
}

template <typename Rec>
void RestoreItems(ClipList<Rec>& list, RemovedItems<Rec> removed, int limit) {
  // With nothing to restore, the present selection stays untouched.
  if (removed.Empty()) return;
  SelectAllItems(list, false);
  // In list order each index counts the earlier ones already back in place.
  int first = -1;
  for (auto& item : removed.items) {
    item.record->StoredIn.clear();
    // Putting B and D back into A C E at 1 and 3 gives A B C E, then A B C D E. The minimum covers
    // a list that has become shorter since.
    const int at = std::min(item.index, list.Count());
    ListEditor::Insert(list, at, std::move(item.line), std::move(item.record));
    if (first < 0) first = at;
    if constexpr (!ClipList<Rec>::kSingleSelection) ListEditor::SetSelected(list, at, true);
  }
  // Later items go in below the first, so its index still holds. This comes before the trimming,
  // where Remove clears the current item if that entry falls out; at least one entry stays even
  // with a limit of zero.
  list.SetCurrent(first);
  while (list.Count() > std::max(limit, 1)) ListEditor::Remove(list, list.Count() - 1);
}

template <typename Rec>
void SelectAllItems(ClipList<Rec>& list, bool selected) {
  if constexpr (ClipList<Rec>::kSingleSelection) {
    if (!selected) list.SetCurrent(-1);
  } else {
    // The current item of a text list is left alone, selected or not.
    for (int i = 0; i < list.Count(); ++i) ListEditor::SetSelected(list, i, selected);
  }
}

template <typename Rec>
void MoveItem(ClipList<Rec>& list, MoveMode mode, Direction direction) {
  const int from = list.Current();
  // With no current item, Down gives 0 and Up gives -2. A Selection move down therefore picks the
  // top entry, while Up does nothing.
  const int to = direction == Direction::Down ? from + 1 : from - 1;
  if (to < 0 || to >= list.Count()) return;
  if (mode == MoveMode::Entry) {
    // With no current item there is no entry to move.
    if (from < 0) return;
    ListEditor::Move(list, from, to);
  }
  // ListEditor::Move has already carried the current index along; this adds the entry to the
  // selection. In a text list the entries selected before remain so.
  SelectAsCurrent(list, to);
}

void CopyToSavedTexts(const TextList& history, TextList& saved, const ListSettings& settings,
                      const TextCodec& codec) {
  // The saved list follows the same duplicate rule and the same MaxTCnt as the history. Formats of
  // the selected items are not passed on.
  AddTextItem(saved, JoinSelected(history, settings, codec), Position::Top, settings);
}

// The header only declares these templates, so each one needs a line here for both record types,
// or callers elsewhere will not link.
template RemovedItems<TClipRec> DeleteSelectedItems(TextList&);
template RemovedItems<TGrhClipRec> DeleteSelectedItems(GraphicList&);
template RemovedItems<TClipRec> ClearList(TextList&);
template RemovedItems<TGrhClipRec> ClearList(GraphicList&);
template void RestoreItems(TextList&, RemovedItems<TClipRec>, int);
template void RestoreItems(GraphicList&, RemovedItems<TGrhClipRec>, int);
template void SelectAllItems(TextList&, bool);
template void SelectAllItems(GraphicList&, bool);
template void MoveItem(TextList&, MoveMode, Direction);
template void MoveItem(GraphicList&, MoveMode, Direction);

}  // namespace mirvane
