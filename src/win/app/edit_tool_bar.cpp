// The edit tool bar: six buttons from one table, their images drawn for two sizes, hints and the print menu.
#include "app/edit_tool_bar.h"

#include "res/resource.h"
#include "ui/text.h"
#include "ui/tool_bar.h"

namespace mirvane::win {

namespace {

// A separator after the next-page and capture buttons, a divider after the print button.
constexpr ToolButtonSpec kEditButtons[] = {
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

// Must run before the other methods, which send their messages to the window stored here. The
// image list is kept in images_ so that it lives as long as this object.
void EditToolBar::Create(HWND toolBar, HWND commandTarget) {
  toolBar_ = toolBar;
  commandTarget_ = commandTarget;
  images_ = SetUpToolBar(toolBar_, kEditButtons, IDB_EDITBAR16, IDB_EDITBAR24);
  printMenu_.reset(CreatePopupMenu());
  // AppendMenuW copies the text, so the temporary string from Wide may go at the end of the
  // statement.
  AppendMenuW(printMenu_.get(), MF_STRING, kMnuPrnSetei, Wide("プリンタの設定...").c_str());
  AppendMenuW(printMenu_.get(), MF_STRING, kMnuPrnPrint, Wide("印刷").c_str());
}

// Sets the five buttons whose use depends on the state; the exit button is left out and so keeps
// its own. Whether the capture button is down is not touched here, only SetCaptureDown sets that.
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
    // The button is addressed by command id, not by position, so separators in the table do not
    // matter.
    SendMessageW(toolBar_, TB_ENABLEBUTTON, static_cast<WPARAM>(b.id), MAKELPARAM(b.enabled, 0));
  }
}

bool EditToolBar::ButtonEnabled(int id) const {
  return SendMessageW(toolBar_, TB_ISBUTTONENABLED, static_cast<WPARAM>(id), 0) != 0;
}

// The control holds the pressed state and flips it on a click (BTNS_CHECK), so a click's handler
// reads the new state here.
bool EditToolBar::CaptureDown() const {
  return SendMessageW(toolBar_, TB_ISBUTTONCHECKED, kToEditCapu, 0) != 0;
}

void EditToolBar::SetCaptureDown(bool down) {
  SendMessageW(toolBar_, TB_CHECKBUTTON, kToEditCapu, MAKELPARAM(down, 0));
}

// The text goes through the member hint_ because the tooltip reads it after the notification
// handler has returned.
bool EditToolBar::GetHint(NMTTDISPINFOW* info) { return ToolButtonHint(kEditButtons, info, hint_); }

void EditToolBar::ShowPrintMenu() { ShowButtonMenu(toolBar_, kToEditPrn, printMenu_.get(), commandTarget_); }

}  // namespace mirvane::win
