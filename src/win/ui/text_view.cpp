// The preview text: lines indexed once, only the visible ones drawn; an edit control while editing.
#include "ui/text_view.h"

#include <imm.h>
#include <windowsx.h>

#include <algorithm>

#include "platform/win32_clipboard.h"
#include "ui/application.h"
#include "ui/handles.h"
#include "ui/scroll_bar.h"
#include "ui/text.h"
#include "ui/text_view_accessible.h"

namespace mirvane::win {

namespace {

// Draws a text from one UTF-16 buffer and an index of line starts, so painting touches just the
// lines in view. It has three states: read-only, editing in a child edit control, and editing in
// the view itself (selfEditing_) when TooBigForEditor says so. While the child edits, it holds the
// current text and text_ is out of date. In the view's own editing, keys, typed characters, paste
// and menu commands change the text through Replace, which keeps index, undo record, caret and
// scroll bars in step and then tells the parent. Positions are indexes of UTF-16 units.
constexpr int kMargin = 2;
// Without WS_VISIBLE the control stays hidden until SetEditable has filled and placed it.
// ES_NOHIDESEL keeps its selection drawn while the focus is elsewhere.
constexpr DWORD kEditorStyle = WS_CHILD | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN |
                               ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL;

// The caret as wide as the user set it for every text.
int CaretWidth() {
  // The 1 stands if the query fails.
  DWORD width = 1;
  SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &width, 0);
  return std::max<int>(static_cast<int>(width), 1);
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Words for Ctrl and the arrows: runs of letters and digits, of kana, of kanji, or of other marks.
int CharClass(wchar_t c) {
  // The ideographic space counts as a blank, so Ctrl and an arrow skip it like an ordinary space.
  if (c == L' ' || c == L'\t' || c == 0x3000) return 0;
  if (c == L'\r' || c == L'\n') return 1;
  // Kana and kanji count as alphabetic too, so without the bound they would fall into this class.
  // Full-width letters lie above it and end up in class 6.
  if (IsCharAlphaNumericW(c) && c < 0x3000) return 2;
  if (c >= 0x3040 && c <= 0x309F) return 3;
  if ((c >= 0x30A0 && c <= 0x30FF) || (c >= 0xFF66 && c <= 0xFF9F)) return 4;
  if (c >= 0x4E00 && c <= 0x9FFF) return 5;
  return 6;
}

}  // namespace

TextView::TextView() = default;
TextView::~TextView() = default;

void TextView::Create(HWND parent, int id) {
  CreateWindowObject(WindowClass{L"TMemoPreview", CS_DBLCLKS, nullptr},
                     WS_CHILD | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | WS_CLIPCHILDREN | ES_READONLY,
                     WS_EX_CLIENTEDGE, "", parent, 0, 0, 0, 0);
  // NotifyParent and the forwarded WM_COMMAND read this id back with GetDlgCtrlID.
  SetWindowLongPtrW(hwnd(), GWLP_ID, id);
  editor_ = CreateWindowExW(0, L"EDIT", L"", kEditorStyle, 0, 0, 0, 0, hwnd(), nullptr,
                            Application::Instance(), nullptr);
  // Zero asks for the largest limit the control supports; its default is far smaller.
  SendMessageW(editor_, EM_SETLIMITTEXT, 0, 0);
  // The order counts: IndexLines measures with the widths loaded here, and UpdateScrollBars needs
  // the line count and the widest line.
  MeasureFont();
  IndexLines();
  UpdateScrollBars();
}

// The font is borrowed: the raw handle is kept and selected at each paint, so the caller must keep
// it alive. Null means the stock GUI font.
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
  // Line height and tab width both serve as divisors, so they stay at least 1 even if the metrics
  // come back as zero.
  lineHeight_ = std::max<int>(tm.tmHeight + tm.tmExternalLeading, 1);
  // The edit control's tab stops: every 32 dialog units, that is 8 average characters.
  tabWidth_ = std::max<int>(8 * tm.tmAveCharWidth, 1);
  // One entry for each UTF-16 unit, so a wchar_t indexes the table without a bounds check. If the
  // bulk query fails, the average width stands for all of them.
  charWidths_.assign(0x10000, tm.tmAveCharWidth);
  if (!GetCharWidth32W(dc, 0, 0xFFFF, charWidths_.data())) charWidths_.assign(0x10000, tm.tmAveCharWidth);
  SelectObject(dc, old);
  ReleaseDC(hwnd(), dc);
}

void TextView::SetText(std::string_view cp932) { SetWideText(Wide(cp932)); }

// Replaces the whole text and resets caret, selection, scroll position and undo. While the edit
// control is editing, the text goes to that control instead and text_ stays as it was.
void TextView::SetWideText(std::wstring text) {
  if (editable_ && !selfEditing_) {
    SetWindowTextW(editor_, text.c_str());
    return;
  }
  undo_.reset();
  typing_ = false;
  // -1 means no remembered column; EditKey measures one at the next vertical move.
  caretX_ = -1;
  text_ = std::move(text);
  firstLine_ = 0;
  scrollX_ = 0;
  anchor_ = 0;
  caret_ = 0;
  selecting_ = false;
  IndexLines();
  UpdateScrollBars();
  if (selfEditing_ && GetFocus() == hwnd()) PlaceCaret();
  InvalidateRect(hwnd(), nullptr, TRUE);
}

// Characters code page 932 lacks are lost here; WideText keeps them.
std::string TextView::Text() const { return Narrow(WideText()); }

std::wstring TextView::WideText() const {
  if (!editable_ || selfEditing_) return text_;
  const int n = GetWindowTextLengthW(editor_);
  // Room for the terminator GetWindowTextW writes: 5 characters need 6 units, and the returned
  // count of 5 then cuts the null off.
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(editor_, text.data(), n + 1), 0)));
  return text;
}

std::size_t TextView::Length() const {
  return editable_ && !selfEditing_ ? static_cast<std::size_t>(GetWindowTextLengthW(editor_)) : text_.size();
}

void TextView::SetEditable(bool editable) {
  // A repeated call leaves at once, so it does not disturb an edit in progress, its undo record or
  // its modified mark.
  if (editable == editable_) return;
  const bool focused = GetFocus() == hwnd() || GetFocus() == editor_;
  if (editable && TooBigForEditor(lineStarts_.size(), text_.size())) {
    editable_ = true;
    selfEditing_ = true;
    modified_ = false;
    undo_.reset();
    typing_ = false;
    caretX_ = -1;
    // A selection made while reading is dropped; editing begins at its caret end.
    anchor_ = caret_ = std::min(caret_, text_.size());
    SetWindowLongPtrW(hwnd(), GWL_STYLE, GetWindowLongPtrW(hwnd(), GWL_STYLE) & ~ES_READONLY);
    // The system has one caret, meant for the window with the focus. Without the focus,
    // WM_SETFOCUS creates it later.
    if (focused) {
      CreateCaret(hwnd(), nullptr, CaretWidth(), lineHeight_);
      PlaceCaret();
      ShowCaret(hwnd());
    }
  } else if (editable) {
    // The edit control measures every line of what it is given: a wait for the biggest it takes.
    const HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SetWindowTextW(editor_, text_.c_str());
    SetCursor(old);
    // Loading the text is no change by the user, so Modified starts out false.
    SendMessageW(editor_, EM_SETMODIFY, FALSE, 0);
    editable_ = true;
    // The view's size changes do not reach the control while it is hidden, so it is fitted before
    // it appears.
    PlaceEditor();
    ShowWindow(editor_, SW_SHOW);
    if (GetFocus() == hwnd()) SetFocus(editor_);
  } else if (selfEditing_) {
    // text_ already holds the edits, so only the state changes; scroll position and selection stay
    // as they are.
    editable_ = false;
    selfEditing_ = false;
    modified_ = false;
    undo_.reset();
    SetWindowLongPtrW(hwnd(), GWL_STYLE, GetWindowLongPtrW(hwnd(), GWL_STYLE) | ES_READONLY);
    if (focused) DestroyCaret();
  } else {
    // Asked before the control is hidden, since hiding it can move the focus.
    const bool hadFocus = GetFocus() == editor_;
    // Taken as the system holds it: characters code page 932 lacks stay on show.
    std::wstring text = WideText();
    // This must stand between the two calls: WideText above still has to read the control, while
    // SetWideText below has to fill text_ and not the control.
    editable_ = false;
    ShowWindow(editor_, SW_HIDE);
    SetWindowTextW(editor_, L"");
    SetWideText(std::move(text));
    if (hadFocus) SetFocus(hwnd());
  }
  UpdateScrollBars();
  InvalidateRect(hwnd(), nullptr, TRUE);
}

bool TextView::Modified() const {
  // The two ways of editing keep separate marks: Replace sets modified_, and the edit control has
  // its own. A read-only text counts as unmodified.
  if (selfEditing_) return editable_ && modified_;
  return editable_ && SendMessageW(editor_, EM_GETMODIFY, 0, 0) != 0;
}

void TextView::SetModified(bool modified) {
  // Both marks are set, so the caller need not know which way of editing is active.
  modified_ = modified;
  SendMessageW(editor_, EM_SETMODIFY, modified, 0);
}

// The colour shows in the read-only state; Paint ignores it in the view's own editing, and
// WM_CTLCOLOREDIT colours the edit control.
void TextView::SetBlue(bool blue) {
  blue_ = blue;
  InvalidateRect(hwnd(), nullptr, TRUE);
}

// Where a character drawn at width ends: tabs go to the next stop. Line ends take no room.
int TextView::Advance(int width, wchar_t c) const {
  // With a tabWidth_ of 48, a tab at 50 ends at 96, and so does one at 48: a tab takes up some
  // room even when it starts on a stop.
  if (c == L'\t') return (width / tabWidth_ + 1) * tabWidth_;
  if (c == L'\r' || c == L'\n') return width;
  return width + (charWidths_.empty() ? 8 : charWidths_[c]);
}

// The index holds at least the 0 of the first line, so an empty text still has one line and LineOf
// finds an answer. The text "a\r\nb" gives the starts 0 and 3.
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
    } else {
      width = Advance(width, c);
    }
  }
  // The last line has no line feed to close it, so its width is counted here.
  widest_ = std::max(widest_, width) + 2 * kMargin;
}

int TextView::VisibleLines() const {
  RECT r;
  GetClientRect(hwnd(), &r);
  // Whole lines only, so a page or a caret move does not count a half-shown bottom line: a client
  // 100 high with 16-pixel lines gives 6.
  return std::max<int>(r.bottom / lineHeight_, 1);
}

void TextView::UpdateScrollBars() {
  if (editable_ && !selfEditing_) {
    // The edit control covers the client area and brings its own scroll bars.
    ShowScrollBar(hwnd(), SB_BOTH, FALSE);
    PlaceEditor();
    return;
  }
  RECT r;
  GetClientRect(hwnd(), &r);
  // The clamped positions are stored back, so the view moves up or left when the text has shrunk
  // or the window has grown.
  firstLine_ = SetScrollBar(hwnd(), SB_VERT, static_cast<int>(lineStarts_.size()), VisibleLines(), firstLine_,
                            SIF_DISABLENOSCROLL);
  scrollX_ = SetScrollBar(hwnd(), SB_HORZ, widest_ + 1, r.right, scrollX_, SIF_DISABLENOSCROLL);
}

void TextView::ScrollTo(int firstLine, int x) {
  RECT r;
  GetClientRect(hwnd(), &r);
  // The counts must match those in UpdateScrollBars, or the bar and the text would disagree on the
  // farthest position.
  firstLine = ClampScrollPos(firstLine, static_cast<int>(lineStarts_.size()), VisibleLines());
  x = ClampScrollPos(x, widest_ + 1, r.right);
  if (firstLine == firstLine_ && x == scrollX_) return;
  firstLine_ = firstLine;
  scrollX_ = x;
  SetScrollPos(hwnd(), SB_VERT, firstLine_, TRUE);
  SetScrollPos(hwnd(), SB_HORZ, scrollX_, TRUE);
  InvalidateRect(hwnd(), nullptr, FALSE);
  // The system caret does not move with the repainted text, so it is set again.
  if (selfEditing_ && GetFocus() == hwnd()) PlaceCaret();
}

void TextView::Scroll(int bar, WPARAM wp) {
  // tabWidth_ / 8 gives back the average character width, so a horizontal step is about two
  // characters and a vertical one is one line.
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
  // Edited in the window colours, as the edit control shows a text; read-only in the menu's.
  FillRect(dc, &dirty, GetSysColorBrush(selfEditing_ ? COLOR_WINDOW : COLOR_MENU));
  const HGDIOBJ old = SelectObject(dc, font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, blue_ && !selfEditing_ ? RGB(0, 0, 255) : GetSysColor(COLOR_WINDOWTEXT));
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
    // For a line from 10 to 20 and a selection from 14 to 30 the cuts are 10, 14, 20, 20: four
    // plain characters, six selected ones and an empty run. A line outside the selection leaves
    // the middle run empty.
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
      // The low word is the drawn width, tabs included, so the next run starts where this one
      // ended.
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
  // Integer division rounds toward zero, so places above the client are counted apart: with
  // 16-pixel lines, y from -1 to -16 is one line up and -17 is two.
  const int line =
      std::clamp(firstLine_ + (y < 0 ? -1 - (-y - 1) / lineHeight_ : y / lineHeight_), 0, lines - 1);
  return PositionInLine(line, x - kMargin + scrollX_);
}

// Does not scroll, so selecting all leaves the view where it is. Clearing typing_ makes the next
// typed character start a new undo record.
void TextView::Select(std::size_t anchor, std::size_t caret) {
  anchor_ = std::min(anchor, text_.size());
  caret_ = std::min(caret, text_.size());
  caretX_ = -1;
  typing_ = false;
  InvalidateRect(hwnd(), nullptr, FALSE);
  if (selfEditing_ && GetFocus() == hwnd()) PlaceCaret();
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
  // Measured after the scrolling above, so the selection reaches into the line that has just come
  // into view.
  const std::size_t caret = PositionAt(x, y);
  if (caret == caret_) return;
  caret_ = caret;
  caretX_ = -1;
  typing_ = false;
  InvalidateRect(hwnd(), nullptr, FALSE);
  if (selfEditing_) PlaceCaret();
}

void TextView::CopySelection() {
  if (editable_ && !selfEditing_) {
    SendMessageW(editor_, WM_COPY, 0, 0);
    return;
  }
  const std::size_t from = SelectionStart();
  const std::size_t to = SelectionEnd();
  // An empty selection leaves the clipboard as it is.
  if (to <= from) return;
  // One more unit for the terminator; the clipboard takes only movable blocks.
  UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, (to - from + 1) * sizeof(wchar_t)));
  if (!block) return;
  {
    // The scope ends the lock before the block is handed over, since SetClipboardData expects it
    // unlocked.
    const GlobalLock lock(block.get());
    auto* out = static_cast<wchar_t*>(lock.get());
    if (!out) return;
    std::copy(text_.begin() + static_cast<std::ptrdiff_t>(from),
              text_.begin() + static_cast<std::ptrdiff_t>(to), out);
    out[to - from] = L'\0';
  }
  if (!OpenClipboard(hwnd())) return;
  EmptyOpenClipboard();
  // The clipboard owns the block once it took it.
  if (SetClipboardData(CF_UNICODETEXT, block.get())) block.release();
  CloseClipboard();
}

// ---- Editing a text too big for the edit control ----

int TextView::LineWidth(std::size_t from, std::size_t to) const {
  // from has to be a line's start: the width counts from 0 there, and tab stops depend on it.
  int width = 0;
  for (std::size_t i = from; i < to; ++i) width = Advance(width, text_[i]);
  return width;
}

// The text between from and to becomes text; the lines after it move by the difference and
// only the changed lines are measured again.
void TextView::Replace(std::size_t from, std::size_t to, std::wstring_view text, bool typing) {
  from = std::min(from, text_.size());
  to = std::clamp(to, from, text_.size());
  if (from == to && text.empty()) return;
  // Typing joins the last record only if it replaces nothing and goes on exactly where that
  // insertion ended. "a", "b" and "c" typed at 10 become one record, and one undo removes all
  // three.
  if (typing && typing_ && undo_ && to == from && undo_->at + undo_->inserted.size() == from) {
    undo_->inserted.append(text);
  } else {
    undo_ = Change{from, text_.substr(from, to - from), std::wstring(text)};
  }
  typing_ = typing;
  // Both lines are looked up before text_ changes, while the index still matches it.
  const int firstLine = LineOf(from);
  const int lastLine = LineOf(to);
  text_.replace(from, to - from, text);
  const auto delta = static_cast<std::int64_t>(text.size()) - static_cast<std::int64_t>(to - from);
  std::vector<std::uint32_t> added;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'\n') added.push_back(static_cast<std::uint32_t>(from + i + 1));
  }
  const auto first = lineStarts_.begin() + firstLine + 1;
  // The breaks before these starts lay in the replaced range. Take "ab\ncd\nef" with starts 0, 3,
  // 6 and put "X\nYZ" in place of 1 to 4: the 3 goes, the 6 moves by one to 7, and a new 3 comes
  // in, giving 0, 3, 7.
  lineStarts_.erase(first, lineStarts_.begin() + lastLine + 1);
  for (auto it = lineStarts_.begin() + firstLine + 1; it != lineStarts_.end(); ++it)
    *it = static_cast<std::uint32_t>(*it + delta);
  lineStarts_.insert(lineStarts_.begin() + firstLine + 1, added.begin(), added.end());
  // The widest line only grows while editing; a bar a little too long until the next text is harmless.
  for (int line = firstLine; line <= firstLine + static_cast<int>(added.size()); ++line) {
    widest_ = std::max(widest_,
                       LineWidth(lineStarts_[static_cast<std::size_t>(line)], LineEnd(line)) + 2 * kMargin);
  }
  anchor_ = caret_ = from + text.size();
  caretX_ = -1;
  modified_ = true;
  // The bars get their new range first, since SetScrollPos in ScrollTo is held to the range the
  // bar has.
  UpdateScrollBars();
  ScrollToCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  // Sent last: the parent's handler runs before this returns and may ask for the text, which by
  // now agrees with index and caret.
  NotifyParent(EN_CHANGE);
}

// As the edit control's undo: the last change reversed, and undo again puts it back.
void TextView::Undo() {
  if (!undo_) return;
  // A copy, because Replace overwrites undo_ while it is still reading the text passed in.
  const Change change = *undo_;
  Replace(change.at, change.at + change.inserted.size(), change.removed, false);
  undo_ = Change{change.at, change.inserted, change.removed};
  // The restored text is shown selected; Replace had left the caret behind it.
  anchor_ = change.at;
  caret_ = change.at + change.removed.size();
  InvalidateRect(hwnd(), nullptr, FALSE);
  PlaceCaret();
}

std::size_t TextView::NextPosition(std::size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  // A line break is one step, as it is one key.
  if (text_[pos] == L'\r' && pos + 1 < text_.size() && text_[pos + 1] == L'\n') return pos + 2;
  // A surrogate pair is one step, so neither the caret nor Delete lands between its halves.
  if (IsHighSurrogate(text_[pos]) && pos + 1 < text_.size() && IsLowSurrogate(text_[pos + 1])) return pos + 2;
  return pos + 1;
}

std::size_t TextView::PreviousPosition(std::size_t pos) const {
  if (pos == 0) return 0;
  if (pos >= 2 && text_[pos - 1] == L'\n' && text_[pos - 2] == L'\r') return pos - 2;
  if (pos >= 2 && IsLowSurrogate(text_[pos - 1]) && IsHighSurrogate(text_[pos - 2])) return pos - 2;
  return pos - 1;
}

// Forward skips the run at pos and the blanks after it; backward skips blanks first and then the
// run. In "ab  cd" forward from 0 gives 4, and backward from 4 gives 0.
std::size_t TextView::WordPosition(std::size_t pos, bool forward) const {
  if (forward) {
    if (pos >= text_.size()) return text_.size();
    const int cls = CharClass(text_[pos]);
    // A line break is a step of its own and does not merge with the words around it.
    if (cls == 1) return NextPosition(pos);
    while (pos < text_.size() && CharClass(text_[pos]) == cls) ++pos;
    while (pos < text_.size() && CharClass(text_[pos]) == 0) ++pos;
    return pos;
  }
  if (pos == 0) return 0;
  if (CharClass(text_[pos - 1]) == 1) return PreviousPosition(pos);
  while (pos > 0 && CharClass(text_[pos - 1]) == 0) --pos;
  if (pos == 0) return 0;
  const int cls = CharClass(text_[pos - 1]);
  while (pos > 0 && CharClass(text_[pos - 1]) == cls) --pos;
  return pos;
}

std::size_t TextView::PositionInLine(int line, int x) const {
  // EditKey may ask for a line above the first or below the last; it gets the nearest one.
  line = std::clamp(line, 0, static_cast<int>(lineStarts_.size()) - 1);
  const std::size_t start = lineStarts_[static_cast<std::size_t>(line)];
  const std::size_t end = LineEnd(line);
  int width = 0;
  for (std::size_t i = start; i < end; ++i) {
    const int next = Advance(width, text_[i]);
    // The nearer edge wins. With characters 10 wide, x 14 falls before the second character and
    // gives index 1, while 15 gives 2.
    if (x < (width + next) / 2) return i;
    width = next;
  }
  return end;
}

void TextView::MoveCaret(std::size_t pos, bool extend) {
  caret_ = std::min(pos, text_.size());
  // Without extend the anchor follows the caret, which drops the selection.
  if (!extend) anchor_ = caret_;
  typing_ = false;
  ScrollToCaret();
  InvalidateRect(hwnd(), nullptr, FALSE);
  // ScrollTo returns early when nothing scrolls, so the caret is placed here as well.
  PlaceCaret();
}

void TextView::ScrollToCaret() {
  RECT r;
  GetClientRect(hwnd(), &r);
  const int line = LineOf(caret_);
  const int x = LineWidth(lineStarts_[static_cast<std::size_t>(line)], caret_);
  int first = firstLine_;
  if (line < first) first = line;
  if (line >= first + VisibleLines()) first = line - VisibleLines() + 1;
  int left = scrollX_;
  const int width = std::max<int>(r.right - 2 * kMargin, 1);
  // Sideways the view jumps by a third of its width beyond the caret, so typing on does not scroll
  // at each character. With a width of 300 and scrollX_ 0, a caret at 400 moves the view to 200.
  if (x < left) left = std::max(x - width / 3, 0);
  if (x > left + width - CaretWidth()) left = x - width + width / 3;
  ScrollTo(first, left);
}

// The system caret where the text's caret is, and the input method's window beside it.
void TextView::PlaceCaret() {
  if (!selfEditing_) return;
  const int line = LineOf(caret_);
  POINT at{kMargin - scrollX_ + LineWidth(lineStarts_[static_cast<std::size_t>(line)], caret_),
           (line - firstLine_) * lineHeight_};
  SetCaretPos(at.x, at.y);
  if (HIMC imc = ImmGetContext(hwnd())) {
    COMPOSITIONFORM form{};
    form.dwStyle = CFS_POINT;
    form.ptCurrentPos = at;
    ImmSetCompositionWindow(imc, &form);
    // The input method draws its unfinished text in the view's font, so it matches the text around
    // it.
    LOGFONTW font{};
    if (GetObjectW(font_ ? font_ : GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font))
      ImmSetCompositionFontW(imc, &font);
    ImmReleaseContext(hwnd(), imc);
  }
}

void TextView::Paste() {
  if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(hwnd())) return;
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    const GlobalLock lock(data);
    if (const auto* chars = static_cast<const wchar_t*>(lock.get())) {
      // The search stops at the block's size, so a text without a terminator does not read past
      // its end.
      const std::size_t units = GlobalSize(data) / sizeof(wchar_t);
      text.assign(chars, std::find(chars, chars + units, L'\0'));
    }
  }
  // Closed before Replace, whose EN_CHANGE runs the parent's handler.
  CloseClipboard();
  Replace(SelectionStart(), SelectionEnd(), text, false);
}

// The keys that move, select and delete; true when the key was one.
bool TextView::EditKey(WPARAM key) {
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const int line = LineOf(caret_);
  const auto columnX = [&] {
    // Kept over a run of vertical moves, so the caret returns to its column after passing a
    // shorter line.
    if (caretX_ < 0) caretX_ = LineWidth(lineStarts_[static_cast<std::size_t>(line)], caret_);
    return caretX_;
  };
  const auto toLine = [&](int target) {
    const int x = columnX();
    MoveCaret(PositionInLine(target, x), shift);
    caretX_ = x;
  };
  // With Shift held as well, the keys go to the second switch, where Ctrl moves by words and Shift
  // extends the selection.
  if (ctrl && !shift) {
    switch (key) {
      case 'A':
        Select(0, text_.size());
        return true;
      case 'C':
      case VK_INSERT:
        CopySelection();
        return true;
      case 'X':
        CopySelection();
        Replace(SelectionStart(), SelectionEnd(), L"", false);
        return true;
      case 'V':
        Paste();
        return true;
      case 'Z':
        Undo();
        return true;
    }
  }
  switch (key) {
    case VK_LEFT:
      // With a selection and no Shift, the arrow just drops it and puts the caret at the end it
      // points to.
      if (!shift && SelectionEnd() > SelectionStart()) {
        MoveCaret(SelectionStart(), false);
      } else {
        MoveCaret(ctrl ? WordPosition(caret_, false) : PreviousPosition(caret_), shift);
      }
      return true;
    case VK_RIGHT:
      if (!shift && SelectionEnd() > SelectionStart()) {
        MoveCaret(SelectionEnd(), false);
      } else {
        MoveCaret(ctrl ? WordPosition(caret_, true) : NextPosition(caret_), shift);
      }
      return true;
    case VK_UP:
      toLine(line - 1);
      return true;
    case VK_DOWN:
      toLine(line + 1);
      return true;
    case VK_PRIOR:
      // The view scrolls first and the caret follows by as many lines, so away from the text's
      // ends it keeps its row in the window.
      ScrollTo(firstLine_ - VisibleLines(), scrollX_);
      toLine(line - VisibleLines());
      return true;
    case VK_NEXT:
      ScrollTo(firstLine_ + VisibleLines(), scrollX_);
      toLine(line + VisibleLines());
      return true;
    case VK_HOME:
      MoveCaret(ctrl ? 0 : lineStarts_[static_cast<std::size_t>(line)], shift);
      return true;
    case VK_END:
      MoveCaret(ctrl ? text_.size() : LineEnd(line), shift);
      return true;
    case VK_DELETE:
      if (shift && SelectionEnd() > SelectionStart()) CopySelection();
      if (SelectionEnd() > SelectionStart()) {
        Replace(SelectionStart(), SelectionEnd(), L"", false);
      } else if (caret_ < text_.size()) {
        Replace(caret_, ctrl ? WordPosition(caret_, true) : NextPosition(caret_), L"", false);
      }
      return true;
    case VK_INSERT:
      if (shift) Paste();
      // Insert alone is not taken, so WM_KEYDOWN goes on with it.
      return shift;
  }
  return false;
}

// Typed characters, committed input included: Enter breaks the line as the text does, Backspace
// takes the character before; other control characters are the keys' business.
void TextView::EditChar(wchar_t c) {
  if (c == L'\b') {
    if (SelectionEnd() > SelectionStart()) {
      Replace(SelectionStart(), SelectionEnd(), L"", false);
    } else if (caret_ > 0) {
      Replace(PreviousPosition(caret_), caret_, L"", false);
    }
    return;
  }
  if (c == L'\r') {
    // Enter counts as typing, so several typed lines can be undone in one go; deletions pass false
    // and get records of their own.
    Replace(SelectionStart(), SelectionEnd(), L"\r\n", true);
    return;
  }
  // Ctrl with a letter also arrives as a character, Ctrl+C as 3 for example; EditKey has already
  // acted on the key, and the code must not end up in the text.
  if (c < 0x20 && c != L'\t') return;
  Replace(SelectionStart(), SelectionEnd(), std::wstring_view(&c, 1), true);
}

// The edit control's own menu; read-only, as far as a read-only text has a use for it.
void TextView::ShowContextMenu(POINT screen) {
  // Opened from the keyboard, WM_CONTEXTMENU carries -1, -1 instead of a place, so the menu goes
  // to the view's corner.
  if (screen.x == -1 && screen.y == -1) {
    screen = POINT{kMargin, kMargin};
    ClientToScreen(hwnd(), &screen);
  }
  const bool selected = SelectionEnd() > SelectionStart();
  // Ids start at 1 because TrackPopupMenu returns 0 when the menu is closed without a choice.
  enum : UINT { kUndo = 1, kCut, kCopy, kPaste, kDelete, kSelectAll };
  UniqueMenu menu(CreatePopupMenu());
  const auto add = [&](UINT id, const char* caption, bool on) {
    AppendMenuW(menu.get(), MF_STRING | (on ? 0 : MF_GRAYED), id, Wide(caption).c_str());
  };
  if (selfEditing_) {
    add(kUndo, "元に戻す(&U)", undo_.has_value());
    AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
    add(kCut, "切り取り(&T)", selected);
  }
  add(kCopy, "コピー(&C)", selected);
  if (selfEditing_) {
    add(kPaste, "貼り付け(&P)", IsClipboardFormatAvailable(CF_UNICODETEXT) != 0);
    add(kDelete, "削除(&D)", selected);
  }
  AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
  add(kSelectAll, "すべて選択(&A)", !text_.empty());
  // The choice comes back as the return value; as a WM_COMMAND, it would be passed on to the
  // parent by HandleMessage.
  switch (TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, screen.x, screen.y, 0,
                         hwnd(), nullptr)) {
    case kUndo:
      Undo();
      break;
    case kCut:
      CopySelection();
      Replace(SelectionStart(), SelectionEnd(), L"", false);
      break;
    case kCopy:
      CopySelection();
      break;
    case kPaste:
      Paste();
      break;
    case kDelete:
      Replace(SelectionStart(), SelectionEnd(), L"", false);
      break;
    case kSelectAll:
      Select(0, text_.size());
      break;
  }
}

void TextView::NotifyParent(WORD code) {
  // Built like an edit control's notification: the code in the high word, the view's id in the low
  // word and its handle in lParam.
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
      // Begun and ended even when the edit control shows the text: otherwise the area would stay
      // invalid and WM_PAINT would keep coming.
      HDC dc = BeginPaint(hwnd(), &ps);
      if (!editable_ || selfEditing_) Paint(dc, ps.rcPaint);
      EndPaint(hwnd(), &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Paint fills the background itself; erasing it first would flicker.
      return 1;
    case WM_SIZE:
      UpdateScrollBars();
      if (editable_ && !selfEditing_) PlaceEditor();
      return 0;
    case WM_VSCROLL:
      Scroll(SB_VERT, wp);
      return 0;
    case WM_HSCROLL:
      Scroll(SB_HORZ, wp);
      return 0;
    case WM_MOUSEWHEEL:
      // Multiplied before the division, so part of a notch counts too: a delta of 120 scrolls up
      // three lines and one of 40 a single line.
      ScrollTo(firstLine_ - 3 * GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA, scrollX_);
      return 0;
    case WM_SETFOCUS:
      if (editable_ && !selfEditing_) {
        SetFocus(editor_);
      } else {
        if (selfEditing_) {
          CreateCaret(hwnd(), nullptr, CaretWidth(), lineHeight_);
          PlaceCaret();
          ShowCaret(hwnd());
        }
        // The input method is on in the preview, as in the edit control it stands for.
        NotifyParent(EN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      if (selfEditing_) DestroyCaret();
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd());
      if (editable_ && !selfEditing_) return 0;
      const std::size_t pos = PositionAt(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      // Shift keeps the old anchor, so the click extends the selection.
      if (!(wp & MK_SHIFT)) anchor_ = pos;
      caret_ = pos;
      caretX_ = -1;
      typing_ = false;
      selecting_ = true;
      // With the capture, mouse moves outside the view still arrive, which DragTo needs for
      // scrolling past an edge.
      SetCapture(hwnd());
      InvalidateRect(hwnd(), nullptr, FALSE);
      PlaceCaret();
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
      // The capture can be taken away in mid-drag; without this, later moves with no button held
      // would go on selecting.
      selecting_ = false;
      return 0;
    case WM_CONTEXTMENU:
      if (editable_ && !selfEditing_) break;
      ShowContextMenu(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      return 0;
    case WM_COPY:
      CopySelection();
      return 0;
    case WM_CUT:
    case WM_CLEAR:
      // A read-only text must not change, so the message goes on to Default.
      if (!selfEditing_) break;
      if (msg == WM_CUT) CopySelection();
      Replace(SelectionStart(), SelectionEnd(), L"", false);
      return 0;
    case WM_PASTE:
      if (!selfEditing_) break;
      Paste();
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      if (!selfEditing_) break;
      Undo();
      return TRUE;
    case WM_CHAR:
      if (!selfEditing_) break;
      EditChar(static_cast<wchar_t>(wp));
      return 0;
    case WM_LBUTTONDBLCLK:
      if (onDblClick) onDblClick();
      return 0;
    case WM_GETDLGCODE:
      // Tabs and arrows belong to the text, as in the edit control it stands for.
      return DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_KEYDOWN: {
      // In the view's own editing the keys move the caret; those EditKey leaves, and all keys in a
      // read-only text, are handled below, where arrows scroll.
      if (selfEditing_ && EditKey(wp)) return 0;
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
          // The line count lies beyond the last full page; ScrollTo clamps it.
          ScrollTo(ctrl ? static_cast<int>(lineStarts_.size()) : firstLine_, scrollX_);
          return 0;
      }
      break;
    }
    // The view answers for its text as the edit control it stands for would, so tools that
    // read controls through window messages see it.
    case WM_GETTEXTLENGTH:
      return editable_ && !selfEditing_ ? SendMessageW(editor_, msg, wp, lp)
                                        : static_cast<LRESULT>(text_.size());
    case WM_GETTEXT: {
      if (editable_ && !selfEditing_) return SendMessageW(editor_, msg, wp, lp);
      // Without this check, wp - 1 would wrap round to a huge count.
      if (wp == 0) return 0;
      // wp counts the terminator, so a buffer of 10 takes at most 9 units of text.
      const std::size_t n = std::min<std::size_t>(text_.size(), wp - 1);
      auto* out = reinterpret_cast<wchar_t*>(lp);
      std::copy_n(text_.data(), n, out);
      out[n] = L'\0';
      return static_cast<LRESULT>(n);
    }
    case WM_SETTEXT:
      // SetWideText passes the text on to the edit control while that one is editing.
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
