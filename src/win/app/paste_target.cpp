// The paste target: which window gets a paste, how it is brought back to the front and when the keys go.
#include "app/paste_target.h"

#include "ui/window.h"

namespace mirvane::win {

namespace {

// Wine activates a window of another thread by a message to that thread: until it
// has run, the target has no focus and the keystroke lands on its frame and is lost.
// When the control that had the focus is known, the wait is for that control:
// the frame holds the focus for a moment before it hands it on.
// The wait is bounded, so a target that never takes the input still gets the keys.
void WaitUntilTargetTakesInput(HWND target, HWND focus) {
  const DWORD thread = target ? GetWindowThreadProcessId(target, nullptr) : 0;
  if (!thread || thread == GetCurrentThreadId()) return;
  for (int waited = 0; waited < 500; waited += 10) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread, &info)) return;
    const bool active = info.hwndFocus && (info.hwndActive == target || IsChild(target, info.hwndFocus));
    if (active && (!focus || !IsWindow(focus) || info.hwndFocus == focus)) break;
    Sleep(10);
  }
  // One round trip through the target's message loop: the activation it was
  // sent is handled before the keys arrive.
  SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 200, nullptr);
}

}  // namespace

void PasteTarget::FindPasteTarget(HWND self, bool keepOnTop) {
  SetTopMost(self, false);
  HWND w = self;
  for (;;) {
    w = GetWindow(w, GW_HWNDNEXT);
    if (!w) break;
    wchar_t cls[256] = {};
    GetClassNameW(w, cls, 256);
    if (IsWindowVisible(w) && lstrcmpiW(cls, L"Shell_TrayWnd") != 0) break;
  }
  state_.TargetWindow = w;
  state_.TargetThread = w ? GetWindowThreadProcessId(w, nullptr) : 0;
  state_.TargetFocus = nullptr;
  SetTopMost(self, keepOnTop);
}

POINT PasteTarget::RememberForeground(int positionMode) {
  state_.TargetWindow = GetForegroundWindow();
  state_.TargetThread = GetWindowThreadProcessId(state_.TargetWindow, nullptr);
  const DWORD self = GetCurrentThreadId();
  const bool attached = state_.TargetThread != self && AttachThreadInput(self, state_.TargetThread, TRUE);
  state_.TargetFocus = GetFocus();
  POINT p{};
  if (positionMode == 0) {
    // Programs that draw their own caret still report it here; the system
    // caret's position alone would be 0,0 for them.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(state_.TargetThread, &info) && info.hwndCaret && !IsRectEmpty(&info.rcCaret)) {
      p = POINT{info.rcCaret.left, info.rcCaret.top};
      ClientToScreen(info.hwndCaret, &p);
    } else {
      GetCaretPos(&p);
      ClientToScreen(state_.TargetFocus, &p);
    }
  } else {
    GetCursorPos(&p);
  }
  if (attached) AttachThreadInput(self, state_.TargetThread, FALSE);
  return p;
}

void PasteTarget::Activate(bool setCur) {
  SetForegroundWindow(state_.TargetWindow);
  if (setCur && state_.TargetFocus) {
    const DWORD self = GetCurrentThreadId();
    AttachThreadInput(self, state_.TargetThread, TRUE);
    SetForegroundWindow(state_.TargetWindow);
    SetFocus(state_.TargetFocus);
    AttachThreadInput(self, state_.TargetThread, FALSE);
  }
}

void PasteTarget::Paste(int pasteMode) {
  WaitUntilTargetTakesInput(state_.TargetWindow, state_.TargetFocus);
  SendPasteKeys(pasteMode);
}

void PasteTarget::SendPasteKeys(int pasteMode) {
  BYTE modifier = VK_CONTROL;
  BYTE key = static_cast<BYTE>(VkKeyScanA('V') & 0xFF);
  if (pasteMode != 0) {
    modifier = VK_SHIFT;
    key = VK_INSERT;
  }
  keybd_event(modifier, 0, 0, 0);
  keybd_event(key, 0, 0, 0);
  keybd_event(key, 0, KEYEVENTF_KEYUP, 0);
  keybd_event(modifier, 0, KEYEVENTF_KEYUP, 0);
}

}  // namespace mirvane::win
