// Helpers of the dialog tests: a script run inside a modal loop, and the layout check.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/dialog.h"
#include "ui/window.h"

namespace mirvane::win {

// Runs one step a timer tick inside whatever modal loop is running, so a step
// that blocks in a message box lets the next step run inside the box's loop.
// Once the steps are done, a dialog left open is closed and the test fails.
class ModalScript {
 public:
  ModalScript(HWND dialog, std::vector<std::function<void()>> steps)
      : dialog_(dialog), steps_(std::move(steps)) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 20, &ModalScript::Tick);
  }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;
  ~ModalScript() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  bool Finished() const { return next_ == steps_.size(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ModalScript* self = current_;
    if (!self) return;
    if (self->next_ < self->steps_.size()) {
      self->steps_[self->next_++]();
    } else if (++self->idle_ == 25 && IsWindowVisible(self->dialog_)) {
      ADD_FAILURE() << "the dialog was left open";
      PostMessageW(self->dialog_, WM_CLOSE, 0, 0);
    }
  }

  static inline ModalScript* current_ = nullptr;
  HWND dialog_;
  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
  int idle_ = 0;
  UINT_PTR timer_ = 0;
};

// Every control's text fits inside it, and every control inside the window.
inline void ExpectTextsFit(HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  HDC dc = GetDC(dialog);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    SCOPED_TRACE(GetDlgCtrlID(child));
    RECT rect{};
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    EXPECT_GE(rect.left, client.left);
    EXPECT_GE(rect.top, client.top);
    EXPECT_LE(rect.right, client.right);
    EXPECT_LE(rect.bottom, client.bottom);
    wchar_t text[256]{};
    GetWindowTextW(child, text, 256);
    std::wstring shown = text;
    std::erase(shown, L'&');
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(child, WM_GETFONT, 0, 0)));
    RECT need{0, 0, rect.right - rect.left, 0};
    DrawTextW(dc, shown.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    EXPECT_LE(need.right, rect.right - rect.left);
    EXPECT_LE(need.bottom, rect.bottom - rect.top);
  }
  ReleaseDC(dialog, dc);
}

// The layout check at the two DPIs the program is looked at in.
inline void ExpectTextsFitAt96And144Dpi(Dialog& dialog) {
  for (const UINT dpi : {96u, 144u}) {
    SCOPED_TRACE(dpi);
    dialog.ApplyDpi(dpi);
    ExpectTextsFit(dialog.hwnd());
  }
}

// The message box this thread has open, with the text of its static controls.
struct MessageBoxFound {
  HWND box = nullptr;
  std::string text;
};

inline BOOL CALLBACK CollectMessageBox(HWND hwnd, LPARAM lp) {
  wchar_t name[16]{};
  GetClassNameW(hwnd, name, 16);
  if (!IsWindowVisible(hwnd) || std::wstring(name) != L"#32770") return TRUE;
  auto& found = *reinterpret_cast<MessageBoxFound*>(lp);
  found.box = hwnd;
  for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    GetClassNameW(child, name, 16);
    if (_wcsicmp(name, L"Static") == 0) found.text += GetText(child);
  }
  return FALSE;
}

inline MessageBoxFound FindMessageBox() {
  MessageBoxFound found;
  // A named callback: on 32-bit Windows a lambda lacks the system's calling convention.
  EnumThreadWindows(GetCurrentThreadId(), &CollectMessageBox, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace mirvane::win
