// A file's associated icon drawn on a white bitmap.
#include "platform/file_icon.h"

#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "ui/application.h"
#include "ui/win_error.h"

namespace mirvane::win {

UniqueBitmap FileIconBitmap(const std::wstring& path) {
  // The shell may write the path of the icon's source back into the buffer,
  // so it gets a writable copy of at least MAX_PATH characters.
  std::vector<wchar_t> buffer(std::max<std::size_t>(path.size() + 1, MAX_PATH), L'\0');
  std::copy(path.begin(), path.end(), buffer.begin());
  WORD index = 0;
  const UniqueIcon icon(ExtractAssociatedIconW(Application::Instance(), buffer.data(), &index));
  if (!icon) ThrowLastError();

  const int width = GetSystemMetrics(SM_CXICON);
  const int height = GetSystemMetrics(SM_CYICON);
  HDC screen = GetDC(nullptr);
  UniqueBitmap bitmap(CreateCompatibleBitmap(screen, width, height));
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!bitmap || !dc) {
    const DWORD error = GetLastError();
    if (dc) DeleteDC(dc);
    ThrowError(error ? error : ERROR_NOT_ENOUGH_MEMORY);
  }
  const HGDIOBJ old = SelectObject(dc, bitmap.get());
  const RECT all{0, 0, width, height};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawIconEx(dc, 0, 0, icon.get(), width, height, 0, nullptr, DI_NORMAL);
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

}  // namespace mirvane::win
