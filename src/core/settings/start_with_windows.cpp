// Starting with Windows: the Run value's rules.
#include "core/settings/start_with_windows.h"

namespace mirvane {

namespace {

// Builds the Run command for a program path, takes the program back out of a stored command, and
// decides what a start does about the entry. StartsWithWindows and RunEntryAtStartFor both cut the
// command down to its program with ProgramOfRunCommand and compare it through SameProgramPath,
// which rests on Folded. Neither the registry nor the disk is touched: the entry, and whether the
// named file exists, come in as arguments.
char16_t Folded(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  if (c == u'/') return u'\\';
  return c;
}

std::u16string_view Trimmed(std::u16string_view text) {
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::u16string RunCommandFor(std::u16string_view programPath) {
  return u"\"" + std::u16string(programPath) + u"\"";
}

std::u16string ProgramOfRunCommand(std::u16string_view command) {
  command = Trimmed(command);
  if (!command.empty() && command.front() == u'"') {
    command.remove_prefix(1);
    const std::size_t end = command.find(u'"');
    // Switches after the closing quote are dropped; without a closing quote the rest of the
    // command counts as the path.
    return std::u16string(end == std::u16string_view::npos ? command : command.substr(0, end));
  }
  // An unquoted path with spaces is what Windows itself tries piece by piece; the program
  // file ends at ".exe" followed by the end or a blank.
  for (std::size_t at = 0; at + 4 <= command.size(); ++at) {
    if (!SameProgramPath(command.substr(at, 4), u".exe")) continue;
    const std::size_t end = at + 4;
    // In "C:\a.exe.d\b.EXE /x" the first ".exe" is followed by a dot and passed over, the second
    // by a blank, which gives "C:\a.exe.d\b.EXE".
    if (end == command.size() || command[end] == u' ' || command[end] == u'\t') {
      return std::u16string(command.substr(0, end));
    }
  }
  return std::u16string(command);
}

bool SameProgramPath(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Folded(a[i]) != Folded(b[i])) return false;
  }
  return true;
}

bool DisabledByApproval(const std::optional<std::vector<std::uint8_t>>& approval) {
  if (!approval || approval->empty()) return false;
  const std::uint8_t mark = approval->front();
  return mark == 0x03 || mark == 0x07;
}

bool StartsWithWindows(const RunEntry& entry, std::u16string_view programPath) {
  return entry.command && SameProgramPath(ProgramOfRunCommand(*entry.command), programPath) &&
         !DisabledByApproval(entry.approval);
}

RunEntryAtStart RunEntryAtStartFor(const RunEntry& entry, std::u16string_view programPath,
                                   bool namedProgramExists, std::u16string_view declinedCommand) {
  if (!entry.command || DisabledByApproval(entry.approval)) return RunEntryAtStart::Leave;
  const std::u16string named = ProgramOfRunCommand(*entry.command);
  if (named.empty() || SameProgramPath(named, programPath)) return RunEntryAtStart::Leave;
  if (!namedProgramExists) return RunEntryAtStart::Follow;
  // The whole command is compared exactly, so a refusal stops holding once the stored value
  // differs even in case or switches.
  if (!declinedCommand.empty() && *entry.command == declinedCommand) return RunEntryAtStart::Leave;
  return RunEntryAtStart::Ask;
}

}  // namespace mirvane
