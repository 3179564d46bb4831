// A one-line input dialog.
#include "dialogs/input_box.h"

#include <algorithm>

#include "ui/text.h"

namespace mirvane::win {

// Asks for one line of text in a modal dialog that is created once and given a new caption and
// prompt for each question. Ask prepares the controls and waits, OnCommand moves the typed text
// into answer_ on OK, and Ask returns it.
void InputBox::Create(HWND owner) {
  CreateDialogWindow(L"TInputBox", "", owner);
  AddControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, lblPrompt);
  AddControl(L"EDIT", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, edtValue, WS_EX_CLIENTEDGE);
  AddControl(L"BUTTON", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, ButOK);
  AddControl(L"BUTTON", "ｷｬﾝｾﾙ", WS_TABSTOP | BS_PUSHBUTTON, ButCan);
  SetButtons(ButOK, ButCan);
}

// An empty result means either a cancel or OK on an empty field; callers can't tell them apart.
// prompt_ is kept as a member because Layout measures it, so it must be set before the dialog is
// shown. Clearing answer_ keeps the previous answer from being returned when the dialog closes
// without a button.
std::string InputBox::Ask(std::string_view caption, std::string_view prompt) {
  SetText(hwnd(), caption);
  prompt_ = std::string(prompt);
  SetText(Item(lblPrompt), prompt_);
  SetText(Item(edtValue), "");
  answer_.clear();
  ShowModal();
  return answer_;
}

SIZE InputBox::Layout() {
  const int margin = Scale(10);
  const int width = std::max(Scale(320), TextWidth(prompt_) + 2 * margin);
  const int inner = width - 2 * margin;
  int y = margin;
  const int promptHeight = WrappedTextHeight(prompt_, inner);
  Place(lblPrompt, margin, y, inner, promptHeight);
  y += promptHeight + Scale(6);
  const int editHeight = LineHeight() + Scale(8);
  Place(edtValue, margin, y, inner, editHeight);
  y += editHeight + Scale(12);
  const int buttonWidth = Scale(80);
  const int buttonHeight = LineHeight() + Scale(10);
  Place(ButCan, width - margin - buttonWidth, y, buttonWidth, buttonHeight);
  Place(ButOK, width - margin - 2 * buttonWidth - Scale(8), y, buttonWidth, buttonHeight);
  return SIZE{width, y + buttonHeight + margin};
}

void InputBox::OnShow() { SetFocus(Item(edtValue)); }

void InputBox::OnCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return;
  if (id == ButOK) {
    answer_ = GetText(Item(edtValue));
    EndModal();
  } else if (id == ButCan) {
    answer_.clear();
    EndModal();
  }
}

}  // namespace mirvane::win
