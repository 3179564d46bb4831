// Opening a text or a picture in the external editor the settings name.
#pragma once

#include <string>
#include <string_view>

#include "core/files/file_system.h"
#include "core/pictures/picture.h"

namespace mirvane::win {

// Starts program on file with the file's folder as working folder and returns
// at once; the editor is not waited for. Throws PlatformError with the
// system's message and the program's path when it cannot be started.
void RunEditor(std::string_view program, std::string_view file);

// Writes the text (code page 932 bytes, no line end added) to "Clip000.txt" in
// programFolder and starts the editor on it. A failed write throws FileError
// and starts nothing.
void EditTextExternally(FileSystem& files, const std::string& programFolder, std::string_view text,
                        std::string_view editor);

// Writes the picture as a bitmap file to "Clip000.bmp" in programFolder and
// starts the editor on it. A metafile is rendered first: a picture editor
// reads bitmaps, not metafile bytes under a ".bmp" name.
void EditPictureExternally(FileSystem& files, const std::string& programFolder, const Picture& picture,
                           std::string_view editor);

}  // namespace mirvane::win
