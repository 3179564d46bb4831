// Undo for the lists.
#include "app/list_undo.h"

#include <utility>

namespace mirvane::win {

// Only Tab::Text reaches text_; TextsOf sends every other tab to clip_, so graphic removals must
// come through the other overload.
void ListUndo::Remember(Tab tab, RemovedItems<TClipRec> removed) {
  if (!removed.Empty()) TextsOf(tab) = std::move(removed);
}

void ListUndo::Remember(RemovedItems<TGrhClipRec> removed) {
  if (!removed.Empty()) graphic_ = std::move(removed);
}

bool ListUndo::CanUndo(Tab tab) const {
  switch (tab) {
    case Tab::Clip:
      return !clip_.Empty();
    case Tab::Text:
      return !text_.Empty();
    case Tab::Graphic:
      return !graphic_.Empty();
  }
  return false;
}

bool ListUndo::Undo(Tab tab, TextList& list, int limit) {
  RemovedItems<TClipRec>& removed = TextsOf(tab);
  if (removed.Empty()) return false;
  // std::exchange swaps an empty record into the slot before RestoreItems runs, so the same
  // removal is not put back twice.
  RestoreItems(list, std::exchange(removed, {}), limit);
  return true;
}

bool ListUndo::Undo(GraphicList& list, int limit) {
  if (graphic_.Empty()) return false;
  RestoreItems(list, std::exchange(graphic_, {}), limit);
  return true;
}

}  // namespace mirvane::win
