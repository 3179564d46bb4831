// The keyboard layout's names of keys, for the hot key text form.
#pragma once

#include <cstdint>
#include <string>

#include "core/settings/shortcut.h"

namespace mirvane::win {

class Win32KeyNames : public KeyNames {
 public:
  // The name GetKeyNameTextW gives the key's scan code, in code page 932;
  // empty for a key without a scan code in the current layout.
  std::string LayoutKeyName(std::uint8_t virtualKey) const override;
};

}  // namespace mirvane::win
