// The external editor launch through CreateProcessW.
#include "platform/external_editor.h"

#include <vector>

#include "core/files/editor_launch.h"
#include "core/pictures/bmp_file.h"
#include "core/pictures/packed_bitmap.h"
#include "core/pictures/picture_alpha.h"
#include "core/pictures/picture_file.h"
#include "core/platform_error.h"
#include "platform/metafile_gdi.h"
#include "platform/win32_file_system.h"
#include "ui/handles.h"
#include "ui/text.h"
#include "ui/win_error.h"

namespace mirvane::win {

void RunEditor(std::string_view program, std::string_view file) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const std::wstring application = Wide(EditorProgramPath(program));
  // The file goes in as UTF-16 between the quotes: a file of the program's own under a
  // folder that code page 932 cannot spell is named relatively until here.
  std::wstring commandLine = Wide(EditorCommandLine(program, ""));
  commandLine.insert(commandLine.size() - 1, FullPath(file));
  std::wstring folder = FullPath(EditorWorkingFolder(file));
  if (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.c_str(), &startup, &process)) {
    // Said with the path: the user has to see which setting to mend.
    throw PlatformError(std::string(program) + "\r\n" + SystemErrorText(GetLastError()));
  }
  UniqueKernelHandle(process.hThread).reset();
  UniqueKernelHandle(process.hProcess).reset();
}

void EditTextExternally(FileSystem& files, const std::string& programFolder, std::string_view text,
                        std::string_view editor) {
  const std::string path = programFolder + std::string(kEditorTextFile);
  files.WriteAtomically(path, text);
  RunEditor(editor, path);
}

void EditPictureExternally(FileSystem& files, const std::string& programFolder, const Picture& picture,
                           std::string_view editor) {
  if (picture.IsEmpty()) return;
  const std::string path = programFolder + std::string(kEditorPictureFile);
  std::vector<std::uint8_t> bytes;
  try {
    if (picture.IsMetafile()) {
      bytes = WriteBmp(RenderMetafile(picture.Meta()));
    } else if (picture.IsPng()) {
      bytes = WriteBmp(OpaqueBitmap(picture.Png()));
    } else {
      bytes = WriteBmp(*BitmapOf(picture));
    }
  } catch (const PictureFileError& e) {
    throw PlatformError(path + "\r\n" + e.what());
  }
  files.WriteAtomically(path, AsChars(bytes));
  RunEditor(editor, path);
}

}  // namespace mirvane::win
