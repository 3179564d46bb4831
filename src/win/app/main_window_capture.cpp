// Clipboard monitoring: the viewer chain, the one-shot capture timer and where captures go.
#include "app/application.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "platform/foreground_window.h"
#include "platform/win32_clipboard.h"

namespace mirvane::win {

void TfrmMirva::JoinClipboardChain() { NextViewer = SetClipboardViewer(hwnd()); }

void TfrmMirva::LeaveClipboardChain() { ChangeClipboardChain(hwnd(), NextViewer); }

void TfrmMirva::WMDrawClipboard() {
  // The next viewer hears of the change first, whatever happens here.
  if (NextViewer) SendMessageW(NextViewer, WM_DRAWCLIPBOARD, 0, 0);
  Application::ProcessMessages();
  Win32ForegroundWindow foreground;
  const ClipWatchState state{settings_.ClipViewStop, FEditMode, FClipWriting, settings_.WordSkip};
  if (!ShouldArmClipTimer(state, foreground)) return;
  // Changes within 10 ms of each other make one capture: a running timer is
  // left to run.
  if (!timerClipArmed_) {
    timerClipArmed_ = true;
    SetTimer(hwnd(), kTimerClip, 10, nullptr);
  }
}

LRESULT TfrmMirva::WMChangeCBChain(WPARAM leaving, LPARAM following) {
  NextViewer = reinterpret_cast<HWND>(NextViewerAfterChainChange(reinterpret_cast<std::uintptr_t>(NextViewer),
                                                                 static_cast<std::uintptr_t>(leaving),
                                                                 static_cast<std::uintptr_t>(following)));
  if (NextViewer) SendMessageW(NextViewer, WM_CHANGECBCHAIN, leaving, following);
  return 0;
}

void TfrmMirva::TimerClipTimer() {
  KillTimer(hwnd(), kTimerClip);
  timerClipArmed_ = false;
  Win32Clipboard clipboard(hwnd());
  Win32ForegroundWindow foreground;
  CaptureClipboard(clipboard, foreground, settings_.GraClip, *this);
}

// A capture shows at the top of its list; the preview, caption and commands
// are refreshed only when the user acts.
void TfrmMirva::AddText(std::string text) {
  AddTextItem(clipItems_, std::move(text), Position::Top, CurrentListSettings());
  SyncListBox(Tab::Clip);
}

void TfrmMirva::AddPicture(const Picture& picture, std::string title) {
  AddGraphicItem(graphicItems_, picture, title, Position::Top, CurrentListSettings());
  SyncListBox(Tab::Graphic);
}

}  // namespace mirvane::win
