// Starting with Windows: the Run value read back, Task Manager's mark, and what a start does.
#include "core/settings/start_with_windows.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvane {
namespace {

// Holds characters outside ASCII, as a user's folder may, so comparisons must work on UTF-16 text.
constexpr std::u16string_view kProgram = u"C:\\Users\\山田\\AppData\\Local\\Programs\\Mirvane\\Mirvane.exe";

TEST(StartWithWindows, TheRunValueQuotesThePathAndReadsBack) {
  // The path contains blanks. Without the quotes, the end of the program name in the command would
  // be ambiguous.
  const std::u16string command = RunCommandFor(u"C:\\Program Files\\My Tools\\Mirvane.exe");
  EXPECT_EQ(command, u"\"C:\\Program Files\\My Tools\\Mirvane.exe\"");
  EXPECT_EQ(ProgramOfRunCommand(command), u"C:\\Program Files\\My Tools\\Mirvane.exe");
}

TEST(StartWithWindows, TheProgramOfCommandsWrittenByOthers) {
  // A quoted program runs to the closing quote, or to the end if there is none; blanks before the
  // opening quote are skipped. An unquoted one ends after ".exe" in any case, blanks inside
  // included, but only where the name really ends. Without ".exe" the whole text is taken.
  const struct {
    std::u16string_view command, program;
  } cases[] = {
      {u"  \"D:\\ツール\\Mirvane.exe\" /tray", u"D:\\ツール\\Mirvane.exe"},
      {u"\"D:\\unterminated\\Mirvane.exe", u"D:\\unterminated\\Mirvane.exe"},
      {u"D:\\My Tools\\Mirvane.EXE -x", u"D:\\My Tools\\Mirvane.EXE"},
      // ".exe" inside a folder name is not the program's end.
      {u"D:\\a.exe.d\\Mirvane.exe", u"D:\\a.exe.d\\Mirvane.exe"},
      {u"D:\\Mirvane.bat", u"D:\\Mirvane.bat"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProgramOfRunCommand(c.command), c.program);
  }
}

TEST(StartWithWindows, PathsCompareAsWindowsNamesFiles) {
  // Slash and backslash are equal and letter case is ignored. Katakana and hiragana below stay
  // different, so a looser comparison by language rules would be wrong here.
  EXPECT_TRUE(SameProgramPath(u"c:/users/山田/MIRVANE.exe", u"C:\\Users\\山田\\Mirvane.EXE"));
  EXPECT_FALSE(SameProgramPath(u"C:\\Mirvane\\Mirvane.exe", u"C:\\Mirvane2\\Mirvane.exe"));
  EXPECT_FALSE(SameProgramPath(u"C:\\ミ\\Mirvane.exe", u"C:\\み\\Mirvane.exe"));
}

TEST(StartWithWindows, TaskManagersMarkTurnsTheEntryOff) {
  // The first byte decides: 3 and 7 mean off, while 2 and 6 do not. Being odd is not enough, since
  // 1 leaves the entry on. A missing or empty mark also leaves it on, so the length must be
  // checked before the byte is read.
  const struct {
    std::optional<std::vector<std::uint8_t>> approval;
    bool disabled;
  } cases[] = {
      {std::nullopt, false},
      {std::vector<std::uint8_t>{}, false},
      {std::vector<std::uint8_t>{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
      {std::vector<std::uint8_t>{0x06, 0, 0, 0}, false},
      {std::vector<std::uint8_t>{0x03, 0x1c, 0x9e, 0x33, 0x7a, 0x55, 0xd9, 0x01, 0, 0, 0, 0}, true},
      {std::vector<std::uint8_t>{0x07}, true},
      {std::vector<std::uint8_t>{0x01}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisabledByApproval(c.approval), c.disabled);
  }
}

// Two things must hold: the Run value names this very program, and no mark turns it off. An entry
// for a copy in another folder does not count.
TEST(StartWithWindows, TheCheckShowsWhatWindowsWillDo) {
  const std::u16string ours = RunCommandFor(kProgram);
  const std::vector<std::uint8_t> off{0x03, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0};
  const std::vector<std::uint8_t> on{0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(StartsWithWindows({ours, std::nullopt}, kProgram));
  EXPECT_TRUE(StartsWithWindows({ours, on}, kProgram));
  EXPECT_FALSE(StartsWithWindows({ours, off}, kProgram));
  EXPECT_FALSE(StartsWithWindows({std::nullopt, std::nullopt}, kProgram));
  EXPECT_FALSE(StartsWithWindows({u"\"D:\\Portable\\Mirvane.exe\"", std::nullopt}, kProgram));
}

TEST(StartWithWindows, AStartFollowsAMovedFolderAndAsksOnceAboutAnotherCopy) {
  const std::u16string other = u"\"D:\\Portable\\Mirvane.exe\"";
  const std::vector<std::uint8_t> off{0x07};
  // If the named program is gone, the entry follows this one; if it still exists, the user is
  // asked. A "no" is remembered as the full command, so declining one copy does not silence the
  // question about another. The off mark is weighed before the missing program, and an empty
  // command is treated like no entry.
  const struct {
    RunEntry entry;
    bool namedExists;
    std::u16string_view declined;
    RunEntryAtStart expected;
  } cases[] = {
      {{std::nullopt, std::nullopt}, false, u"", RunEntryAtStart::Leave},
      {{RunCommandFor(kProgram), std::nullopt}, true, u"", RunEntryAtStart::Leave},
      {{other, std::nullopt}, false, u"", RunEntryAtStart::Follow},
      {{other, std::nullopt}, true, u"", RunEntryAtStart::Ask},
      {{other, std::nullopt}, true, other, RunEntryAtStart::Leave},
      {{other, std::nullopt}, true, u"\"E:\\Old\\Mirvane.exe\"", RunEntryAtStart::Ask},
      // Turned off in Task Manager: the user's choice, whatever it names.
      {{other, off}, false, u"", RunEntryAtStart::Leave},
      {{u"", std::nullopt}, false, u"", RunEntryAtStart::Leave},
  };
  for (const auto& c : cases) {
    // Whether the named program exists is passed in, so the decision needs no files on disk.
    EXPECT_EQ(RunEntryAtStartFor(c.entry, kProgram, c.namedExists, c.declined), c.expected);
  }
}

}  // namespace
}  // namespace mirvane
