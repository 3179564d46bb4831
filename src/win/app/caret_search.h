// The search window at the caret: opened from the history menu's last item or its own hot key, a field and
// the entries found among the text history, the saved texts and the current custom text file's phrases;
// Enter pastes the one chosen exactly as the history menu pastes it.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/popup_menus.h"
#include "core/history/search_query.h"
#include "core/menus/custom_text_file.h"
#include "ui/handles.h"
#include "ui/window.h"

namespace mirvane::win {

class CaretSearch : public Window {
 public:
  struct Host {
    // The phrases of the current custom text file, as the custom menu would show them.
    std::function<const CustomTables&()> customTables;
    // Brings the program that was in front back; the paste or the cancel goes there.
    std::function<void()> restoreTarget;
    // The chosen entry, pasted through the menu's own path (tag and index as the menu gives them).
    std::function<void(int tag, int index)> paste;
  };

  CaretSearch(PopupLists lists, Host host);

  void Create(HFONT font);
  // Shows the window with its top left at the screen point, emptied, the focus in the field.
  void Open(POINT at);
  // A list changed while the window is open: its entries are read again and searched anew, since
  // a search under way holds the records and the rows stand for indices in the lists.
  void ListsChanged();
  // Up, Down, Enter and Esc in the field or the list, before they are dispatched.
  bool PreTranslateMessage(const MSG& msg);

  HWND Field() const { return field_; }
  HWND List() const { return list_; }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  struct Entry {
    int tag = 0;
    int index = 0;
    std::wstring shown;
  };
  void Collect();
  // Starts the search for the field's query; the texts are searched in slices (ContinueSearch),
  // the phrases at once, and the rows show once all is decided.
  void Filter();
  void ContinueSearch();
  void ShowRows();
  const TClipRec* RecordOf(const Entry& e) const;
  void Choose();
  void Cancel();
  void MoveSelection(int delta);
  void Layout();

  PopupLists lists_;
  Host host_;
  HWND field_ = nullptr;
  HWND list_ = nullptr;
  std::vector<Entry> entries_;
  std::vector<int> rows_;  // the entries the list shows, row by row
  std::unique_ptr<SearchRun> run_;
  SearchQuery query_;
  bool closing_ = false;
};

}  // namespace mirvane::win
