// The journal of the stored lists, kept in SQLite.
#include "core/history/journal.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/little_endian.h"
#include "core/pictures/bmp_file.h"
#include "core/pictures/packed_bitmap.h"
#include "core/pictures/picture_file.h"

namespace mirvane {
namespace {

// Stores the history lists in a database as a series of changes. JournalDiff::Next compares the
// live lists with what it has already handed out and returns a batch, which Journal::Apply writes
// in one transaction. At start Journal::Read gives back the stored entries, and
// RestoreJournalLists fills the lists from them and tells the JournalDiff which ids are on disk.
// The id in each record's Journal key ties the list, the diff and the database rows together.
constexpr std::int64_t kJournalVersion = 1;

// The first byte of an entry's bytes.
constexpr std::uint8_t kTextEntry = 'T';
constexpr std::uint8_t kPictureEntry = 'G';
// How an entry's picture follows its title.
constexpr std::uint8_t kPictureFile = 'F';    // the bytes WritePicture gives
constexpr std::uint8_t kPackedPicture = 'K';  // a packed bitmap: its BMP frame, then its deflated pixels

// A checksum of each entry's bytes, so a record damaged on the disk is known and left out.
std::int64_t Checksum(std::span<const std::uint8_t> bytes) {
  // 64-bit FNV-1a: xor first, then multiply. The constants and the order belong to the stored
  // format, since Read drops an entry whose sum comes out different.
  std::uint64_t hash = 14695981039346656037ull;
  for (std::uint8_t b : bytes) {
    hash ^= b;
    hash *= 1099511628211ull;
  }
  // SQLite integers are signed, so the hash is kept as a signed value; Read only tests for
  // equality, so the sign does not matter.
  return static_cast<std::int64_t>(hash);
}

void PutBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes) {
  // The length goes first in four bytes, low byte first: "abc" becomes 03 00 00 00 61 62 63.
  // Fields::Bytes relies on this form.
  le::Put32(out, static_cast<std::uint32_t>(bytes.size()));
  out.insert(out.end(), bytes.begin(), bytes.end());
}

void Put64(std::vector<std::uint8_t>& out, std::uint64_t v) {
  // Low half first, as Fields::U64 puts it together again.
  le::Put32(out, static_cast<std::uint32_t>(v));
  le::Put32(out, static_cast<std::uint32_t>(v >> 32));
}

// Reads the fields of an entry in turn, refusing any that runs past its end.
class Fields {
 public:
  explicit Fields(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t Byte() {
    Need(1);
    return bytes_[at_++];
  }
  std::uint64_t U64() {
    Need(8);
    const std::uint64_t v = le::U32(bytes_, at_) | (static_cast<std::uint64_t>(le::U32(bytes_, at_ + 4)) << 32);
    at_ += 8;
    return v;
  }
  std::span<const std::uint8_t> Bytes() {
    Need(4);
    const std::size_t size = le::U32(bytes_, at_);
    at_ += 4;
    Need(size);
    // A view into the entry's bytes, valid only as long as they are; the decoders copy what they
    // keep.
    const auto part = bytes_.subspan(at_, size);
    at_ += size;
    return part;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }
  // Takes all that is left, with no length of its own, so it can only read the last field of an
  // entry.
  std::span<const std::uint8_t> Rest() {
    const auto part = bytes_.subspan(at_);
    at_ = bytes_.size();
    return part;
  }

 private:
  void Need(std::size_t n) const {
    // at_ never passes the end, so the subtraction cannot wrap, while at_ + n could with a large n
    // where size_t has 32 bits.
    if (n > bytes_.size() - at_) throw FileError("履歴の記録が途中で切れています。");
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

std::span<const std::uint8_t> BytesOf(std::u16string_view text) {
  // The UTF-16 units go out as they lie in memory, two bytes each, and DecodeJournalItem copies
  // them back the same way.
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size() * sizeof(char16_t)};
}

// A picture already packed is stored in that form without being inflated, and a bitmap of
// kPackedBitmapMinBytes or more is packed here first. Everything else, and a packed form without
// deflated data, is stored as file bytes.
std::vector<std::uint8_t> EncodePicture(const Picture& picture) {
  std::optional<PackedDib> packed;
  if (picture.IsPackedBitmap()) {
    packed = picture.Packed();
  } else if (picture.IsBitmap() && picture.Bitmap().pixels.size() >= kPackedBitmapMinBytes) {
    packed = PackedFormOf(picture.Bitmap());
  }
  std::vector<std::uint8_t> out;
  if (packed && packed->deflated) {
    out.push_back(kPackedPicture);
    PutBytes(out, WriteBmpFrame(packed->shape));
    Put64(out, packed->pixelBytes);
    // The deflated pixels carry no length because they run to the end of the entry.
    out.insert(out.end(), packed->deflated->begin(), packed->deflated->end());
  } else {
    out.push_back(kPictureFile);
    const std::vector<std::uint8_t> file = WritePicture(picture);
    out.insert(out.end(), file.begin(), file.end());
  }
  return out;
}

Picture DecodePicture(Fields& fields) {
  const std::uint8_t form = fields.Byte();
  if (form == kPictureFile) return ReadPicture(fields.Rest());
  if (form != kPackedPicture) throw FileError("履歴の記録の形式が違います。");
  const auto frame = fields.Bytes();
  const std::uint64_t pixelBytes = fields.U64();
  const auto deflated = fields.Rest();
  // Only the frame is at hand, so the layout is read with the size the whole BMP would have, frame
  // plus pixels. The pixel size it yields must match the stored one; the pixels themselves stay
  // deflated.
  const std::optional<BmpLayout> layout = ReadBmpLayout(frame, frame.size() + pixelBytes);
  if (!layout || layout->pixelBytes != pixelBytes) throw FileError("履歴の記録の画像が壊れています。");
  PackedDib packed;
  packed.shape = layout->image;
  packed.pixelBytes = layout->pixelBytes;
  packed.deflated = std::make_shared<const std::vector<std::uint8_t>>(deflated.begin(), deflated.end());
  return Picture{std::move(packed)};
}

}  // namespace

bool JournalContents::HoldsLists() const {
  // A list that was kept while empty counts too; only lists that were not kept at all have no
  // value.
  return std::any_of(lists.begin(), lists.end(), [](const auto& list) { return list.has_value(); });
}

std::vector<std::uint8_t> EncodeJournalItem(const JournalItem& item) {
  std::vector<std::uint8_t> out;
  if (const auto* text = std::get_if<CapturedText>(&item.content)) {
    // The 9 is the kind byte plus two four-byte lengths: a text of 3 bytes without an original
    // takes 3 + 0 + 9 = 12. Formats come on top of that.
    out.reserve(text->Text.size() + text->Original.size() * 2 + 9);
    out.push_back(kTextEntry);
    PutBytes(out, AsBytes(text->Text));
    PutBytes(out, BytesOf(text->Original));
    // The formats kept beside the text follow; an entry that ends here has none.
    if (item.formats) PutBytes(out, AsBytes(ClipFormatsBytes(*item.formats)));
    return out;
  }
  const auto& picture = std::get<JournalPicture>(item.content);
  out.push_back(kPictureEntry);
  PutBytes(out, AsBytes(picture.title));
  const std::vector<std::uint8_t> body = EncodePicture(picture.picture);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

JournalItem DecodeJournalItem(std::int64_t id, std::span<const std::uint8_t> bytes) {
  Fields fields(bytes);
  JournalItem item;
  item.id = id;
  const std::uint8_t kind = fields.Byte();
  if (kind == kTextEntry) {
    CapturedText text;
    const auto sjis = fields.Bytes();
    text.Text.assign(sjis.begin(), sjis.end());
    const auto original = fields.Bytes();
    // Units are two bytes each, so an odd size cannot have come from EncodeJournalItem.
    if (original.size() % 2 != 0) throw FileError("履歴の記録の文字列が壊れています。");
    text.Original.resize(original.size() / 2);
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!original.empty()) std::memcpy(text.Original.data(), original.data(), original.size());
    item.content = std::move(text);
    if (!fields.AtEnd()) {
      std::optional<ClipFormats> formats = ClipFormatsFromBytes(AsChars(fields.Bytes()));
      if (!formats) throw FileError("履歴の記録の書式が壊れています。");
      item.formats = std::make_shared<const ClipFormats>(std::move(*formats));
    }
  } else if (kind == kPictureEntry) {
    JournalPicture picture;
    const auto title = fields.Bytes();
    picture.title.assign(title.begin(), title.end());
    picture.picture = DecodePicture(fields);
    item.content = std::move(picture);
  } else {
    throw FileError("履歴の記録の種類が違います。");
  }
  return item;
}

Journal Journal::Open(const std::string& path) {
  Journal journal(SqliteDb::Open(path, true));
  SqliteDb& db = journal.db_;
  // The page size and the vacuum mode count only before the first table: large pages write a
  // big text in few steps, and freed pages go back to the disk.
  db.Exec("PRAGMA page_size=65536; PRAGMA auto_vacuum=INCREMENTAL; PRAGMA secure_delete=ON;");
  // This has to come after the page size, which SQLite does not change once the database is in WAL
  // mode. With synchronous=FULL the log is synced at each commit.
  db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  // An item row holds the content, a place row its position in a list, and a kept row says that a
  // list is stored at all, so that an empty list differs from one not kept.
  db.Exec(
      "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER);"
      "CREATE TABLE IF NOT EXISTS item(id INTEGER PRIMARY KEY, data BLOB NOT NULL, sum INTEGER NOT NULL);"
      "CREATE TABLE IF NOT EXISTS place(list INTEGER NOT NULL, pos INTEGER NOT NULL, id INTEGER NOT NULL,"
      " PRIMARY KEY(list, pos));"
      "CREATE TABLE IF NOT EXISTS kept(list INTEGER PRIMARY KEY);");
  const std::int64_t version = db.IntOf("SELECT value FROM meta WHERE key='version'");
  if (version > kJournalVersion) throw JournalTooNew("新しい版のミルベインが書いた記録です。");
  if (version == 0) db.Exec("INSERT OR REPLACE INTO meta VALUES('version', 1)");
  return journal;
}

JournalContents Journal::Read() {
  JournalContents contents;
  try {
    // Read before the places, because the loop below skips any list without a value. A kept list
    // with no places comes back empty.
    SqliteStatement kept = db_.Prepare("SELECT list FROM kept ORDER BY list");
    while (kept.Step()) {
      const std::int64_t list = kept.Int(0);
      if (list >= 0 && list < kJournalListCount) contents.lists[list].emplace();
    }
    // The left join still gives a row for a place whose item is gone, so that entry is counted as
    // dropped.
    SqliteStatement places = db_.Prepare(
        "SELECT place.list, place.id, item.data, item.sum FROM place LEFT JOIN item ON item.id = place.id"
        " ORDER BY place.list, place.pos");
    while (places.Step()) {
      const std::int64_t list = places.Int(0);
      if (list < 0 || list >= kJournalListCount || !contents.lists[list]) continue;
      const auto bytes = places.Blob(2);
      if (places.IsNull(2) || Checksum(bytes) != places.Int(3)) {
        ++contents.dropped;
        continue;
      }
      // An entry with the right sum can still fail to decode, for instance by its kind; only that
      // entry is then left out.
      try {
        contents.lists[list]->push_back(DecodeJournalItem(places.Int(1), bytes));
      } catch (const std::exception&) {
        ++contents.dropped;
      }
    }
  } catch (const SqliteError& e) {
    // Damage ends the reading but keeps the entries read so far; any other database error goes to
    // the caller.
    if (!e.Damaged()) throw;
    contents.damaged = true;
  }
  return contents;
}

void Journal::Apply(const JournalBatch& batch) {
  // Takes the write lock at once. It stands outside the try because a failure here leaves no
  // transaction to roll back.
  db_.Exec("BEGIN IMMEDIATE");
  try {
    if (batch.rewrite) db_.Exec("DELETE FROM item; DELETE FROM place; DELETE FROM kept;");
    SqliteStatement add = db_.Prepare("INSERT OR REPLACE INTO item(id, data, sum) VALUES(?, ?, ?)");
    for (const JournalItem& item : batch.added) {
      const std::vector<std::uint8_t> bytes = EncodeJournalItem(item);
      add.Bind(1, item.id).BindBlob(2, bytes).Bind(3, Checksum(bytes)).Run();
    }
    SqliteStatement clear = db_.Prepare("DELETE FROM place WHERE list = ?");
    SqliteStatement place = db_.Prepare("INSERT INTO place(list, pos, id) VALUES(?, ?, ?)");
    SqliteStatement keep = db_.Prepare("INSERT OR IGNORE INTO kept(list) VALUES(?)");
    SqliteStatement forget = db_.Prepare("DELETE FROM kept WHERE list = ?");
    for (const auto& [list, ids] : batch.places) {
      // The list's places are written anew from position 0, and the old rows must go first or they
      // would clash on the key (list, pos).
      clear.Bind(1, list).Run();
      // No ids means the list is no longer kept, so its kept row goes too; an empty set of ids
      // keeps the row.
      if (!ids) {
        forget.Bind(1, list).Run();
        continue;
      }
      keep.Bind(1, list).Run();
      for (std::size_t pos = 0; pos < ids->size(); ++pos)
        place.Bind(1, list).Bind(2, static_cast<std::int64_t>(pos)).Bind(3, (*ids)[pos]).Run();
    }
    SqliteStatement remove = db_.Prepare("DELETE FROM item WHERE id = ?");
    for (std::int64_t id : batch.removed) remove.Bind(1, id).Run();
    db_.Exec("COMMIT");
  } catch (...) {
    try {
      db_.Exec("ROLLBACK");
    } catch (const SqliteError&) {
      // SQLite rolled back on its own (a full disk does that)
    }
    // Next has already counted this batch as written, so after a failure JournalDiff::Reset is
    // needed for the following batch to carry everything again.
    throw;
  }
  // Done after the commit, since a checkpoint cannot run inside the open write transaction.
  if (batch.rewrite || !batch.removed.empty()) Compact();
}

void Journal::Clear() {
  // The meta table keeps its version. A JournalDiff still counts the deleted entries as stored
  // until its Reset is called.
  db_.Exec("DELETE FROM item; DELETE FROM place; DELETE FROM kept;");
  Compact();
}

void Journal::Compact() {
  // The first checkpoint moves the log into the database file and empties it. The vacuum writes to
  // the log again, so a second checkpoint is needed before the file itself shrinks.
  db_.Exec("PRAGMA wal_checkpoint(TRUNCATE); PRAGMA incremental_vacuum;");
  db_.Exec("PRAGMA wal_checkpoint(TRUNCATE);");
}

// A null list is one not to be kept. A picture for which later returns true is left out of this
// batch and looked at again in the next call.
JournalBatch JournalDiff::Next(const TextList* textHistory, const TextList* savedTexts,
                               const GraphicList* graphicHistory,
                               const std::function<bool(const TGrhClipRec&)>& later) {
  JournalBatch batch;
  batch.rewrite = std::exchange(rewrite_, false);
  std::unordered_set<std::int64_t> held;
  auto idOf = [&](JournalKey& key) {
    // Id 0 marks a record not numbered yet. The id is stored in the record itself, so it stays
    // with the entry when it moves in its list.
    if (key.id == 0) key.id = nextId_++;
    held.insert(key.id);
    return key.id;
  };
  auto look = [&](int list, const auto* clips, auto&& contentOf) {
    std::optional<std::vector<std::int64_t>> ids;
    if (clips) {
      ids.emplace();
      ids->reserve(clips->Count());
      for (int i = 0; i < clips->Count(); ++i) {
        const auto& rec = clips->Record(i);
        // later takes picture records only, so the call must not be compiled for the text lists.
        if constexpr (std::is_same_v<std::decay_t<decltype(rec)>, TGrhClipRec>) {
          if (later && later(rec)) continue;
        }
        const std::int64_t id = idOf(rec.Journal);
        ids->push_back(id);
        // True only the first time an id is seen, so an entry that merely moved is not encoded
        // again.
        if (written_.insert(id).second) {
          batch.added.push_back(contentOf(rec));
          batch.added.back().id = id;
        }
      }
    }
    // Placing a new entry 3 above 1 and 2 turns {1, 2} into {3, 1, 2}: the batch adds item 3 and
    // all three places. An unchanged list adds nothing.
    if (ids != placed_[list]) {
      batch.places.emplace_back(list, ids);
      placed_[list] = std::move(ids);
    }
  };
  auto text = [](const TClipRec& rec) { return JournalItem{0, TextOf(rec), rec.Formats}; };
  auto picture = [](const TGrhClipRec& rec) { return JournalItem{0, JournalPicture{rec.Picture, rec.Title}, {}}; };
  look(kJournalTextHistory, textHistory, text);
  look(kJournalSavedTexts, savedTexts, text);
  look(kJournalGraphicHistory, graphicHistory, picture);
  // What was written earlier but is in no list now is removed from the database and forgotten
  // here.
  for (auto it = written_.begin(); it != written_.end();) {
    if (held.count(*it)) {
      ++it;
    } else {
      batch.removed.push_back(*it);
      it = written_.erase(it);
    }
  }
  // The set has no fixed order; sorting makes the batch the same for the same changes.
  std::sort(batch.removed.begin(), batch.removed.end());
  return batch;
}

void JournalDiff::Known(std::int64_t id) {
  written_.insert(id);
  // Keeps new ids above every restored one: after 7 and then 3 the next id is at least 8. A reused
  // id would replace another entry's row.
  nextId_ = std::max(nextId_, id + 1);
}

void JournalDiff::Reset() {
  written_.clear();
  for (auto& list : placed_) list.reset();
  // The next batch then clears the tables and adds every entry again. nextId_ and the ids in the
  // records stay as they are.
  rewrite_ = true;
}

void RestoreJournalLists(JournalContents contents, TextList& textHistory, TextList& savedTexts,
                         GraphicList& graphicHistory, const ListSettings& settings, JournalDiff& diff) {
  // No list limit applies here: the journal holds what the lists held.
  ListSettings unlimited = settings;
  unlimited.MaxTCnt = INT32_MAX;
  unlimited.MaxGCnt = INT32_MAX;
  auto restoreTexts = [&](std::optional<std::vector<JournalItem>>& items, TextList& list) {
    // A list the journal did not keep is left as it is, while one kept empty is cleared below.
    if (!items) return;
    ClearList(list);
    for (JournalItem& item : *items) {
      auto* text = std::get_if<CapturedText>(&item.content);
      if (!text) continue;
      AddTextItem(list, std::move(*text), Position::Bottom, unlimited, std::move(item.formats));
      // The journal never holds two equal texts in a list, so the new entry is the last.
      const TClipRec& added = list.Record(list.Count() - 1);
      if (added.Journal.id == 0) {
        added.Journal.id = item.id;
        diff.Known(item.id);
      }
    }
  };
  restoreTexts(contents.lists[kJournalTextHistory], textHistory);
  restoreTexts(contents.lists[kJournalSavedTexts], savedTexts);
  if (auto& items = contents.lists[kJournalGraphicHistory]) {
    ClearList(graphicHistory);
    for (JournalItem& item : *items) {
      auto* picture = std::get_if<JournalPicture>(&item.content);
      if (!picture) continue;
      AddGraphicItem(graphicHistory, std::move(picture->picture), picture->title, Position::Bottom, unlimited);
      // Position::Bottom keeps the stored order, and the stored id goes to the record at the end.
      graphicHistory.Record(graphicHistory.Count() - 1).Journal.id = item.id;
      diff.Known(item.id);
    }
  }
}

}  // namespace mirvane
