// Dots per inch of a window, and the message font at that size.
#pragma once

#include <windows.h>

namespace mirvane::win {

// The window's DPI where the system knows it per window, else the screen's.
UINT DpiOf(HWND hwnd);
inline int ScaleForDpi(int px, UINT dpi) { return MulDiv(px, static_cast<int>(dpi), 96); }

// The system's message font, sized for the DPI; the caller owns it.
HFONT CreateMessageFont(UINT dpi);

}  // namespace mirvane::win
