// The clipboard watcher: our place in the viewer chain, the one-shot capture timer and the guard on our own
// writes.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "core/history/clipboard_capture.h"
#include "core/history/excluded_apps.h"
#include "core/pictures/picture.h"
#include "core/settings/settings.h"

namespace mirvane::win {

class ClipboardWatcher {
 public:
  // Captures go to sink; isEditMode tells whether the window edits an entry (nothing is taken then).
  ClipboardWatcher(const Settings& settings, CaptureSink& sink, std::function<bool()> isEditMode);

  void JoinClipboardChain(HWND owner);
  void LeaveClipboardChain();

  // The owner's messages: WM_DRAWCLIPBOARD, WM_CHANGECBCHAIN and the TimerClip tick.
  void WMDrawClipboard();
  LRESULT WMChangeCBChain(WPARAM leaving, LPARAM following);
  void TimerClipTimer();

  // Our own writes: the change they make is not captured.
  void WriteText(const std::string& text);
  void WriteText(const std::wstring& text);
  // The text with what was copied beside it (none: the text alone).
  void WriteText(const std::wstring& text, const ClipFormats* formats);
  void WritePicture(const Picture& picture);

 private:
  void ForwardDrawClipboard();
  void ArmTimerClip(UINT delayMs);
  // The exclusion list as the settings hold it now.
  const ExcludedApps& Excluded();

  const Settings& settings_;
  CaptureSink& sink_;
  std::function<bool()> isEditMode_;
  HWND owner_ = nullptr;
  HWND NextViewer = nullptr;
  bool timerClipArmed_ = false;
  // How many times in a row the clipboard was found held by another program since the last
  // change; the wait before the next try grows with it.
  int busyRounds_ = 0;
  bool FClipWriting = false;
  bool forwarding_ = false;
  bool forwardAgain_ = false;
  // The exclusion list as last read from the settings, looked up at each change.
  std::string excludedFrom_;
  ExcludedApps excluded_;
};

}  // namespace mirvane::win
