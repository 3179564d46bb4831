// Starting with Windows: what the Run value and Task Manager's start-up mark say, and what a start does about
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvane {

// The value's name under HKCU\Software\Microsoft\Windows\CurrentVersion\Run, and under
// ...\Explorer\StartupApproved\Run where Task Manager keeps its mark for it.
inline constexpr std::u16string_view kRunValueName = u"Mirvane";

// What the registry holds for the program's start at logon. Paths stay UTF-16 from end to
// end: a folder name code page 932 cannot spell must still start the program.
struct RunEntry {
  std::optional<std::u16string> command;              // the Run value, as stored
  std::optional<std::vector<std::uint8_t>> approval;  // Task Manager's mark, as stored
};

// The Run value for a program: its path in quotes, so a folder with spaces starts it.
std::u16string RunCommandFor(std::u16string_view programPath);

// The program a Run command starts: the text inside leading quotes, or for an unquoted
// command (written by hand or by another tool) the text up to the first ".exe" that ends
// a word, or the whole command when it has none.
std::u16string ProgramOfRunCommand(std::u16string_view command);

// Windows names files without regard to the case of their letters and takes "/" for "\".
// Only ASCII letters are folded: the program's own path and what was written from it
// never differ in anything else.
bool SameProgramPath(std::u16string_view a, std::u16string_view b);

// Task Manager's start-up tab turns an entry off by writing its first byte as 0x03 or 0x07
// (0x02 or 0x06 when on again), followed by the time it was turned off. No mark, an empty
// one or any other first byte leaves the entry on, as Windows then still runs it.
bool DisabledByApproval(const std::optional<std::vector<std::uint8_t>>& approval);

// What the check item shows: the Run value starts this very program and is not turned off.
bool StartsWithWindows(const RunEntry& entry, std::u16string_view programPath);

// What a start does about the Run value.
enum class RunEntryAtStart {
  Leave,   // none, ours, turned off, or another program the user chose to keep
  Follow,  // it names a program file that is gone: the folder was moved, rewrite it silently
  Ask,     // it names another copy that still exists: ask once before taking it over
};
// declinedCommand is the Run value the user last chose to keep (empty when never asked).
RunEntryAtStart RunEntryAtStartFor(const RunEntry& entry, std::u16string_view programPath,
                                   bool namedProgramExists, std::u16string_view declinedCommand);

}  // namespace mirvane
