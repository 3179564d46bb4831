// The file system through the wide-character Win32 calls, for the history files and the custom text files.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/files/file_system.h"
#include "core/menus/custom_text_file.h"

namespace mirvane::win {

// The folder of the executable with its trailing "\", in UTF-16: its name may hold
// characters that code page 932 has no form for.
const std::wstring& ProgramFolderPath();

// The program folder as the core keeps it: its code page 932 form when every character
// has one, else empty, so that the program's own files go by names relative to it.
std::string CoreProgramFolder();

// A path of the core as a Win32 path: a relative one ("History\HsTxt001.dat",
// "Mirvane.txt") is joined to the program folder in UTF-16.
std::wstring FullPath(std::string_view path);

// Paths are code page 932 strings, relative ones under the program folder; every
// failure throws FileError with the system's own message.
class Win32FileSystem : public FileSystem {
 public:
  bool Exists(const std::string& path) const override;
  std::string ReadAll(const std::string& path) const override;
  void ReadPart(const std::string& path, std::size_t headBytes, const PlacePart& place) const override;
  void WriteAtomically(const std::string& path, std::string_view bytes) override;
  void Delete(const std::string& path) override;
  void CreateDirectories(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& folder) const override;
  void Move(const std::string& from, const std::string& to) override;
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
