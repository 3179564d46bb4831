// The clipboard watcher: forwards chain messages, arms the capture timer and hands what it reads to the
// lists.
#include "app/clipboard_watcher.h"

#include <cstdint>
#include <utility>

#include "app/main_window_ids.h"
#include "platform/foreground_window.h"
#include "platform/win32_clipboard.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {
// How long a chain message waits for the next viewer. A viewer that takes longer still gets it;
// we only stop waiting, so a viewer that stopped answering cannot hold up our own capture.
constexpr UINT kForwardLimitMs = 200;

// Another clipboard reader (a second history program, a remote desktop, Wine's bridge to X11)
// holds the clipboard while it reads a big item, up to a second or so. The capture tries
// again after a wait that doubles up to this, for as long as it takes: a busy clipboard is
// no reason to lose a change, nor to say anything.
constexpr UINT kTimerClipMs = 10;
constexpr UINT kBusyWaitLimitMs = 500;

UINT BusyWaitMs(int rounds) {
  const int doublings = rounds < 6 ? rounds : 6;
  const UINT wait = kTimerClipMs << doublings;
  return wait < kBusyWaitLimitMs ? wait : kBusyWaitLimitMs;
}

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

void ClipboardWatcher::ArmTimerClip(UINT delayMs) {
  timerClipArmed_ = true;
  SetTimer(owner_, kTimerClip, delayMs, nullptr);
}

void ClipboardWatcher::WMDrawClipboard() {
  // The next viewer hears of the change first, whatever happens here.
  ForwardDrawClipboard();
  // No waiting messages are run here: under a storm of changes each notice would nest inside
  // the one before, hundreds deep, until the system stops calling the window at all.
  Win32ForegroundWindow foreground;
  const ClipWatchState state{settings_.ClipViewStop, isEditMode_(), FClipWriting, settings_.WordSkip};
  if (!ShouldArmClipTimer(state, foreground)) {
    // A capture still to come would now read this change (our own write, or one made while
    // paused) instead of the one it was for, which is gone from the clipboard: it is given up.
    KillTimer(owner_, kTimerClip);
    timerClipArmed_ = false;
    busyRounds_ = 0;
    return;
  }
  // Changes within 10 ms of each other make one capture: a running timer is left to run. A
  // capture waiting for a busy clipboard now waits for this newer change, from the start.
  if (busyRounds_ > 0) {
    busyRounds_ = 0;
    ArmTimerClip(kTimerClipMs);
  } else if (!timerClipArmed_) {
    ArmTimerClip(kTimerClipMs);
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
  Win32Clipboard clipboard(owner_);
  Win32ForegroundWindow foreground;
  const CaptureRules rules{settings_.GraClip, &Excluded(), &Cp932Codec()};
  const int rounds = std::exchange(busyRounds_, 0);
  if (CaptureClipboard(clipboard, foreground, rules, sink_) == CaptureOutcome::Busy) {
    busyRounds_ = rounds + 1;
    ArmTimerClip(BusyWaitMs(busyRounds_));
  }
}

const ExcludedApps& ClipboardWatcher::Excluded() {
  if (settings_.ExcludeApps != excludedFrom_) {
    excludedFrom_ = settings_.ExcludeApps;
    excluded_ = ExcludedApps(excludedFrom_);
  }
  return excluded_;
}

void ClipboardWatcher::WriteText(const std::string& text) {
  FlagGuard writing(FClipWriting);
  WriteClipboardText(owner_, text);
}

void ClipboardWatcher::WriteText(const std::wstring& text) {
  FlagGuard writing(FClipWriting);
  WriteClipboardText(owner_, text);
}

void ClipboardWatcher::WriteText(const std::wstring& text, const ClipFormats* formats) {
  FlagGuard writing(FClipWriting);
  WriteClipboardText(owner_, text, formats);
}

void ClipboardWatcher::WritePicture(const Picture& picture) {
  FlagGuard writing(FClipWriting);
  WriteClipboardPicture(owner_, picture);
}

}  // namespace mirvane::win
