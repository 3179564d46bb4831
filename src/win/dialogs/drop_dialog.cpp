// The drop method dialog: a question, the four methods as radio buttons, Yes, No and help.
#include "dialogs/drop_dialog.h"

#include <algorithm>
#include <initializer_list>

#include "platform/html_help.h"
#include "res/resource.h"
#include "ui/application.h"

namespace mirvane::win {

namespace {

// Asks how dropped files are to be taken in and keeps the answer for the caller. Create builds the
// controls once from kMethods and checks the first method; Layout measures and places them from
// the same table. ShowDropDialog runs the modal loop, and ButYesClick stores both the answer and
// the checked method before ending it. Since the radio buttons are set only in Create, a later
// showing starts from the last choice.
constexpr int kHelpContext = 44;
constexpr const char* kQuestion = "ﾄﾞﾗｯｸﾞされたﾌｧｲﾙを次の方法でﾄﾞﾛｯﾌﾟしてもよろしいですか？";

// Create, which adds the buttons in this order, and Layout, which stacks them in it, both walk
// this table. A method added here also needs a branch in ButYesClick.
const struct {
  int id;
  const char* caption;
} kMethods[] = {
    {TfrmDrop::optText, "ﾌｧｲﾙの内容を拡張子の形式で取り込む(&T)"},
    {TfrmDrop::optGraphic, "ﾌｧｲﾙの関連づけられたｱｲｺﾝをﾋﾞｯﾄﾏｯﾌﾟで取り込む(&T)"},
    {TfrmDrop::optFile, "ﾌｧｲﾙ名のﾌﾙﾊﾟｽを取得する<<ﾌｧｲﾙ単位>>(&F)"},
    {TfrmDrop::optFileDlag, "ﾌｧｲﾙ名のﾌﾙﾊﾟｽを取得する<<ﾄﾞﾗｯｸﾞ単位>>(&D)"},
};

}  // namespace

void TfrmDrop::Create(HWND owner) {
  CreateDialogWindow(L"TfrmDrop", "ﾄﾞﾛｯﾌﾟの方法", owner);
  AddControl(L"STATIC", "", SS_ICON | SS_REALSIZECONTROL, ImaDrop);
  AddControl(L"STATIC", kQuestion, SS_LEFT | SS_NOPREFIX, lblMes);
  bool first = true;
  for (const auto& method : kMethods) {
    // WS_GROUP on the first radio button opens the group and WS_GROUP on the help button closes
    // it, so checking one method clears just the other three.
    AddControl(L"BUTTON", method.caption, BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0),
               method.id);
    first = false;
  }
  AddControl(L"BUTTON", "ﾍﾙﾌﾟ(&H)", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, ButHelp);
  AddControl(L"BUTTON", "はい(&Y)", BS_PUSHBUTTON | WS_TABSTOP, ButYes);
  AddControl(L"BUTTON", "いいえ(&N)", BS_PUSHBUTTON | WS_TABSTOP, ButNo);
  SetButtons(ButYes, ButNo);
  // CheckRadioButton clears every id from optText to optFileDlag before checking one, so the four
  // ids must stay consecutive.
  CheckRadioButton(hwnd(), optText, optFileDlag, optText);
}

bool TfrmDrop::ShowDropDialog() {
  // Reset first, so that a closing which bypasses ButYesClick counts as No.
  FAccepted = false;
  ShowModal();
  return FAccepted;
}

SIZE TfrmDrop::Layout() {
  const int margin = Scale(12);
  const int gap = Scale(8);
  const int line = LineHeight();
  const int iconSize = Scale(32);

  UniqueIcon icon(static_cast<HICON>(
      LoadImageW(Application::Instance(), MAKEINTRESOURCEW(IDI_MIRVANE), IMAGE_ICON, iconSize, iconSize, 0)));
  SendMessageW(Item(ImaDrop), STM_SETICON,
               reinterpret_cast<WPARAM>(icon ? icon.get() : LoadIconW(nullptr, IDI_QUESTION)), 0);
  // The control shows the handle without owning it. The previous icon is therefore let go only
  // here, after STM_SETICON has replaced it.
  icon_ = std::move(icon);

  int buttonWidth = Scale(80);
  for (const char* caption : {"ﾍﾙﾌﾟ(&H)", "はい(&Y)", "いいえ(&N)"}) {
    buttonWidth = std::max(buttonWidth, TextWidth(caption) + Scale(20));
  }
  const int buttonHeight = std::max(Scale(25), line + Scale(10));
  const int radioHeight = std::max(Scale(20), line + Scale(4));
  const int radioX = margin + iconSize + Scale(12);
  const int radioExtra = GetSystemMetrics(SM_CXMENUCHECK) * static_cast<int>(Dpi()) / 96 + Scale(12);

  // 384 x 176 at 96 DPI, wider or taller only where the font asks for it.
  int width = Scale(384);
  for (const auto& method : kMethods)
    width = std::max(width, radioX + TextWidth(method.caption) + radioExtra + margin);
  width = std::max(width, radioX + TextWidth(kQuestion) + margin);
  width = std::max(width, 2 * margin + 3 * buttonWidth + 2 * gap);

  Place(ImaDrop, margin, margin, iconSize, iconSize);
  const int textWidth = width - radioX - margin;
  const int textHeight = WrappedTextHeight(kQuestion, textWidth);
  Place(lblMes, radioX, margin, textWidth, textHeight);
  int y = margin + textHeight + Scale(6);
  for (const auto& method : kMethods) {
    Place(method.id, radioX, y, width - radioX - margin, radioHeight);
    y += radioHeight;
  }
  y = std::max(y, margin + iconSize) + gap;
  // The buttons hang from the bottom edge. At 96 DPI with 25 pixel buttons, rows ending at y = 120
  // leave the height at 176 and buttonY at 139; with y = 150 the height grows to 187 and buttonY
  // is 150.
  const int height = std::max(Scale(176), y + buttonHeight + margin);
  const int buttonY = height - margin - buttonHeight;
  Place(ButHelp, margin, buttonY, buttonWidth, buttonHeight);
  Place(ButYes, width - margin - 2 * buttonWidth - gap, buttonY, buttonWidth, buttonHeight);
  Place(ButNo, width - margin - buttonWidth, buttonY, buttonWidth, buttonHeight);
  return SIZE{width, height};
}

void TfrmDrop::OnCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return;
  // Clicks on the radio buttons arrive here too and match no case; their state is read when the
  // dialog is answered.
  switch (id) {
    case ButYes:
    case ButNo:
      ButYesClick(id == ButYes);
      break;
    case ButHelp:
      ButHelpClick();
      break;
  }
}

// The method is recorded for No as well, so FDropMethod alone doesn't tell that a drop was
// accepted. The last branch stands for optFileDlag, the one button not tested.
void TfrmDrop::ButYesClick(bool yes) {
  FAccepted = yes;
  if (IsDlgButtonChecked(hwnd(), optText) == BST_CHECKED) {
    FDropMethod = DropMethod::Content;
  } else if (IsDlgButtonChecked(hwnd(), optGraphic) == BST_CHECKED) {
    FDropMethod = DropMethod::Icon;
  } else if (IsDlgButtonChecked(hwnd(), optFile) == BST_CHECKED) {
    FDropMethod = DropMethod::EachPath;
  } else {
    FDropMethod = DropMethod::AllPaths;
  }
  EndModal();
}

void TfrmDrop::ButHelpClick() { ShowHelpContext(hwnd(), kHelpContext); }

}  // namespace mirvane::win
