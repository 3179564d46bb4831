// An in-memory FileSystem for tests.
#include "memory_file_system.h"

namespace mirvane {

bool MemoryFileSystem::Exists(const std::string& path) const { return files_.count(path) != 0; }

// A path without a parent folder counts as existing though it is never stored; CreateDirectories
// stops its climb at the same point.
bool MemoryFileSystem::FolderExists(const std::string& path) const {
  return ParentFolder(path).empty() || folders_.count(path) != 0;
}

std::string MemoryFileSystem::ReadAll(const std::string& path) const {
  // Tested before the lookup, so a path marked unreadable reports denied access even when no such
  // file is stored.
  if (unreadable_.count(path) != 0) throw FileError("cannot open " + path + ": access denied");
  return Content(path);
}

// All checks come before the assignment, so a failed write leaves the old content and writeCount_
// as they were.
void MemoryFileSystem::WriteAtomically(const std::string& path, std::string_view bytes) {
  const std::string folder = ParentFolder(path);
  if (!folder.empty() && !FolderExists(folder)) throw FileError("cannot create " + path + ": no such folder");
  if (failingWrites_.count(path) != 0) throw FileError("cannot write " + path + ": write error");
  const std::size_t stored = StoredBytes();
  // The old content of path still counts as stored. With a capacity of 10 and a 6-byte file,
  // replacing it with 5 bytes fails because 6 > 10 - 5. The first test keeps the subtraction from
  // wrapping.
  if (bytes.size() > capacity_ || stored > capacity_ - bytes.size()) {
    throw FileError("cannot write " + path + ": disk full");
  }
  files_[path].assign(bytes);
  ++writeCount_;
}

void MemoryFileSystem::Delete(const std::string& path) { files_.erase(path); }

void MemoryFileSystem::CreateDirectories(const std::string& path) {
  // Climbs from the deepest folder upward, so folders below a conflicting file name have already
  // been added when the error is thrown.
  for (std::string folder = path; !ParentFolder(folder).empty(); folder = ParentFolder(folder)) {
    if (files_.count(folder) != 0)
      throw FileError("cannot create folder " + folder + ": a file has that name");
    folders_.insert(folder);
  }
}

// Bypasses the capacity, the failing writes and writeCount_, and creates the parent folders that
// WriteAtomically demands.
void MemoryFileSystem::AddFile(const std::string& path, std::string_view bytes) {
  const std::string folder = ParentFolder(path);
  if (!folder.empty()) CreateDirectories(folder);
  files_[path].assign(bytes);
}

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
