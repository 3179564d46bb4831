// The Run value and its start-up mark in the registry.
#include "platform/run_entry_registry.h"

#include <cstring>
#include <optional>
#include <vector>

#include "platform/registry_settings_store.h"
#include "ui/handles.h"
#include "ui/text.h"
#include "ui/win_error.h"

namespace mirvane::win {

namespace {

// Reads, writes and deletes one named value under two keys below root_: the command in the Run key
// and its approval bytes in the StartupApproved key. The declined command sits in a subkey of the
// settings key, so Write and Remove leave it as it is. Reads and deletions go through OpenKey,
// where a missing key is an ordinary result, while writes go through CreateKey, which makes the
// key first. Other registry errors end in ThrowError.
constexpr wchar_t kDeclinedSection[] = L"Option";
constexpr wchar_t kDeclinedName[] = L"RunDeclined";

std::wstring ValueName() { return WideOf(kRunValueName); }

// The key, or none when it does not exist.
UniqueKey OpenKey(HKEY root, const std::wstring& path, REGSAM access) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(root, path.c_str(), 0, access, &key);
  // Only a missing key gives the empty handle; a refused access, for one, throws, so callers don't
  // take it for an absent value.
  if (status == ERROR_FILE_NOT_FOUND) return UniqueKey();
  if (status != ERROR_SUCCESS) ThrowError(static_cast<DWORD>(status));
  return UniqueKey(key);
}

UniqueKey CreateKey(HKEY root, const std::wstring& path) {
  HKEY key = nullptr;
  // Opens the key if it is there and creates it otherwise, missing parents included.
  const LSTATUS status = RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) ThrowError(static_cast<DWORD>(status));
  return UniqueKey(key);
}

// The value's bytes and type; none when it does not exist.
std::optional<std::vector<BYTE>> ReadValue(HKEY key, const std::wstring& name, DWORD& type) {
  std::vector<BYTE> data(256);
  for (;;) {
    // The call overwrites size with the value's length, so it is set from the buffer again on each
    // round.
    DWORD size = static_cast<DWORD>(data.size());
    const LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_MORE_DATA) {
      // A 300-byte value fails against the first 256 bytes and sets size to 300; the buffer grows
      // to 302 and the query runs again, in a loop because the value may have grown meanwhile.
      data.resize(size + sizeof(wchar_t));
      continue;
    }
    if (status == ERROR_FILE_NOT_FOUND) return std::nullopt;
    if (status != ERROR_SUCCESS) ThrowError(static_cast<DWORD>(status));
    data.resize(size);
    return data;
  }
}

std::optional<std::u16string> ReadText(HKEY root, const std::wstring& path, const std::wstring& name) {
  const UniqueKey key = OpenKey(root, path, KEY_QUERY_VALUE);
  if (!key) return std::nullopt;
  DWORD type = REG_NONE;
  const auto data = ReadValue(key.get(), name, type);
  // A REG_EXPAND_SZ text comes back with its %variables% unexpanded.
  if (!data || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
  // The division drops an odd last byte: 7 bytes give 3 characters.
  std::u16string text(data->size() / sizeof(char16_t), u'\0');
  if (!text.empty()) std::memcpy(text.data(), data->data(), text.size() * sizeof(char16_t));
  // The stored terminator is not guaranteed; the text ends at the first one.
  const std::size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  return text;
}

void WriteText(HKEY root, const std::wstring& path, const std::wstring& name, std::u16string_view text) {
  const UniqueKey key = CreateKey(root, path);
  const std::wstring value = WideOf(text);
  // The size is in bytes and counts the terminator: 5 characters make 12 bytes.
  const LSTATUS status =
      RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS) ThrowError(static_cast<DWORD>(status));
}

void DeleteValue(HKEY root, const std::wstring& path, const std::wstring& name) {
  const UniqueKey key = OpenKey(root, path, KEY_SET_VALUE);
  if (!key) return;
  const LSTATUS status = RegDeleteValueW(key.get(), name.c_str());
  // A value already gone counts as deleted, so a repeated removal succeeds.
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) ThrowError(static_cast<DWORD>(status));
}

std::wstring DeclinedKeyPath() { return std::wstring(kSettingsKeyPath) + L"\\" + kDeclinedSection; }

}  // namespace

RunEntry RunEntryRegistry::Read() const {
  RunEntry entry;
  entry.command = ReadText(root_, kRunKeyPath, ValueName());
  if (const UniqueKey key = OpenKey(root_, kStartupApprovedKeyPath, KEY_QUERY_VALUE)) {
    DWORD type = REG_NONE;
    // The mark's bytes are taken whatever their type; approval stays unset without them.
    if (auto data = ReadValue(key.get(), ValueName(), type)) {
      entry.approval.emplace(data->begin(), data->end());
    }
  }
  return entry;
}

void RunEntryRegistry::Write(std::u16string_view command) {
  // The command goes first: if this throws, the mark is still untouched.
  WriteText(root_, kRunKeyPath, ValueName(), command);
  // Without a mark Windows runs the value, as it does with an "on" one.
  DeleteValue(root_, kStartupApprovedKeyPath, ValueName());
}

void RunEntryRegistry::Remove() {
  DeleteValue(root_, kRunKeyPath, ValueName());
  DeleteValue(root_, kStartupApprovedKeyPath, ValueName());
}

std::u16string RunEntryRegistry::DeclinedCommand() const {
  // A missing key, a missing value and one that is not text all give the same result.
  return ReadText(root_, DeclinedKeyPath(), kDeclinedName).value_or(u"");
}

void RunEntryRegistry::SetDeclinedCommand(std::u16string_view command) {
  WriteText(root_, DeclinedKeyPath(), kDeclinedName, command);
}

}  // namespace mirvane::win
