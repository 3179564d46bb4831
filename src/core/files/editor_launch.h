// What the external editor is given: the temporary files and the command line.
#pragma once

#include <string>
#include <string_view>

namespace mirvane {

// Written into the program folder at every launch and never deleted: the
// editor works on a copy.
inline constexpr std::string_view kEditorTextFile = "Clip000.txt";
inline constexpr std::string_view kEditorPictureFile = "Clip000.bmp";

// The program path and the file, each between double quotes and one blank
// apart: the editor parses its own command line, and an unquoted
// "C:\Program Files\..." would reach it as two arguments before the file.
// A path the settings already hold in quotes is not quoted again.
std::string EditorCommandLine(std::string_view program, std::string_view file);

// The program path without the double quotes a user may have typed around it:
// the path the system starts, which takes no quotes.
std::string_view EditorProgramPath(std::string_view program);

// The folder the editor starts in: the file's folder, without its trailing
// "\" unless it is a drive's root. Empty when the path names no folder.
std::string EditorWorkingFolder(std::string_view file);

}  // namespace mirvane
