// Starting with Windows: the switch in the tray menu and the options dialog, and the check at start.
#pragma once

#include <windows.h>

#include <string>

#include "platform/run_entry_registry.h"

namespace mirvane::win {

class StartWithWindows {
 public:
  explicit StartWithWindows(RunEntryRegistry registry = RunEntryRegistry()) : registry_(registry) {}

  // Whether Windows starts this very program at logon now: the Run value names it and Task
  // Manager has not turned it off.
  bool On() const;
  // Writes the Run value with this program's path, or removes it. Throws PlatformError.
  void Set(bool on);

  // After a start: a Run value naming a program file that is gone follows this one without a
  // word; one naming another copy that exists asks once, and a "no" is remembered for that value.
  void CheckAtStart(HWND owner);

 private:
  RunEntryRegistry registry_;
};

// The full path of the running program, in UTF-16 whatever its folder is called.
std::u16string RunningProgramPath();

}  // namespace mirvane::win
