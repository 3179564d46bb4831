// Path helpers shared by the file system implementations.
#include "file_system.h"

#include "sjis.h"

namespace mirvane {

std::string ParentFolder(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); i += sjis::CharLength(path, i)) {
    if (path[i] == '\\') last = i;
  }
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

}  // namespace mirvane
