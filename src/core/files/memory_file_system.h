// An in-memory FileSystem for tests, with switches that make reads and writes fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/files/file_system.h"

namespace mirvane {

// Paths are compared byte for byte (no case folding). A path with no "\" in it names a
// drive or root that always exists. A file can be written only into an existing folder.
class MemoryFileSystem : public FileSystem {
 public:
  bool Exists(const std::string& path) const override;
  std::string ReadAll(const std::string& path) const override;
  void ReadPart(const std::string& path, std::size_t headBytes, const PlacePart& place) const override;
  void WriteAtomically(const std::string& path, std::string_view bytes) override;
  void Delete(const std::string& path) override;
  void CreateDirectories(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder) const override;
  void Move(const std::string& from, const std::string& to) override;

  bool FolderExists(const std::string& path) const;

  // Puts a file in place, creating its folders; no failure switch applies.
  void AddFile(const std::string& path, std::string_view bytes);
  // The stored bytes; throws FileError for a missing file.
  const std::string& Content(const std::string& path) const;
  // Every file path, in sorted order.
  std::vector<std::string> Files() const;

  // The disk holds at most this many bytes of file content. The temporary file is
  // written beside the old one, so replacing a file needs room for both at once.
  void SetCapacity(std::size_t bytes) { capacity_ = bytes; }
  // Every write to this exact path fails.
  void FailWritesTo(const std::string& path) { failingWrites_.insert(path); }
  // The file exists but cannot be opened for reading.
  void SetUnreadable(const std::string& path) { unreadable_.insert(path); }
  // Another program holds the file open without sharing: it cannot be read, replaced,
  // moved or deleted until Unlock.
  void Lock(const std::string& path) { locked_.insert(path); }
  void Unlock(const std::string& path) { locked_.erase(path); }
  // The file says it is this large (a huge file without the memory for it); reading
  // past the bytes it holds fails.
  void SetApparentSize(const std::string& path, std::uint64_t size) { apparentSizes_[path] = size; }
  // Reading the file runs out of memory, as a file too large for it does.
  void SetTooLargeToRead(const std::string& path) { tooLarge_.insert(path); }
  // How many bytes of file content were handed out so far.
  std::size_t BytesRead() const { return bytesRead_; }
  // How many writes succeeded so far.
  int WriteCount() const { return writeCount_; }
  // After this many more changes (writes, moves, deletes of a file that exists) nothing
  // changes any more, as when the process is killed: writes and moves throw, deletes do
  // nothing. A negative budget is no limit.
  void SetChangeBudget(int changes) { changeBudget_ = changes; }
  // The changes made so far.
  int ChangeCount() const { return changeCount_; }

 private:
  std::size_t StoredBytes() const;
  // Counts one change; false when the budget is spent.
  bool TakeChange();

  std::map<std::string, std::string> files_;
  std::set<std::string> folders_;
  std::set<std::string> failingWrites_;
  std::set<std::string> unreadable_;
  std::set<std::string> tooLarge_;
  std::set<std::string> locked_;
  std::map<std::string, std::uint64_t> apparentSizes_;
  int changeBudget_ = -1;
  int changeCount_ = 0;
  std::size_t capacity_ = std::numeric_limits<std::size_t>::max();
  int writeCount_ = 0;
  mutable std::size_t bytesRead_ = 0;
};

}  // namespace mirvane
