// Path helpers shared by the file system implementations.
#include "core/files/file_system.h"

#include <cstring>

#include "core/text/sjis.h"

namespace mirvane {

std::string ParentFolder(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); i += sjis::CharLength(path, i)) {
    if (path[i] == '\\') last = i;
  }
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

void FileSystem::ReadPart(const std::string& path, std::size_t headBytes, const PlacePart& place) const {
  const std::string bytes = ReadAll(path);
  const std::string_view all(bytes);
  const Part part = place(all.substr(0, headBytes), all.size());
  if (part.offset > all.size() || part.into.size() > all.size() - part.offset) {
    throw FileError("ファイル[" + path + "]が途中で終わっています。");
  }
  if (!part.into.empty()) std::memcpy(part.into.data(), all.data() + part.offset, part.into.size());
}

}  // namespace mirvane
