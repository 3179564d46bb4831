// History records and the three lists that own them: text history, saved texts, graphic history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/history/clip_formats.h"
#include "core/pictures/picture.h"
#include "core/text/unicode_text.h"

namespace mirvane {

struct FoldedText;

// A record's key in the journal (journal.h), 0 until it is first written there. A copy of a
// record is another record: it starts without one.
struct JournalKey {
  std::int64_t id = 0;
  JournalKey() = default;
  JournalKey(const JournalKey&) {}
  JournalKey& operator=(const JournalKey&) { return *this; }
};

struct TClipRec {
  std::string Text;      // the whole text, exactly as it was added
  std::int32_t Len = 0;  // byte length of Text
  // What was copied, when Text (its Shift-JIS form) does not give it back exactly; else empty.
  std::u16string Original;
  // What was copied beside the text (HTML, RTF, files); null when nothing was. Shared, as
  // a record is never changed: copy back and the save read it while the list moves on.
  std::shared_ptr<const ClipFormats> Formats;
  // The history file that holds this record as it would be written (with its companion
  // when it has an original), as the last load or save left it; empty when none is known
  // to. A record never changes once in a list (an edit makes a new one), so only the
  // history files set it, on a const list.
  mutable std::string StoredIn;
  // The text folded for the search, made by the first search that looks at it (search_query.h).
  mutable std::shared_ptr<const FoldedText> Folded;
  mutable JournalKey Journal;
};

struct TGrhClipRec {
  mirvane::Picture Picture;
  std::string TypeName;  // "ビットマップ", "エンハンスドメタファイル", "PNG" (with alpha) or empty
  std::string TypeCode;  // "B", "M", "P" or empty
  std::string Title;
  std::int32_t Height = 0;
  std::int32_t Width = 0;
  // The history file that holds this record as it would be written, as the last load or
  // save left it; empty when none is known to. A record never changes once in a list (an
  // edit makes a new one), so only the history files set it, on a const list.
  mutable std::string StoredIn;
  mutable JournalKey Journal;
};

enum class Position { Top, Bottom };
enum class MoveMode { Entry, Selection };
enum class Direction { Up, Down };

// The settings the list operations read, taken from the Settings record at the moment of each call.
struct ListSettings {
  std::int32_t MaxTCnt = 50;
  std::int32_t MaxGCnt = 30;
  bool MultiEnter = true;
  std::string MultiLine;
};

inline constexpr std::size_t kDisplayLineBytes = 255;

// The first 255 bytes of a text; the cut may fall inside a double-byte character.
std::string DisplayLine(std::string_view text);

struct ListEditor;

// An ordered list of entries, index 0 at the top. Each entry owns its record; a record's
// address stays the same while its entry lives, whatever moves around it, so a list box
// mirroring the list may keep the record pointer as its row data.
//
// Text lists allow several selected entries and their current item is the focused
// entry, selected or not. The graphic history selects one entry at most, and that
// entry is its current item (-1 when none).
//
// The structure changes only through the operations declared below; the window side
// reports the user's clicks with SetCurrent and Select, and after an operation re-reads
// lines, selection and current item from here.
template <typename Rec>
class ClipList {
 public:
  static constexpr bool kSingleSelection = std::is_same_v<Rec, TGrhClipRec>;

  struct Entry {
    std::string line;
    std::unique_ptr<Rec> record;
    bool selected = false;
  };

  int Count() const { return static_cast<int>(entries_.size()); }
  bool Empty() const { return entries_.empty(); }
  const std::string& Line(int index) const { return entries_.at(index).line; }
  const Rec& Record(int index) const { return *entries_.at(index).record; }
  bool IsSelected(int index) const { return entries_.at(index).selected; }
  int SelectedCount() const;
  int Current() const { return current_; }

  // -1 clears the current item. In the graphic history the current item is also the
  // only selected entry.
  void SetCurrent(int index);
  // In the graphic history selecting an entry makes it current and deselects the
  // others; deselecting the current entry leaves no current item.
  void Select(int index, bool selected);

 private:
  friend struct ListEditor;
  std::vector<Entry> entries_;
  int current_ = -1;
};

using TextList = ClipList<TClipRec>;
using GraphicList = ClipList<TGrhClipRec>;

// An equal text (byte for byte, and the same original) already in the list moves to the
// top instead, taking formats when they differ from its own (the newer copy is what it
// carries); otherwise at the limit MaxTCnt exactly one entry, the last, is removed first.
void AddTextItem(TextList& list, CapturedText text, Position position, const ListSettings& settings,
                 std::shared_ptr<const ClipFormats> formats = nullptr);
void AddTextItem(TextList& list, std::string text, Position position, const ListSettings& settings);

// The list keeps its own copy of the picture (pass an rvalue to hand it over). There is
// no duplicate rule; the limit is MaxGCnt.
void AddGraphicItem(GraphicList& list, Picture picture, std::string_view title, Position position,
                    const ListSettings& settings);

// The entry whose record is `record` holds its picture in another form of the same image
// (a large bitmap packed after it came in); its record, place, title and file stay as they
// are. False when no entry has that record any more.
bool HoldPictureAs(GraphicList& list, const TGrhClipRec* record, Picture same);

// index must be valid; the entry keeps its place and its selection.
void ReplaceTextItem(TextList& list, CapturedText text, int index);
inline void ReplaceTextItem(TextList& list, std::string text, int index) {
  ReplaceTextItem(list, CapturedText{std::move(text), {}}, index);
}

std::string JoinSelectedTexts(const TextList& list, const ListSettings& settings);

// The selected texts joined as JoinSelectedTexts joins them, with the joined originals
// when any of them has one (the separator converted by codec).
CapturedText JoinSelected(const TextList& list, const ListSettings& settings, const TextCodec& codec);

// The record's text with its original.
CapturedText TextOf(const TClipRec& rec);

// What a delete or a clear took out of a list, in list order, each entry with the index it
// had counted from the top, kept so that an undo can put it back.
template <typename Rec>
struct RemovedItems {
  struct Item {
    int index = 0;
    std::string line;
    std::unique_ptr<Rec> record;
  };
  std::vector<Item> items;
  bool Empty() const { return items.empty(); }
};

template <typename Rec>
RemovedItems<Rec> DeleteSelectedItems(ClipList<Rec>& list);

template <typename Rec>
RemovedItems<Rec> ClearList(ClipList<Rec>& list);

// Puts removed entries back where they were counted from the top (past the end: at the end),
// in their order, selected with nothing else selected, the first of them current. A history
// file may have been written over since they left, so none counts as held by one. The list
// then keeps at most limit entries, the bottom ones falling out as for any addition.
template <typename Rec>
void RestoreItems(ClipList<Rec>& list, RemovedItems<Rec> removed, int limit);

// In the graphic history, which selects one entry at most, true changes nothing and
// false leaves no current item.
template <typename Rec>
void SelectAllItems(ClipList<Rec>& list, bool selected);

// Moves from the current item; the moved-to index becomes the current item and, in a
// text list, joins the selection.
template <typename Rec>
void MoveItem(ClipList<Rec>& list, MoveMode mode, Direction direction);

void CopyToSavedTexts(const TextList& history, TextList& saved, const ListSettings& settings,
                      const TextCodec& codec);

}  // namespace mirvane
