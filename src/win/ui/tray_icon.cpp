// The tray icon component and the hidden window that receives the shell's callbacks.
#include "ui/tray_icon.h"

#include <shellapi.h>

#include <cwchar>
#include <exception>
#include <map>
#include <memory>

#include "core/platform_error.h"
#include "core/text/sjis.h"
#include "ui/application.h"
#include "ui/text.h"
#include "ui/window.h"

namespace mirvane::win {

namespace {

constexpr const char* kCannotRegister = "タスクトレイにアイコンを登録できません。";
constexpr std::size_t kMaxIcons = 100;
constexpr std::size_t kMaxTipBytes = 62;

// Every icon of the process by its id; ids grow, so the last one is the largest.
std::map<UINT, TrayIcon*>& Icons() {
  static std::map<UINT, TrayIcon*> icons;
  return icons;
}

}  // namespace

// A hidden top-level window rather than a child or message-only one: only
// top-level windows hear the broadcast that a restarted shell sends.
class TrayCallbackWindow : public Window {
 public:
  TrayCallbackWindow() : taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {
    CreateWindowObject(WindowClass{L"MirvaneTrayCallback"}, WS_POPUP, WS_EX_TOOLWINDOW, "", nullptr, 0, 0, 0,
                       0);
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == TrayIcon::kCallbackMessage) {
      const auto found = Icons().find(static_cast<UINT>(wp));
      if (found != Icons().end()) found->second->TrayNotify(static_cast<UINT>(lp));
      return 0;
    }
    if (msg == WM_TIMER) {
      KillTimer(hwnd(), wp);
      const auto found = Icons().find(static_cast<UINT>(wp));
      if (found != Icons().end()) found->second->SingleClickDone();
      return 0;
    }
    if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
      ShellRestarted();
      return 0;
    }
    return Default(msg, wp, lp);
  }

 private:
  // The new shell knows none of our icons: every icon that is to be shown
  // goes (back) in, also one the shell refused because it was not running yet
  // when the program started. One it refuses now stays out quietly; nobody
  // asked for anything at this moment.
  static void ShellRestarted() {
    for (const auto& [id, icon] : Icons()) {
      if (!icon->visible_) continue;
      icon->added_ = false;
      try {
        icon->NotifyShell(TrayIcon::Mode::Add);
      } catch (const std::exception&) {
      }
    }
  }

  UINT taskbarCreated_;
};

namespace {
std::unique_ptr<TrayCallbackWindow>& SharedWindow() {
  static std::unique_ptr<TrayCallbackWindow> window;
  return window;
}
}  // namespace

TrayIcon::TrayIcon(HWND owner) : owner_(owner) {
  auto& icons = Icons();
  if (icons.size() >= kMaxIcons) throw PlatformError(kCannotRegister);
  iconId_ = icons.empty() ? 1 : icons.rbegin()->first + 1;
  if (!SharedWindow()) SharedWindow() = std::make_unique<TrayCallbackWindow>();
  icons[iconId_] = this;
}

TrayIcon::~TrayIcon() {
  CancelPendingClick();
  if (added_) {
    try {
      NotifyShell(Mode::Delete);
    } catch (const std::exception&) {
    }
  }
  Icons().erase(iconId_);
  if (Icons().empty()) SharedWindow().reset();
}

HWND TrayIcon::CallbackWindow() { return SharedWindow() ? SharedWindow()->hwnd() : nullptr; }

void TrayIcon::SetIcon(HICON icon) {
  if (icon && icon == icon_.get()) return;
  if (!icon) {
    icon_.reset();
    SetVisible(false);
    return;
  }
  icon_.reset(CopyIcon(icon));
  if (added_) NotifyShell(Mode::Modify);
}

void TrayIcon::SetTipHelp(std::string_view tip) {
  const std::string_view cut = sjis::CutWhole(tip, kMaxTipBytes);
  if (cut == tip_) return;
  tip_ = std::string(cut);
  if (added_) NotifyShell(Mode::Modify);
}

void TrayIcon::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible && icon_;
  if (visible_) {
    NotifyShell(Mode::Add);
  } else if (added_) {
    NotifyShell(Mode::Delete);
  }
}

void TrayIcon::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) CancelPendingClick();
}

void TrayIcon::NotifyShell(Mode mode) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = CallbackWindow();
  data.uID = iconId_;
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = icon_.get();
  data.uFlags = NIF_MESSAGE | NIF_ICON;
  if (!tip_.empty()) {
    data.uFlags |= NIF_TIP;
    const std::wstring tip = Wide(tip_);
    wcsncpy(data.szTip, tip.c_str(), std::size(data.szTip) - 1);
  }
  switch (mode) {
    case Mode::Add:
      if (!visible_) return;
      if (!Shell_NotifyIconW(NIM_ADD, &data)) throw PlatformError(kCannotRegister);
      added_ = true;
      break;
    case Mode::Modify:
      if (!Shell_NotifyIconW(NIM_MODIFY, &data)) throw PlatformError(kCannotRegister);
      break;
    case Mode::Delete:
      Shell_NotifyIconW(NIM_DELETE, &data);
      added_ = false;
      break;
  }
}

void TrayIcon::TrayNotify(UINT mouseMessage) {
  if (!enabled_) return;
  POINT at{};
  GetCursorPos(&at);
  switch (mouseMessage) {
    case WM_MOUSEMOVE:
      if (OnMouseMove) OnMouseMove(at);
      break;
    case WM_LBUTTONDOWN:
      if (lbPopupMenu_ && autoPopup_) {
        OpenMenu(lbPopupMenu_, at);
      } else if (OnMouseDown) {
        OnMouseDown(TrayButton::Left, at);
      }
      break;
    case WM_LBUTTONUP:
      if (OnMouseUp) {
        OnMouseUp(TrayButton::Left, at);
      } else if (OnClick) {
        if (clickPending_) {
          clickPending_ = false;
        } else {
          // The click counts as single only once the double-click time has
          // passed without a second press; the wait is a one-shot timer on
          // this thread, so the event runs where every other one does.
          clickPending_ = true;
          waiting_ = SetTimer(CallbackWindow(), iconId_, GetDoubleClickTime() + 50, nullptr) != 0;
        }
      } else {
        clickPending_ = false;
      }
      break;
    case WM_LBUTTONDBLCLK:
      clickPending_ = true;
      if (OnDblClick) OnDblClick();
      break;
    case WM_RBUTTONDOWN:
      if (rbPopupMenu_ && autoPopup_) {
        OpenMenu(rbPopupMenu_, at);
      } else if (OnMouseDown) {
        OnMouseDown(TrayButton::Right, at);
      }
      break;
    case WM_RBUTTONUP:
      if (OnMouseUp) OnMouseUp(TrayButton::Right, at);
      break;
    case WM_MBUTTONDOWN:
      if (OnMouseDown) OnMouseDown(TrayButton::Middle, at);
      break;
    case WM_MBUTTONUP:
      if (OnMouseUp) OnMouseUp(TrayButton::Middle, at);
      break;
  }
}

void TrayIcon::OpenMenu(HMENU menu, POINT at) {
  // A menu whose owner is not in front never closes when the user clicks
  // elsewhere.
  if (owner_) {
    SetForegroundWindow(owner_);
    Application::ProcessMessages();
  }
  TrackPopupMenuEx(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, owner_ ? owner_ : CallbackWindow(),
                   nullptr);
  // Lets the next click on the icon open the menu again rather than only close this one.
  if (owner_) PostMessageW(owner_, WM_NULL, 0, 0);
}

void TrayIcon::SingleClickDone() {
  waiting_ = false;
  const bool fire = clickPending_;
  clickPending_ = false;
  if (fire && OnClick) OnClick();
}

void TrayIcon::CancelPendingClick() {
  clickPending_ = false;
  if (waiting_ && CallbackWindow()) KillTimer(CallbackWindow(), iconId_);
  waiting_ = false;
}

}  // namespace mirvane::win
