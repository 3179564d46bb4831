// The arithmetic every scrolled window shares: a scroll bar's range and page, and where a scroll request
// moves it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>

namespace mirvane::win {

// A position kept between the first unit and the last full page of a view `page` units high (or wide)
// over `count` units.
inline int ClampScrollPos(int pos, int count, int page) {
  return std::clamp(pos, 0, std::max(count - page, 0));
}

// Sets a window's scroll bar over `count` units (positions 0 to count - 1) shown `page` at a time, at pos
// clamped to the last full page, and returns that position. `flags` adds to the SIF_ mask, as
// SIF_DISABLENOSCROLL does for a bar that stays in sight while nothing scrolls.
int SetScrollBar(HWND hwnd, int bar, int count, int page, int pos, UINT flags = 0);

// Where a WM_HSCROLL or WM_VSCROLL request (its wParam) moves the window's scroll bar, a line being
// `line` units, clamped to the last full page. The thumb's place is taken from GetScrollInfo, which
// holds all 32 bits of it where the message's word holds 16. Empty when the bar cannot be read.
std::optional<int> ScrollRequestPos(HWND hwnd, int bar, WPARAM request, int line);

}  // namespace mirvane::win
