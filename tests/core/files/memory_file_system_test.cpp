// Folder paths and the in-memory file system that the history file tests stand on.
#include "core/files/memory_file_system.h"

#include <gtest/gtest.h>

#include <string>

namespace mirvane {
namespace {

TEST(ParentFolder, CutsAtTheLastSeparatorThatIsACharacter) {
  EXPECT_EQ(ParentFolder("C:\\Mirvane\\History\\HsTxt001.dat"), "C:\\Mirvane\\History");
  EXPECT_EQ(ParentFolder("C:\\x.dat"), "C:");
  EXPECT_EQ(ParentFolder("x.dat"), "");
  // "ソ" is 83 5C: its trail byte is not a separator.
  EXPECT_EQ(ParentFolder("C:\\ソ"), "C:");
  EXPECT_EQ(ParentFolder("C:\\a\\ソフト"), "C:\\a");
}

TEST(MemoryFileSystem, BehavesLikeADiskForTheHistoryFiles) {
  MemoryFileSystem fs;
  EXPECT_THROW(fs.WriteAtomically("C:\\P\\History\\a.dat", "x"), FileError);
  fs.CreateDirectories("C:\\P\\History");
  EXPECT_TRUE(fs.FolderExists("C:\\P"));
  EXPECT_FALSE(fs.Exists("C:\\P\\History"));  // a folder is not a file
  fs.WriteAtomically("C:\\P\\History\\a.dat", "x");
  EXPECT_EQ(fs.ReadAll("C:\\P\\History\\a.dat"), "x");
  EXPECT_THROW(fs.ReadAll("C:\\P\\History\\b.dat"), FileError);
  fs.Delete("C:\\P\\History\\b.dat");  // no such file: ignored
  fs.Delete("C:\\P\\History\\a.dat");
  EXPECT_FALSE(fs.Exists("C:\\P\\History\\a.dat"));
  EXPECT_EQ(fs.WriteCount(), 1);
}

}  // namespace
}  // namespace mirvane
