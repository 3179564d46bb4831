// The preview text: lines indexed once, only the visible ones drawn; an edit control while editing.
#include "ui/text_view.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/application.h"
#include "ui/handles.h"
#include "ui/scroll_bar.h"
#include "ui/text.h"
#include "ui/text_view_accessible.h"

namespace mirvane::win {

namespace {

constexpr int kMargin = 2;
constexpr DWORD kEditorStyle = WS_CHILD | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN |
                               ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL;

}  // namespace

TextView::TextView() = default;
TextView::~TextView() = default;

void TextView::Create(HWND parent, int id) {
  CreateWindowObject(WindowClass{L"TMemoPreview", CS_DBLCLKS, nullptr},
                     WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN, WS_EX_CLIENTEDGE, "",
                     parent, 0, 0, 0, 0);
  SetWindowLongPtrW(hwnd(), GWLP_ID, id);
  editor_ = CreateWindowExW(0, L"EDIT", L"", kEditorStyle, 0, 0, 0, 0, hwnd(), nullptr,
                            Application::Instance(), nullptr);
  SendMessageW(editor_, EM_SETLIMITTEXT, 0, 0);
  MeasureFont();
  IndexLines();
  UpdateScrollBars();
}

void TextView::SetFont(HFONT font) {
  font_ = font;
  SendMessageW(editor_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  MeasureFont();
  IndexLines();
  UpdateScrollBars();
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void TextView::MeasureFont() {
  HDC dc = GetDC(hwnd());
  const HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  lineHeight_ = std::max<int>(tm.tmHeight + tm.tmExternalLeading, 1);
  // The edit control's tab stops: every 32 dialog units, that is 8 average characters.
  tabWidth_ = std::max<int>(8 * tm.tmAveCharWidth, 1);
  charWidths_.assign(0x10000, tm.tmAveCharWidth);
  if (!GetCharWidth32W(dc, 0, 0xFFFF, charWidths_.data())) charWidths_.assign(0x10000, tm.tmAveCharWidth);
  SelectObject(dc, old);
  ReleaseDC(hwnd(), dc);
}

void TextView::SetText(std::string_view cp932) { SetWideText(Wide(cp932)); }

void TextView::SetWideText(std::wstring text) {
  if (editable_) {
    SetWindowTextW(editor_, text.c_str());
    return;
  }
  text_ = std::move(text);
  firstLine_ = 0;
  scrollX_ = 0;
  anchor_ = 0;
  caret_ = 0;
  selecting_ = false;
  IndexLines();
  UpdateScrollBars();
  InvalidateRect(hwnd(), nullptr, TRUE);
}

std::string TextView::Text() const { return Narrow(WideText()); }

std::wstring TextView::WideText() const {
  if (!editable_) return text_;
  const int n = GetWindowTextLengthW(editor_);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(editor_, text.data(), n + 1), 0)));
  return text;
}

std::size_t TextView::Length() const {
  return editable_ ? static_cast<std::size_t>(GetWindowTextLengthW(editor_)) : text_.size();
}

void TextView::SetEditable(bool editable) {
  if (editable == editable_) return;
  if (editable) {
    // The edit control measures every line of what it is given: seconds for megabytes under Wine.
    const HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SetWindowTextW(editor_, text_.c_str());
    SetCursor(old);
    SendMessageW(editor_, EM_SETMODIFY, FALSE, 0);
    editable_ = true;
    PlaceEditor();
    ShowWindow(editor_, SW_SHOW);
    if (GetFocus() == hwnd()) SetFocus(editor_);
  } else {
    const bool hadFocus = GetFocus() == editor_;
    // Taken as the system holds it: characters code page 932 lacks stay on show.
    std::wstring text = WideText();
    editable_ = false;
    ShowWindow(editor_, SW_HIDE);
    SetWindowTextW(editor_, L"");
    SetWideText(std::move(text));
    if (hadFocus) SetFocus(hwnd());
  }
  UpdateScrollBars();
  InvalidateRect(hwnd(), nullptr, TRUE);
}

bool TextView::Modified() const { return editable_ && SendMessageW(editor_, EM_GETMODIFY, 0, 0) != 0; }

void TextView::SetModified(bool modified) { SendMessageW(editor_, EM_SETMODIFY, modified, 0); }

void TextView::SetBlue(bool blue) {
  blue_ = blue;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

void TextView::IndexLines() {
  lineStarts_.assign(1, 0);
  widest_ = 0;
  int width = 0;
  const std::size_t n = text_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const wchar_t c = text_[i];
    if (c == L'\n') {
      widest_ = std::max(widest_, width);
      width = 0;
      lineStarts_.push_back(static_cast<std::uint32_t>(i + 1));
    } else if (c == L'\t') {
      width = (width / tabWidth_ + 1) * tabWidth_;
    } else if (c != L'\r') {
      width += charWidths_.empty() ? 8 : charWidths_[c];
    }
  }
  widest_ = std::max(widest_, width) + 2 * kMargin;
}

int TextView::VisibleLines() const {
  RECT r;
  GetClientRect(hwnd(), &r);
  return std::max<int>(r.bottom / lineHeight_, 1);
}

void TextView::UpdateScrollBars() {
  if (editable_) {
    ShowScrollBar(hwnd(), SB_BOTH, FALSE);
    PlaceEditor();
    return;
  }
  RECT r;
  GetClientRect(hwnd(), &r);
  firstLine_ = SetScrollBar(hwnd(), SB_VERT, static_cast<int>(lineStarts_.size()), VisibleLines(), firstLine_,
                            SIF_DISABLENOSCROLL);
  scrollX_ = SetScrollBar(hwnd(), SB_HORZ, widest_ + 1, r.right, scrollX_, SIF_DISABLENOSCROLL);
}

void TextView::ScrollTo(int firstLine, int x) {
  RECT r;
  GetClientRect(hwnd(), &r);
  firstLine = ClampScrollPos(firstLine, static_cast<int>(lineStarts_.size()), VisibleLines());
  x = ClampScrollPos(x, widest_ + 1, r.right);
  if (firstLine == firstLine_ && x == scrollX_) return;
  firstLine_ = firstLine;
  scrollX_ = x;
  SetScrollPos(hwnd(), SB_VERT, firstLine_, TRUE);
  SetScrollPos(hwnd(), SB_HORZ, scrollX_, TRUE);
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void TextView::Scroll(int bar, WPARAM wp) {
  const int line = bar == SB_VERT ? 1 : std::max(tabWidth_ / 8, 1) * 2;
  const std::optional<int> pos = ScrollRequestPos(hwnd(), bar, wp, line);
  if (!pos) return;
  if (bar == SB_VERT) {
    ScrollTo(*pos, scrollX_);
  } else {
    ScrollTo(firstLine_, *pos);
  }
}

void TextView::Paint(HDC dc, const RECT& dirty) {
  FillRect(dc, &dirty, GetSysColorBrush(COLOR_MENU));
  const HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, blue_ ? RGB(0, 0, 255) : GetSysColor(COLOR_WINDOWTEXT));
  const int lines = static_cast<int>(lineStarts_.size());
  const int first = firstLine_ + dirty.top / lineHeight_;
  const int last = std::min(lines, firstLine_ + static_cast<int>(dirty.bottom) / lineHeight_ + 1);
  const int x = kMargin - scrollX_;
  const std::size_t selStart = SelectionStart();
  const std::size_t selEnd = SelectionEnd();
  const COLORREF textColour = GetTextColor(dc);
  for (int i = first; i < last; ++i) {
    const std::size_t start = lineStarts_[static_cast<std::size_t>(i)];
    const std::size_t end = LineEnd(i);
    const int y = (i - firstLine_) * lineHeight_;
    // The line in up to three runs: before, inside and after the selection. Tabs keep their
    // stops across the runs, all measured from the line's start.
    const std::size_t cuts[] = {start, std::clamp(selStart, start, end), std::clamp(selEnd, start, end), end};
    int runX = x;
    for (int run = 0; run < 3; ++run) {
      const std::size_t from = cuts[run];
      const std::size_t to = cuts[run + 1];
      if (to <= from) continue;
      const bool selected = run == 1;
      if (selected) {
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      }
      const LONG extent =
          TabbedTextOutW(dc, runX, y, text_.data() + from, static_cast<int>(to - from), 1, &tabWidth_, x);
      runX += LOWORD(extent);
      if (selected) {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, textColour);
      }
    }
  }
  SelectObject(dc, old);
}

int TextView::LineOf(std::size_t pos) const {
  const auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), static_cast<std::uint32_t>(pos));
  return static_cast<int>(it - lineStarts_.begin()) - 1;
}

std::size_t TextView::LineEnd(int line) const {
  const std::size_t start = lineStarts_[static_cast<std::size_t>(line)];
  std::size_t end = static_cast<std::size_t>(line) + 1 < lineStarts_.size()
                        ? lineStarts_[static_cast<std::size_t>(line) + 1] - 1
                        : text_.size();
  if (end > start && text_[end - 1] == L'\r') --end;
  return end;
}

// Measured with the same widths and tab stops the drawing uses, so a click lands where it shows.
std::size_t TextView::PositionAt(int x, int y) const {
  const int lines = static_cast<int>(lineStarts_.size());
  const int line =
      std::clamp(firstLine_ + (y < 0 ? -1 - (-y - 1) / lineHeight_ : y / lineHeight_), 0, lines - 1);
  const std::size_t start = lineStarts_[static_cast<std::size_t>(line)];
  const std::size_t end = LineEnd(line);
  const int target = x - kMargin + scrollX_;
  int width = 0;
  for (std::size_t i = start; i < end; ++i) {
    const wchar_t c = text_[i];
    const int next = c == L'\t' ? (width / tabWidth_ + 1) * tabWidth_ : width + charWidths_[c];
    if (target < (width + next) / 2) return i;
    width = next;
  }
  return end;
}

void TextView::Select(std::size_t anchor, std::size_t caret) {
  anchor_ = std::min(anchor, text_.size());
  caret_ = std::min(caret, text_.size());
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void TextView::DragTo(int x, int y) {
  RECT r;
  GetClientRect(hwnd(), &r);
  // Beyond an edge the text scrolls on under the mouse.
  if (y < 0) {
    ScrollTo(firstLine_ - 1, scrollX_);
  } else if (y >= r.bottom) {
    ScrollTo(firstLine_ + 1, scrollX_);
  }
  if (x < 0) {
    ScrollTo(firstLine_, scrollX_ - tabWidth_ / 4);
  } else if (x >= r.right) {
    ScrollTo(firstLine_, scrollX_ + tabWidth_ / 4);
  }
  const std::size_t caret = PositionAt(x, y);
  if (caret == caret_) return;
  caret_ = caret;
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void TextView::CopySelection() {
  if (editable_) {
    SendMessageW(editor_, WM_COPY, 0, 0);
    return;
  }
  const std::size_t from = SelectionStart();
  const std::size_t to = SelectionEnd();
  if (to <= from) return;
  UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, (to - from + 1) * sizeof(wchar_t)));
  if (!block) return;
  {
    const GlobalLock lock(block.get());
    auto* out = static_cast<wchar_t*>(lock.get());
    if (!out) return;
    std::copy(text_.begin() + static_cast<std::ptrdiff_t>(from),
              text_.begin() + static_cast<std::ptrdiff_t>(to), out);
    out[to - from] = L'\0';
  }
  if (!OpenClipboard(hwnd())) return;
  EmptyClipboard();
  // The clipboard owns the block once it took it.
  if (SetClipboardData(CF_UNICODETEXT, block.get())) block.release();
  CloseClipboard();
}

// The read-only edit control's own menu, as far as a read-only text has a use for it.
void TextView::ShowContextMenu(POINT screen) {
  if (screen.x == -1 && screen.y == -1) {
    screen = POINT{kMargin, kMargin};
    ClientToScreen(hwnd(), &screen);
  }
  UniqueMenu menu(CreatePopupMenu());
  enum : UINT { kCopy = 1, kSelectAll };
  AppendMenuW(menu.get(), MF_STRING | (SelectionEnd() > SelectionStart() ? 0 : MF_GRAYED), kCopy,
              Wide("コピー(&C)").c_str());
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu.get(), MF_STRING | (text_.empty() ? MF_GRAYED : 0), kSelectAll,
              Wide("すべて選択(&A)").c_str());
  switch (TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                         hwnd(), nullptr)) {
    case kCopy:
      CopySelection();
      break;
    case kSelectAll:
      Select(0, text_.size());
      break;
  }
}

void TextView::NotifyParent(WORD code) {
  SendMessageW(GetParent(hwnd()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd()), code),
               reinterpret_cast<LPARAM>(hwnd()));
}

void TextView::PlaceEditor() {
  RECT r;
  GetClientRect(hwnd(), &r);
  SetWindowPos(editor_, nullptr, 0, 0, r.right, r.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TextView::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd(), &ps);
      if (!editable_) Paint(dc, ps.rcPaint);
      EndPaint(hwnd(), &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      UpdateScrollBars();
      if (editable_) PlaceEditor();
      return 0;
    case WM_VSCROLL:
      Scroll(SB_VERT, wp);
      return 0;
    case WM_HSCROLL:
      Scroll(SB_HORZ, wp);
      return 0;
    case WM_MOUSEWHEEL:
      ScrollTo(firstLine_ - 3 * GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA, scrollX_);
      return 0;
    case WM_SETFOCUS:
      if (editable_) {
        SetFocus(editor_);
      } else {
        // The input method is on in the preview, as in the edit control it stands for.
        NotifyParent(EN_SETFOCUS);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd());
      if (editable_) return 0;
      const std::size_t pos = PositionAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      if (!(wp & MK_SHIFT)) anchor_ = pos;
      caret_ = pos;
      selecting_ = true;
      SetCapture(hwnd());
      InvalidateRect(hwnd(), nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (selecting_) DragTo(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_LBUTTONUP:
      if (selecting_) {
        selecting_ = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      selecting_ = false;
      return 0;
    case WM_CONTEXTMENU:
      if (editable_) break;
      ShowContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_COPY:
      CopySelection();
      return 0;
    case WM_LBUTTONDBLCLK:
      if (onDblClick) onDblClick();
      return 0;
    case WM_GETDLGCODE:
      // Tabs and arrows belong to the text, as in the edit control it stands for.
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      const int page = VisibleLines();
      if (ctrl && (wp == 'C' || wp == VK_INSERT)) {
        CopySelection();
        return 0;
      }
      if (ctrl && wp == 'A') {
        Select(0, text_.size());
        return 0;
      }
      switch (wp) {
        case VK_UP:
          ScrollTo(firstLine_ - 1, scrollX_);
          return 0;
        case VK_DOWN:
          ScrollTo(firstLine_ + 1, scrollX_);
          return 0;
        case VK_PRIOR:
          ScrollTo(firstLine_ - page, scrollX_);
          return 0;
        case VK_NEXT:
          ScrollTo(firstLine_ + page, scrollX_);
          return 0;
        case VK_LEFT:
          ScrollTo(firstLine_, scrollX_ - tabWidth_ / 4);
          return 0;
        case VK_RIGHT:
          ScrollTo(firstLine_, scrollX_ + tabWidth_ / 4);
          return 0;
        case VK_HOME:
          ScrollTo(ctrl ? 0 : firstLine_, 0);
          return 0;
        case VK_END:
          ScrollTo(ctrl ? static_cast<int>(lineStarts_.size()) : firstLine_, scrollX_);
          return 0;
      }
      break;
    }
    // The view answers for its text as the edit control it stands for would, so tools that
    // read controls through window messages see it.
    case WM_GETTEXTLENGTH:
      return editable_ ? SendMessageW(editor_, msg, wp, lp) : static_cast<LRESULT>(text_.size());
    case WM_GETTEXT: {
      if (editable_) return SendMessageW(editor_, msg, wp, lp);
      if (wp == 0) return 0;
      const std::size_t n = std::min<std::size_t>(text_.size(), wp - 1);
      auto* out = reinterpret_cast<wchar_t*>(lp);
      std::copy_n(text_.data(), n, out);
      out[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_SETTEXT:
      SetWideText(lp ? reinterpret_cast<const wchar_t*>(lp) : L"");
      return TRUE;
    case WM_GETOBJECT:
      return TextViewAccessibleObject(hwnd(), wp, lp);
    case WM_CTLCOLOREDIT:
      // While editing: the window colours.
      SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_COMMAND:
      // The editor's notifications go on to the window the view belongs to.
      return SendMessageW(GetParent(hwnd()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd()), HIWORD(wp)),
                          reinterpret_cast<LPARAM>(hwnd()));
  }
  return Default(msg, wp, lp);
}

}  // namespace mirvane::win
