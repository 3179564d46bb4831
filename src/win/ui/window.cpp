// The base of every window and its message routing.
#include "ui/window.h"

#include <exception>
#include <string>

#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/win_error.h"

namespace mirvane::win {

// Ties each native window to one C++ object. CreateWindowObject passes the object along with the
// creation call, Route stores it in the window's user data at WM_NCCREATE and from then on hands
// messages to the virtual HandleMessage. The destructor clears that user data before destroying
// the window, so the messages sent during destruction go to DefWindowProcW instead of an object
// whose derived part is already gone.
Window::~Window() {
  if (hwnd_ && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

void Window::CreateWindowObject(const WindowClass& cls, DWORD style, DWORD exStyle, std::string_view caption,
                                HWND owner, int x, int y, int width, int height) {
  WNDCLASSEXW wc{};
  // A class name is registered once; later windows of that name share the first one's style,
  // background and icons, whatever their own WindowClass says.
  if (!GetClassInfoExW(Application::Instance(), cls.name, &wc)) {
    wc = {};
    wc.cbSize = sizeof wc;
    wc.style = cls.style;
    wc.lpfnWndProc = &Window::Route;
    wc.hInstance = Application::Instance();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = cls.background;
    wc.lpszClassName = cls.name;
    wc.hIcon = cls.icon;
    wc.hIconSm = cls.smallIcon;
    if (!RegisterClassExW(&wc)) ThrowLastError();
  }
  const std::wstring text = Wide(caption);
  if (!CreateWindowExW(exStyle, cls.name, text.c_str(), style, x, y, width, height, owner, nullptr,
                       Application::Instance(), this)) {
    ThrowLastError();
  }
}

LRESULT Window::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) { return Default(msg, wp, lp); }

LRESULT CALLBACK Window::Route(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (msg == WM_NCCREATE) {
    self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when there is no object
  // yet.
  if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
  // The window's last message: hwnd_ is cleared only after the handler returns, because Default
  // still needs it.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    const LRESULT r = self->HandleMessage(msg, wp, lp);
    self->hwnd_ = nullptr;
    return r;
  }
  // A failing handler ends there and is shown in the standard error box; the
  // program goes on.
  try {
    return self->HandleMessage(msg, wp, lp);
  } catch (const std::exception& e) {
    ShowErrorBox(e);
    return 0;
  }
}

bool SetTopMost(HWND hwnd, bool onTop) {
  return SetWindowPos(hwnd, onTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                      SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE) != FALSE;
}

std::string GetText(HWND hwnd) { return Narrow(GetWideText(hwnd)); }

std::string PathText(HWND hwnd) { return NarrowPath(GetWideText(hwnd)); }

std::wstring GetWideText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  // One extra character holds the terminating null that GetWindowTextW writes; the resize below
  // drops it again.
  std::wstring text(static_cast<std::size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), n + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

void SetText(HWND hwnd, std::string_view text) { SetWindowTextW(hwnd, Wide(text).c_str()); }

}  // namespace mirvane::win
