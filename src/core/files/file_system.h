// The narrow file access the history files need; paths are code page 932 strings with "\" separators.
// A relative path names a file under the program folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mirvane {

// A file that cannot be opened, read, created or written; the message is the platform's.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True for an existing file, false for a folder or nothing.
  virtual bool Exists(const std::string& path) const = 0;

  // Every byte of the file. Throws FileError when it cannot be opened or read.
  virtual std::string ReadAll(const std::string& path) const = 0;

  // Where the wanted part of a file goes: as many bytes as into holds, from offset on.
  struct Part {
    std::uint64_t offset = 0;
    std::span<std::uint8_t> into;
  };
  using PlacePart = std::function<Part(std::string_view head, std::uint64_t size)>;

  // Reads the first bytes of the file, at most headBytes, and gives them with the file's
  // size to place, which names the part it wants and the memory it belongs in; that part is
  // read straight there, so a large file is read once into its final buffer. Throws
  // FileError when the file cannot be opened or read or ends before the part does; what
  // place throws passes through. This form reads the whole file and copies.
  virtual void ReadPart(const std::string& path, std::size_t headBytes, const PlacePart& place) const;

  // Writes the bytes under a temporary name in the same folder, flushes them and then
  // moves that file over path, so a failure at any point leaves the old file whole.
  // Throws FileError; the temporary file does not outlive a failure.
  virtual void WriteAtomically(const std::string& path, std::string_view bytes) = 0;

  // Failures (no such file, locked) are ignored.
  virtual void Delete(const std::string& path) = 0;

  // Creates the folder with all its missing parents. Throws FileError.
  virtual void CreateDirectories(const std::string& path) = 0;

  // The names (no folder part) of the files in the folder, in no set order; empty when
  // the folder does not exist or cannot be listed.
  virtual std::vector<std::string> ListFiles(const std::string& folder) const = 0;

  // Gives the file another name, in the same or another folder. Throws FileError, also
  // when a file of the new name exists: nothing is ever replaced.
  virtual void Move(const std::string& from, const std::string& to) = 0;
};

// WriteAtomically's temporary files are named "<target>.<process>-<counter>-<attempt>.tmp"
// (numbers in decimal). For such a name, the target's name; else empty. A save that was
// killed leaves them behind.
std::string_view TemporaryFileTarget(std::string_view name);

// The folder part of a path, without the trailing "\" ("C:\a\b.dat" gives "C:\a");
// empty when the path holds no "\". A "\" that is the trail byte of a double-byte
// character is not a separator.
std::string ParentFolder(std::string_view path);

}  // namespace mirvane
