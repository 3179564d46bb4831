// A stand-in editor for the tests: writes the command line it was started with
// and its working folder (code page 932, one a line) to "editor-call.txt" in
// that folder, then ends.
#include <windows.h>

#include <string>

namespace {

std::string Cp932(const std::wstring& text) {
  const int n =
      WideCharToMultiByte(932, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(932, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

}  // namespace

int wmain() {
  wchar_t folder[MAX_PATH]{};
  GetCurrentDirectoryW(MAX_PATH, folder);
  const std::string record = Cp932(GetCommandLineW()) + "\r\n" + Cp932(folder) + "\r\n";
  // Written under another name first, so a reader never sees half of it.
  HANDLE file = CreateFileW(L"editor-call.tmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(file, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
  CloseHandle(file);
  return MoveFileExW(L"editor-call.tmp", L"editor-call.txt", MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
