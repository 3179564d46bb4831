// The list views: the tabs (MainPage), the three list boxes mirroring the lists, the check strip and the
// previews.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/history/clip_list.h"
#include "core/settings/settings.h"
#include "ui/handles.h"
#include "ui/text_view.h"

namespace mirvane::win {

class PreviewPane;

// The tabs of MainPage, in their order.
enum class Tab { Clip = 0, Text = 1, Graphic = 2 };

// Which entries of a list show while a search filters it (list_search.h).
class RowFilter {
 public:
  virtual bool Filtering(Tab tab) const = 0;
  virtual bool Shown(Tab tab, int index) = 0;
  // The list box is about to show the list anew: its entries may have changed.
  virtual void ListChanged(Tab tab) = 0;
  // Where the query occurs in a row as shown: [begin, end) ranges of its units.
  virtual std::vector<std::pair<std::size_t, std::size_t>> MatchedParts(Tab tab,
                                                                        std::u16string_view row) const = 0;

 protected:
  ~RowFilter() = default;
};

class ListViews {
 public:
  ListViews(TextList& clipItems, TextList& textItems, GraphicList& graphicItems);
  ~ListViews();
  ListViews(const ListViews&) = delete;
  ListViews& operator=(const ListViews&) = delete;

  // The controls, children of parent; the main window places them.
  void Create(HWND parent, HFONT uiFont);
  void ApplyListFont(const ListFont& font);

  HWND TabControl() const { return tab_; }
  HWND ListBoxOf(Tab tab) const { return lists_[static_cast<int>(tab)]; }
  HWND CurrentListBox() const { return ListBoxOf(activeTab_); }
  const std::array<HWND, 3>& ListBoxes() const { return lists_; }
  bool IsListBox(HWND h) const;
  HWND ChkInyo() const { return chkInyo_; }
  // The width ChkInyo needs for its box and caption; the rest of its strip shows the formats.
  int ChkInyoWidth() const;
  // Beside ChkInyo: what the entry shown carries beside its text, and its source.
  HWND FormatsStatus() const { return formats_; }
  HWND SBar() const { return sbar_; }
  HWND Memo() const { return memo_; }
  TextView& MemoView() { return memoView_; }
  PreviewPane& Preview() { return *preview_; }
  HWND Hints() const { return hints_; }  // the tooltips of ChkInyo and SBar

  // The active tab, its list and the counts the commands look at.
  Tab ActiveTab() const { return activeTab_; }
  TextList& TextListOf(Tab tab);
  const TextList& TextListOf(Tab tab) const;
  int CurrentCount() const;
  int CurrentIndex() const;  // the current item of the active tab, -1 when none
  int SelectedCount() const;

  // The list box mirrors its list: lines, selection and current item are re-read after every change.
  // While a search filters the list, the box shows the entries found, and entries left out are
  // no longer selected, so that every command acts on what the user sees.
  void SyncListBox(Tab tab);
  void SyncSelectionFromListBox(Tab tab);
  void SetRowFilter(RowFilter* filter) { filter_ = filter; }
  // Told at every SyncListBox, before the box is filled: the list may have changed.
  std::function<void(Tab)> onListChanged;
  // The entries the list box shows, by their index in the list, row by row.
  const std::vector<int>& ShownRows(Tab tab) const { return rows_[static_cast<int>(tab)]; }

  // "ミルベイン-(current/count)" for the active tab; while a search filters it, counted among
  // the entries found, with their number: "ミルベイン-(1/3) 検索: 3件".
  std::string CountCaption() const;
  // The text preview, blue when it is the text a paste would insert now.
  // The joined selection, its originals where it has them.
  void ShowTextPreview(const CapturedText& joined);
  // formats: what the one entry shown carries beside its text; null for none.
  void ShowTextFormats(const ClipFormats* formats);
  void SetPreviewBlue(bool blue);
  // The graphic preview of the current picture: its kind and size in the status bar.
  void ShowGraphicPreview(const TGrhClipRec& rec);
  void ClearPreview();
  // Shows the check strip or the status bar for the tab, and the picture while there are items.
  void ShowStripFor(bool hasItems);

  // Switches the visible list and preview to the tab the tab control shows; the focus
  // follows to the new list when a list had it.
  void MainPageChange();
  void SelectTab(Tab tab);

  // Edit mode's layout: the tabs, lists and strip hidden, the preview alone in the window.
  void SetEditLayout(bool on);
  bool EditLayout() const { return editLayout_; }

  // ImaGraphic at real size (true) or fitted.
  bool RealSize() const { return realSize_; }
  void SetRealSize(bool realSize);
  void ShowSizeMode();  // the size mode in status panel 0

  // The quote check ChkInyo and the mode it sets.
  bool Quote() const { return FQuote; }
  void SetQuote(bool quote);
  void ChkInyoClick();

  // The rows are drawn here (owner-drawn boxes that keep their strings), so that the part a search
  // found can be marked: bold on a highlight, within the row's visible part.
  void MeasureItem(MEASUREITEMSTRUCT* item) const;
  void DrawItem(const DRAWITEMSTRUCT* item) const;

  // The Japanese input method is off while a list has the focus and on in the preview text.
  void SetImeForFocus(HWND focus) const;

 private:
  int Scale(int px) const;
  void CreateHints();

  TextList& clipItems_;
  TextList& textItems_;
  GraphicList& graphicItems_;
  Tab activeTab_ = Tab::Clip;
  bool realSize_ = false;
  bool previewBlue_ = false;
  bool editLayout_ = false;
  bool FQuote = false;
  DWORD clipSequence_ = 0;  // the clipboard change clipText_ was read at
  std::wstring clipText_;

  HWND parent_ = nullptr;
  HWND tab_ = nullptr;
  std::array<HWND, 3> lists_{};
  HWND chkInyo_ = nullptr;
  HWND sbar_ = nullptr;
  HWND formats_ = nullptr;
  TextView memoView_;
  HWND memo_ = nullptr;
  HWND hints_ = nullptr;
  std::wstring hintText_;
  std::unique_ptr<PreviewPane> preview_;
  UniqueFont listFont_;
  UniqueFont matchFont_;  // the list font in bold, for the parts a search found
  RowFilter* filter_ = nullptr;
  std::array<std::vector<int>, 3> rows_;
};

}  // namespace mirvane::win
