// Undo for the lists: the last delete or clear of each list, kept until the program ends.
#pragma once

#include "app/list_views.h"
#include "core/history/clip_list.h"

namespace mirvane::win {

// Each list keeps what its last delete or clear took out; Ctrl+Z or "元に戻す" puts it back
// where it was. The records stay in memory, so an exit save in between loses nothing until
// the program ends. A delete that took nothing leaves the earlier one to undo.
class ListUndo {
 public:
  void Remember(Tab tab, RemovedItems<TClipRec> removed);
  void Remember(RemovedItems<TGrhClipRec> removed);
  bool CanUndo(Tab tab) const;
  // Puts the tab's last removal back into list; false when there was none.
  bool Undo(Tab tab, TextList& list, int limit);
  bool Undo(GraphicList& list, int limit);

 private:
  RemovedItems<TClipRec>& TextsOf(Tab tab) { return tab == Tab::Text ? text_ : clip_; }

  RemovedItems<TClipRec> clip_;
  RemovedItems<TClipRec> text_;
  RemovedItems<TGrhClipRec> graphic_;
};

}  // namespace mirvane::win
