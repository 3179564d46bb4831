// What the external editor is given: the temporary files and the command line.
#pragma once

#include <string>
#include <string_view>

namespace mirvane {

// Written into the program folder at every launch and never deleted: the
// editor works on a copy.
inline constexpr std::string_view kEditorTextFile = "Clip000.txt";
inline constexpr std::string_view kEditorPictureFile = "Clip000.bmp";

// The program path exactly as configured (not quoted), one blank, and the
// file between double quotes, so a file path with blanks stays one argument.
std::string EditorCommandLine(std::string_view program, std::string_view file);

// The folder the editor starts in: the file's folder, without its trailing
// "\" unless it is a drive's root. Empty when the path names no folder.
std::string EditorWorkingFolder(std::string_view file);

}  // namespace mirvane
