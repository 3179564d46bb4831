// The version dialog TfrmAbout: the program's name, version and what it is, with an OK button.
#pragma once

#include <windows.h>

#include "ui/dialog.h"
#include "ui/handles.h"

namespace mirvane::win {

class TfrmAbout : public Dialog {
 public:
  enum Control : int { ImaIcon = 500, lblName, lblVersion, lblNote, ButOK };

  // Created once, hidden, and reused.
  void Create(HWND owner);

 protected:
  SIZE Layout() override;
  void OnCommand(int id, int code, HWND control) override;

 private:
  UniqueIcon icon_;
  UniqueFont nameFont_;
};

}  // namespace mirvane::win
