// The input wizard dialog TfrmTag: asks, step by step, for the values of a custom text's input header.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/menus/input_wizard.h"
#include "ui/dialog.h"

namespace mirvane::win {

class TfrmTag : public Dialog, private WizardDialog {
 public:
  enum Control : int { lblMes = 200, EdtItem, ButCan, ButBack, ButNext };

  // Created once, hidden, and reused for every run.
  void Create(HWND owner);

  // The filled-in body after the last step, the empty text when cancelled,
  // or the text unchanged when it has no input header.
  std::string RunInputWizard(std::string_view text);
  bool Running() const { return wizard_.Running(); }

 protected:
  SIZE Layout() override;
  void OnShow() override;
  void OnCommand(int id, int code, HWND control) override;

 private:
  void RunModal(InputWizard& wizard) override;
  // One handler for the three buttons, told apart by their tags.
  void ButNextClick(HWND button);
  void ShowStep();

  InputWizard wizard_;
};

}  // namespace mirvane::win
