// What edit mode does to the lists: saving an edited text back, and which edit tool buttons may be used.
#pragma once

#include <string>

#include "core/history/clip_list.h"

namespace mirvane {

// Stores the editor's text into the list the editor was opened on. An edit of exactly one
// selected entry replaces that entry where it stands; a new text, or the joined text of
// several (or no) entries, is added at the top with the duplicate rule and the limit. The
// stored entry is then the only selected one and the current item. Nothing changes when
// the text was not modified; returns whether the list changed.
bool SaveEditedText(TextList& list, CapturedText text, bool modified, bool newText,
                    const ListSettings& settings);
inline bool SaveEditedText(TextList& list, std::string text, bool modified, bool newText,
                           const ListSettings& settings) {
  return SaveEditedText(list, CapturedText{std::move(text), {}}, modified, newText, settings);
}

// The edit tool bar's buttons that may be pressed for the view being edited.
struct EditToolStates {
  bool pageBack = false;
  bool pageNext = false;
  bool save = false;
  bool print = false;
  bool capture = false;
  friend bool operator==(const EditToolStates&, const EditToolStates&) = default;
};

// The text editor: save and print; no paging and no capture.
EditToolStates TextEditToolStates();
// The picture viewer: paging inside the graphic history, stopping at both ends; partial
// capture only on a bitmap.
EditToolStates PictureViewToolStates(int count, int current, bool isBitmap);

}  // namespace mirvane
