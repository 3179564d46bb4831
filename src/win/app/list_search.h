// The main window's search: the field between the tabs and the list (F3, the tool button "検索"), which
// filters the active tab's list as the user types, all words, in slices that the newest keystroke drops.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/list_views.h"
#include "core/history/clip_list.h"
#include "core/history/search_query.h"

namespace mirvane::win {

class ListSearch : public RowFilter {
 public:
  ListSearch(ListViews& views, TextList& clipItems, TextList& textItems, GraphicList& graphicItems);
  ListSearch(const ListSearch&) = delete;
  ListSearch& operator=(const ListSearch&) = delete;

  // The field and its count, hidden; the window places them (Place) and routes EN_CHANGE and the
  // search's timer here.
  void Create(HWND parent, HFONT font, int fieldId, UINT_PTR timerId);
  HWND Field() const { return field_; }
  bool IsOpen() const { return open_; }
  // The height the field takes above the list while open, else 0.
  int Height() const;
  void Place(HDWP& dwp, int left, int top, int width) const;

  // Opens the field (or goes back to it) with the focus in it.
  void Open();
  // Empties and hides the field: every list shows whole again.
  void Close();
  void OnFieldChange();
  void OnTimer();
  // Another tab shows: it is filtered by the same query.
  void OnTabChanged();
  // Folds the texts that have no folded copy yet, in slices on the timer that any input waiting
  // stops, so that the first keystroke of a search finds them ready: after the start, and after
  // every change of a text list.
  void FoldAhead();
  // True while a query with words filters the active tab's list.
  bool FilteringActive() const { return Filtering(views_.ActiveTab()); }

  // Called once a result shows, so the window updates its caption, preview and commands.
  std::function<void()> onResultShown;

  // RowFilter.
  bool Filtering(Tab tab) const override;
  bool Shown(Tab tab, int index) override;
  void ListChanged(Tab tab) override;
  std::vector<std::pair<std::size_t, std::size_t>> MatchedParts(Tab tab,
                                                                std::u16string_view row) const override;

 private:
  // What a tab's list box shows: the entries found by a query, each text decided once; the folded
  // copies are held as the keys, so no key can stand for a record made later.
  struct TabResult {
    std::wstring text;  // the query as typed
    SearchQuery query;
    bool valid = false;
    std::unordered_map<std::shared_ptr<const FoldedText>, bool> decided;
  };

  // Searches the active tab for the field's query: the last result alone when the query narrows it.
  void Start(bool mayNarrow);
  // Runs slices until the search is done or a frame's time is spent; the rest goes on the timer.
  void Continue();
  void Finish();
  void ShowCount();
  void Cancel();
  std::wstring FieldText() const;
  TabResult& ResultOf(Tab tab) { return results_[static_cast<int>(tab)]; }
  const TabResult& ResultOf(Tab tab) const { return results_[static_cast<int>(tab)]; }

  ListViews& views_;
  TextList& clipItems_;
  TextList& textItems_;
  GraphicList& graphicItems_;
  HWND parent_ = nullptr;
  HWND field_ = nullptr;
  HWND count_ = nullptr;
  UINT_PTR timerId_ = 0;
  bool open_ = false;
  std::array<TabResult, 3> results_;
  // The search under way, for the tab it started on, and the query it looks for.
  std::unique_ptr<SearchRun> run_;
  Tab runTab_ = Tab::Clip;
  std::wstring runText_;
  // While no search runs, the texts are folded ahead in the same slices.
  std::unique_ptr<SearchRun> foldAhead_;
  bool finishing_ = false;
};

}  // namespace mirvane::win
