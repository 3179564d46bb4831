// Path helpers shared by the file system implementations.
#include "core/files/file_system.h"

#include <cstring>

#include "core/text/sjis.h"

namespace mirvane {

// Splits paths, picks out temporary names and provides a ReadPart that needs nothing but ReadAll.
// ParentFolder scans forward from the first byte, because in code page 932 only a walk by whole
// characters tells a separator from a trail byte.
std::string ParentFolder(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); i += sjis::CharLength(path, i)) {
    if (path[i] == '\\') last = i;
  }
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last));
}

std::string_view TemporaryFileTarget(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= kSuffix.size() || name.substr(name.size() - kSuffix.size()) != kSuffix) return {};
  std::string_view rest = name.substr(0, name.size() - kSuffix.size());
  // Three numbers from the end: attempt, counter, process, the last two after "-", the first after ".".
  for (const char separator : {'-', '-', '.'}) {
    // Each pass cuts one number and the separator before it: "a.dat.12-3-1" becomes "a.dat.12-3",
    // then "a.dat.12", then "a.dat". A missing number or a wrong separator gives an empty result.
    const std::size_t digits = rest.find_last_not_of("0123456789");
    if (digits == std::string_view::npos || digits + 1 == rest.size() || rest[digits] != separator) return {};
    rest = rest.substr(0, digits);
  }
  return rest;
}

void FileSystem::ReadPart(const std::string& path, std::size_t headBytes, const PlacePart& place) const {
  const std::string bytes = ReadAll(path);
  const std::string_view all(bytes);
  const Part part = place(all.substr(0, headBytes), all.size());
  // The offset is tested first so that the subtraction cannot wrap; adding offset and length
  // instead could overflow.
  if (part.offset > all.size() || part.into.size() > all.size() - part.offset) {
    throw FileError("ファイル[" + path + "]が途中で終わっています。");
  }
  if (!part.into.empty()) std::memcpy(part.into.data(), all.data() + part.offset, part.into.size());
}

}  // namespace mirvane
