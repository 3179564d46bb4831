// The external editor's command line and working folder.
#include "core/files/editor_launch.h"

#include "core/files/file_system.h"

namespace mirvane {

std::string_view EditorProgramPath(std::string_view program) {
  if (program.size() >= 2 && program.front() == '"' && program.back() == '"') {
    program = program.substr(1, program.size() - 2);
  }
  return program;
}

std::string EditorCommandLine(std::string_view program, std::string_view file) {
  std::string line = "\"";
  line += EditorProgramPath(program);
  line += "\" \"";
  line += file;
  line += '"';
  return line;
}

std::string EditorWorkingFolder(std::string_view file) {
  std::string folder = ParentFolder(file);
  // "C:" alone would mean the drive's current folder, not its root.
  if (folder.size() == 2 && folder[1] == ':') folder += '\\';
  return folder;
}

}  // namespace mirvane
