// The edit tool bar: six buttons from one table, their images drawn for two sizes, hints and the print menu.
#include "app/edit_tool_bar.h"

#include "app/application.h"
#include "res/resource.h"
#include "ui/dpi.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

struct EditButtonSpec {
  int id;
  int image;  // index in the strip; -1 for a separator, -2 for a divider
  BYTE style;
  const char* hint;
};

// A separator after the next-page and capture buttons, a divider after the print button.
constexpr EditButtonSpec kEditButtons[] = {
    {kToEditPageBack, 0, BTNS_BUTTON, "前ページを表示(PageUp)"},
    {kToEditPageNext, 1, BTNS_BUTTON, "次ページを表示(PageDown)"},
    {0, -1, BTNS_SEP, nullptr},
    {kToEditSave, 2, BTNS_BUTTON, "変更内容を保存する"},
    {kToEditCapu, 3, BTNS_CHECK, "部分キャプチャする"},
    {0, -1, BTNS_SEP, nullptr},
    {kToEditPrn, 4, BTNS_BUTTON | BTNS_DROPDOWN, "ﾌﾟﾘﾝﾀの設定と印刷"},
    {0, -2, BTNS_SEP, nullptr},
    {kToEditExit, 5, BTNS_BUTTON, "編集を終了する(ESC)"},
};

}  // namespace

EditToolBar::~EditToolBar() {
  if (images_) ImageList_Destroy(images_);
}

void EditToolBar::Create(HWND toolBar, HWND commandTarget) {
  toolBar_ = toolBar;
  commandTarget_ = commandTarget;
  const UINT dpi = DpiOf(toolBar);
  SendMessageW(toolBar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(toolBar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  const bool large = dpi >= 144;
  const int size = large ? 24 : 16;
  images_ = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 6, 0);
  HBITMAP strip = static_cast<HBITMAP>(LoadImageW(Application::Instance(),
                                                  MAKEINTRESOURCEW(large ? IDB_EDITBAR24 : IDB_EDITBAR16),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ImageList_AddMasked(images_, strip, RGB(255, 0, 255));
  DeleteObject(strip);
  SendMessageW(toolBar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));
  SendMessageW(toolBar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(ScaleForDpi(24, dpi), size + ScaleForDpi(6, dpi)));
  for (const EditButtonSpec& spec : kEditButtons) {
    TBBUTTON b{};
    // A separator's image field is its width: a divider leaves more room than a separator.
    b.iBitmap = spec.image >= 0 ? spec.image : ScaleForDpi(spec.image == -2 ? 12 : 6, dpi);
    b.idCommand = spec.id;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = spec.style;
    SendMessageW(toolBar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
  }
  printMenu_.reset(CreatePopupMenu());
  AppendMenuW(printMenu_.get(), MF_STRING, kMnuPrnSetei, Wide("プリンタの設定...").c_str());
  AppendMenuW(printMenu_.get(), MF_STRING, kMnuPrnPrint, Wide("印刷").c_str());
}

void EditToolBar::Apply(const EditToolStates& states) {
  const struct {
    int id;
    bool enabled;
  } buttons[] = {{kToEditPageBack, states.pageBack},
                 {kToEditPageNext, states.pageNext},
                 {kToEditSave, states.save},
                 {kToEditPrn, states.print},
                 {kToEditCapu, states.capture}};
  for (const auto& b : buttons) {
    SendMessageW(toolBar_, TB_ENABLEBUTTON, static_cast<WPARAM>(b.id), MAKELPARAM(b.enabled, 0));
  }
}

bool EditToolBar::ButtonEnabled(int id) const {
  return SendMessageW(toolBar_, TB_ISBUTTONENABLED, static_cast<WPARAM>(id), 0) != 0;
}

bool EditToolBar::CaptureDown() const {
  return SendMessageW(toolBar_, TB_ISBUTTONCHECKED, kToEditCapu, 0) != 0;
}

void EditToolBar::SetCaptureDown(bool down) {
  SendMessageW(toolBar_, TB_CHECKBUTTON, kToEditCapu, MAKELPARAM(down, 0));
}

bool EditToolBar::GetHint(NMTTDISPINFOW* info) {
  for (const EditButtonSpec& spec : kEditButtons) {
    if (spec.hint && static_cast<UINT_PTR>(spec.id) == info->hdr.idFrom) {
      hint_ = Wide(spec.hint);
      info->lpszText = hint_.data();
      return true;
    }
  }
  return false;
}

void EditToolBar::ShowPrintMenu() {
  RECT r;
  SendMessageW(toolBar_, TB_GETRECT, kToEditPrn, reinterpret_cast<LPARAM>(&r));
  MapWindowPoints(toolBar_, nullptr, reinterpret_cast<POINT*>(&r), 2);
  TrackPopupMenu(printMenu_.get(), TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, commandTarget_,
                 nullptr);
}

}  // namespace mirvane::win
