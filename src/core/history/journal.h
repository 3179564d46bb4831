// The journal: every stored list as it stands, written within a second of each change, so that
// a crash, a kill or a power cut between the start and the exit loses nothing older. The exit
// writes the history files as always and empties it; a start that finds it holding lists
// takes them from it, since they are newer than the files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/files/sqlite_db.h"
#include "core/history/clip_list.h"

namespace mirvane {

// Under the program folder, beside the history files.
inline constexpr std::string_view kJournalName = "History\\Mirvane.journal";

// The stored lists, as the journal numbers them.
enum JournalList : int { kJournalTextHistory = 0, kJournalSavedTexts = 1, kJournalGraphicHistory = 2 };
inline constexpr int kJournalListCount = 3;

// A picture entry: its picture and its title as the list shows it.
struct JournalPicture {
  Picture picture;
  std::string title;
};

struct JournalItem {
  std::int64_t id = 0;
  std::variant<CapturedText, JournalPicture> content;
  std::shared_ptr<const ClipFormats> formats;  // a text's HTML, RTF and files; null when none
};

// What one write changes: new entries' content, the lists whose order changed (nullopt: the
// list is no longer kept, its setting switched off), and entries no list holds any more.
struct JournalBatch {
  bool rewrite = false;  // everything the journal held goes first
  std::vector<JournalItem> added;
  std::vector<std::pair<int, std::optional<std::vector<std::int64_t>>>> places;
  std::vector<std::int64_t> removed;
  bool Empty() const { return !rewrite && added.empty() && places.empty() && removed.empty(); }
};

// What a start reads back: each kept list's entries in order.
struct JournalContents {
  std::array<std::optional<std::vector<JournalItem>>, kJournalListCount> lists;
  int dropped = 0;  // entries that did not prove whole (a damaged record): left out
  bool damaged = false;  // the file could be read only in part
  bool HoldsLists() const;
};

// A journal of a later version of the program: it is set aside unread.
class JournalTooNew : public FileError {
 public:
  using FileError::FileError;
};

// The bytes an entry is stored as, and back. A large bitmap held as it is goes packed, as the
// lists would hold it. Decode throws PictureFileError or FileError for bytes that are not an
// entry.
std::vector<std::uint8_t> EncodeJournalItem(const JournalItem& item);
JournalItem DecodeJournalItem(std::int64_t id, std::span<const std::uint8_t> bytes);

class Journal {
 public:
  // Opens or creates the journal (path in UTF-8). Throws SqliteError (Damaged() for a file
  // that is not one) and JournalTooNew.
  static Journal Open(const std::string& path);

  Journal() = default;
  bool IsOpen() const { return db_.IsOpen(); }
  void Close() { db_.Close(); }
  // Closes it for its files to be deleted.
  void Abandon() { db_.CloseUnchecked(); }
  // The write under way on another thread stops, rolled back.
  void Interrupt() { db_.Interrupt(); }

  // Every entry of the kept lists that proves whole; a read that hits damage keeps what came
  // before it and says so.
  JournalContents Read();
  // One transaction, flushed to the disk before it returns. Deleted content is overwritten.
  // Throws SqliteError; the journal then holds what it held before.
  void Apply(const JournalBatch& batch);
  // Forgets every list and entry (the exit wrote them into the history files).
  void Clear();

 private:
  explicit Journal(SqliteDb db) : db_(std::move(db)) {}
  // Moves what deletes left in the write-ahead log into the file, overwritten, and gives the
  // freed pages back.
  void Compact();
  SqliteDb db_;
};

// Works out, from the lists as they stand, what the journal must be told: entries get their
// keys here, on first sight.
class JournalDiff {
 public:
  // Lists not kept are null. Texts and pictures new to the journal are copied into the batch;
  // a picture for which later says so (a large bitmap about to be packed) waits for another
  // batch, left out of its list's order meanwhile.
  JournalBatch Next(const TextList* textHistory, const TextList* savedTexts, const GraphicList* graphicHistory,
                    const std::function<bool(const TGrhClipRec&)>& later = {});
  // The journal already holds this entry (read back at the start).
  void Known(std::int64_t id);
  // A write failed: the next batch writes everything anew.
  void Reset();

 private:
  std::int64_t nextId_ = 1;
  bool rewrite_ = false;
  std::unordered_set<std::int64_t> written_;
  std::array<std::optional<std::vector<std::int64_t>>, kJournalListCount> placed_;
};

// Puts the journal's lists in place of the stored lists they name (the others stay as the
// files gave them), each record keyed as in the journal and told to diff.
void RestoreJournalLists(JournalContents contents, TextList& textHistory, TextList& savedTexts,
                         GraphicList& graphicHistory, const ListSettings& settings, JournalDiff& diff);

}  // namespace mirvane
