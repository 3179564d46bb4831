// What assistive technology reads of the preview text: the read-only edit control it stands for.
#pragma once

#include <windows.h>

namespace mirvane::win {

// The answer to WM_GETOBJECT for the view's client area: the system's own object for the
// window, with the role, state and value of a read-only edit control; the value is the text
// the view gives through WM_GETTEXT. Other objects are the system's.
LRESULT TextViewAccessibleObject(HWND view, WPARAM wp, LPARAM lp);

}  // namespace mirvane::win
