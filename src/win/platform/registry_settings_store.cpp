// The settings store on the registry.
#include "platform/registry_settings_store.h"

#include <cstring>
#include <vector>

#include "ui/text.h"
#include "ui/win_error.h"

namespace mirvane::win {

RegistrySettingsStore::RegistrySettingsStore(std::wstring_view keyPath, HKEY root) {
  HKEY key = nullptr;
  const std::wstring path(keyPath);
  const LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) ThrowError(static_cast<DWORD>(status));
  key_.reset(key);
}

std::optional<std::string> RegistrySettingsStore::ReadString(std::string_view section,
                                                             std::string_view name) {
  HKEY raw = nullptr;
  LSTATUS status = RegOpenKeyExW(key_.get(), Wide(section).c_str(), 0, KEY_QUERY_VALUE, &raw);
  if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
  if (status != ERROR_SUCCESS) ThrowError(static_cast<DWORD>(status));
  const UniqueKey sectionKey(raw);
  const std::wstring valueName = Wide(name);

  // The value may grow between asking for its size and reading it.
  std::vector<BYTE> data(256);
  DWORD type = REG_NONE;
  for (;;) {
    DWORD size = static_cast<DWORD>(data.size());
    status = RegQueryValueExW(sectionKey.get(), valueName.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_MORE_DATA) {
      data.resize(size + sizeof(wchar_t));
      continue;
    }
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status != ERROR_SUCCESS) ThrowError(static_cast<DWORD>(status));
    data.resize(size);
    break;
  }
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;

  // The stored terminator is not guaranteed, and the text ends at the first
  // one anyway, as it would for any reader of a C string.
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  const std::size_t end = text.find(L'\0');
  if (end != std::wstring::npos) text.resize(end);
  // A path setting keeps a name code page 932 cannot spell; the store writes it back from
  // UTF-16, so the value comes out as it went in.
  return NarrowPath(text);
}

void RegistrySettingsStore::WriteString(std::string_view section, std::string_view name,
                                        std::string_view value) {
  HKEY raw = nullptr;
  LSTATUS status = RegCreateKeyExW(key_.get(), Wide(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_SET_VALUE, nullptr, &raw, nullptr);
  if (status != ERROR_SUCCESS) ThrowError(static_cast<DWORD>(status));
  const UniqueKey sectionKey(raw);
  const std::wstring text = Wide(value);
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  status = RegSetValueExW(sectionKey.get(), Wide(name).c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(text.c_str()), bytes);
  if (status != ERROR_SUCCESS) ThrowError(static_cast<DWORD>(status));
}

}  // namespace mirvane::win
