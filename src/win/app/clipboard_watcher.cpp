// The clipboard watcher: forwards chain messages, arms the capture timer and hands what it reads to the
// lists.
#include "app/clipboard_watcher.h"

#include <cstdint>

#include "app/main_window_ids.h"
#include "platform/clipboard_owner.h"
#include "platform/foreground_window.h"
#include "platform/win32_clipboard.h"

namespace mirvane::win {

namespace {
// How long a chain message waits for the next viewer. A viewer that takes longer still gets it;
// we only stop waiting, so a viewer that stopped answering cannot hold up our own capture.
constexpr UINT kForwardLimitMs = 200;

void SendToNextViewer(HWND next, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(next, msg, wp, lp, SMTO_NORMAL | SMTO_ABORTIFHUNG, kForwardLimitMs, &ignored);
}

// Raises a flag for the life of the object, and lowers it also when a write fails.
class FlagGuard {
 public:
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
};
}  // namespace

ClipboardWatcher::ClipboardWatcher(const Settings& settings, CaptureSink& sink,
                                   std::function<bool()> isEditMode)
    : settings_(settings), sink_(sink), isEditMode_(std::move(isEditMode)) {}

void ClipboardWatcher::JoinClipboardChain(HWND owner) {
  owner_ = owner;
  NextViewer = SetClipboardViewer(owner_);
}

void ClipboardWatcher::LeaveClipboardChain() {
  if (!owner_) return;
  ChangeClipboardChain(owner_, NextViewer);
  KillTimer(owner_, kTimerClip);
  timerClipArmed_ = false;
}

void ClipboardWatcher::WMDrawClipboard() {
  // The next viewer hears of the change first, whatever happens here.
  ForwardDrawClipboard();
  // No waiting messages are run here: under a storm of changes each notice would nest inside
  // the one before, hundreds deep, until the system stops calling the window at all.
  Win32ForegroundWindow foreground;
  const ClipWatchState state{settings_.ClipViewStop, isEditMode_(), FClipWriting, settings_.WordSkip};
  if (!ShouldArmClipTimer(state, foreground)) return;
  // Changes within 10 ms of each other make one capture: a running timer is
  // left to run.
  if (!timerClipArmed_) {
    timerClipArmed_ = true;
    SetTimer(owner_, kTimerClip, 10, nullptr);
  }
}

void ClipboardWatcher::ForwardDrawClipboard() {
  // A notice that comes in while the forward waits for the next viewer is folded into one more
  // forward after it: the viewer hears of the latest change, and the handlers do not nest.
  if (forwarding_) {
    forwardAgain_ = true;
    return;
  }
  FlagGuard forwarding(forwarding_);
  do {
    forwardAgain_ = false;
    if (NextViewer) SendToNextViewer(NextViewer, WM_DRAWCLIPBOARD, 0, 0);
  } while (forwardAgain_);
}

LRESULT ClipboardWatcher::WMChangeCBChain(WPARAM leaving, LPARAM following) {
  NextViewer = reinterpret_cast<HWND>(NextViewerAfterChainChange(reinterpret_cast<std::uintptr_t>(NextViewer),
                                                                 static_cast<std::uintptr_t>(leaving),
                                                                 static_cast<std::uintptr_t>(following)));
  if (NextViewer) SendToNextViewer(NextViewer, WM_CHANGECBCHAIN, leaving, following);
  return 0;
}

void ClipboardWatcher::TimerClipTimer() {
  KillTimer(owner_, kTimerClip);
  timerClipArmed_ = false;
  // A copy made by a program on the exclusion list is passed over whole, as a private one is.
  if (FromExcludedProgram()) return;
  Win32Clipboard clipboard(owner_);
  Win32ForegroundWindow foreground;
  CaptureClipboard(clipboard, foreground, settings_.GraClip, sink_);
}

bool ClipboardWatcher::FromExcludedProgram() {
  if (settings_.ExcludeApps != excludedFrom_) {
    excludedFrom_ = settings_.ExcludeApps;
    excluded_ = ExcludedApps(excludedFrom_);
  }
  return excluded_.Contains(ClipboardOwnerProgram());
}

void ClipboardWatcher::WriteText(const std::string& text) {
  FlagGuard writing(FClipWriting);
  WriteClipboardText(owner_, text);
}

void ClipboardWatcher::WriteText(const std::wstring& text) {
  FlagGuard writing(FClipWriting);
  WriteClipboardText(owner_, text);
}

void ClipboardWatcher::WritePicture(const Picture& picture) {
  FlagGuard writing(FClipWriting);
  WriteClipboardPicture(owner_, picture);
}

}  // namespace mirvane::win
