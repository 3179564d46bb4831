// The Run value that starts the program at logon and Task Manager's mark for it, under HKEY_CURRENT_USER.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "core/settings/start_with_windows.h"

namespace mirvane::win {

inline constexpr wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kStartupApprovedKeyPath[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// Every call opens the keys anew: Task Manager or a setup may change them at any time.
// Failures the registry reports throw PlatformError; a missing key or value is no failure.
// root is HKEY_CURRENT_USER but for tests.
class RunEntryRegistry {
 public:
  explicit RunEntryRegistry(HKEY root = HKEY_CURRENT_USER) : root_(root) {}

  RunEntry Read() const;
  // Writes the Run value and takes away a mark that turned it off, so the user's choice here
  // is what the next logon does.
  void Write(std::u16string_view command);
  // Removes the Run value and its mark.
  void Remove();

  // The Run value the user chose to keep when asked whether this copy should take it over
  // (kept beside the settings, under Software\Mirvane); empty when never asked.
  std::u16string DeclinedCommand() const;
  void SetDeclinedCommand(std::u16string_view command);

 private:
  HKEY root_;
};

}  // namespace mirvane::win
