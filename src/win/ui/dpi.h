// Dots per inch of a window, and the message font at that size.
#pragma once

#include <windows.h>

namespace mirvane::win {

// The window's DPI where the system knows it per window, else the screen's.
UINT DpiOf(HWND hwnd);
inline int ScaleForDpi(int px, UINT dpi) { return MulDiv(px, static_cast<int>(dpi), 96); }

// The system's message font, sized for the DPI; the caller owns it.
HFONT CreateMessageFont(UINT dpi);

// The metrics of a font (the stock GUI font for none) as the window draws it.
TEXTMETRICW FontMetricsOf(HWND window, HFONT font);
// The height a single-line field needs for the font it was given, at its DPI.
int FieldHeight(HWND field);

}  // namespace mirvane::win
