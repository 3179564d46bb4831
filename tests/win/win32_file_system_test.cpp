// The Win32 file system in a throwaway folder under the temporary folder.
#include "platform/win32_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/history/history_files.h"
#include "ui/text.h"

namespace mirvane::win {
namespace {

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

std::vector<std::wstring> Entries(const std::string& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  const HANDLE find = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return names;
}

class Win32FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    rootWide_ = std::wstring(temp) + L"mirvane-fs-" + std::to_wstring(GetCurrentProcessId());
    RemoveTree(rootWide_);
    ASSERT_TRUE(CreateDirectoryW(rootWide_.c_str(), nullptr));
    root_ = Narrow(rootWide_);
  }
  void TearDown() override { RemoveTree(rootWide_); }

  std::wstring rootWide_;
  std::string root_;
  Win32FileSystem fs_;
};

TEST_F(Win32FileSystemTest, CreatesEveryMissingFolderAndRoundTripsBytes) {
  // "ソ" and "表" end in the byte of "\"; a path split there would go astray.
  const std::string folder = root_ + "\\ソフト\\予定表\\深い";
  fs_.CreateDirectories(folder + "\\");
  fs_.CreateDirectories(folder);  // already there
  const std::string path = folder + "\\履歴001.dat";
  const std::string bytes("テキスト\0\r\n\x1A\xFF", 14);
  fs_.WriteAtomically(path, bytes);

  EXPECT_TRUE(fs_.Exists(path));
  EXPECT_FALSE(fs_.Exists(folder));
  EXPECT_EQ(fs_.ReadAll(path), bytes);
  EXPECT_NE(GetFileAttributesW((rootWide_ + L"\\ソフト\\予定表\\深い\\履歴001.dat").c_str()),
            INVALID_FILE_ATTRIBUTES);

  fs_.WriteAtomically(path, "");
  EXPECT_EQ(fs_.ReadAll(path), "");
}

// The part wanted lands where asked, whether it starts inside the head, after it or
// reaches the end; a part past the end is an error, not a short read.
TEST_F(Win32FileSystemTest, ReadPartPutsThePartStraightIntoPlace) {
  const std::string path = root_ + "\\part.bin";
  std::string bytes(10000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  fs_.WriteAtomically(path, bytes);
  struct Case {
    std::size_t head, offset, count;
  };
  for (const Case c : {Case{16, 4, 9996}, Case{16, 100, 50}, Case{0, 0, 10000}, Case{20000, 9000, 1000}}) {
    std::vector<std::uint8_t> into(c.count);
    std::string seenHead;
    std::uint64_t seenSize = 0;
    fs_.ReadPart(path, c.head, [&](std::string_view head, std::uint64_t size) -> FileSystem::Part {
      seenHead = head;
      seenSize = size;
      return {c.offset, into};
    });
    EXPECT_EQ(seenHead, bytes.substr(0, c.head)) << c.head;
    EXPECT_EQ(seenSize, bytes.size());
    EXPECT_EQ(std::string(into.begin(), into.end()), bytes.substr(c.offset, c.count)) << c.offset;
  }
  std::vector<std::uint8_t> tooMuch(11);
  EXPECT_THROW(fs_.ReadPart(path, 16,
                            [&](std::string_view, std::uint64_t) -> FileSystem::Part {
                              return {9990, tooMuch};
                            }),
               FileError);
  EXPECT_THROW(fs_.ReadPart(root_ + "\\nothing.bin", 16,
                            [](std::string_view, std::uint64_t) { return FileSystem::Part{}; }),
               FileError);
}

TEST_F(Win32FileSystemTest, ListsFilesAndMovesWithoutReplacing) {
  fs_.CreateDirectories(root_ + "\\sub");
  fs_.WriteAtomically(root_ + "\\HsTxt001.dat", "one");
  fs_.WriteAtomically(root_ + "\\予定表.txt", "two");
  // A name code page 932 cannot spell is none the program could have made.
  const HANDLE korean = CreateFileW((rootWide_ + L"\\\uD55C\uAE00.dat").c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(korean, INVALID_HANDLE_VALUE);
  CloseHandle(korean);
  std::vector<std::string> names = fs_.ListFiles(root_);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"HsTxt001.dat", "予定表.txt"}));
  EXPECT_TRUE(fs_.ListFiles(root_ + "\\missing").empty());

  fs_.Move(root_ + "\\HsTxt001.dat", root_ + "\\sub\\HsTxt001.dat");
  EXPECT_EQ(fs_.ReadAll(root_ + "\\sub\\HsTxt001.dat"), "one");
  EXPECT_THROW(fs_.Move(root_ + "\\予定表.txt", root_ + "\\sub\\HsTxt001.dat"), FileError);
  EXPECT_EQ(fs_.ReadAll(root_ + "\\sub\\HsTxt001.dat"), "one");
}

TEST_F(Win32FileSystemTest, RelativePathsAreUnderTheProgramFolder) {
  const std::string name = "mirvane-relative-" + std::to_string(GetCurrentProcessId()) + ".tmp";
  const std::wstring full = ProgramFolderPath() + Wide(name);
  EXPECT_EQ(FullPath(name), full);
  EXPECT_EQ(FullPath(root_ + "\\a"), rootWide_ + L"\\a");
  fs_.WriteAtomically(name, "here");
  EXPECT_NE(GetFileAttributesW(full.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(fs_.ReadAll(name), "here");
  fs_.Delete(name);
  EXPECT_FALSE(fs_.Exists(name));
  // The test program's folder is spelt in code page 932, so the core keeps it whole.
  EXPECT_EQ(Wide(CoreProgramFolder()), ProgramFolderPath());
}

// A name chosen in a dialog that code page 932 cannot spell is written under that very
// name, not under "?" or a look-alike ("e" for "é"); a name it spells stays plain bytes.
TEST_F(Win32FileSystemTest, NamesCodePage932CannotSpellReachTheDiskAsChosen) {
  const std::wstring folder = rootWide_ + L"\\Jos\u00E9";
  const std::wstring file = folder + L"\\\u00E9t\u00E9-\U0001F600.txt";
  const std::string path = NarrowPath(file);
  EXPECT_EQ(path.find('?'), std::string::npos) << path;
  EXPECT_EQ(Wide(path), file);
  fs_.CreateDirectories(ParentFolder(path));
  fs_.WriteAtomically(path, "saved");
  EXPECT_TRUE(fs_.Exists(path));
  EXPECT_EQ(Entries(NarrowPath(folder)), std::vector<std::wstring>{L"\u00E9t\u00E9-\U0001F600.txt"});
  EXPECT_EQ(fs_.ReadAll(path), "saved");
  fs_.WriteAtomically(NumberedFileName(path, 2), "second");
  EXPECT_NE(GetFileAttributesW((folder + L"\\\u00E9t\u00E9-\U0001F600002.txt").c_str()),
            INVALID_FILE_ATTRIBUTES);
  const std::wstring plain = rootWide_ + L"\\表示.txt";
  EXPECT_EQ(NarrowPath(plain), Narrow(plain));
}

TEST_F(Win32FileSystemTest, ReplacingLeavesOnlyTheNewFile) {
  const std::string path = root_ + "\\HsTxt001.dat";
  fs_.WriteAtomically(path, "old and longer");
  fs_.WriteAtomically(path, "new");
  EXPECT_EQ(fs_.ReadAll(path), "new");
  EXPECT_EQ(Entries(root_), std::vector<std::wstring>{L"HsTxt001.dat"});
}

TEST_F(Win32FileSystemTest, AFailedWriteLeavesNoTemporaryFileAndTheTargetAlone) {
  // A folder of the target's name: the temporary file is written, the move fails.
  const std::string path = root_ + "\\Mrvn001.txt";
  fs_.CreateDirectories(path);
  EXPECT_THROW(fs_.WriteAtomically(path, "text"), FileError);
  EXPECT_EQ(Entries(root_), std::vector<std::wstring>{L"Mrvn001.txt"});

  // A target held open without leave to delete it cannot be replaced and keeps its bytes.
  const std::string held = root_ + "\\HsGrh.dat";
  fs_.WriteAtomically(held, "kept");
  const HANDLE reader =
      CreateFileW(Wide(held).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_THROW(fs_.WriteAtomically(held, "lost"), FileError);
  CloseHandle(reader);
  EXPECT_EQ(fs_.ReadAll(held), "kept");
  EXPECT_EQ(Entries(root_).size(), 2u);

  EXPECT_THROW(fs_.WriteAtomically(root_ + "\\missing\\a.dat", "x"), FileError);
}

TEST_F(Win32FileSystemTest, ErrorsCarryTheSystemsMessage) {
  try {
    fs_.ReadAll(root_ + "\\nothing.dat");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_STRNE(e.what(), "");
  }
  const std::string file = root_ + "\\file";
  fs_.WriteAtomically(file, "x");
  EXPECT_THROW(fs_.CreateDirectories(file + "\\sub"), FileError);
  EXPECT_THROW(fs_.CreateDirectories(file), FileError);
  fs_.Delete(root_ + "\\nothing.dat");  // ignored
  fs_.Delete(file);
  EXPECT_FALSE(fs_.Exists(file));
}

TEST_F(Win32FileSystemTest, ReadAllLetsOthersReadButNotWrite) {
  const std::string path = root_ + "\\shared.txt";
  fs_.WriteAtomically(path, "abc");
  const HANDLE reader =
      CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(fs_.ReadAll(path), "abc");
  CloseHandle(reader);

  const HANDLE writer = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_THROW(fs_.ReadAll(path), FileError);
  CloseHandle(writer);
}

// Another program (a backup, a sync client) holds a history file without sharing while the
// program starts and exits: the file can be neither read nor moved, and no save replaces it.
TEST_F(Win32FileSystemTest, AHistoryFileHeldWithoutSharingSurvivesTheExit) {
  HistorySettings settings;
  settings.ProgramFolder = root_;
  const std::string history = root_ + "\\History\\HsTxt";
  fs_.CreateDirectories(root_ + "\\History");
  fs_.WriteAtomically(history + "001.dat", "one");
  fs_.WriteAtomically(history + "002.dat", "two");
  fs_.WriteAtomically(history + "003.dat", "three");
  const HANDLE held = CreateFileW(Wide(history + "002.dat").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  TextList clip, saved;
  GraphicList graphic;
  const HistoryLoad load = LoadHistories(fs_, settings, clip, saved, graphic);
  EXPECT_EQ(load.setAside, 0);
  EXPECT_EQ(load.leftInPlace, std::vector<std::string>{history + "002.dat"});
  EXPECT_EQ(clip.Count(), 2);
  SaveHistories(fs_, settings, clip, saved, graphic, load);
  CloseHandle(held);
  EXPECT_EQ(fs_.ReadAll(history + "002.dat"), "two");

  // Let go (a scanner held it only while the start ran): it reads now, so the next exit leaves
  // it in its place, where the next start takes it in.
  SaveHistories(fs_, settings, clip, saved, graphic, load);
  EXPECT_EQ(fs_.ReadAll(history + "002.dat"), "two");
  EXPECT_FALSE(fs_.Exists(root_ + "\\History\\unreadable\\HsTxt002.dat"));
  TextList clipBack, savedBack;
  GraphicList graphicBack;
  LoadHistories(fs_, settings, clipBack, savedBack, graphicBack);
  ASSERT_EQ(clipBack.Count(), 3);
  EXPECT_EQ(clipBack.Record(1).Text, "two");
}

// A history text far larger than any text the program keeps is only measured, never read.
TEST_F(Win32FileSystemTest, AHugeHistoryTextIsSetAsideUnread) {
  HistorySettings settings;
  settings.ProgramFolder = root_;
  fs_.CreateDirectories(root_ + "\\History");
  const std::string huge = root_ + "\\History\\HsTxt001.dat";
  const HANDLE file = CreateFileW(Wide(huge).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  LARGE_INTEGER size;
  size.QuadPart = 3ll << 30;  // sparse where the disk allows it
  EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
  EXPECT_TRUE(SetEndOfFile(file));
  CloseHandle(file);

  TextList clip, saved;
  GraphicList graphic;
  const ULONGLONG start = GetTickCount64();
  const HistoryLoad load = LoadHistories(fs_, settings, clip, saved, graphic);
  EXPECT_LT(GetTickCount64() - start, 2000u);
  EXPECT_EQ(load.setAside, 1);
  EXPECT_TRUE(clip.Empty());
  EXPECT_TRUE(fs_.Exists(root_ + "\\History\\unreadable\\HsTxt001.dat"));
}

void SetLocalWriteTime(const std::string& path, WORD year, WORD month, WORD day, WORD hour, WORD minute,
                       WORD second) {
  SYSTEMTIME local{year, month, 0, day, hour, minute, second, 0};
  FILETIME localTime, utc;
  ASSERT_TRUE(SystemTimeToFileTime(&local, &localTime));
  ASSERT_TRUE(LocalFileTimeToFileTime(&localTime, &utc));
  const HANDLE file =
      CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &utc));
  CloseHandle(file);
}

TEST_F(Win32FileSystemTest, FileDateIsTheLocalFatStamp) {
  const std::string path = root_ + "\\カスタム.txt";
  EXPECT_EQ(GetFileDate(path), 0);
  EXPECT_EQ(GetFileDate(root_), 0);
  fs_.WriteAtomically(path, "[グループ]");

  SetLocalWriteTime(path, 2024, 3, 5, 14, 7, 9);
  const FileDate date = ((2024 - 1980) << 9) | (3 << 5) | 5;
  const FileDate time = (14 << 11) | (7 << 5) | (9 / 2);
  EXPECT_EQ(GetFileDate(path), (date << 16) | time);
  SetLocalWriteTime(path, 2024, 3, 5, 14, 7, 8);  // the same 2-second step
  EXPECT_EQ(GetFileDate(path), (date << 16) | time);
  SetLocalWriteTime(path, 2024, 3, 5, 14, 7, 10);
  EXPECT_EQ(GetFileDate(path), (date << 16) | (time + 1));

  // Before 1980 the stamp has no form, but the date is still a date.
  SetLocalWriteTime(path, 1975, 1, 1, 0, 0, 0);
  const FileDate old = GetFileDate(path);
  EXPECT_NE(old, 0);
  SetLocalWriteTime(path, 1975, 1, 1, 0, 0, 2);
  EXPECT_NE(GetFileDate(path), old);
}

TEST_F(Win32FileSystemTest, CustomFileSourceReadsThroughTheSameCalls) {
  Win32CustomFileSource source;
  const std::string path = root_ + "\\Mirvane.txt";
  EXPECT_EQ(source.GetFileDate(path), 0);
  EXPECT_THROW(source.ReadAll(path), std::exception);
  fs_.WriteAtomically(path, "[定型文]\r\n");
  EXPECT_NE(source.GetFileDate(path), 0);
  EXPECT_EQ(source.ReadAll(path), "[定型文]\r\n");
}

}  // namespace
}  // namespace mirvane::win
