// The list views: creating the tab, list, check and preview controls, mirroring the lists into them, the
// previews.
#include "app/list_views.h"

#include <commctrl.h>
#include <imm.h>
#include <windowsx.h>

#include <algorithm>

#include "app/main_window_ids.h"
#include "app/preview_pane.h"
#include "core/text/shown_line.h"
#include "platform/win32_clipboard.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/text.h"
#include "ui/window.h"

namespace mirvane::win {

namespace {
// Position and size start at zero because the main window places the controls later. For a child
// window the HMENU argument carries the control id.
HWND CreateChild(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, HWND parent, int id) {
  return CreateWindowExW(exStyle, cls, text, WS_CHILD | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Application::Instance(), nullptr);
}
}  // namespace

// The three lists are held by reference, not copied, so they must outlive this object.
ListViews::ListViews(TextList& clipItems, TextList& textItems, GraphicList& graphicItems)
    : clipItems_(clipItems), textItems_(textItems), graphicItems_(graphicItems) {}

// Defined here because the header only forward-declares PreviewPane, and the unique_ptr needs the
// complete type to delete it.
ListViews::~ListViews() = default;

int ListViews::Scale(int px) const { return ScaleForDpi(px, DpiOf(parent_)); }

// Call this before the other methods, which use the handles made here. The list boxes and the text
// preview get no font from it; ApplyListFont sets theirs.
void ListViews::Create(HWND parent, HFONT uiFont) {
  parent_ = parent;
  tab_ = CreateChild(WC_TABCONTROLW, L"", WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, parent, kIdTab);
  const char* tabs[] = {"クリップテキスト", "保存テキスト", "クリップグラフィック"};
  // The insertion order must match the Tab enum, since MainPageChange casts the tab control's
  // index straight to Tab.
  for (int i = 0; i < 3; ++i) {
    std::wstring text = Wide(tabs[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    TabCtrl_InsertItem(tab_, i, &item);
  }
  // LBS_HASSTRINGS makes the owner-drawn boxes keep their strings, which DrawItem reads back with
  // LB_GETTEXT. None of the styles sorts, so rows stay in the order they were added.
  const DWORD listStyle = WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                          LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
  // Only this box starts visible, in step with activeTab_ starting as Clip.
  lists_[0] = CreateChild(L"LISTBOX", L"", WS_VISIBLE | listStyle | LBS_EXTENDEDSEL, WS_EX_CLIENTEDGE, parent,
                          kIdLstClip);
  lists_[1] = CreateChild(L"LISTBOX", L"", listStyle | LBS_EXTENDEDSEL, WS_EX_CLIENTEDGE, parent, kIdLstText);
  // Without LBS_EXTENDEDSEL this box selects one row at most, which is why the sync methods use
  // the current selection here and per-row selection for the texts.
  lists_[2] = CreateChild(L"LISTBOX", L"", listStyle, WS_EX_CLIENTEDGE, parent, kIdLstGraphic);

  chkInyo_ = CreateChild(L"BUTTON", Wide("引用記号付きで貼り付け(&I)").c_str(),
                         WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, parent, kIdChkInyo);
  // The CCS flags stop the status bar from docking itself at the parent's bottom edge, so it can
  // be placed in the strip it shares with the check box.
  sbar_ = CreateChild(STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0, parent,
                      kIdSBar);
  formats_ =
      CreateChild(L"STATIC", L"", WS_VISIBLE | SS_RIGHT | SS_NOPREFIX | SS_ENDELLIPSIS | SS_CENTERIMAGE, 0,
                  parent, kIdFormats);

  memoView_.Create(parent, kIdMemo);
  memo_ = memoView_.hwnd();
  ShowWindow(memo_, SW_SHOW);
  preview_ = std::make_unique<PreviewPane>();
  preview_->Create(parent, kIdGraPreview);
  // Lets the preview ask whether a picture it was given still belongs to a record. Only addresses
  // are compared, so the pointer asked about is not dereferenced here.
  preview_->isPictureKept = [this](const Picture* picture) {
    for (int i = 0; i < graphicItems_.Count(); ++i) {
      if (&graphicItems_.Record(i).Picture == picture) return true;
    }
    return false;
  };
  for (HWND h : {tab_, chkInyo_, sbar_, formats_})
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont), FALSE);
  CreateHints();
}

void ListViews::CreateHints() {
  hints_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           0, 0, 0, 0, parent_, nullptr, Application::Instance(), nullptr);
  // The key that switches them both: the quote mode in the text tabs, the size mode in the graphic one.
  hintText_ = Wide("[無変換]ｷｰで切り替え");
  for (HWND control : {chkInyo_, sbar_}) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tooltip watch that
    // control's mouse messages itself, so the message loop need not relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = parent_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = hintText_.data();
    SendMessageW(hints_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// Builds the list font and its bold twin, then hands the new row height to the boxes. A size of
// zero or less counts as 9 points.
void ListViews::ApplyListFont(const ListFont& f) {
  LOGFONTW lf{};
  // Points become pixels, and the minus sign asks for character height rather than cell height: 9
  // points at 96 DPI gives -MulDiv(9, 96, 72) = -12.
  lf.lfHeight = -MulDiv(f.Size > 0 ? f.Size : 9, static_cast<int>(DpiOf(parent_)), 72);
  lf.lfWeight = f.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = f.Latalic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  const std::wstring name = Wide(f.Name.empty() ? std::string("ＭＳ Ｐゴシック") : f.Name);
  lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
  listFont_.reset(CreateFontIndirectW(&lf));
  // Everything but the weight stays as set above. If the list font is already bold, found parts
  // stand out by their background alone.
  lf.lfWeight = FW_BOLD;
  matchFont_.reset(CreateFontIndirectW(&lf));
  MEASUREITEMSTRUCT measure{};
  // Must follow the creation of listFont_, which MeasureItem reads. The height is sent by hand
  // because a fixed-height box asks for it only when it is created.
  MeasureItem(&measure);
  for (HWND h : {lists_[0], lists_[1], lists_[2]}) {
    if (!h) continue;
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(listFont_.get()), TRUE);
    SendMessageW(h, LB_SETITEMHEIGHT, 0, static_cast<LPARAM>(measure.itemHeight));
  }
  memoView_.SetFont(listFont_.get());
}

bool ListViews::IsListBox(HWND h) const { return h && (h == lists_[0] || h == lists_[1] || h == lists_[2]); }

// Graphic has no TextList and would get the clip list here, so callers that can meet that tab test
// for it first.
TextList& ListViews::TextListOf(Tab tab) { return tab == Tab::Text ? textItems_ : clipItems_; }
const TextList& ListViews::TextListOf(Tab tab) const { return tab == Tab::Text ? textItems_ : clipItems_; }

int ListViews::CurrentCount() const {
  return activeTab_ == Tab::Graphic ? graphicItems_.Count() : TextListOf(activeTab_).Count();
}

int ListViews::CurrentIndex() const {
  return activeTab_ == Tab::Graphic ? graphicItems_.Current() : TextListOf(activeTab_).Current();
}

int ListViews::SelectedCount() const {
  return activeTab_ == Tab::Graphic ? graphicItems_.SelectedCount() : TextListOf(activeTab_).SelectedCount();
}

// Rebuilds the box from nothing and fills rows_ alongside it: rows_[tab][row] is the list index
// shown in that row. With entries 2 and 5 found, row 1 maps to 5. Everything that turns a row into
// an entry relies on the two staying in step.
void ListViews::SyncListBox(Tab tab) {
  HWND box = ListBoxOf(tab);
  // The filter hears of the change before it is asked about any entry, so that its answers fit the
  // list as it is now.
  if (filter_) filter_->ListChanged(tab);
  if (onListChanged) onListChanged(tab);
  const bool filtering = filter_ && filter_->Filtering(tab);
  std::vector<int>& rows = rows_[static_cast<int>(tab)];
  rows.clear();
  // Read before the reset, which would lose the scroll position.
  const int top = ListBox_GetTopIndex(box);
  SendMessageW(box, WM_SETREDRAW, FALSE, 0);
  ListBox_ResetContent(box);
  // The rows' memory in one piece up front, not grown row by row.
  const int count = tab == Tab::Graphic ? graphicItems_.Count() : TextListOf(tab).Count();
  SendMessageW(box, LB_INITSTORAGE, static_cast<WPARAM>(count),
               static_cast<LPARAM>(count) * static_cast<LPARAM>((kDisplayLineBytes + 1) * sizeof(wchar_t)));
  int widest = 0;
  HDC dc = GetDC(box);
  // A fresh DC holds the system font; widths measured with that would not fit the rows as drawn.
  HGDIOBJ old = SelectObject(dc, listFont_.get());
  auto add = [&](const std::wstring& line) {
    const std::wstring text = WideOf(WithLineBreakMarks(U16Of(line)));
    ListBox_AddString(box, text.c_str());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  };
  if (tab == Tab::Graphic) {
    for (int i = 0; i < graphicItems_.Count(); ++i) {
      if (filtering && !filter_->Shown(tab, i)) continue;
      rows.push_back(i);
      add(Wide(graphicItems_.Line(i)));
    }
    const auto current = std::find(rows.begin(), rows.end(), graphicItems_.Current());
    if (current == rows.end()) {
      // The current picture was filtered out, so the list lets go of it too; otherwise commands
      // would act on a picture without a row.
      if (graphicItems_.Current() >= 0) graphicItems_.SetCurrent(-1);
    } else {
      ListBox_SetCurSel(box, static_cast<int>(current - rows.begin()));
    }
  } else {
    TextList& list = TextListOf(tab);
    for (int i = 0; i < list.Count(); ++i) {
      if (filtering && !filter_->Shown(tab, i)) {
        list.Select(i, false);
        continue;
      }
      // Taken before push_back, so it is the number of the row about to be added.
      const int row = static_cast<int>(rows.size());
      rows.push_back(i);
      // A text kept with its original shows the original's characters, cut where its line is.
      const std::u16string& original = list.Record(i).Original;
      add(original.empty() ? Wide(list.Line(i))
                           : WideOf(CutUnicode(original, list.Line(i).size(), Cp932Codec())));
      if (list.IsSelected(i)) ListBox_SetSel(box, TRUE, row);
    }
    const auto current = std::find(rows.begin(), rows.end(), list.Current());
    if (current != rows.end()) ListBox_SetCaretIndex(box, static_cast<int>(current - rows.begin()));
  }
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  // A list box does not work out its own scroll width. The extra 8 scaled pixels leave room after
  // the longest line.
  ListBox_SetHorizontalExtent(box, widest + Scale(8));
  // Keeps the old scroll position as far as the rows allow: top 40 with 10 rows left becomes 9,
  // and an empty box gives 0.
  ListBox_SetTopIndex(box, std::min(top, std::max(ListBox_GetCount(box) - 1, 0)));
  SendMessageW(box, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(box, nullptr, TRUE);
}

// The way back from SyncListBox: after the user selects in the box, the list takes over selection
// and current entry, with rows translated through rows_.
void ListViews::SyncSelectionFromListBox(Tab tab) {
  HWND box = ListBoxOf(tab);
  const std::vector<int>& rows = rows_[static_cast<int>(tab)];
  // The box reports LB_ERR, which is -1, when nothing is selected; that and a row beyond the
  // mapping both become -1, meaning no entry.
  const auto indexOf = [&](int row) {
    return row >= 0 && row < static_cast<int>(rows.size()) ? rows[row] : -1;
  };
  if (tab == Tab::Graphic) {
    graphicItems_.SetCurrent(indexOf(ListBox_GetCurSel(box)));
    return;
  }
  TextList& list = TextListOf(tab);
  // Clearing all entries first also deselects those without a row, which the loop over the rows
  // never reaches.
  for (int i = 0; i < list.Count(); ++i) list.Select(i, false);
  for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
    // The index is checked because the list may have become shorter since rows_ was filled.
    // LB_GETSEL can return -1 on error, so only a positive answer counts as selected.
    if (rows[row] < list.Count()) list.Select(rows[row], ListBox_GetSel(box, row) > 0);
  }
  const int caret = indexOf(ListBox_GetCaretIndex(box));
  list.SetCurrent(caret < list.Count() ? caret : -1);
}

// Positions are shown from 1, and 0 stands for none. Unfiltered, index 4 of 12 gives (5/12); with
// rows 2, 5 and 9 found and 5 current, it gives (2/3).
std::string ListViews::CountCaption() const {
  if (!filter_ || !filter_->Filtering(activeTab_)) {
    return std::string("ミルベイン-(") + std::to_string(CurrentIndex() + 1) + "/" +
           std::to_string(CurrentCount()) + ")";
  }
  const std::vector<int>& rows = rows_[static_cast<int>(activeTab_)];
  const auto current = std::find(rows.begin(), rows.end(), CurrentIndex());
  const int row = current == rows.end() ? 0 : static_cast<int>(current - rows.begin()) + 1;
  const std::string found = std::to_string(rows.size());
  return std::string("ミルベイン-(") + std::to_string(row) + "/" + found + ") 検索: " + found + "件";
}

void ListViews::SetPreviewBlue(bool blue) {
  previewBlue_ = blue;
  memoView_.SetBlue(blue);
}

void ListViews::ShowTextPreview(const CapturedText& joined) {
  const std::wstring preview = WideText(joined);
  memoView_.SetWideText(preview);
  // Blue marks the text a paste would insert now. The clipboard is read again only after it
  // changed: a large text would otherwise cost a full read on every click.
  const DWORD sequence = GetClipboardSequenceNumber();
  // A sequence of 0 means Windows could not supply the number, so the clipboard is read every
  // time. clipSequence_ is cleared first and set only after the read succeeds, so a failed read is
  // tried again at the next call.
  if (sequence == 0 || sequence != clipSequence_) {
    clipText_.clear();
    clipSequence_ = 0;
    try {
      Win32Clipboard clipboard(parent_);
      if (clipboard.HasText()) clipText_ = WideText(clipboard.ReadText());
      clipSequence_ = sequence;
    } catch (const std::exception&) {
      // A clipboard held by another program only loses the colour hint.
    }
  }
  SetPreviewBlue(preview == clipText_);
}

int ListViews::ChkInyoWidth() const {
  const std::wstring caption = GetWideText(chkInyo_);
  HDC dc = GetDC(chkInyo_);
  // Measures with the control's own font, since the DC does not start with it.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(chkInyo_, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(chkInyo_, dc);
  // The box, its gap to the caption, and room for the focus rectangle.
  return size.cx + MulDiv(24, static_cast<int>(DpiOf(parent_)), 96);
}

void ListViews::ShowTextFormats(const ClipFormats* formats) {
  std::string status;
  if (formats) {
    status = FormatsLabel(*formats);
    const std::string source = HtmlSourceUrl(*formats, Cp932Codec());
    if (!source.empty()) status += "  出典: " + source;
  }
  SetWindowTextW(formats_, Wide(status).c_str());
}

// Fills status panels 1 and 2 only; panel 0 belongs to ShowSizeMode. The preview gets a pointer to
// the record's picture, not a copy, which is what isPictureKept is there to check.
void ListViews::ShowGraphicPreview(const TGrhClipRec& rec) {
  SendMessageW(sbar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(Wide(rec.TypeName).c_str()));
  const std::string size = std::to_string(rec.Width) + "×" + std::to_string(rec.Height);
  SendMessageW(sbar_, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(Wide(size).c_str()));
  if (realSize_) {
    preview_->ShowPicture(&rec.Picture, rec.Width, rec.Height);
  } else {
    const SIZE area = preview_->FitArea();
    const SIZE fitted = FittedImageSize(rec.Width, rec.Height, area.cx, area.cy);
    preview_->ShowPicture(&rec.Picture, fitted.cx, fitted.cy);
  }
}

// Does not touch the picture itself; ShowStripFor(false) hides that. Panel 0 keeps the size mode,
// which holds without an entry.
void ListViews::ClearPreview() {
  memoView_.SetText("");
  SetWindowTextW(formats_, L"");
  SendMessageW(sbar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L""));
  SendMessageW(sbar_, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(L""));
}

void ListViews::ShowStripFor(bool hasItems) {
  if (hasItems) {
    preview_->ShowImage();
  } else {
    preview_->HideImage();
  }
  // Edit mode keeps the whole strip hidden, but the picture above still follows the list.
  // SetEditLayout(false) calls this again to bring the strip back.
  if (editLayout_) return;
  const bool graphic = activeTab_ == Tab::Graphic;
  ShowWindow(chkInyo_, graphic ? SW_HIDE : SW_SHOW);
  ShowWindow(formats_, graphic ? SW_HIDE : SW_SHOW);
  ShowWindow(sbar_, graphic ? SW_SHOW : SW_HIDE);
}

void ListViews::SetEditLayout(bool on) {
  // Set before anything else because ShowStripFor, called below when leaving edit mode, returns
  // early while the flag is on.
  editLayout_ = on;
  const int show = on ? SW_HIDE : SW_SHOW;
  ShowWindow(tab_, show);
  ShowWindow(CurrentListBox(), show);
  if (on) {
    ShowWindow(chkInyo_, SW_HIDE);
    ShowWindow(formats_, SW_HIDE);
    ShowWindow(sbar_, SW_HIDE);
  } else {
    ShowStripFor(CurrentCount() > 0);
  }
}

void ListViews::SelectTab(Tab tab) {
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the page change has to be called directly.
  TabCtrl_SetCurSel(tab_, static_cast<int>(tab));
  MainPageChange();
}

void ListViews::MainPageChange() {
  // Asked before the lists are hidden, while the old list can still be seen to have the focus.
  const bool listHadFocus = IsListBox(GetFocus());
  // The tab control returns -1 when no tab is selected; the clamp turns that into Clip, so the
  // cast yields a valid Tab.
  activeTab_ = static_cast<Tab>(std::clamp(TabCtrl_GetCurSel(tab_), 0, 2));
  for (int i = 0; i < 3; ++i) {
    ShowWindow(lists_[i], i == static_cast<int>(activeTab_) && !editLayout_ ? SW_SHOW : SW_HIDE);
  }
  // The keys go on to the new tab's list: a hidden list keeping the focus would swallow them.
  if (listHadFocus) SetFocus(CurrentListBox());
  const bool graphic = activeTab_ == Tab::Graphic;
  ShowWindow(memo_, graphic ? SW_HIDE : SW_SHOW);
  ShowWindow(preview_->hwnd(), graphic ? SW_SHOW : SW_HIDE);
}

// Changes the flag and panel 0 only. The picture keeps its size until ShowGraphicPreview runs
// again.
void ListViews::SetRealSize(bool realSize) {
  realSize_ = realSize;
  ShowSizeMode();
}

void ListViews::ShowSizeMode() {
  // The tab centres the text in its panel.
  SendMessageW(sbar_, SB_SETTEXTW, 0 | SBT_NOBORDERS,
               reinterpret_cast<LPARAM>(Wide(realSize_ ? "\t実寸" : "\t拡縮").c_str()));
}

void ListViews::SetQuote(bool quote) {
  FQuote = quote;
  // BM_SETCHECK sends no click notification, so ChkInyoClick does not run in answer and FQuote is
  // set by hand above.
  Button_SetCheck(chkInyo_, FQuote ? BST_CHECKED : BST_UNCHECKED);
}

// The automatic check box has already toggled itself when the click arrives, so its state is read,
// not inverted.
void ListViews::ChkInyoClick() { FQuote = Button_GetCheck(chkInyo_) == BST_CHECKED; }

// Writes nothing but itemHeight and reads no field, which lets ApplyListFont pass a zeroed
// structure.
void ListViews::MeasureItem(MEASUREITEMSTRUCT* item) const {
  const TEXTMETRICW tm = FontMetricsOf(parent_, listFont_.get());
  item->itemHeight = static_cast<UINT>(tm.tmHeight + tm.tmExternalLeading);
}

void ListViews::DrawItem(const DRAWITEMSTRUCT* item) const {
  HDC dc = item->hDC;
  RECT r = item->rcItem;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // An empty box with the focus asks for item -1: there is no text to draw, only the focus
  // rectangle at the end.
  if (item->itemID != static_cast<UINT>(-1)) {
    const int length = static_cast<int>(SendMessageW(item->hwndItem, LB_GETTEXTLEN, item->itemID, 0));
    // One unit more than the text, for the terminator LB_GETTEXT writes; the resize then cuts to
    // the length copied. A text of 5 gets a buffer of 6 and ends as 5, and an error ends as an
    // empty row.
    std::wstring row(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    row.resize(static_cast<std::size_t>(std::max<LRESULT>(
        0, SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(row.data())))));
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    const COLORREF fore = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    const Tab tab = item->hwndItem == lists_[1]   ? Tab::Text
                    : item->hwndItem == lists_[2] ? Tab::Graphic
                                                  : Tab::Clip;
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    // The filter searches the string read back from the box, line break marks included, so the
    // ranges it returns index row directly.
    if (filter_ && filter_->Filtering(tab)) parts = filter_->MatchedParts(tab, U16Of(row));
    HGDIOBJ old = SelectObject(dc, listFont_.get());
    SetBkMode(dc, OPAQUE);
    // What the entry carries beside its text, in grey at the row's right end; the text stops short of it.
    LONG textRight = r.right;
    if (tab != Tab::Graphic) {
      const std::vector<int>& shown = rows_[static_cast<int>(tab)];
      const TextList& list = TextListOf(tab);
      const int index = item->itemID < shown.size() ? shown[item->itemID] : -1;
      if (index >= 0 && index < list.Count() && list.Record(index).Formats) {
        const std::wstring tag = Wide(FormatsLabel(*list.Record(index).Formats));
        SIZE size{};
        GetTextExtentPoint32W(dc, tag.c_str(), static_cast<int>(tag.size()), &size);
        const int gap = MulDiv(4, static_cast<int>(DpiOf(parent_)), 96);
        // In a row from 0 to 200 with a 40 pixel tag and a gap of 4, the tag starts at 156 and the
        // text must stop at 148. In a narrow row both are held at the left margin.
        const LONG tagLeft = std::max<LONG>(r.left + 2, r.right - size.cx - gap);
        RECT tagRect{tagLeft, r.top, r.right, r.bottom};
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
        SetBkColor(dc, back);
        ExtTextOutW(dc, tagLeft, r.top, ETO_CLIPPED | ETO_OPAQUE, &tagRect, tag.c_str(),
                    static_cast<UINT>(tag.size()), nullptr);
        textRight = std::max<LONG>(r.left + 2, tagLeft - 2 * gap);
      }
    }
    // The row in pieces, plain and found, one after the other, clipped where the text must stop.
    int x = r.left + 2;
    std::size_t at = 0;
    const auto draw = [&](std::size_t from, std::size_t to, bool found) {
      if (to <= from) return;
      // Selected before measuring, because the bold font is usually wider and x must advance by
      // the width really drawn.
      SelectObject(dc, found ? matchFont_.get() : listFont_.get());
      // On a selected row found parts keep the highlight colours and are marked by bold alone.
      SetTextColor(dc, found && !selected ? RGB(0, 0, 0) : fore);
      SetBkColor(dc, found && !selected ? RGB(255, 232, 128) : back);
      const int count = static_cast<int>(to - from);
      SIZE size{};
      GetTextExtentPoint32W(dc, row.data() + from, count, &size);
      RECT piece{x, r.top, std::min<LONG>(x + size.cx, textRight), r.bottom};
      if (piece.left < piece.right) {
        ExtTextOutW(dc, x, r.top, ETO_CLIPPED | ETO_OPAQUE, &piece, row.data() + from,
                    static_cast<UINT>(count), nullptr);
      }
      // Advances by the full width even if the piece was clipped, so x passes textRight and the
      // drawing stops.
      x += size.cx;
    };
    // Relies on the ranges being in ascending order. For "abcdef" with [2, 4) found, this draws
    // "ab" plain and "cd" marked and leaves at on 4; the call after the loop draws "ef".
    for (const auto& [begin, end] : parts) {
      if (begin >= row.size() || x >= textRight) break;
      draw(at, begin, false);
      draw(begin, std::min(end, row.size()), true);
      at = std::min(end, row.size());
    }
    if (x < textRight) draw(at, row.size(), false);
    SelectObject(dc, old);
  }
  // Drawn last because the rectangle is XORed onto the pixels and the fills above would cover it.
  if (item->itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

void ListViews::SetImeForFocus(HWND focus) const {
  const bool isList = IsListBox(focus);
  // Other controls keep their input state. Both the preview window and its inner editor are
  // tested, as either can be the one given.
  if (!isList && focus != memo_ && focus != memoView_.Editor()) return;
  HIMC imc = ImmGetContext(focus);
  if (!imc) return;
  ImmSetOpenStatus(imc, isList ? FALSE : TRUE);
  // Each context from ImmGetContext has to be released, after its last use.
  ImmReleaseContext(focus, imc);
}

}  // namespace mirvane::win
