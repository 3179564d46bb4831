// A scroll bar's range and page, and the position a scroll request moves it to.
#include "ui/scroll_bar.h"

namespace mirvane::win {

// Keeps a scroll bar's position between 0 and the last full page. One function writes the bar; the
// other reads it and works out where a request leads without moving it, so the caller does the
// scrolling.
int SetScrollBar(HWND hwnd, int bar, int count, int page, int pos, UINT flags) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | flags;
  si.nMax = count - 1;
  si.nPage = static_cast<UINT>(std::max(page, 0));
  si.nPos = ClampScrollPos(pos, count, page);
  SetScrollInfo(hwnd, bar, &si, TRUE);
  return si.nPos;
}

std::optional<int> ScrollRequestPos(HWND hwnd, int bar, WPARAM request, int line) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(hwnd, bar, &si)) return std::nullopt;
  const int page = static_cast<int>(si.nPage);
  int pos = si.nPos;
  switch (LOWORD(request)) {
    case SB_LINEUP:
      pos -= line;
      break;
    case SB_LINEDOWN:
      pos += line;
      break;
    case SB_PAGEUP:
      pos -= page;
      break;
    case SB_PAGEDOWN:
      pos += page;
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      pos = si.nTrackPos;
      break;
    case SB_TOP:
      pos = si.nMin;
      break;
    case SB_BOTTOM:
      pos = si.nMax;
      break;
  }
  // Requests without a case, such as SB_ENDSCROLL, keep the current position. With nMax 99 and a
  // page of 20, SB_BOTTOM asks for 99 and gets 80.
  return ClampScrollPos(pos, si.nMax + 1, page);
}

}  // namespace mirvane::win
