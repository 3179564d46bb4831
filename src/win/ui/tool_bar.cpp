// A tool bar's buttons and images from a table, their hints and their drop-down menus.
#include "ui/tool_bar.h"

#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/text.h"

namespace mirvane::win {

UniqueImageList SetUpToolBar(HWND toolBar, std::span<const ToolButtonSpec> buttons, int strip16,
                             int strip24) {
  const UINT dpi = DpiOf(toolBar);
  SendMessageW(toolBar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(toolBar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);

  const bool large = dpi >= 144;
  const int size = large ? 24 : 16;
  UniqueBitmap strip(
      static_cast<HBITMAP>(LoadImageW(Application::Instance(), MAKEINTRESOURCEW(large ? strip24 : strip16),
                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  BITMAP bm{};
  GetObjectW(strip.get(), sizeof bm, &bm);
  UniqueImageList images(ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, bm.bmWidth / size, 0));
  ImageList_AddMasked(images.get(), strip.get(), RGB(255, 0, 255));
  SendMessageW(toolBar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.get()));
  SendMessageW(toolBar, TB_SETBUTTONSIZE, 0, MAKELPARAM(ScaleForDpi(24, dpi), size + ScaleForDpi(6, dpi)));

  for (const ToolButtonSpec& spec : buttons) {
    TBBUTTON b{};
    // A separator's image field is its width: a divider leaves more room than a separator.
    b.iBitmap = spec.image >= 0 ? spec.image : ScaleForDpi(spec.image == -2 ? 12 : 6, dpi);
    b.idCommand = spec.id;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = spec.style;
    SendMessageW(toolBar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
  }
  return images;
}

bool ToolButtonHint(std::span<const ToolButtonSpec> buttons, NMTTDISPINFOW* info, std::wstring& text) {
  for (const ToolButtonSpec& spec : buttons) {
    if (spec.hint && static_cast<UINT_PTR>(spec.id) == info->hdr.idFrom) {
      text = Wide(spec.hint);
      info->lpszText = text.data();
      return true;
    }
  }
  return false;
}

void ShowButtonMenu(HWND toolBar, int id, HMENU menu, HWND target) {
  // The button's hint would otherwise stay over the menu it belongs to, or come back while it is open.
  HWND tips = reinterpret_cast<HWND>(SendMessageW(toolBar, TB_GETTOOLTIPS, 0, 0));
  if (tips) {
    SendMessageW(tips, TTM_POP, 0, 0);
    SendMessageW(tips, TTM_ACTIVATE, FALSE, 0);
  }
  RECT r;
  SendMessageW(toolBar, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&r));
  MapWindowPoints(toolBar, nullptr, reinterpret_cast<POINT*>(&r), 2);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, target, nullptr);
  if (tips) SendMessageW(tips, TTM_ACTIVATE, TRUE, 0);
}

}  // namespace mirvane::win
