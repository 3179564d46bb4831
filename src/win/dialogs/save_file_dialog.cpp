// GetSaveFileNameW with the set-up's title, filter, filter index, default extension and folder.
#include "dialogs/save_file_dialog.h"

#include <commdlg.h>

#include <string>
#include <vector>

#include "core/platform_error.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

// Room for long paths; the dialog refuses a name that does not fit.
constexpr DWORD kNameChars = 32768;

// Description and pattern pairs, each ended by a NUL, the whole list by another.
std::wstring FilterList(std::string_view filter) {
  std::wstring list;
  for (const auto& [description, pattern] : SplitFilter(filter)) {
    list += Wide(description);
    list += L'\0';
    list += Wide(pattern);
    list += L'\0';
  }
  list += L'\0';
  return list;
}

}  // namespace

std::optional<ChosenFile> ShowSaveFileDialog(HWND owner, const SaveDialogRequest& request) {
  const std::wstring filter = FilterList(request.filter);
  const std::wstring title = Wide(request.title);
  const std::wstring defaultExt = Wide(request.defaultExt);
  const std::wstring initialDir = Wide(request.initialDir);
  std::vector<wchar_t> name(kNameChars, L'\0');

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(request.filterIndex);
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = kNameChars;
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = defaultExt.c_str();
  // The program asks its own overwrite question; the current folder stays where it was.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&ofn)) {
    const DWORD error = CommDlgExtendedError();
    if (error == 0) return std::nullopt;
    throw PlatformError("ファイル保存ダイアログを開けません (" + std::to_string(error) + ")");
  }
  // The name as chosen, also where code page 932 cannot spell it ("été-😀.txt").
  return ChosenFile{NarrowPath(name.data()), static_cast<int>(ofn.nFilterIndex)};
}

}  // namespace mirvane::win
