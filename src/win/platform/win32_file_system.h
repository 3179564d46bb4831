// The file system through the wide-character Win32 calls, for the history files and the custom text files.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/custom_text_file.h"
#include "core/file_system.h"

namespace mirvane::win {

// Paths are code page 932 strings; every failure throws FileError with the
// system's own message.
class Win32FileSystem : public FileSystem {
 public:
  bool Exists(const std::string& path) const override;
  std::string ReadAll(const std::string& path) const override;
  void WriteAtomically(const std::string& path, std::string_view bytes) override;
  void Delete(const std::string& path) override;
  void CreateDirectories(const std::string& path) override;
};

// The file's last write as its local FAT date-time stamp (date in the high
// word, time in 2-second steps in the low word); 0 when no such file exists.
// Throws PlatformError when the file exists but cannot be asked.
FileDate GetFileDate(std::string_view path);

class Win32CustomFileSource : public CustomFileSource {
 public:
  FileDate GetFileDate(std::string_view path) override;
  std::string ReadAll(std::string_view path) override;
};

}  // namespace mirvane::win
