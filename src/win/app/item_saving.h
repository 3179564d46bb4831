// The save commands of the main window: the selected item to a file of the user's choice, or a whole list as
// a numbered series.
#pragma once

#include "app/item_saver.h"

namespace mirvane::win {

class TfrmMirva;

// Made with the main window and kept for its life, since the saver keeps the dialog's last
// filter index and folder between saves.
class ItemSaving {
 public:
  explicit ItemSaving(TfrmMirva& form) : form_(form) {}

  // Runs a save command; false for an identifier that is none.
  bool OnCommand(int id);

  void ToMainSaveClick();
  void mnuAllSelFileOutClick();
  // tag: 0 the current text list, 1 the bitmaps, 2 the metafiles of the graphic history.
  void mnuContiFileOutClick(int tag);

 private:
  TfrmMirva& form_;
  ItemSaver saver_;
};

}  // namespace mirvane::win
