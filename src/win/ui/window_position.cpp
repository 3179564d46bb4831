// Window rectangles in screen coordinates: the workspace offset of the window's monitor taken out.
#include "ui/window_position.h"

namespace mirvane::win {

RECT WorkspaceToScreen(const RECT& workspace, const RECT& monitorArea, const RECT& workArea) {
  const LONG dx = workArea.left - monitorArea.left;
  const LONG dy = workArea.top - monitorArea.top;
  return RECT{workspace.left + dx, workspace.top + dy, workspace.right + dx, workspace.bottom + dy};
}

RECT NormalRectOnScreen(const RECT& normalPosition, HWND hwnd) {
  // Tool windows get their placement in screen coordinates already.
  if (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) return normalPosition;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info)) return normalPosition;
  return WorkspaceToScreen(normalPosition, info.rcMonitor, info.rcWork);
}

}  // namespace mirvane::win
