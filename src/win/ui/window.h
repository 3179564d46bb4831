// The base of every window: one window procedure routes messages to C++ objects.
#pragma once

#include <windows.h>

#include <string_view>

namespace mirvane::win {

struct WindowClass {
  const wchar_t* name;
  UINT style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  HBRUSH background = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
};

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND hwnd() const { return hwnd_; }
  void Show(int cmd = SW_SHOW) const { ShowWindow(hwnd_, cmd); }
  bool Visible() const { return IsWindowVisible(hwnd_) != FALSE; }

 protected:
  // Registers the class on first use and creates the window; the object sees
  // its messages from WM_NCCREATE on.
  void CreateWindowObject(const WindowClass& cls, DWORD style, DWORD exStyle, std::string_view caption,
                          HWND owner, int x, int y, int width, int height);

  // Handlers answer here; anything they do not handle goes to the default.
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcW(hwnd_, msg, wp, lp); }

 private:
  static LRESULT CALLBACK Route(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
};

// Puts a window into or out of the always-on-top band without moving or activating it.
bool SetTopMost(HWND hwnd, bool onTop);

// Text of a window or control, in code page 932.
std::string GetText(HWND hwnd);
std::wstring GetWideText(HWND hwnd);
// The text of a control that holds a path, kept whole where code page 932 cannot spell it.
std::string PathText(HWND hwnd);
void SetText(HWND hwnd, std::string_view text);

}  // namespace mirvane::win
