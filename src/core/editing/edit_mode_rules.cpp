// Saving an edited text back into its list, and the edit tool bar's states.
#include "core/editing/edit_mode_rules.h"

#include <utility>

namespace mirvane {

namespace {

int OnlySelected(const TextList& list) {
  int found = -1;
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.IsSelected(i)) continue;
    if (found >= 0) return -1;
    found = i;
  }
  return found;
}

}  // namespace

bool SaveEditedText(TextList& list, CapturedText text, bool modified, bool newText,
                    const ListSettings& settings) {
  if (!modified) return false;
  // The editor showed the selected entry's text, so that entry is the one replaced, even
  // when the list's focus rests on another, unselected, row.
  const int selected = newText ? -1 : OnlySelected(list);
  int stored = 0;
  if (selected >= 0) {
    ReplaceTextItem(list, std::move(text), selected);
    stored = selected;
  } else {
    AddTextItem(list, std::move(text), Position::Top, settings);
  }
  SelectAllItems(list, false);
  if (stored < list.Count()) {
    list.Select(stored, true);
    list.SetCurrent(stored);
  }
  return true;
}

EditToolStates TextEditToolStates() {
  EditToolStates states;
  states.save = true;
  states.print = true;
  return states;
}

EditToolStates PictureViewToolStates(int count, int current, bool isBitmap) {
  EditToolStates states;
  states.capture = isBitmap;
  if (count > 1) {
    states.pageBack = current != 0;
    states.pageNext = current != count - 1;
  }
  return states;
}

}  // namespace mirvane
