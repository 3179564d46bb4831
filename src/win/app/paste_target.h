// The window a paste goes to: found below our own or remembered from the front, brought back, and given the
// keys.
#pragma once

#include <windows.h>

namespace mirvane::win {

class PasteTarget {
 public:
  // What a paste remembers: the window, its thread and its focused control.
  struct State {
    HWND TargetWindow = nullptr;
    DWORD TargetThread = 0;
    HWND TargetFocus = nullptr;
  };

  // The first visible window below self in the stacking order that is not the taskbar.
  // self leaves the always-on-top band for the search and goes back to keepOnTop.
  void FindPasteTarget(HWND self, bool keepOnTop);
  // Remembers the window in front and its focused control; returns where a menu opens
  // for the position mode (0 at the caret, otherwise at the mouse).
  POINT RememberForeground(int positionMode);

  // Brings the target to the front, its focused control again when setCur, and with
  // autoPaste sends the paste keys once it takes the input.
  void Activate(bool setCur);
  void Paste(int pasteMode);

  const State& Saved() const { return state_; }
  void Restore(const State& state) { state_ = state; }
  HWND TargetWindow() const { return state_.TargetWindow; }

  // Exactly four key events, with no pause: a modifier the user still holds combines with them.
  static void SendPasteKeys(int pasteMode);

 private:
  State state_;
};

}  // namespace mirvane::win
