// The external editor launch: command line, working folder and the temporary files, with a stand-in editor.
#include "platform/external_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/pictures/bmp_file.h"
#include "core/platform_error.h"
#include "platform/metafile_gdi.h"
#include "platform/win32_file_system.h"
#include "ui/text.h"

// After <windows.h>, which it needs.
#include <shellapi.h>

namespace mirvane::win {
namespace {

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

class ExternalEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH]{};
    GetTempPathW(MAX_PATH, temp);
    // Blanks and Japanese in the folder: the file must still reach the editor as one argument.
    folder_ = Narrow(temp) + "mirvane editor テスト\\";
    files_.CreateDirectories(folder_.substr(0, folder_.size() - 1));
    for (const char* name : {"editor-call.txt", "Clip000.txt", "Clip000.bmp"}) files_.Delete(folder_ + name);
  }

  // The stand-in editor's record: its command line and its working folder.
  std::pair<std::string, std::string> EditorCall() {
    const std::string path = folder_ + "editor-call.txt";
    for (int i = 0; i < 200 && !files_.Exists(path); ++i) Sleep(50);
    const std::string record = files_.ReadAll(path);
    const std::size_t line = record.find("\r\n");
    if (line == std::string::npos) return {};
    return {record.substr(0, line), record.substr(line + 2, record.size() - line - 4)};
  }

  const std::string editor_ = Backslashed(MIRVANE_RECORD_ARGS);
  std::string folder_;
  Win32FileSystem files_;
};

TEST_F(ExternalEditorTest, TextGoesToClip000TxtAndTheEditorGetsItQuoted) {
  EditTextExternally(files_, folder_, "一行目\r\n二行目", editor_);
  const auto [commandLine, workingFolder] = EditorCall();
  EXPECT_EQ(commandLine, "\"" + editor_ + "\" \"" + folder_ + "Clip000.txt\"");
  EXPECT_EQ(workingFolder, folder_.substr(0, folder_.size() - 1));
  EXPECT_EQ(files_.ReadAll(folder_ + "Clip000.txt"), "一行目\r\n二行目");
}

// A program folder code page 932 cannot spell comes to the core as no folder at all: the
// file is named relatively and must reach the editor in full.
TEST_F(ExternalEditorTest, ARelativeFileIsTheProgramFoldersAndReachesTheEditorInFull) {
  for (const char* name : {"editor-call.txt", "Clip000.txt"}) files_.Delete(name);
  EditTextExternally(files_, "", "relative", editor_);
  for (int i = 0; i < 200 && !files_.Exists("editor-call.txt"); ++i) Sleep(50);
  const std::string record = files_.ReadAll("editor-call.txt");
  const std::string folder = Narrow(ProgramFolderPath());
  EXPECT_EQ(record, "\"" + editor_ + "\" \"" + folder + "Clip000.txt\"\r\n" +
                        folder.substr(0, folder.size() - 1) + "\r\n");
  EXPECT_EQ(files_.ReadAll(folder + "Clip000.txt"), "relative");
  for (const char* name : {"editor-call.txt", "Clip000.txt"}) files_.Delete(name);
}

// An editor under a folder with blanks parses its command line itself: the file has to be
// its first argument, not the second half of its own path.
TEST_F(ExternalEditorTest, AnEditorUnderAFolderWithBlanksGetsTheFileAsItsFirstArgument) {
  const std::string editor = folder_ + "Program Files\\record args.exe";
  files_.CreateDirectories(folder_ + "Program Files");
  ASSERT_TRUE(CopyFileW(Wide(editor_).c_str(), Wide(editor).c_str(), FALSE));
  EditTextExternally(files_, folder_, "text", editor);
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(Wide(EditorCall().first).c_str(), &count);
  ASSERT_NE(arguments, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(Narrow(arguments[0]), editor);
  EXPECT_EQ(Narrow(arguments[1]), folder_ + "Clip000.txt");
  LocalFree(arguments);
}

TEST_F(ExternalEditorTest, MetafileReachesThePictureEditorAsARealBitmap) {
  // A black bar across a 100 x 50 frame (the frame is in 0.01 mm).
  const RECT frame{0, 0, 100 * 2540 / 96, 50 * 2540 / 96};
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  const RECT bar{10, 20, 90, 30};
  FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  const UniqueEnhMetafile handle(CloseEnhMetaFile(dc));
  Picture picture;
  picture.content = MetafileFromHandle(handle.get());
  EditPictureExternally(files_, folder_, picture, editor_);
  EXPECT_EQ(EditorCall().first, "\"" + editor_ + "\" \"" + folder_ + "Clip000.bmp\"");

  const std::string bmp = files_.ReadAll(folder_ + "Clip000.bmp");
  const DibImage image = ReadBmp(AsBytes(bmp));
  EXPECT_NEAR(image.width, 100, 1);
  EXPECT_NEAR(image.height, 50, 1);
  EXPECT_TRUE(std::any_of(image.pixels.begin(), image.pixels.end(), [](std::uint8_t b) { return b != 0xFF; }))
      << "nothing of the metafile was drawn";
}

TEST_F(ExternalEditorTest, AnEditorThatCannotStartIsReportedWithItsPath) {
  const std::string missing = folder_ + "no such editor.exe";
  try {
    RunEditor(missing, folder_ + "Clip000.txt");
    ADD_FAILURE() << "reported as started";
  } catch (const PlatformError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.rfind(missing + "\r\n", 0), 0u) << message;
    EXPECT_GT(message.size(), missing.size() + 2) << "the system's reason is missing";
  }
}

}  // namespace
}  // namespace mirvane::win
