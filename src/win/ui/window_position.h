// Window rectangles in screen coordinates, whatever state the window is in.
#pragma once

#include <windows.h>

namespace mirvane::win {

// GetWindowPlacement gives a top-level window's normal rectangle in workspace
// coordinates, which start at the work area of its monitor: with the taskbar at
// the top or left they differ from screen coordinates by the taskbar's size.
RECT WorkspaceToScreen(const RECT& workspace, const RECT& monitorArea, const RECT& workArea);

// The window's normal (restored) rectangle in screen coordinates, also while it is hidden or minimised.
RECT NormalRectOnScreen(const RECT& normalPosition, HWND hwnd);

}  // namespace mirvane::win
