// The file system through the wide-character Win32 calls.
#include "platform/win32_file_system.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/text/sjis.h"
#include "ui/handles.h"
#include "ui/text.h"
#include "ui/win_error.h"

namespace mirvane::win {

namespace {

[[noreturn]] void ThrowFileError(DWORD code) { throw FileError(SystemErrorText(code)); }

// ReadFile and WriteFile take a DWORD count; larger files go in pieces.
constexpr DWORD kChunk = 1u << 30;

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A name beside the target that no other writer picks: the process id and a
// counter, and CREATE_NEW refuses a name that is taken anyway. TemporaryFileTarget
// knows this form, so the next start clears what a killed save left.
std::wstring TemporaryName(const std::wstring& target, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  return target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter.fetch_add(1)) + L"-" + std::to_wstring(attempt) + L".tmp";
}

void WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), kChunk));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), piece, &written, nullptr)) ThrowFileError(GetLastError());
    if (written == 0) ThrowFileError(ERROR_WRITE_FAULT);
    bytes.remove_prefix(written);
  }
}

// The empty path is the program folder itself.
bool IsRelative(std::string_view path) {
  return path.empty() || (path[0] != '\\' && path[0] != '/' && !(path.size() >= 2 && path[1] == ':'));
}

}  // namespace

const std::wstring& ProgramFolderPath() {
  static const std::wstring folder = [] {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
      if (n < path.size()) {
        path.resize(n);
        break;
      }
      path.resize(path.size() * 2);
    }
    path.resize(path.find_last_of(L"\\/") + 1);
    return path;
  }();
  return folder;
}

std::string CoreProgramFolder() {
  const std::wstring& wide = ProgramFolderPath();
  const std::string narrow = Narrow(wide);
  return Wide(narrow) == wide ? narrow : std::string();
}

std::wstring FullPath(std::string_view path) {
  return IsRelative(path) ? ProgramFolderPath() + Wide(path) : Wide(path);
}

bool Win32FileSystem::Exists(const std::string& path) const {
  const DWORD attributes = GetFileAttributesW(FullPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

UniqueFile OpenForReading(const std::string& path) {
  UniqueFile file(CreateFileW(FullPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) ThrowFileError(GetLastError());
  return file;
}

// Reads until into is full or the file ends; how many bytes came.
std::size_t ReadUpTo(HANDLE file, char* into, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count - done, kChunk));
    DWORD read = 0;
    if (!ReadFile(file, into + done, piece, &read, nullptr)) ThrowFileError(GetLastError());
    if (read == 0) break;  // the file shrank while we read it
    done += read;
  }
  return done;
}

}  // namespace

void Win32FileSystem::ReadPart(const std::string& path, std::size_t headBytes, const PlacePart& place) const {
  const UniqueFile file = OpenForReading(path);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) ThrowFileError(GetLastError());
  const auto total = static_cast<std::uint64_t>(size.QuadPart);
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(headBytes, total)), '\0');
  head.resize(ReadUpTo(file.get(), head.data(), head.size()));
  const Part part = place(head, total);
  if (part.into.empty()) return;
  // The part usually starts within the head: what is already there is not read again.
  std::size_t have = 0;
  if (part.offset < head.size()) {
    have = std::min<std::size_t>(head.size() - static_cast<std::size_t>(part.offset), part.into.size());
    std::copy_n(head.data() + part.offset, have, reinterpret_cast<char*>(part.into.data()));
  }
  if (have < part.into.size()) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(part.offset + have);
    if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) ThrowFileError(GetLastError());
    const std::size_t rest = part.into.size() - have;
    if (ReadUpTo(file.get(), reinterpret_cast<char*>(part.into.data()) + have, rest) != rest) {
      ThrowFileError(ERROR_HANDLE_EOF);
    }
  }
}

std::string Win32FileSystem::ReadAll(const std::string& path) const {
  const UniqueFile file = OpenForReading(path);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) ThrowFileError(GetLastError());
  if (static_cast<std::uint64_t>(size.QuadPart) > std::numeric_limits<std::size_t>::max() / 2) {
    ThrowFileError(ERROR_FILE_TOO_LARGE);
  }
  std::string bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
  } catch (const std::exception&) {
    // A file larger than the memory left is a file that cannot be read, not a fault.
    ThrowFileError(ERROR_NOT_ENOUGH_MEMORY);
  }
  bytes.resize(ReadUpTo(file.get(), bytes.data(), bytes.size()));
  return bytes;
}

void Win32FileSystem::WriteAtomically(const std::string& path, std::string_view bytes) {
  const std::wstring target = FullPath(path);
  std::wstring temporary;
  UniqueFile file;
  for (unsigned attempt = 0; !file; ++attempt) {
    temporary = TemporaryName(target, attempt);
    file.reset(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr));
    if (!file && (GetLastError() != ERROR_FILE_EXISTS || attempt >= 100)) ThrowFileError(GetLastError());
  }
  try {
    WriteAll(file.get(), bytes);
    if (!FlushFileBuffers(file.get())) ThrowFileError(GetLastError());
    file.reset();
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ThrowFileError(GetLastError());
    }
  } catch (...) {
    file.reset();
    DeleteFileW(temporary.c_str());
    throw;
  }
}

void Win32FileSystem::Delete(const std::string& path) { DeleteFileW(FullPath(path).c_str()); }

std::vector<std::string> Win32FileSystem::ListFiles(const std::string& folder) const {
  std::vector<std::string> names;
  std::wstring pattern = FullPath(folder);
  if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data{};
  const HANDLE find =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // A name code page 932 cannot spell is none the program made, and could not be opened by it.
    const std::string name = Narrow(data.cFileName);
    if (Wide(name) == data.cFileName) names.push_back(name);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return names;
}

void Win32FileSystem::Move(const std::string& from, const std::string& to) {
  if (!MoveFileExW(FullPath(from).c_str(), FullPath(to).c_str(),
                   MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    ThrowFileError(GetLastError());
  }
}

void Win32FileSystem::CreateDirectories(const std::string& path) {
  // Walk up to the first folder that exists, then create downwards.
  std::vector<std::string> missing;
  std::string folder = path;
  while (sjis::EndsWithChar(folder, '\\')) folder.pop_back();
  while (!folder.empty() && !IsFolder(FullPath(folder))) {
    missing.push_back(folder);
    folder = ParentFolder(folder);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const std::wstring wide = FullPath(*it);
    if (CreateDirectoryW(wide.c_str(), nullptr)) continue;
    const DWORD error = GetLastError();
    // Someone else may have made it meanwhile; a file of that name is no folder.
    if (error == ERROR_ALREADY_EXISTS && IsFolder(wide)) continue;
    ThrowFileError(error);
  }
}

FileDate GetFileDate(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(FullPath(path).c_str(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
        error == ERROR_BAD_NETPATH) {
      return 0;
    }
    ThrowError(error);
  }
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  FILETIME local{};
  WORD date = 0, time = 0;
  if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToDosDateTime(&local, &date, &time)) {
    return (static_cast<FileDate>(date) << 16) | time;
  }
  // Outside the years 1980 to 2107 the FAT stamp has no form; the local time
  // in the same 2-second steps still tells one write from the next.
  const std::uint64_t ticks = (static_cast<std::uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
  return static_cast<FileDate>(ticks / 20'000'000) + (FileDate{1} << 32);
}

FileDate Win32CustomFileSource::GetFileDate(std::string_view path) { return win::GetFileDate(path); }

std::string Win32CustomFileSource::ReadAll(std::string_view path) {
  return Win32FileSystem().ReadAll(std::string(path));
}

}  // namespace mirvane::win
