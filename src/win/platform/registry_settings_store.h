// The settings store on the registry: one subkey per section under HKEY_CURRENT_USER, every value a REG_SZ.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/settings/settings_store.h"
#include "ui/handles.h"

namespace mirvane::win {

inline constexpr std::wstring_view kSettingsKeyPath = L"Software\\Mirvane";

// Opens the key (creating it when missing) for reading and writing; throws
// PlatformError when the registry refuses. Texts go through code page 932
// both ways, so what is written reads back byte for byte.
class RegistrySettingsStore : public SettingsStore {
 public:
  explicit RegistrySettingsStore(std::wstring_view keyPath = kSettingsKeyPath, HKEY root = HKEY_CURRENT_USER);

  // A value of a type other than a string reads as missing.
  std::optional<std::string> ReadString(std::string_view section, std::string_view name) override;
  void WriteString(std::string_view section, std::string_view name, std::string_view value) override;

 private:
  UniqueKey key_;
};

}  // namespace mirvane::win
