// The drop methods: what each dropped name becomes, in what order, and where a failure ends the drop.
#include "core/files/file_drop.h"

#include <limits>
#include <utility>

#include "core/files/file_system.h"
#include "core/little_endian.h"
#include "core/platform_error.h"
#include "core/text/sjis.h"

namespace mirvane {

namespace {

constexpr std::string_view kTooLarge = "ファイルが 64 MB を超えるため、テキストとして取り込めません。";

// A picture needs all its bytes to decode, so it has no limit of its own.
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

// The failure of one name, told with the name so the user knows which file of the drop it was.
[[noreturn]] void FailFor(const std::string& name, std::string_view reason) {
  throw DropError(name + "\r\n" + std::string(reason));
}

Picture ReadPictureFile(const DroppedFiles& files, int index, const std::string& name, PictureFileKind kind) {
  std::optional<std::string> bytes;
  try {
    bytes = files.ReadBytes(index, kNoLimit);
  } catch (const FileError& e) {
    FailFor(name, e.what());
  }
  try {
    return ReadPictureOfKind(kind, AsBytes(bytes.value_or(std::string())));
  } catch (const PictureFileError& e) {
    FailFor(name, e.what());
  }
}

std::string ReadTextFile(const DroppedFiles& files, int index, const std::string& name) {
  std::optional<std::string> bytes;
  try {
    bytes = files.ReadBytes(index, kMaxDroppedTextBytes);
  } catch (const FileError& e) {
    FailFor(name, e.what());
  }
  if (!bytes) FailFor(name, kTooLarge);
  return std::move(*bytes);
}

Picture IconOf(const DroppedFiles& files, int index, const std::string& name) {
  try {
    return files.IconPicture(index);
  } catch (const PlatformError& e) {
    FailFor(name, e.what());
  }
}

}  // namespace

std::string FileNameOfPath(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i += sjis::CharLength(path, i)) {
    if (path[i] == '\\') start = i + 1;
  }
  return std::string(path.substr(start));
}

std::optional<PictureFileKind> PictureKindOfName(std::string_view path) {
  const std::string name = FileNameOfPath(path);
  // "." is never the trail byte of a double-byte character.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  const std::string_view extension = std::string_view(name).substr(dot);
  if (EqualsIgnoringAsciiCase(extension, ".BMP")) return PictureFileKind::Bitmap;
  if (EqualsIgnoringAsciiCase(extension, ".WMF") || EqualsIgnoringAsciiCase(extension, ".EMF")) {
    return PictureFileKind::Metafile;
  }
  return std::nullopt;
}

void DropFiles(DropMethod method, const DroppedFiles& files, const DropHeadings& headings,
               DropTarget& target) {
  std::string allPaths;
  const int count = files.Count();
  for (int i = 0; i < count; ++i) {
    const std::string name = files.Name(i);
    switch (method) {
      case DropMethod::Content:
        if (const auto kind = PictureKindOfName(name)) {
          target.AddPicture(ReadPictureFile(files, i, name, *kind), FileNameOfPath(name));
        } else {
          target.AddText(ReadTextFile(files, i, name));
        }
        break;
      case DropMethod::Icon:
        target.AddPicture(IconOf(files, i, name), FileNameOfPath(name));
        break;
      case DropMethod::EachPath:
      case DropMethod::AllPaths: {
        std::string line = (files.IsFile(i) ? headings.file : headings.folder) + name + "\r\n";
        if (method == DropMethod::EachPath) {
          target.AddText(std::move(line));
        } else {
          allPaths += line;
        }
        break;
      }
    }
  }
  if (method == DropMethod::AllPaths && count > 0) target.AddText(std::move(allPaths));
}

bool IsCompleteFileList(std::span<const std::uint8_t> block) {
  constexpr std::size_t kHeader = 20;
  if (block.size() < kHeader) return false;
  const std::size_t names = le::U32(block, 0);
  const std::size_t unit = le::U32(block, 16) != 0 ? 2 : 1;
  if (names < kHeader || names > block.size()) return false;
  bool nameStart = true;
  for (std::size_t at = names; at + unit <= block.size(); at += unit) {
    const bool zero = block[at] == 0 && (unit == 1 || block[at + 1] == 0);
    if (zero && nameStart) return true;
    nameStart = zero;
  }
  return false;
}

}  // namespace mirvane
