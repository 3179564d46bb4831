// The external editor's command line and working folder.
#include "core/files/editor_launch.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

// Checks the strings used to start an external editor: the quoted command line, the bare program
// path and the working folder, each from a separate function called with fixed paths.
TEST(EditorLaunch, CommandLineQuotesTheProgramAndTheFile) {
  // A program that already comes in quotes must give the same line as one without, not doubled
  // quotes.
  const struct {
    const char* program;
    const char* line;
  } cases[] = {
      {"C:\\WINDOWS\\Notepad.EXE", "\"C:\\WINDOWS\\Notepad.EXE\" \"D:\\My Tools\\a.txt\""},
      // Unquoted, the editor would take "C:\Program" as the file to open.
      {"C:\\Program Files\\ed.exe", "\"C:\\Program Files\\ed.exe\" \"D:\\My Tools\\a.txt\""},
      {"\"C:\\Program Files\\ed.exe\"", "\"C:\\Program Files\\ed.exe\" \"D:\\My Tools\\a.txt\""},
      {"C:\\ソフト\\表.exe", "\"C:\\ソフト\\表.exe\" \"D:\\My Tools\\a.txt\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(EditorCommandLine(c.program, "D:\\My Tools\\a.txt"), c.line);
  }
}

TEST(EditorLaunch, ProgramPathLosesOnlyEnclosingQuotes) {
  EXPECT_EQ(EditorProgramPath("\"C:\\Program Files\\ed.exe\""), "C:\\Program Files\\ed.exe");
  EXPECT_EQ(EditorProgramPath("C:\\Program Files\\ed.exe"), "C:\\Program Files\\ed.exe");
  // A lone quote encloses nothing, so it stays.
  EXPECT_EQ(EditorProgramPath("\""), "\"");
  EXPECT_EQ(EditorProgramPath(""), "");
}

TEST(EditorLaunch, WorkingFolderIsTheFilesFolder) {
  // A file in a drive's root keeps the backslash, since "C:" alone means the current folder on
  // that drive; a bare file name gives an empty folder.
  const struct {
    const char* file;
    const char* folder;
  } cases[] = {
      {"C:\\Tools\\Clip000.txt", "C:\\Tools"},
      {"C:\\Clip000.txt", "C:\\"},
      {"\\\\server\\share\\Clip000.txt", "\\\\server\\share"},
      {"C:\\ソフト\\表\\Clip000.txt", "C:\\ソフト\\表"},  // "ソ" and "表" end in the byte of "\"
      {"Clip000.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(EditorWorkingFolder(c.file), c.folder);
  }
}

}  // namespace
}  // namespace mirvane
