// The open-file dialog and the shell's folder selection dialog.
#include "platform/file_choosers.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "ui/text.h"

namespace mirvane::win {

namespace {

// Wraps the system's open-file and folder dialogs and a folder test, widening text on the way in
// and turning the chosen path back with NarrowPath. The two choosers keep their wide strings in
// locals, since the dialogs read them through raw pointers until they close. This callback is how
// ChooseFolder preselects its start folder: the shell hands back lParam as data once the dialog
// exists.
int CALLBACK StartFolderCallback(HWND dialog, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED) SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, data);
  return 0;
}

}  // namespace

std::optional<std::string> ChooseOpenFile(HWND owner, std::string_view filter, std::string_view fileName) {
  // "description|pattern" becomes "description\0pattern\0\0".
  std::wstring filters = Wide(filter);
  for (wchar_t& c : filters) {
    if (c == L'|') c = L'\0';
  }
  filters.append(2, L'\0');
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring initial = Wide(fileName);
  // A name that would fill the buffer is left out, so a terminator always remains and the dialog
  // starts blank instead.
  if (initial.size() < file.size()) std::copy(initial.begin(), initial.end(), file.begin());

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filters.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&ofn)) return std::nullopt;
  return NarrowPath(file.data());
}

std::optional<std::string> ChooseFolder(HWND owner, std::string_view start) {
  const std::wstring startWide = Wide(start);
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = &StartFolderCallback;
  info.lParam = reinterpret_cast<LPARAM>(startWide.c_str());
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH]{};
  const bool ok = SHGetPathFromIDListW(chosen, path) != FALSE;
  // The caller owns the returned ID list, so it is freed before either return.
  CoTaskMemFree(chosen);
  if (!ok) return std::nullopt;
  return NarrowPath(path);
}

bool FolderExists(std::string_view path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set and would pass the directory test by itself.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace mirvane::win
