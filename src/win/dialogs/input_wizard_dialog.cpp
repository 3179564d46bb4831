// The input wizard dialog: one prompt and one answer a step, Back and Next between them.
#include "dialogs/input_wizard_dialog.h"

#include <algorithm>
#include <initializer_list>

#include "ui/application.h"

namespace mirvane::win {

void TfrmTag::Create(HWND owner) {
  CreateDialogWindow(L"TfrmTag", Application::Title(), owner);
  // Prompts are the user's own text: an "&" in them is shown, not taken as a mnemonic.
  AddControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, lblMes);
  AddControl(L"EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, EdtItem, WS_EX_CLIENTEDGE);
  const struct {
    int id;
    const char* caption;
    WizardButton tag;
  } buttons[] = {{ButCan, "ｷｬﾝｾﾙ", WizardButton::Cancel},
                 {ButBack, "<< 戻る(&P)", WizardButton::Back},
                 {ButNext, "次へ(&N) >>", WizardButton::Next}};
  for (const auto& button : buttons) {
    HWND hwndButton = AddControl(L"BUTTON", button.caption, BS_PUSHBUTTON | WS_TABSTOP, button.id);
    SetWindowLongPtrW(hwndButton, GWLP_USERDATA, static_cast<LONG_PTR>(button.tag));
  }
  SetButtons(ButNext, ButCan);
}

std::string TfrmTag::RunInputWizard(std::string_view text) {
  // A wizard started from a menu opened while this one asks would wipe its
  // answers; such a text goes out as written instead.
  if (wizard_.Running()) return std::string(text);
  return wizard_.RunInputWizard(text, *this);
}

void TfrmTag::RunModal(InputWizard&) { ShowModal(); }

SIZE TfrmTag::Layout() {
  const int margin = Scale(12);
  const int gap = Scale(8);
  const int line = LineHeight();

  int buttonWidth = Scale(90);
  for (const char* caption : {"ｷｬﾝｾﾙ", "<< 戻る(&P)", "次へ(&N) >>", "完了(&S)"}) {
    buttonWidth = std::max(buttonWidth, TextWidth(caption) + Scale(20));
  }
  const int buttonHeight = std::max(Scale(25), line + Scale(10));
  const int width = std::max(Scale(336), 3 * buttonWidth + gap + Scale(32));

  int y = margin;
  const int labelHeight = 3 * line;
  Place(lblMes, margin, y, width, labelHeight);
  y += labelHeight + gap;
  const int editHeight = line + Scale(8);
  Place(EdtItem, margin, y, width, editHeight);
  y += editHeight + Scale(16);
  Place(ButCan, margin, y, buttonWidth, buttonHeight);
  Place(ButBack, margin + width - 2 * buttonWidth - gap, y, buttonWidth, buttonHeight);
  Place(ButNext, margin + width - buttonWidth, y, buttonWidth, buttonHeight);
  y += buttonHeight + margin;
  return SIZE{width + 2 * margin, y};
}

void TfrmTag::OnShow() { ShowStep(); }

void TfrmTag::ShowStep() {
  const WizardView view = wizard_.View();
  SetText(hwnd(), view.caption);
  SetText(Item(lblMes), view.prompt);
  SetText(Item(EdtItem), view.answer);
  SetText(Item(ButNext), view.nextCaption);
  EnableWindow(Item(ButBack), view.backEnabled);
  // An answer shown again is selected, so typing replaces it.
  SendMessageW(Item(EdtItem), EM_SETSEL, 0, -1);
}

void TfrmTag::OnCommand(int id, int code, HWND) {
  // A click queued behind the one that ended the run reaches a hidden dialog.
  if (!Modal()) return;
  if (code == BN_CLICKED && (id == ButCan || id == ButBack || id == ButNext)) ButNextClick(Item(id));
}

void TfrmTag::ButNextClick(HWND button) {
  const auto tag = static_cast<WizardButton>(GetWindowLongPtrW(button, GWLP_USERDATA));
  if (wizard_.ButNextClick(tag, GetText(Item(EdtItem))) == WizardAction::Close) {
    EndModal();
    return;
  }
  ShowStep();
  // Back may have just been disabled under the focus.
  SetFocus(Item(EdtItem));
}

}  // namespace mirvane::win
