// The search window at the caret: entries of the texts and phrases found as the user types, pasted as the
// history menu pastes them.
#include "app/caret_search.h"

#include <windowsx.h>

#include <algorithm>

#include "core/menus/menu_model.h"
#include "core/text/shown_line.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

// Runs a small popup with a search field above a list and pastes the entry chosen. Open and
// ListsChanged gather entries with Collect and then call Filter, which starts a SearchRun over the
// text records. ContinueSearch works through it in slices, with a timer between turns, and
// ShowRows fills the list when it is done, testing the phrases at that point. rows_ leads from a
// list row back to its entry, which is what Choose pastes. PreTranslateMessage has to see messages
// before they are dispatched, or the keys will not work.
constexpr wchar_t kCaretSearchClass[] = L"TfrmCaretSearch";
constexpr int kIdField = 1;
constexpr int kIdList = 2;

// A row: the entry's place, then its first line as the lists show it.
std::wstring RowText(std::string_view place, const std::wstring& line) {
  std::wstring row = Wide("[" + std::string(place) + "] ");
  row += WideOf(WithLineBreakMarks(U16Of(line)));
  return row;
}

}  // namespace

CaretSearch::CaretSearch(PopupLists lists, Host host) : lists_(lists), host_(std::move(host)) {}

void CaretSearch::Create(HFONT font) {
  WindowClass cls{kCaretSearchClass};
  CreateWindowObject(cls, WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_CLIPCHILDREN,
                     WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "検索", nullptr, 0, 0, 380, 280);
  // A plain edit takes the input method's characters once committed: a composition filters nothing.
  field_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 0, 0, hwnd(),
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdField)), Application::Instance(), nullptr);
  list_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                          WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                          0, 0, 0, 0, hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdList)),
                          Application::Instance(), nullptr);
  for (HWND h : {field_, list_}) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void CaretSearch::Open(POINT at) {
  // Comes before the field is cleared, because that can send EN_CHANGE, and the Filter it sets off
  // must find fresh entries.
  Collect();
  SetWindowTextW(field_, L"");
  Filter();
  // The whole window on the monitor of the point, as a menu would open there.
  RECT r{};
  GetWindowRect(hwnd(), &r);
  const int dpi = static_cast<int>(DpiOf(hwnd()));
  // The size is meant for 96 dpi; at 144 dpi it becomes 570 by 420.
  const int width = MulDiv(380, dpi, 96);
  const int height = MulDiv(280, dpi, 96);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcWork;
  // With a work area from 0 to 1920 and a width of 380, a point at 1800 moves back to 1540. The
  // inner max keeps the upper bound from falling below the lower one, which std::clamp does not
  // allow, when the window is wider than the area.
  const int x = std::clamp<int>(at.x, area.left, std::max<int>(area.left, area.right - width));
  const int y = std::clamp<int>(at.y, area.top, std::max<int>(area.top, area.bottom - height));
  SetWindowPos(hwnd(), HWND_TOPMOST, x, y, width, height, SWP_SHOWWINDOW);
  Layout();
  SetForegroundWindow(hwnd());
  SetFocus(field_);
}

void CaretSearch::ListsChanged() {
  if (!IsWindowVisible(hwnd())) return;
  // Entries name records by index and a run under way holds pointers to them, so both are built
  // anew; the text typed stays.
  Collect();
  Filter();
}

void CaretSearch::Layout() {
  RECT client{};
  GetClientRect(hwnd(), &client);
  const int fieldHeight = FieldHeight(field_);
  MoveWindow(field_, 0, 0, client.right, fieldHeight, TRUE);
  // A window lower than the field would give a negative height, hence the max with 0.
  MoveWindow(list_, 0, fieldHeight, client.right, std::max(0, static_cast<int>(client.bottom) - fieldHeight),
             TRUE);
}

void CaretSearch::Collect() {
  entries_.clear();
  const auto addTexts = [&](const TextList& list, int tag, std::string_view place) {
    for (int i = 0; i < list.Count(); ++i) {
      const TClipRec& rec = list.Record(i);
      // A record with an Original shows that instead, cut to the same number of Shift-JIS bytes as
      // the list's line, so characters outside code page 932 still appear in the row.
      const std::wstring line = rec.Original.empty()
                                    ? Wide(list.Line(i))
                                    : WideOf(CutUnicode(rec.Original, list.Line(i).size(), Cp932Codec()));
      entries_.push_back(Entry{tag, i, RowText(place, line)});
    }
  };
  addTexts(lists_.clipItems, kTagTextHistory, "履歴");
  addTexts(lists_.textItems, kTagSavedTexts, "保存");
  // The phrases with their group, as the custom menu offers them: groups up to the first without a title.
  const CustomTables& tables = host_.customTables();
  for (int group = 1; group <= kCustomGroups; ++group) {
    const std::string& title = tables.CustomCaptions[group][0];
    if (title.empty()) break;
    for (int entry = 1; entry <= kCustomEntries; ++entry) {
      if (tables.CustomTexts[group][entry].empty()) break;
      // For a phrase the tag is the group number, which therefore must differ from the two list
      // tags RecordOf tests for. The index is kept from 0 while the tables count from 1: entry 3
      // is stored as 2, and ShowRows adds the 1 again.
      entries_.push_back(Entry{group, entry - 1, RowText(title, Wide(tables.CustomCaptions[group][entry]))});
    }
  }
}

namespace {
constexpr UINT_PTR kTimerSearch = 1;
// 262,144 per Step. Input and time are looked at only between steps, so a larger slice delays the
// answer to a key.
constexpr std::size_t kSliceBytes = 256 << 10;
constexpr DWORD kLongestRunMs = 100;
}  // namespace

// Gives nullptr for a phrase. Otherwise the pointer leads to the list's own record, not a copy, so
// it should not be kept across a change to the list.
const TClipRec* CaretSearch::RecordOf(const Entry& e) const {
  if (e.tag != kTagTextHistory && e.tag != kTagSavedTexts) return nullptr;
  const TextList& list = e.tag == kTagTextHistory ? lists_.clipItems : lists_.textItems;
  return e.index < list.Count() ? &list.Record(e.index) : nullptr;
}

void CaretSearch::Filter() {
  // The timer belongs to the run about to be replaced; ContinueSearch sets it again if the new run
  // needs it.
  KillTimer(hwnd(), kTimerSearch);
  query_ = SearchQuery(U16Of(GetWideText(field_)), Cp932Codec());
  std::vector<const TClipRec*> texts;
  for (const Entry& e : entries_) {
    // Phrases have no record and stay out of the run; ShowRows matches them directly.
    if (const TClipRec* rec = RecordOf(e)) texts.push_back(rec);
  }
  run_ = std::make_unique<SearchRun>(query_, std::move(texts));
  ContinueSearch();
}

// Slice after slice until a key waits or a tenth of a second is spent; the rest on the timer,
// after every keystroke, so the newest query always wins.
void CaretSearch::ContinueSearch() {
  if (!run_) return;
  // Unsigned subtraction keeps the time spent correct even when the tick count wraps around to 0.
  const DWORD start = GetTickCount();
  bool done = false;
  do {
    // Comes before the tests, so each turn makes progress even while input is waiting.
    done = run_->Step(kSliceBytes);
  } while (!done && HIWORD(GetQueueStatus(QS_INPUT)) == 0 && GetTickCount() - start < kLongestRunMs);
  if (done) {
    ShowRows();
  } else {
    SetTimer(hwnd(), kTimerSearch, USER_TIMER_MINIMUM, nullptr);
  }
}

void CaretSearch::ShowRows() {
  const std::vector<const TClipRec*> found = run_->Found();
  // The finds have been copied, so the run can go. An empty run_ also tells ContinueSearch and
  // Choose that no search is pending.
  run_.reset();
  const CustomTables& tables = host_.customTables();
  rows_.clear();
  SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ListBox_ResetContent(list_);
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const Entry& e = entries_[i];
    const TClipRec* rec = RecordOf(e);
    // Compares addresses: Found returns pointers of the kind Filter handed over through RecordOf.
    // Rows follow the order of entries_, not the order of the finds.
    const bool shown = rec ? std::find(found.begin(), found.end(), rec) != found.end()
                           : query_.MatchesPhrase(tables.CustomCaptions[e.tag][e.index + 1],
                                                  tables.CustomTexts[e.tag][e.index + 1]);
    if (!shown) continue;
    // Grows in step with the list box, so row n of the list is rows_[n]. This holds because the
    // list box is created without sorting.
    rows_.push_back(i);
    ListBox_AddString(list_, e.shown.c_str());
  }
  if (!rows_.empty()) ListBox_SetCurSel(list_, 0);
  SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on does not by itself repaint what changed meanwhile.
  InvalidateRect(list_, nullptr, TRUE);
}

void CaretSearch::MoveSelection(int delta) {
  const int count = ListBox_GetCount(list_);
  if (count == 0) return;
  // Stops at the ends instead of wrapping: from row 4 of 8, a step of 10 lands on row 7.
  const int row = std::clamp(ListBox_GetCurSel(list_) + delta, 0, count - 1);
  ListBox_SetCurSel(list_, row);
}

void CaretSearch::Choose() {
  // A search still under way is finished first: Enter takes the first entry it finds.
  if (run_) {
    // Step may return before the search is complete, so it is repeated until it reports the end.
    while (!run_->Step(SIZE_MAX)) {
    }
    KillTimer(hwnd(), kTimerSearch);
    ShowRows();
  }
  const int row = ListBox_GetCurSel(list_);
  // An empty list reports LB_ERR, which is -1; Enter then does nothing and the window stays open.
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  // A copy, so the choice survives if entries_ is rebuilt during the calls below.
  const Entry chosen = entries_[rows_[row]];
  // Hiding the window deactivates it, and WM_ACTIVATE arrives inside ShowWindow; the flag keeps
  // that handler from hiding it a second time.
  closing_ = true;
  ShowWindow(hwnd(), SW_HIDE);
  closing_ = false;
  // Runs after the window is hidden and before the paste, so the paste comes when the target is
  // back.
  host_.restoreTarget();
  host_.paste(chosen.tag, chosen.index);
}

void CaretSearch::Cancel() {
  // Drops the unfinished run, so a timer message already queued finds nothing to continue.
  run_.reset();
  KillTimer(hwnd(), kTimerSearch);
  closing_ = true;
  ShowWindow(hwnd(), SW_HIDE);
  closing_ = false;
  host_.restoreTarget();
}

bool CaretSearch::PreTranslateMessage(const MSG& msg) {
  if (msg.hwnd != field_ && msg.hwnd != list_) return false;
  // Enter and Escape act on key down; their characters are kept from the edit, which would beep at
  // them.
  if (msg.message == WM_CHAR && (msg.wParam == '\r' || msg.wParam == 0x1B)) return true;
  if (msg.message != WM_KEYDOWN) return false;
  switch (msg.wParam) {
    case VK_ESCAPE:
      Cancel();
      return true;
    case VK_RETURN:
      Choose();
      return true;
    case VK_UP:
    case VK_DOWN:
      // In the list itself these keys are left to the list box, which moves its own selection.
      if (msg.hwnd != field_) return false;
      MoveSelection(msg.wParam == VK_UP ? -1 : 1);
      return true;
    case VK_PRIOR:
    case VK_NEXT:
      if (msg.hwnd != field_) return false;
      MoveSelection(msg.wParam == VK_PRIOR ? -10 : 10);
      return true;
    default:
      return false;
  }
}

LRESULT CaretSearch::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wp) == kIdField && HIWORD(wp) == EN_CHANGE) Filter();
      if (LOWORD(wp) == kIdList && HIWORD(wp) == LBN_DBLCLK) Choose();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_TIMER:
      if (wp == kTimerSearch) {
        // A Windows timer repeats until it is killed; ContinueSearch starts it again only if work
        // remains.
        KillTimer(hwnd(), kTimerSearch);
        ContinueSearch();
      }
      return 0;
    case WM_ACTIVATE:
      // Like a menu, the window goes when the user turns to another; nothing is pasted.
      if (LOWORD(wp) == WA_INACTIVE && IsWindowVisible(hwnd()) && !closing_) ShowWindow(hwnd(), SW_HIDE);
      return 0;
    case WM_CLOSE:
      // Not passed on to the default handling, which would destroy the window; hidden, it can be
      // opened again.
      Cancel();
      return 0;
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace mirvane::win
