// An in-memory FileSystem for tests.
#include "core/files/memory_file_system.h"

#include <cstring>

#include <new>

namespace mirvane {

// Keeps file contents in a map from path to bytes and folders in a set, and imitates failures with
// sets of paths that the operations look up. Writes, moves and deletes run their other checks
// first and call TakeChange last, so a refused one uses up no budget and leaves the stored files
// as they were. AddFile and CreateDirectories do not go through TakeChange. Reading is const, yet
// it adds to a mutable byte counter.
bool MemoryFileSystem::Exists(const std::string& path) const { return files_.count(path) != 0; }

bool MemoryFileSystem::FolderExists(const std::string& path) const {
  // A path such as "C:" has an empty parent and counts as existing although it is not in folders_;
  // CreateDirectories stops at that same level.
  return ParentFolder(path).empty() || folders_.count(path) != 0;
}

std::string MemoryFileSystem::ReadAll(const std::string& path) const {
  // The switches come before the lookup in Content, so a marked path reports its switch even when
  // no file is stored there.
  if (unreadable_.count(path) != 0) throw FileError("cannot open " + path + ": access denied");
  if (locked_.count(path) != 0) throw FileError("cannot open " + path + ": in use by another process");
  // An apparent size stands for a file too big to load whole, so ReadAll runs out of memory where
  // ReadPart can still serve a piece. std::bad_alloc is not a FileError, and a handler for
  // FileError does not catch it.
  if (apparentSizes_.count(path) != 0) throw std::bad_alloc();
  if (tooLarge_.count(path) != 0) throw std::bad_alloc();
  bytesRead_ += Content(path).size();
  return Content(path);
}

void MemoryFileSystem::ReadPart(const std::string& path, std::size_t headBytes,
                                const PlacePart& place) const {
  if (unreadable_.count(path) != 0) throw FileError("cannot open " + path + ": access denied");
  if (locked_.count(path) != 0) throw FileError("cannot open " + path + ": in use by another process");
  const std::string_view all = Content(path);
  // substr stops at the end, so a file shorter than headBytes gives a shorter head.
  const std::string_view head = all.substr(0, headBytes);
  bytesRead_ += head.size();
  const auto apparent = apparentSizes_.find(path);
  // place is told the apparent size, but the check below uses the bytes really stored. With 10
  // bytes stored and an apparent size of 1000, a part of 1000 bytes from offset 0 fails as ended
  // early, while one of 4 bytes succeeds.
  const Part part = place(head, apparent != apparentSizes_.end() ? apparent->second : all.size());
  // A caller that wanted only the head ends here, before the out-of-memory switch applies.
  if (part.into.empty()) return;
  if (tooLarge_.count(path) != 0) throw std::bad_alloc();
  if (part.offset > all.size() || part.into.size() > all.size() - part.offset) {
    throw FileError("cannot read " + path + ": the file ended early");
  }
  std::memcpy(part.into.data(), all.data() + part.offset, part.into.size());
  bytesRead_ += part.into.size();
}

void MemoryFileSystem::WriteAtomically(const std::string& path, std::string_view bytes) {
  const std::string folder = ParentFolder(path);
  if (!folder.empty() && !FolderExists(folder)) throw FileError("cannot create " + path + ": no such folder");
  if (failingWrites_.count(path) != 0) throw FileError("cannot write " + path + ": write error");
  if (locked_.count(path) != 0) throw FileError("cannot replace " + path + ": in use by another process");
  const std::size_t stored = StoredBytes();
  // The old content of path is still part of stored. With a capacity of 100, 60 bytes stored and
  // 50 to write, 60 > 100 - 50 means disk full, even if the write would replace a 50-byte file.
  // The first test keeps the subtraction from wrapping.
  if (bytes.size() > capacity_ || stored > capacity_ - bytes.size()) {
    throw FileError("cannot write " + path + ": disk full");
  }
  if (!TakeChange()) throw FileError("cannot write " + path + ": the process has ended");
  files_[path].assign(bytes);
  ++writeCount_;
}

void MemoryFileSystem::Delete(const std::string& path) {
  // The order of the tests matters: a missing or locked file must not use up a change.
  if (files_.count(path) != 0 && locked_.count(path) == 0 && TakeChange()) files_.erase(path);
}

std::vector<std::string> MemoryFileSystem::ListFiles(const std::string& folder) const {
  std::vector<std::string> names;
  for (const auto& [path, bytes] : files_) {
    // ParentFolder cuts at the last separator, so files in subfolders do not match. The extra 1
    // skips the separator.
    if (ParentFolder(path) == folder) names.push_back(path.substr(folder.size() + 1));
  }
  return names;
}

void MemoryFileSystem::Move(const std::string& from, const std::string& to) {
  if (files_.count(from) == 0) throw FileError("cannot move " + from + ": no such file");
  // This also refuses a move of a file onto its own name.
  if (files_.count(to) != 0) throw FileError("cannot move to " + to + ": the file exists");
  if (locked_.count(from) != 0) throw FileError("cannot move " + from + ": in use by another process");
  const std::string folder = ParentFolder(to);
  if (!folder.empty() && !FolderExists(folder)) throw FileError("cannot move to " + to + ": no such folder");
  if (!TakeChange()) throw FileError("cannot move " + from + ": the process has ended");
  // The map node is given its new key and put back, so the bytes are not copied. The insert cannot
  // collide, because the new name was found absent above.
  auto node = files_.extract(from);
  node.key() = to;
  files_.insert(std::move(node));
  // What made it unreadable goes with it.
  if (unreadable_.erase(from) != 0) unreadable_.insert(to);
  if (tooLarge_.erase(from) != 0) tooLarge_.insert(to);
  // The extracted node is empty, and tests false, when the file had no apparent size.
  if (auto apparent = apparentSizes_.extract(from)) {
    apparent.key() = to;
    apparentSizes_.insert(std::move(apparent));
  }
}

bool MemoryFileSystem::TakeChange() {
  if (changeBudget_ >= 0 && changeCount_ >= changeBudget_) return false;
  ++changeCount_;
  return true;
}

void MemoryFileSystem::CreateDirectories(const std::string& path) {
  // Goes from the deepest folder upwards: "C:\a\b" adds "C:\a\b", then "C:\a", and stops at "C:".
  for (std::string folder = path; !ParentFolder(folder).empty(); folder = ParentFolder(folder)) {
    if (files_.count(folder) != 0)
      throw FileError("cannot create folder " + folder + ": a file has that name");
    folders_.insert(folder);
  }
}

// Replaces the content of an existing file and leaves the write and change counts alone. It can
// still throw when one of the needed folders has the name of a file.
void MemoryFileSystem::AddFile(const std::string& path, std::string_view bytes) {
  const std::string folder = ParentFolder(path);
  if (!folder.empty()) CreateDirectories(folder);
  files_[path].assign(bytes);
}

// The reference points into the map. It survives changes to other files but not the deletion of
// this one, and a later write to the path alters what it shows.
const std::string& MemoryFileSystem::Content(const std::string& path) const {
  const auto it = files_.find(path);
  if (it == files_.end()) throw FileError("cannot open " + path + ": no such file");
  return it->second;
}

std::vector<std::string> MemoryFileSystem::Files() const {
  std::vector<std::string> out;
  out.reserve(files_.size());
  for (const auto& [path, bytes] : files_) out.push_back(path);
  return out;
}

std::size_t MemoryFileSystem::StoredBytes() const {
  std::size_t n = 0;
  for (const auto& [path, bytes] : files_) n += bytes.size();
  return n;
}

}  // namespace mirvane
