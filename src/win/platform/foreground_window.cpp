// The window in front, as the clipboard capture asks about it.
#include "platform/foreground_window.h"

#include "core/text/sjis.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {
constexpr std::size_t kMaxTitleBytes = 255;
}

std::string Win32ForegroundWindow::ClassName() {
  if (!window_) return {};
  wchar_t name[256];
  const int n = GetClassNameW(window_, name, 256);
  return n > 0 ? Narrow(std::wstring_view(name, static_cast<std::size_t>(n))) : std::string();
}

std::string Win32ForegroundWindow::Title() {
  if (!window_) return {};
  wchar_t title[256];
  const int n = GetWindowTextW(window_, title, 256);
  if (n <= 0) return {};
  const std::string text = Narrow(std::wstring_view(title, static_cast<std::size_t>(n)));
  // 255 wide characters can come to 510 bytes; cut before the character that
  // would cross the limit rather than keep half of it.
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + sjis::CharLength(text, end);
    if (next > kMaxTitleBytes) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace mirvane::win
