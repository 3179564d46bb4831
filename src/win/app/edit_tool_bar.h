// The edit tool bar TBarEdit: its buttons from one table, their images, hints and states, and the print
// button's drop-down menu PopMnuPrint.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "core/editing/edit_mode_rules.h"
#include "ui/handles.h"

namespace mirvane::win {

// Tool buttons of TBarEdit and the items of PopMnuPrint.
enum : int {
  kToEditPageBack = 250,
  kToEditPageNext,
  kToEditSave,
  kToEditCapu,
  kToEditPrn,
  kToEditExit,
  kMnuPrnSetei = 350,
  kMnuPrnPrint,
};

class EditToolBar {
 public:
  EditToolBar() = default;
  EditToolBar(const EditToolBar&) = delete;
  EditToolBar& operator=(const EditToolBar&) = delete;

  // Fills the tool bar window the cool bar's band 1 holds; commands go to its parent's owner.
  void Create(HWND toolBar, HWND commandTarget);
  HWND hwnd() const { return toolBar_; }

  void Apply(const EditToolStates& states);
  bool ButtonEnabled(int id) const;
  // ToEditCapu, the check button of partial capture.
  bool CaptureDown() const;
  void SetCaptureDown(bool down);

  // The hint of a button (TTN_GETDISPINFO); false for other tools.
  bool GetHint(NMTTDISPINFOW* info);
  // The tag of a paging button: 0 up, 1 down.
  static int Tag(int id) { return id == kToEditPageNext ? 1 : 0; }
  // Opens PopMnuPrint below the print button.
  void ShowPrintMenu();

 private:
  HWND toolBar_ = nullptr;
  HWND commandTarget_ = nullptr;
  UniqueImageList images_;
  UniqueMenu printMenu_;
  std::wstring hint_;
};

}  // namespace mirvane::win
