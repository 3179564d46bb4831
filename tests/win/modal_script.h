// Drives a modal dialog from inside its own loop, one scripted step per timer tick.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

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

}  // namespace mirvane::win
