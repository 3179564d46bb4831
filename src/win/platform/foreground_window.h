// The window in front, as the clipboard capture asks about it.
#pragma once

#include <windows.h>

#include <string>

#include "core/history/clipboard_capture.h"

namespace mirvane::win {

// Takes the foreground window when made (or the window given); a window that
// has gone meanwhile answers with empty texts.
class Win32ForegroundWindow : public ForegroundWindow {
 public:
  Win32ForegroundWindow() : window_(GetForegroundWindow()) {}
  explicit Win32ForegroundWindow(HWND window) : window_(window) {}

  std::string ClassName() override;
  std::string Title() override;  // at most 255 bytes, never a split character

 private:
  HWND window_;
};

}  // namespace mirvane::win
