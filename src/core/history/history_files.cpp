// History files: loading and saving the three lists as numbered files in the program folder.
#include "core/history/history_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/history/clip_formats.h"
#include "core/pictures/bmp_file.h"
#include "core/pictures/metafile_file.h"
#include "core/pictures/picture_file.h"
#include "core/text/comma_text.h"
#include "core/text/sjis.h"
#include "core/text/unicode_text.h"

namespace mirvane {

namespace {

constexpr char kCtrlZ = 26;


std::string Stem(std::string_view path) {
  return std::string(path.substr(0, path.size() - FileExtension(path).size()));
}

std::string Number(int number) {
  std::string digits = std::to_string(number);
  if (number >= 0 && digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

void CreateFolderOf(FileSystem& fs, std::string_view path) {
  const std::string folder = ParentFolder(path);
  if (!folder.empty()) fs.CreateDirectories(folder);
}

std::string_view FileNamePart(std::string_view path) {
  const std::string folder = ParentFolder(path);
  return folder.empty() ? path : path.substr(folder.size() + 1);
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// File names compare as Windows compares them for the names we make: single-byte letters
// without case, double-byte characters exactly.
bool SameFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t n = sjis::CharLength(a, i);
    if (n != sjis::CharLength(b, i)) return false;
    if (n == 1 ? AsciiLower(a[i]) != AsciiLower(b[i]) : a.substr(i, n) != b.substr(i, n)) return false;
    i += n;
  }
  return true;
}

// Throws FileError naming the file: the user is told which one, as another program may hold it.
void WriteHistoryFile(FileSystem& fs, const std::string& path, std::string_view bytes) {
  try {
    fs.WriteAtomically(path, bytes);
  } catch (const FileError& e) {
    throw FileError("履歴ファイル[" + path + "]を書き込めません。\r\n" + e.what());
  }
}

// The contents of the files a save works on, and where each content lies now. A content
// the save cannot place otherwise is known by its bytes, each distinct one hashed once
// (pictures are large); a record that a file is known to hold is known by the record, and
// a file no wanted record is known to be in is not read at all.
// A view stays valid as long as the list or the storage it points into.
// A text's content is its file and its companions together.
class DiskContents {
 public:
  using Make = std::function<std::vector<std::uint8_t>()>;

  // companion is what goes beside the file with it (a text's original), formats the second
  // companion (what was copied beside the text); empty for nothing.
  int Intern(std::string_view content, std::string_view companion = {}, std::string_view formats = {}) {
    const auto [it, added] =
        ids_.try_emplace({content, companion, formats}, static_cast<int>(contents_.size()));
    if (added) Push({content, companion, formats, {}});
    return it->second;
  }
  // A content of its own, never matched by bytes; make gives the bytes when it is written.
  int Add(std::string_view bytes, std::string_view companion = {}, std::string_view formats = {}) {
    return Push({bytes, companion, formats, {}});
  }
  int Add(Make make) { return Push({{}, {}, {}, std::move(make)}); }
  // What a file holds that the new set does not want, left unread.
  int Unknown() { return Push({}); }

  std::string_view Companion(int id) const { return contents_[static_cast<std::size_t>(id)].companion; }
  std::string_view Formats(int id) const { return contents_[static_cast<std::size_t>(id)].formats; }
  // Writes the file itself; its companion is the caller's.
  void Write(FileSystem& fs, const std::string& path, int id) const {
    const Stored& c = contents_[static_cast<std::size_t>(id)];
    if (c.make) {
      const std::vector<std::uint8_t> bytes = c.make();
      WriteHistoryFile(fs, path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } else {
      WriteHistoryFile(fs, path, c.bytes);
    }
  }
  void Hold(const std::string& path, int id) {
    Drop(path);
    holder_[path] = id;
    where_[static_cast<std::size_t>(id)].insert(path);
  }
  void Drop(const std::string& path) {
    const auto it = holder_.find(path);
    if (it == holder_.end()) return;
    where_[static_cast<std::size_t>(it->second)].erase(path);
    holder_.erase(it);
  }
  // The content the file holds now, or -1 when it holds none that counts.
  int Content(const std::string& path) const {
    const auto it = holder_.find(path);
    return it == holder_.end() ? -1 : it->second;
  }
  const std::set<std::string>& Places(int id) const { return where_[static_cast<std::size_t>(id)]; }

 private:
  struct Stored {
    std::string_view bytes;
    std::string_view companion;
    std::string_view formats;
    Make make;
  };
  int Push(Stored c) {
    contents_.push_back(std::move(c));
    where_.emplace_back();
    return static_cast<int>(contents_.size()) - 1;
  }

  using Key = std::tuple<std::string_view, std::string_view, std::string_view>;
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      const std::hash<std::string_view> h;
      return h(std::get<0>(k)) ^ (h(std::get<1>(k)) * 31) ^ (h(std::get<2>(k)) * 961);
    }
  };
  std::unordered_map<Key, int, KeyHash> ids_;
  std::vector<Stored> contents_;
  std::vector<std::set<std::string>> where_;
  std::map<std::string, int> holder_;
};

struct SlotWrite {
  std::string path;
  int content;
};

// Writes every target so that no content the new set wants is ever only in the file being
// replaced. Targets are in numbering order; the highest ready one goes first, so entries
// that move down the list are copied before their old place is reused. When every pending
// target waits on another (entries that swapped places), the content of the highest one
// goes to a spare file first. beforeReplace runs just before a file is replaced; write
// puts a content into a file.
void WriteWithoutLoss(DiskContents& disk, const std::vector<SlotWrite>& targets,
                      const std::function<std::string(int content)>& spareFor,
                      const std::function<void(const std::string& path)>& beforeReplace,
                      const std::function<void(const std::string& path, int content)>& write,
                      std::vector<std::string>& spares) {
  std::set<int> wanted;
  for (const SlotWrite& t : targets) wanted.insert(t.content);
  std::set<std::size_t> pending;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (disk.Content(targets[i].path) != targets[i].content) pending.insert(i);
  }
  const auto ready = [&](const std::string& path) {
    const int now = disk.Content(path);
    return now < 0 || wanted.count(now) == 0 || disk.Places(now).size() >= 2;
  };
  while (!pending.empty()) {
    auto pick = pending.rbegin();
    while (pick != pending.rend() && !ready(targets[*pick].path)) ++pick;
    if (pick == pending.rend()) {
      pick = pending.rbegin();
      const int content = disk.Content(targets[*pick].path);
      const std::string spare = spareFor(content);
      write(spare, content);
      spares.push_back(spare);
      disk.Hold(spare, content);
    }
    const SlotWrite& t = targets[*pick];
    if (disk.Content(t.path) >= 0) beforeReplace(t.path);
    write(t.path, t.content);
    disk.Hold(t.path, t.content);
    pending.erase(std::next(pick).base());
  }
}

constexpr std::string_view kCompanionExtension = ".utf8";

std::string CompanionPath(std::string_view path) { return Stem(path) + std::string(kCompanionExtension); }

// FNV-1a: ties a companion to the exact bytes of the file it was written with.
std::uint64_t Fingerprint(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string CompanionHeader(std::string_view text) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(Fingerprint(text)));
  return std::string(kUtf8Bom) + "sjis " + std::to_string(text.size()) + " " + hex + "\r\n";
}

// Nothing for a text that code page 932 holds: its folder stays as it always was.
std::string CompanionBytes(const TClipRec& rec) {
  if (rec.Original.empty()) return {};
  return CompanionHeader(rec.Text) + Utf8FromUtf16(rec.Original);
}

// The original a companion holds for text, or nothing when the companion belongs to other
// bytes (a file replaced by a program that knows no companions, a save cut short) or is damaged.
std::optional<std::u16string> CompanionOriginal(std::string_view companion, std::string_view text) {
  const std::string header = CompanionHeader(text);
  if (companion.substr(0, header.size()) != header) return std::nullopt;
  std::optional<std::u16string> original = Utf16FromUtf8(companion.substr(header.size()));
  if (!original || original->empty()) return std::nullopt;
  return original;
}

// The companions of extension that exist, by the canonical name of the file they go with.
std::set<std::string> ExistingCompanions(const FileSystem& fs, std::string_view base, std::int64_t lowest,
                                         std::int64_t highest,
                                         std::string_view extension = kCompanionExtension) {
  std::set<std::string> found;
  for (const auto& [number, path] : ExistingNumberedFiles(fs, base, lowest, highest, extension)) {
    found.insert(NumberedFileName(base, number));
  }
  return found;
}

// The second companion, "HsTxt001.fmt": the line "sjis <length> <fingerprint>" naming the
// numbered file's bytes, then the formats as ClipFormatsBytes gives them.
constexpr std::string_view kFormatsExtension = ".fmt";

std::string FormatsPath(std::string_view path) { return Stem(path) + std::string(kFormatsExtension); }

std::string FormatsHeader(std::string_view text) { return CompanionHeader(text).substr(kUtf8Bom.size()); }

// Nothing for a text with no formats: its folder stays as it always was.
std::string FormatsBytes(const TClipRec& rec) {
  if (!rec.Formats || rec.Formats->Empty()) return {};
  return FormatsHeader(rec.Text) + ClipFormatsBytes(*rec.Formats);
}

// The formats a companion holds for text, or nothing when it belongs to other bytes or is damaged.
std::shared_ptr<const ClipFormats> CompanionFormats(std::string_view companion, std::string_view text) {
  const std::string header = FormatsHeader(text);
  if (companion.substr(0, header.size()) != header) return nullptr;
  std::optional<ClipFormats> formats = ClipFormatsFromBytes(companion.substr(header.size()));
  if (!formats || formats->Empty()) return nullptr;
  return std::make_shared<const ClipFormats>(std::move(*formats));
}

// The largest formats companion a text can have: each kept format within its limit, a file
// list read from ANSI names twice its bytes.
std::uint64_t MaxFormatsCompanionBytes(std::string_view text) {
  return FormatsHeader(text).size() + 64 + 4 * std::uint64_t{kMaxKeptFormatBytes};
}

}  // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !sjis::EndsWithChar(path, '\\')) path += '\\';
  path += name;
  return path;
}

std::string_view FileExtension(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); i += sjis::CharLength(path, i)) {
    if (path[i] == '.' || path[i] == '\\' || path[i] == ':') last = i;
  }
  if (last == std::string_view::npos || path[last] != '.') return {};
  return path.substr(last);
}

std::string NumberedFileName(std::string_view base, int number) {
  const std::string_view ext = FileExtension(base);
  std::string name = Stem(base) + Number(number);
  for (std::size_t i = 0; i < ext.size();) {
    const std::size_t len = sjis::CharLength(ext, i);
    if (len == 1 && ext[i] >= 'A' && ext[i] <= 'Z') {
      name += static_cast<char>(ext[i] - 'A' + 'a');
    } else {
      name.append(ext, i, len);
    }
    i += len;
  }
  return name;
}

std::string ReadFileText(const FileSystem& fs, const std::string& path) { return fs.ReadAll(path); }

void WriteFileText(FileSystem& fs, const std::string& path, std::string_view text) {
  fs.WriteAtomically(path, text);
}

std::vector<std::pair<int, std::string>> ExistingNumberedFiles(const FileSystem& fs, std::string_view base,
                                                               std::int64_t lowest, std::int64_t highest,
                                                               std::string_view extension) {
  const std::string folder = ParentFolder(base);
  const std::string stem = Stem(base);
  const std::string_view prefix = FileNamePart(stem);
  const std::string ext(extension.empty() ? FileExtension(base) : extension);
  std::vector<std::pair<int, std::string>> found;
  for (const std::string& name : fs.ListFiles(folder)) {
    if (name.size() < prefix.size() + ext.size() + 3 || !SameFileName(name.substr(0, prefix.size()), prefix))
      continue;
    const std::string_view digits =
        std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - ext.size());
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const std::int64_t number = std::stoll(std::string(digits));
    if (number < lowest || number > highest || number > INT32_MAX) continue;
    const std::string canonical = stem + Number(static_cast<int>(number)) + ext;
    if (!SameFileName(name, FileNamePart(canonical))) continue;
    found.emplace_back(static_cast<int>(number), folder.empty() ? name : folder + "\\" + name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

namespace {
// Throws FileError with the reason.
void MoveAside(FileSystem& fs, const std::string& path, const std::string& folder) {
  fs.CreateDirectories(folder);
  const std::string_view name = FileNamePart(path);
  const std::string_view ext = FileExtension(name);
  const std::string stem(name.substr(0, name.size() - ext.size()));
  std::string target = JoinPath(folder, name);
  for (int n = 2; fs.Exists(target); ++n) {
    if (n > 10000) throw FileError("移し先に同じ名前のファイルが多すぎます。");
    target = JoinPath(folder, stem + " (" + std::to_string(n) + ")" + std::string(ext));
  }
  fs.Move(path, target);
}

// For a save that must not replace the file otherwise: the user is told which file and why.
void SetAsideOrThrow(FileSystem& fs, const std::string& path, const std::string& folder) {
  try {
    MoveAside(fs, path, folder);
  } catch (const FileError& e) {
    throw FileError("読み込めない履歴ファイル[" + path + "]を History\\unreadable に移せません。\r\n" +
                    e.what());
  }
}
}  // namespace

bool SetAsideFile(FileSystem& fs, const std::string& path, const std::string& folder) {
  try {
    MoveAside(fs, path, folder);
    return true;
  } catch (const FileError&) {
    return false;
  }
}

namespace {

// Every byte of a history file, refused unread when the file is larger than limit.
std::string ReadHistoryText(const FileSystem& fs, const std::string& path, std::uint64_t limit) {
  std::string text;
  fs.ReadPart(path, 0, [&](std::string_view, std::uint64_t size) -> FileSystem::Part {
    if (size > limit) throw FileError("the file " + path + " is larger than a history text can be");
    text.resize(static_cast<std::size_t>(size));
    return {0, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()}};
  });
  return text;
}

// What a load does with a file whose content it does not take in: without an aside folder
// it passes the file over; with one it moves the file there or, when that fails too,
// names it for the save to leave alone.
struct FilesNotTakenIn {
  FileSystem& fs;
  const std::string& asideFolder;
  std::vector<std::string>* leftInPlace;
  int setAside = 0;

  // canonical is the name the save spells. True when the file is no longer in place.
  bool Handle(const std::string& path, const std::string& canonical) {
    if (asideFolder.empty()) return false;
    if (SetAsideFile(fs, path, asideFolder)) {
      ++setAside;
      return true;
    }
    if (leftInPlace) leftInPlace->push_back(canonical);
    return false;
  }
};

// The files of leftInPlace that stay where they are. One that reads now (a virus scanner
// held it only while the start ran) is left untouched at its number for the next start;
// the others get one more try to be moved aside.
std::set<std::string> StillInPlace(FileSystem& fs, const std::vector<std::string>& leftInPlace,
                                   const std::function<bool(const std::string&)>& ours,
                                   const std::function<bool(const std::string&)>& readsNow,
                                   const std::string& asideFolder) {
  std::set<std::string> still;
  for (const std::string& path : leftInPlace) {
    if (!ours(path) || !fs.Exists(path)) continue;
    bool reads = false;
    try {
      reads = readsNow(path);
    } catch (const std::exception&) {
    }
    if (!reads && !asideFolder.empty() && SetAsideFile(fs, path, asideFolder)) continue;
    still.insert(path);
  }
  return still;
}

// Whether the start would take the text file in now: it opens and is not too large.
bool TextReadsNow(const FileSystem& fs, const std::string& path) {
  fs.ReadPart(path, 1, [&](std::string_view, std::uint64_t size) -> FileSystem::Part {
    if (size > kMaxHistoryTextBytes) throw FileError("too large");
    return {};
  });
  return true;
}

}  // namespace

int LoadTextList(FileSystem& fs, TextList& list, std::string_view base, std::int32_t maxTCnt,
                 const std::string& asideFolder, std::vector<std::string>* leftInPlace) {
  ListSettings limits;
  limits.MaxTCnt = maxTCnt;
  FilesNotTakenIn notTaken{fs, asideFolder, leftInPlace};
  std::map<int, std::string> companions, formatsFiles;
  for (auto& [number, path] : ExistingNumberedFiles(fs, base, 1, maxTCnt, kCompanionExtension)) {
    companions.emplace(number, std::move(path));
  }
  for (auto& [number, path] : ExistingNumberedFiles(fs, base, 1, maxTCnt, kFormatsExtension)) {
    formatsFiles.emplace(number, std::move(path));
  }
  const auto takeOut = [](std::map<int, std::string>& files, int number) {
    std::optional<std::string> path;
    const auto it = files.find(number);
    if (it != files.end()) {
      path = std::move(it->second);
      files.erase(it);
    }
    return path;
  };
  for (const auto& [number, path] : ExistingNumberedFiles(fs, base, 1, maxTCnt)) {
    const std::string name = NumberedFileName(base, number);
    const std::optional<std::string> companionPath = takeOut(companions, number);
    const std::optional<std::string> formatsPath = takeOut(formatsFiles, number);
    CapturedText text;
    try {
      text.Text = ReadHistoryText(fs, path, kMaxHistoryTextBytes);
    } catch (const std::exception&) {
      // Too large, too large for memory, locked, denied: whatever the cause, the start goes on.
      // A file that stays in place keeps its companions beside it; one moved takes them along.
      if (notTaken.Handle(path, name)) {
        if (companionPath) notTaken.Handle(*companionPath, CompanionPath(name));
        if (formatsPath) notTaken.Handle(*formatsPath, FormatsPath(name));
      }
      continue;
    }
    if (companionPath) {
      bool belongs = false;
      try {
        // A companion holds at most three UTF-8 bytes for each byte of its file.
        const std::string bytes =
            ReadHistoryText(fs, *companionPath, CompanionHeader(text.Text).size() + 3 * text.Text.size());
        if (auto original = CompanionOriginal(bytes, text.Text)) {
          text.Original = std::move(*original);
          belongs = true;
        }
      } catch (const std::exception&) {
      }
      // A companion the text cannot take is an original the save would otherwise delete.
      if (!belongs) notTaken.Handle(*companionPath, CompanionPath(name));
    }
    std::shared_ptr<const ClipFormats> formats;
    if (formatsPath) {
      try {
        formats = CompanionFormats(ReadHistoryText(fs, *formatsPath, MaxFormatsCompanionBytes(text.Text)),
                                   text.Text);
      } catch (const std::exception&) {
      }
      // One left by a build that knew no formats and replaced the text: kept aside, not lost.
      if (!formats) notTaken.Handle(*formatsPath, FormatsPath(name));
    }
    const TClipRec* last = list.Empty() ? nullptr : &list.Record(list.Count() - 1);
    AddTextItem(list, std::move(text), Position::Bottom, limits, std::move(formats));
    // A new entry is the file's; a duplicate only moved an entry that already was another's.
    const TClipRec& added = list.Record(list.Count() - 1);
    if (&added != last && added.StoredIn.empty()) added.StoredIn = name;
  }
  // Companions whose file is gone.
  for (const auto& [number, path] : companions)
    notTaken.Handle(path, CompanionPath(NumberedFileName(base, number)));
  for (const auto& [number, path] : formatsFiles)
    notTaken.Handle(path, FormatsPath(NumberedFileName(base, number)));
  return notTaken.setAside;
}

void SaveTextList(FileSystem& fs, const TextList& list, std::string_view base, bool clearFirst,
                  std::int32_t maxTCnt, bool overFg, const std::string& asideFolder,
                  const std::vector<std::string>& leftInPlace, std::int32_t readUpTo) {
  CreateFolderOf(fs, base);
  if (!clearFirst) {
    // A series: the numbers go on past the files already there unless they may be replaced.
    std::int64_t n = 0;
    for (int i = 0; i < list.Count(); ++i) {
      ++n;
      while (!overFg && n < INT32_MAX && fs.Exists(NumberedFileName(base, static_cast<int>(n)))) ++n;
      WriteFileText(fs, NumberedFileName(base, static_cast<int>(n)), TextFileBytes(TextOf(list.Record(i))));
    }
    return;
  }

  // A file the start could not take in keeps its number, companion and all.
  const std::string stem = Stem(base);
  const std::string textExtension(FileExtension(NumberedFileName(base, 0)));
  const auto readsNow = [&](const std::string& path) {
    if (FileExtension(path) != kCompanionExtension) return TextReadsNow(fs, path);
    // A companion counts only together with the very bytes of its file.
    const std::string textPath = Stem(path) + textExtension;
    const std::string text = ReadHistoryText(fs, textPath, kMaxHistoryTextBytes);
    return CompanionOriginal(ReadHistoryText(fs, path, CompanionHeader(text).size() + 3 * text.size()), text)
        .has_value();
  };
  const std::set<std::string> stillInPlace = StillInPlace(
      fs, leftInPlace, [&](const std::string& path) { return path.compare(0, stem.size(), stem) == 0; },
      readsNow, asideFolder);
  std::set<int> kept;
  for (const std::string_view ext : {FileExtension(base), kCompanionExtension, kFormatsExtension}) {
    for (const auto& [number, path] : ExistingNumberedFiles(fs, base, 0, INT32_MAX, ext)) {
      const std::string name = NumberedFileName(base, number);
      if (stillInPlace.count(name) != 0 || stillInPlace.count(CompanionPath(name)) != 0 ||
          stillInPlace.count(FormatsPath(name)) != 0 || (number > readUpTo && number <= maxTCnt)) {
        kept.insert(number);
      }
    }
  }

  // The numbers 0 to MaxTCnt count as free: their old files are replaced or deleted, but
  // only once nothing wanted is lost by it.
  std::vector<std::pair<int, std::string>> existing;
  for (auto& file : ExistingNumberedFiles(fs, base, 0, INT32_MAX)) {
    if (kept.count(file.first) == 0) existing.push_back(std::move(file));
  }
  std::set<int> taken = kept;
  for (const auto& [number, path] : existing) taken.insert(number);
  std::deque<std::string> stored;
  DiskContents disk;
  std::vector<SlotWrite> targets;
  std::set<int> targetNumbers;
  std::deque<std::string> companionBytes;
  std::deque<std::string> formatsBytes;
  std::map<std::string, int> storedIn;    // the files records are known to be in, and their content
  std::set<std::uint64_t> unplacedSizes;  // of the texts no file is known to hold
  // A record with an original (or formats) is known to be in its file only while the
  // companion is there too.
  std::set<std::string> companions = ExistingCompanions(fs, base, 0, INT32_MAX);
  std::set<std::string> formatsFiles = ExistingCompanions(fs, base, 0, INT32_MAX, kFormatsExtension);
  std::int64_t n = 0;
  for (int i = 0; i < list.Count() && n < INT32_MAX; ++i) {
    ++n;
    while (n < INT32_MAX && ((!overFg && n > maxTCnt && taken.count(static_cast<int>(n)) != 0) ||
                             kept.count(static_cast<int>(n)) != 0)) {
      ++n;
    }
    const TClipRec& rec = list.Record(i);
    companionBytes.push_back(CompanionBytes(rec));
    formatsBytes.push_back(FormatsBytes(rec));
    int content;
    if (rec.StoredIn.empty() || (!rec.Original.empty() && companions.count(rec.StoredIn) == 0) ||
        (!formatsBytes.back().empty() && formatsFiles.count(rec.StoredIn) == 0)) {
      content = disk.Intern(rec.Text, companionBytes.back(), formatsBytes.back());
      unplacedSizes.insert(rec.Text.size());
    } else {
      content = disk.Add(rec.Text, companionBytes.back(), formatsBytes.back());
      storedIn.emplace(rec.StoredIn, content);
    }
    targets.push_back({NumberedFileName(base, static_cast<int>(n)), content});
    targetNumbers.insert(static_cast<int>(n));
  }

  // What the files that will be replaced or deleted hold now. A file a record is known to
  // be in holds that record; any other is read only when it has the size of a text whose
  // place is unknown, since only then could it hold a wanted entry.
  for (const auto& [number, path] : existing) {
    if (number > maxTCnt && targetNumbers.count(number) == 0) continue;
    const std::string name = NumberedFileName(base, number);
    if (const auto known = storedIn.find(name); known != storedIn.end()) {
      disk.Hold(name, known->second);
      continue;
    }
    if (unplacedSizes.empty()) {
      disk.Hold(name, disk.Unknown());
      continue;
    }
    bool read = false;
    try {
      fs.ReadPart(path, 0, [&](std::string_view, std::uint64_t size) -> FileSystem::Part {
        if (unplacedSizes.count(size) == 0) return {};
        std::string& text = stored.emplace_back(static_cast<std::size_t>(size), '\0');
        read = true;
        return {0, {reinterpret_cast<std::uint8_t*>(text.data()), text.size()}};
      });
    } catch (const std::exception&) {
      if (!asideFolder.empty()) SetAsideOrThrow(fs, path, asideFolder);
      continue;
    }
    if (!read) {
      disk.Hold(name, disk.Unknown());
      continue;
    }
    // (A deque keeps its elements in place as it grows.)
    const std::string& text = stored.back();
    std::string_view companion;
    if (companions.count(name) != 0) {
      try {
        std::string bytes = ReadFileText(fs, CompanionPath(path));
        // A companion that does not belong to its file adds nothing to what the file holds.
        if (CompanionOriginal(bytes, text)) {
          stored.push_back(std::move(bytes));
          companion = stored.back();
        }
      } catch (const std::exception&) {
      }
    }
    std::string_view formats;
    if (formatsFiles.count(name) != 0) {
      try {
        std::string bytes = ReadHistoryText(fs, FormatsPath(path), MaxFormatsCompanionBytes(text));
        if (CompanionFormats(bytes, text)) {
          stored.push_back(std::move(bytes));
          formats = stored.back();
        }
      } catch (const std::exception&) {
      }
    }
    // Held under the name the targets spell, so a file listed in other letter case is the same file.
    disk.Hold(name, disk.Intern(text, companion, formats));
  }
  std::vector<std::string> spares;
  int nextSpare = static_cast<int>(std::min<std::int64_t>(n, INT32_MAX - 1));
  const auto spareFor = [&](int) {
    std::string path;
    do {
      ++nextSpare;
      path = NumberedFileName(base, nextSpare);
    } while (taken.count(nextSpare) != 0 || targetNumbers.count(nextSpare) != 0 || fs.Exists(path) ||
             fs.Exists(CompanionPath(path)) || fs.Exists(FormatsPath(path)));
    return path;
  };
  // The companion goes first: a file whose new companion is not yet written, or whose
  // old one is still there, never takes a companion that belongs to other bytes.
  const auto writeCompanion = [&](const std::string& companionPath, std::string_view bytes,
                                  std::set<std::string>& existing, const std::string& path) {
    if (!bytes.empty()) {
      WriteHistoryFile(fs, companionPath, bytes);
      existing.insert(path);
    } else if (existing.count(path) != 0) {
      fs.Delete(companionPath);
      existing.erase(path);
    }
  };
  const auto write = [&](const std::string& path, int content) {
    writeCompanion(CompanionPath(path), disk.Companion(content), companions, path);
    writeCompanion(FormatsPath(path), disk.Formats(content), formatsFiles, path);
    disk.Write(fs, path, content);
  };
  try {
    WriteWithoutLoss(
        disk, targets, spareFor, [](const std::string&) {}, write, spares);
  } catch (...) {
    // Which file holds what is no longer known: the next save reads them.
    for (int i = 0; i < list.Count(); ++i) list.Record(i).StoredIn.clear();
    throw;
  }
  for (std::size_t i = 0; i < targets.size(); ++i)
    list.Record(static_cast<int>(i)).StoredIn = targets[i].path;

  for (const auto& [number, path] : existing) {
    if (number <= maxTCnt && targetNumbers.count(number) == 0 && fs.Exists(path)) fs.Delete(path);
  }
  for (const std::string& spare : spares) {
    fs.Delete(spare);
    if (companions.count(spare) != 0) fs.Delete(CompanionPath(spare));
    if (formatsFiles.count(spare) != 0) fs.Delete(FormatsPath(spare));
  }
  // Companions left by numbers the new set no longer uses, or whose text now needs none.
  const auto removeUnwanted = [&](std::string_view extension, const std::set<std::string>& existing,
                                  std::string_view (DiskContents::*bytes)(int) const) {
    if (existing.empty()) return;
    std::set<std::string> wanted;
    for (const SlotWrite& t : targets) {
      if (!(disk.*bytes)(t.content).empty()) wanted.insert(t.path);
    }
    for (const auto& [number, path] : ExistingNumberedFiles(fs, base, 0, INT32_MAX, extension)) {
      if (kept.count(number) != 0) continue;
      const bool target = targetNumbers.count(number) != 0;
      if ((number <= maxTCnt && !target) || (target && wanted.count(NumberedFileName(base, number)) == 0)) {
        fs.Delete(path);
      }
    }
  };
  removeUnwanted(kCompanionExtension, companions, &DiskContents::Companion);
  removeUnwanted(kFormatsExtension, formatsFiles, &DiskContents::Formats);
}

std::string IndexLine(int number, std::string_view typeName, std::string_view title) {
  // CR, LF and byte 26 are never trail bytes, so a plain byte scan cannot split a character.
  std::string clean(title);
  for (char& c : clean) {
    if (c == '\r' || c == '\n' || c == kCtrlZ) c = ' ';
  }
  // A title cut inside its last character would take the closing quote for a trail byte.
  const std::size_t last = sjis::LastCharPos(clean);
  if (last != std::string::npos && last + 1 == clean.size() &&
      sjis::IsLeadByte(static_cast<unsigned char>(clean[last]))) {
    clean.pop_back();
  }
  std::string line = Number(number);
  line += ',';
  line += typeName;
  line += ',';
  line += QuoteCommaField(clean);
  return line;
}

namespace {

constexpr std::string_view kBitmapKind = "ビットマップ";
constexpr std::string_view kPngKind = "PNG";
// Every extension a numbered picture file may have; all are four bytes long.
constexpr const char* kPictureExtensions[] = {".bmp", ".emf", ".png"};

struct IndexEntry {
  std::string number;  // digits as written ("7", "007"), it names the file
  std::string kind;
  std::string title;
};

std::vector<IndexEntry> ReadIndex(std::string index) {
  // The index is read as a text file, which ends at the first Ctrl+Z.
  const std::size_t eof = index.find(kCtrlZ);
  if (eof != std::string::npos) index.resize(eof);
  std::vector<IndexEntry> entries;
  sjis::ForEachLine(index, [&](std::string_view line) {
    std::vector<std::string> fields = ReadCommaText(line);
    if (fields.size() < 3) return;
    // The number names a file beside the index: anything but digits ("\..\x") is a damaged
    // line, and no path is made of it.
    if (fields[0].empty() || fields[0].find_first_not_of("0123456789") != std::string::npos) return;
    entries.push_back({std::move(fields[0]), std::move(fields[1]), std::move(fields[2])});
  });
  return entries;
}

// The value of an index line's digits, for ordering; past what 64 bits hold, the largest.
std::int64_t NumberValue(std::string_view digits) {
  std::int64_t value = 0;
  for (const char c : digits) {
    if (value > (INT64_MAX - 9) / 10) return INT64_MAX;
    value = value * 10 + (c - '0');
  }
  return value;
}

std::string PicturePath(const std::string& stem, std::string_view number, std::string_view kind) {
  return stem + std::string(number) + (kind == kBitmapKind ? ".bmp" : kind == kPngKind ? ".png" : ".emf");
}

// A bitmap's pixels are read straight into the picture; other forms are read whole first,
// a metafile only as far as its header says it goes, each within the limit of a dropped
// picture file: a larger one is refused before it is read, as a drop refuses it.
Picture ReadPictureFile(const FileSystem& fs, const std::string& path) {
  constexpr std::size_t kHeadBytes = 4096;  // the largest header and palette with room to spare
  Picture picture;
  std::vector<std::uint8_t> whole;
  fs.ReadPart(path, kHeadBytes, [&](std::string_view head, std::uint64_t size) -> FileSystem::Part {
    if (head.size() >= 2 && head[0] == 'B' && head[1] == 'M') {
      if (std::optional<BmpLayout> layout = ReadBmpLayout(AsBytes(head), size)) {
        DibImage& dib = picture.content.emplace<DibImage>(std::move(layout->image));
        dib.pixels.resize(layout->pixelBytes);
        return {layout->pixelOffset, dib.pixels};
      }
    }
    std::uint64_t take = size;
    if (const std::optional<std::uint64_t> declared = MetafileDeclaredBytes(AsBytes(head)))
      take = std::min(take, *declared);
    if (take > kMaxPictureFileBytes || take > whole.max_size())
      throw PictureFileError("the file " + path + " is larger than a picture file can be");
    whole.resize(static_cast<std::size_t>(take));
    return {0, whole};
  });
  if (picture.IsEmpty()) picture = ReadPicture(whole);
  return picture;
}

std::string CanonicalPicturePath(const std::string& stem, int number, std::string_view ext) {
  return stem + Number(number) + std::string(ext);
}

// A picture of the list no file is known to hold, and its content in the save. Its fingerprint
// is taken the first time a file is compared with it.
struct UnplacedPicture {
  const TGrhClipRec* rec;
  int content;
  std::optional<std::pair<std::size_t, std::uint64_t>> fingerprint;
};

// The content of the unplaced picture whose file would be these bytes, or -1: fingerprints
// find the candidate, the bytes themselves decide.
int FindUnplaced(std::vector<UnplacedPicture>& unplaced, const std::vector<std::uint8_t>& bytes) {
  const auto key = std::make_pair(bytes.size(), Fingerprint(AsChars(bytes)));
  for (UnplacedPicture& u : unplaced) {
    if (!u.fingerprint) {
      const std::vector<std::uint8_t> made = WritePicture(u.rec->Picture);
      u.fingerprint = std::make_pair(made.size(), Fingerprint(AsChars(made)));
    }
    if (*u.fingerprint == key && WritePicture(u.rec->Picture) == bytes) return u.content;
  }
  return -1;
}

void SetAsideEveryPicture(const std::string& indexPath, FilesNotTakenIn& notTaken) {
  const std::string stem = Stem(indexPath);
  for (const char* ext : kPictureExtensions) {
    for (const auto& [number, path] : ExistingNumberedFiles(notTaken.fs, indexPath, 0, INT32_MAX, ext)) {
      notTaken.Handle(path, CanonicalPicturePath(stem, number, ext));
    }
  }
}

}  // namespace

int LoadGraphicHistory(FileSystem& fs, GraphicList& list, const std::string& indexPath, std::int32_t maxGCnt,
                       const std::string& asideFolder, std::vector<std::string>* leftInPlace) {
  FilesNotTakenIn notTaken{fs, asideFolder, leftInPlace};
  std::string index;
  if (fs.Exists(indexPath)) {
    try {
      index = fs.ReadAll(indexPath);
    } catch (const std::exception&) {
      // Without the index no picture can be placed, and the next save would remove them all.
      if (asideFolder.empty()) return 0;
      notTaken.Handle(indexPath, indexPath);
      SetAsideEveryPicture(indexPath, notTaken);
      return notTaken.setAside;
    }
  }

  ListSettings limits;
  limits.MaxGCnt = maxGCnt;
  const std::string stem = Stem(indexPath);
  // unnamed: a picture no line names, which is not taken in a second time.
  const auto load = [&](const std::string& path, const std::string& canonical, std::string_view title,
                        bool unnamed) {
    Picture picture;
    try {
      picture = ReadPictureFile(fs, path);
    } catch (const std::exception&) {
      // Unreadable, a form the readers refuse, too large for memory: kept, never loaded.
      notTaken.Handle(path, canonical);
      return;
    }
    if (unnamed) {
      // A save cut short leaves a copy of an entry under a number no line names yet. The
      // entry is taken once, with its title; the next save reuses or deletes the copy.
      for (int i = 0; i < list.Count(); ++i) {
        if (list.Record(i).Picture == picture) return;
      }
    }
    AddGraphicItem(list, std::move(picture), title, Position::Bottom, limits);
    list.Record(list.Count() - 1).StoredIn = canonical;
  };
  std::set<std::string> named;
  for (const IndexEntry& entry : ReadIndex(std::move(index))) {
    const std::string path = PicturePath(stem, entry.number, entry.kind);
    // A file two lines name is one entry.
    if (!named.insert(path).second) continue;
    if (fs.Exists(path)) load(path, path, entry.title, false);
  }
  // The numbers the save would reuse or delete: a picture there that no line names is
  // taken in as one without a title, or kept aside when the list has no room for it.
  std::vector<std::tuple<int, std::string, std::string>> unnamed;
  for (const char* ext : kPictureExtensions) {
    for (auto& [number, path] : ExistingNumberedFiles(fs, indexPath, 1, maxGCnt, ext)) {
      std::string canonical = CanonicalPicturePath(stem, number, ext);
      if (named.count(canonical) == 0 && named.count(path) == 0)
        unnamed.emplace_back(number, std::move(canonical), std::move(path));
    }
  }
  std::sort(unnamed.begin(), unnamed.end());
  for (const auto& [number, canonical, path] : unnamed) {
    if (list.Count() < maxGCnt) {
      load(path, canonical, {}, true);
    } else {
      notTaken.Handle(path, canonical);
    }
  }
  return notTaken.setAside;
}

void SaveGraphicHistory(FileSystem& fs, const GraphicList& list, const std::string& indexPath,
                        std::int32_t maxGCnt, const std::string& asideFolder,
                        const std::vector<std::string>& leftInPlace, bool indexRead) {
  CreateFolderOf(fs, indexPath);
  const std::string stem = Stem(indexPath);
  // An index the start never read: its titles go aside, its pictures stay where they are,
  // and the next start takes them in.
  if (!indexRead && fs.Exists(indexPath)) {
    if (asideFolder.empty() || !SetAsideFile(fs, indexPath, asideFolder)) {
      throw FileError("履歴ファイル[" + indexPath + "]を History\\unreadable に移せません。");
    }
  }
  // The files the start could not take in: an index keeps the save from writing at all,
  // a picture keeps its number.
  // An index the start could not read took its pictures aside with it: it follows them.
  const auto readsNow = [&](const std::string& path) {
    if (path == indexPath) return false;
    ReadPictureFile(fs, path);
    return true;
  };
  std::set<std::string> stillInPlace = StillInPlace(
      fs, leftInPlace, [&](const std::string& path) { return path.compare(0, stem.size(), stem) == 0; },
      readsNow, asideFolder);
  if (stillInPlace.count(indexPath) != 0) {
    throw FileError("読み込めない履歴ファイル[" + indexPath + "]を History\\unreadable に移せません。");
  }
  std::set<int> kept;
  for (const char* ext : kPictureExtensions) {
    for (const auto& [number, path] : ExistingNumberedFiles(fs, indexPath, 0, INT32_MAX, ext)) {
      if (!indexRead || stillInPlace.count(CanonicalPicturePath(stem, number, ext)) != 0) kept.insert(number);
    }
  }

  struct NewEntry {
    int number;
    const TGrhClipRec* rec;
    std::string path;
    int content = -1;
  };
  // Every picture is made into bytes only when it is written, or compared with a file: thirty
  // screenshots held as their files' bytes would take most of a 32-bit process's memory.
  DiskContents disk;
  std::vector<UnplacedPicture> unplaced;  // the pictures no file is known to hold
  std::map<std::string, int> storedIn;
  std::vector<NewEntry> entries;
  int number = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const TGrhClipRec& rec = list.Record(i);
    // A picture holds its place in the numbering even when it has nothing to store.
    do {
      ++number;
    } while (kept.count(number) != 0);
    if (rec.Picture.IsEmpty()) continue;
    NewEntry e{number, &rec, PicturePath(stem, Number(number), rec.TypeName)};
    e.content = disk.Add([&rec] { return WritePicture(rec.Picture); });
    if (rec.StoredIn.empty()) {
      unplaced.push_back({&rec, e.content, std::nullopt});
    } else {
      storedIn.emplace(rec.StoredIn, e.content);
    }
    entries.push_back(std::move(e));
  }

  // The pictures the index on disk names, each as the bytes it would be written as now,
  // so an entry that only moved is known wherever it lies. Only when some picture's place
  // is unknown are the files no record is known to be in read.
  std::set<std::string> indexed;  // the files the index on disk names
  std::optional<std::string> indexOnDisk;
  // The lines of the pictures that stay where they are, so they come back with their titles.
  std::vector<std::pair<std::int64_t, std::string>> keptLines;
  if (fs.Exists(indexPath)) {
    std::string index;
    bool readable = true;
    try {
      index = fs.ReadAll(indexPath);
      indexOnDisk = index;
    } catch (const std::exception&) {
      readable = false;
    }
    if (!readable) {
      if (!asideFolder.empty()) {
        SetAsideOrThrow(fs, indexPath, asideFolder);
        for (const char* ext : kPictureExtensions) {
          for (const auto& [n, path] : ExistingNumberedFiles(fs, indexPath, 0, INT32_MAX, ext)) {
            if (kept.count(n) == 0) SetAsideOrThrow(fs, path, asideFolder);
          }
        }
      }
    } else {
      for (const IndexEntry& entry : ReadIndex(std::move(index))) {
        const std::string path = PicturePath(stem, entry.number, entry.kind);
        if (stillInPlace.count(path) != 0) {
          std::string line = IndexLine(0, entry.kind, entry.title);
          line.replace(0, line.find(','), entry.number);
          keptLines.emplace_back(NumberValue(entry.number), std::move(line));
          stillInPlace.erase(path);  // one line for it
        }
        if (disk.Content(path) >= 0 || !fs.Exists(path)) continue;
        const auto known = storedIn.find(path);
        if (known != storedIn.end() || unplaced.empty()) {
          disk.Hold(path, known != storedIn.end() ? known->second : disk.Unknown());
          indexed.insert(path);
          continue;
        }
        std::vector<std::uint8_t> bytes;
        try {
          bytes = WritePicture(ReadPictureFile(fs, path));
        } catch (const std::exception&) {
          continue;  // nothing the loader could take from it either
        }
        const int content = FindUnplaced(unplaced, bytes);
        disk.Hold(path, content >= 0 ? content : disk.Unknown());
        indexed.insert(path);
      }
    }
  }

  // A picture taken in without a line of the index is in its file all the same.
  for (const auto& [path, content] : storedIn) {
    if (disk.Content(path) < 0 && fs.Exists(path)) disk.Hold(path, content);
  }

  // The index of these lines and the kept ones, in the order of their numbers.
  const auto indexOf = [&](std::vector<std::pair<std::int64_t, std::string>> lines) {
    lines.insert(lines.end(), keptLines.begin(), keptLines.end());
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string index;
    for (const auto& [n, line] : lines) index += line + "\r\n";
    return index;
  };
  // The index as it would read now: every entry of the new set at a file that holds it,
  // other than the one about to be replaced.
  const auto writeIndex = [&](const std::string& avoid) {
    std::vector<std::pair<std::int64_t, std::string>> lines;
    std::set<std::string> named;
    for (const NewEntry& e : entries) {
      const std::string ext = e.path.substr(e.path.size() - 4);
      for (const std::string& place : disk.Places(e.content)) {
        if (place == avoid || place.size() < stem.size() + 4 || place.compare(place.size() - 4, 4, ext) != 0)
          continue;
        const std::string number = place.substr(stem.size(), place.size() - stem.size() - 4);
        std::string line = IndexLine(0, e.rec->TypeName, e.rec->Title);
        line.replace(0, line.find(','), number);
        lines.emplace_back(e.number, std::move(line));
        named.insert(place);
        break;
      }
    }
    std::string index = indexOf(std::move(lines));
    fs.WriteAtomically(indexPath, index);
    indexOnDisk = std::move(index);
    indexed = std::move(named);
  };

  std::vector<SlotWrite> targets;
  std::set<int> targetNumbers;
  for (const NewEntry& e : entries) {
    targets.push_back({e.path, e.content});
    targetNumbers.insert(e.number);
  }
  std::vector<std::string> spares;
  int nextSpare = entries.empty() ? 0 : entries.back().number;
  const auto spareFor = [&](int content) {
    std::string path;
    for (;;) {
      ++nextSpare;
      if (targetNumbers.count(nextSpare) != 0) continue;
      const std::string name = stem + Number(nextSpare);
      if (fs.Exists(name + ".bmp") || fs.Exists(name + ".emf") || fs.Exists(name + ".png")) continue;
      // The spare keeps the kind of the file it copies, so the index can name it.
      for (const auto& place : disk.Places(content)) return name + place.substr(place.size() - 4);
      return name + ".emf";
    }
  };
  const auto beforeReplace = [&](const std::string& path) {
    if (indexed.count(path) != 0) writeIndex(path);
  };
  const auto write = [&](const std::string& path, int content) { disk.Write(fs, path, content); };
  try {
    WriteWithoutLoss(disk, targets, spareFor, beforeReplace, write, spares);
    std::vector<std::pair<std::int64_t, std::string>> lines;
    for (const NewEntry& e : entries)
      lines.emplace_back(e.number, IndexLine(e.number, e.rec->TypeName, e.rec->Title));
    const std::string index = indexOf(std::move(lines));
    if (index != indexOnDisk) fs.WriteAtomically(indexPath, index);
  } catch (...) {
    // Which file holds what is no longer known: the next save reads them.
    for (int i = 0; i < list.Count(); ++i) list.Record(i).StoredIn.clear();
    throw;
  }
  for (const NewEntry& e : entries) e.rec->StoredIn = e.path;

  for (const NewEntry& e : entries) {
    for (const char* ext : kPictureExtensions) {
      if (e.path.compare(e.path.size() - 4, 4, ext) != 0) fs.Delete(stem + Number(e.number) + ext);
    }
  }
  for (const char* ext : kPictureExtensions) {
    for (const auto& [n, path] : ExistingNumberedFiles(fs, indexPath, 1, maxGCnt, ext)) {
      if (targetNumbers.count(n) == 0 && kept.count(n) == 0) fs.Delete(path);
    }
  }
  for (const std::string& spare : spares) fs.Delete(spare);
}

namespace {

// The temporary files of the history files that a killed save left: each is as large as its
// entry, and no content lives only there (the save replaces a file only once what it holds
// is elsewhere).
void RemoveLeftoverTemporaryFiles(FileSystem& fs, const std::string& programFolder) {
  for (const std::string_view base : {kTextHistoryBase, kSavedTextsBase, kGraphicIndexName}) {
    const std::string folder = ParentFolder(JoinPath(programFolder, base));
    const std::string prefix(FileNamePart(Stem(base)));
    for (const std::string& name : fs.ListFiles(folder)) {
      const std::string_view target = TemporaryFileTarget(name);
      if (target.size() > prefix.size() && SameFileName(target.substr(0, prefix.size()), prefix)) {
        fs.Delete(JoinPath(folder, name));
      }
    }
  }
}

}  // namespace

HistoryLoad LoadHistories(FileSystem& fs, const HistorySettings& settings, TextList& clipList,
                          TextList& textList, GraphicList& graphicList) {
  RemoveLeftoverTemporaryFiles(fs, settings.ProgramFolder);
  const std::string aside = JoinPath(settings.ProgramFolder, kUnreadableFolderName);
  HistoryLoad load;
  load.textHistoryReadUpTo = settings.SaveText ? settings.MaxTCnt : 0;
  load.savedTextsReadUpTo = settings.MaxTCnt;
  load.graphicHistoryRead = settings.SaveGraphic;
  if (settings.SaveText) {
    load.setAside += LoadTextList(fs, clipList, JoinPath(settings.ProgramFolder, kTextHistoryBase),
                                  settings.MaxTCnt, aside, &load.leftInPlace);
  }
  load.setAside += LoadTextList(fs, textList, JoinPath(settings.ProgramFolder, kSavedTextsBase), settings.MaxTCnt,
                                aside, &load.leftInPlace);
  if (settings.SaveGraphic) {
    load.setAside += LoadGraphicHistory(fs, graphicList, JoinPath(settings.ProgramFolder, kGraphicIndexName),
                                        settings.MaxGCnt, aside, &load.leftInPlace);
  }
  return load;
}

std::string SetAsideMessage(int count) {
  return "読み込めない履歴ファイルが" + std::to_string(count) +
         "個あったため、History\\unreadable に移しました。";
}

std::string LoadMessage(const HistoryLoad& load) {
  std::string message;
  if (load.setAside > 0) message = SetAsideMessage(load.setAside);
  if (!load.leftInPlace.empty()) {
    if (!message.empty()) message += "\r\n\r\n";
    message +=
        "次の履歴ファイルは、ほかのプログラムが使用中などの理由で読み込めませんでした。"
        "終了時に読めるようになっていればそのまま残し、読めなければ History\\unreadable に移します。"
        "移せないときは上書きも削除もせずに残します。\r\n";
    for (const std::string& path : load.leftInPlace) message += "\r\n" + path;
  }
  if (!load.journalNote.empty()) {
    if (!message.empty()) message += "\r\n\r\n";
    message += load.journalNote;
  }
  return message;
}

void SaveHistories(FileSystem& fs, const HistorySettings& settings, const TextList& clipList,
                   const TextList& textList, const GraphicList& graphicList, const HistoryLoad& load) {
  const std::string aside = JoinPath(settings.ProgramFolder, kUnreadableFolderName);
  if (settings.SaveText) {
    SaveTextList(fs, clipList, JoinPath(settings.ProgramFolder, kTextHistoryBase), true, settings.MaxTCnt,
                 settings.OverFg, aside, load.leftInPlace, load.textHistoryReadUpTo);
  }
  SaveTextList(fs, textList, JoinPath(settings.ProgramFolder, kSavedTextsBase), true, settings.MaxTCnt,
               settings.OverFg, aside, load.leftInPlace, load.savedTextsReadUpTo);
  if (settings.SaveGraphic) {
    SaveGraphicHistory(fs, graphicList, JoinPath(settings.ProgramFolder, kGraphicIndexName), settings.MaxGCnt,
                       aside, load.leftInPlace, load.graphicHistoryRead);
  }
}

}  // namespace mirvane
