// Files dropped on the main window: the drop method dialog, then the items the chosen method makes.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <vector>

#include "core/files/file_drop.h"
#include "dialogs/drop_dialog.h"
#include "platform/ole_file_drop.h"

namespace mirvane::win {

class FileDrop {
 public:
  // What the drop works on; the main window fills it in when it makes the part.
  struct Host {
    HWND window = nullptr;                   // brought to the front for the dialog; the owner when left empty
    std::function<bool()> graphicTabActive;  // only the icon method may drop there
    std::function<DropHeadings()> headings;  // "DropFile" and "DropFold" as they are now
    std::function<std::vector<HWND>()> heldLists;  // the current list box and the graphic one
    DropTarget* target = nullptr;                  // adds at the top of the current list / graphic history
  };

  explicit FileDrop(Host host) : host_(std::move(host)) {}
  // Files dragged onto the owner with OLE arrive as WM_DROPFILES too.
  void Create(HWND owner) {
    if (!host_.window) host_.window = owner;
    dialog_.Create(owner);
    oleDrop_.Register(owner);
  }
  // Before the owner is destroyed.
  void Revoke() { oleDrop_.Revoke(); }
  TfrmDrop& Dialog() { return dialog_; }

  // The handler of WM_DROPFILES. The drop handle is released on every path; a
  // failure leaves the items added before it, restores the lists' repainting and
  // the cursor, and propagates to the standard error box.
  void WMDropFiles(HDROP drop);

 private:
  Host host_;
  TfrmDrop dialog_;
  OleFileDrop oleDrop_;
};

}  // namespace mirvane::win
