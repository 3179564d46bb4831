// The external editor's command line and working folder.
#include "core/files/editor_launch.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

TEST(EditorLaunch, CommandLineQuotesOnlyTheFile) {
  EXPECT_EQ(EditorCommandLine("C:\\WINDOWS\\Notepad.EXE", "C:\\Tools\\Clip000.txt"),
            "C:\\WINDOWS\\Notepad.EXE \"C:\\Tools\\Clip000.txt\"");
  // A program path with blanks stays unquoted: it is passed as the application name too.
  EXPECT_EQ(EditorCommandLine("C:\\Program Files\\ed.exe", "D:\\My Tools\\a.txt"),
            "C:\\Program Files\\ed.exe \"D:\\My Tools\\a.txt\"");
}

TEST(EditorLaunch, WorkingFolderIsTheFilesFolder) {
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
