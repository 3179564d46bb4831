// The window to paste into, and the paste keystroke.
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "ui/text.h"

namespace mirvane::win {

// The first visible window below our own in the stacking order that is not the taskbar.
void TfrmMirva::FindPasteTarget() {
  SetTopMost(hwnd(), false);
  HWND w = hwnd();
  for (;;) {
    w = GetWindow(w, GW_HWNDNEXT);
    if (!w) break;
    wchar_t cls[256] = {};
    GetClassNameW(w, cls, 256);
    if (IsWindowVisible(w) && lstrcmpiW(cls, L"Shell_TrayWnd") != 0) break;
  }
  TargetWindow = w;
  TargetFocus = nullptr;
  SetTopMost(hwnd(), SendMessageW(toolBar_, TB_ISBUTTONCHECKED, kToMainTop, 0) != 0);
}

// Exactly four key events, with no pause: a modifier the user still holds combines with them.
void TfrmMirva::SendPasteKeys() {
  BYTE modifier = VK_CONTROL;
  BYTE key = static_cast<BYTE>(VkKeyScanA('V') & 0xFF);
  if (settings_.PasteMode != 0) {
    modifier = VK_SHIFT;
    key = VK_INSERT;
  }
  keybd_event(modifier, 0, 0, 0);
  keybd_event(key, 0, 0, 0);
  keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
  keybd_event(modifier, 0, KEYEVENTF_KEYUP, 0);
}

}  // namespace mirvane::win
