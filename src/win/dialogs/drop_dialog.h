// The drop method dialog TfrmDrop: how the files dragged onto the main window are to be taken in.
#pragma once

#include <windows.h>

#include "core/files/file_drop.h"
#include "ui/dialog.h"
#include "ui/handles.h"

namespace mirvane::win {

class TfrmDrop : public Dialog {
 public:
  enum Control : int {
    ImaDrop = 400,
    lblMes,
    optText,
    optGraphic,
    optFile,
    optFileDlag,
    ButHelp,
    ButYes,
    ButNo
  };

  // Created once, hidden, and reused, so the method chosen for one drop is
  // offered again for the next one in the same run.
  void Create(HWND owner);

  // Shows the dialog modally; true when the user answered Yes. FDropMethod
  // then holds the method. Closing it any other way answers No.
  bool ShowDropDialog();
  DropMethod Method() const { return FDropMethod; }

 protected:
  SIZE Layout() override;
  void OnCommand(int id, int code, HWND control) override;

 private:
  void ButYesClick(bool yes);
  void ButHelpClick();

  bool FAccepted = false;
  DropMethod FDropMethod = DropMethod::Content;
  UniqueIcon icon_;
};

}  // namespace mirvane::win
