// The main window: owner of the settings, the lists and the resident life of the program.
#pragma once

#include <windows.h>

#include "ui/window.h"

namespace mirvane::win {

class TfrmMirva : public Window {
 public:
  TfrmMirva();
  ~TfrmMirva() override;

  // Creates the window; FormCreate runs inside.
  void Create();
  // Shows the window as the message loop starts, unless it is to start in the tray.
  void ShowAtStart();
  // Keys for the window and its dialogs before they are dispatched.
  bool PreTranslateMessage(MSG& msg);

  // The exit sequence: save, release, close.
  void mnuTrayExitClick();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void FormCreate();
  bool FormCloseQuery();
  LRESULT EndSessionQuery();
  void Teardown();

  bool FClosing = false;
  bool FEditMode = false;
  bool showAtStart_ = true;
};

}  // namespace mirvane::win
