// The keyboard layout's names of keys.
#include "platform/win32_key_names.h"

#include <windows.h>

#include <string_view>

#include "ui/text.h"

namespace mirvane::win {

std::string Win32KeyNames::LayoutKeyName(std::uint8_t virtualKey) const {
  // The plain scan code, without the extended-key bit: the numeric keypad's
  // "/" is named like the main "/" key, as stored hot key texts expect.
  const UINT scanCode = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  if (scanCode == 0) return {};
  wchar_t name[64];
  const int n = GetKeyNameTextW(static_cast<LONG>(scanCode << 16), name, 64);
  return n > 0 ? Narrow(std::wstring_view(name, static_cast<std::size_t>(n))) : std::string();
}

}  // namespace mirvane::win
