// The preview text: lines indexed once, only the visible ones drawn; an edit control while editing.
#include "ui/text_view.h"

#include <windowsx.h>

#include <algorithm>

#include "app/application.h"
#include "ui/text.h"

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

void TextView::SetText(std::string_view cp932) {
  if (editable_) {
    SetWindowTextW(editor_, Wide(cp932).c_str());
    return;
  }
  text_ = Wide(cp932);
  firstLine_ = 0;
  scrollX_ = 0;
  IndexLines();
  UpdateScrollBars();
  InvalidateRect(hwnd(), nullptr, TRUE);
}

std::string TextView::Text() const {
  if (!editable_) return Narrow(text_);
  const int n = GetWindowTextLengthW(editor_);
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(editor_, text.data(), n + 1), 0)));
  return Narrow(text);
}

std::size_t TextView::Length() const {
  return editable_ ? static_cast<std::size_t>(GetWindowTextLengthW(editor_)) : text_.size();
}

void TextView::SetEditable(bool editable) {
  if (editable == editable_) return;
  if (editable) {
    SetWindowTextW(editor_, text_.c_str());
    SendMessageW(editor_, EM_SETMODIFY, FALSE, 0);
    editable_ = true;
    PlaceEditor();
    ShowWindow(editor_, SW_SHOW);
    if (GetFocus() == hwnd()) SetFocus(editor_);
  } else {
    const bool hadFocus = GetFocus() == editor_;
    const std::string text = Text();
    editable_ = false;
    ShowWindow(editor_, SW_HIDE);
    SetWindowTextW(editor_, L"");
    SetText(text);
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
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  si.nMax = static_cast<int>(lineStarts_.size()) - 1;
  si.nPage = static_cast<UINT>(VisibleLines());
  firstLine_ = std::clamp(firstLine_, 0, std::max(si.nMax - static_cast<int>(si.nPage) + 1, 0));
  si.nPos = firstLine_;
  SetScrollInfo(hwnd(), SB_VERT, &si, TRUE);
  si.nMax = widest_;
  si.nPage = static_cast<UINT>(std::max<int>(r.right, 0));
  scrollX_ = std::clamp(scrollX_, 0, std::max(widest_ - static_cast<int>(r.right) + 1, 0));
  si.nPos = scrollX_;
  SetScrollInfo(hwnd(), SB_HORZ, &si, TRUE);
}

void TextView::ScrollTo(int firstLine, int x) {
  RECT r;
  GetClientRect(hwnd(), &r);
  const int lines = static_cast<int>(lineStarts_.size());
  firstLine = std::clamp(firstLine, 0, std::max(lines - VisibleLines(), 0));
  x = std::clamp(x, 0, std::max(widest_ - static_cast<int>(r.right) + 1, 0));
  if (firstLine == firstLine_ && x == scrollX_) return;
  firstLine_ = firstLine;
  scrollX_ = x;
  SetScrollPos(hwnd(), SB_VERT, firstLine_, TRUE);
  SetScrollPos(hwnd(), SB_HORZ, scrollX_, TRUE);
  InvalidateRect(hwnd(), nullptr, FALSE);
}

void TextView::Scroll(int bar, WPARAM wp) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(hwnd(), bar, &si);
  const int line = bar == SB_VERT ? 1 : std::max(tabWidth_ / 8, 1) * 2;
  int pos = si.nPos;
  switch (LOWORD(wp)) {
    case SB_LINEUP:
      pos -= line;
      break;
    case SB_LINEDOWN:
      pos += line;
      break;
    case SB_PAGEUP:
      pos -= static_cast<int>(si.nPage);
      break;
    case SB_PAGEDOWN:
      pos += static_cast<int>(si.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      pos = si.nTrackPos;
      break;
    case SB_TOP:
      pos = 0;
      break;
    case SB_BOTTOM:
      pos = si.nMax;
      break;
  }
  if (bar == SB_VERT) {
    ScrollTo(pos, scrollX_);
  } else {
    ScrollTo(firstLine_, pos);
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
  for (int i = first; i < last; ++i) {
    const std::size_t start = lineStarts_[static_cast<std::size_t>(i)];
    std::size_t end = i + 1 < lines ? lineStarts_[static_cast<std::size_t>(i) + 1] - 1 : text_.size();
    if (end > start && text_[end - 1] == L'\r') --end;
    if (end <= start) continue;
    TabbedTextOutW(dc, x, (i - firstLine_) * lineHeight_, text_.data() + start, static_cast<int>(end - start),
                   1, &tabWidth_, x);
  }
  SelectObject(dc, old);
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
      if (editable_) SetFocus(editor_);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd());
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
      SetText(Narrow(lp ? reinterpret_cast<const wchar_t*>(lp) : L""));
      return TRUE;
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
