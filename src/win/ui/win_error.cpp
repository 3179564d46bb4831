// Platform failures as exceptions carrying the system's own message.
#include "ui/win_error.h"

#include "core/platform_error.h"
#include "ui/text.h"

namespace mirvane::win {

// Turns a Windows error code into text and throws it as a PlatformError; ThrowLastError takes the
// calling thread's last code and passes it through ThrowError to SystemErrorText.
std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = n && buffer ? std::wstring(buffer, n) : std::wstring();
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  // A code without a system message still gets a text that names its number in decimal.
  if (text.empty()) return "システム エラー (コード " + std::to_string(code) + ")";
  return Narrow(text);
}

void ThrowError(DWORD code) { throw PlatformError(SystemErrorText(code)); }

void ThrowLastError() { ThrowError(GetLastError()); }

}  // namespace mirvane::win
