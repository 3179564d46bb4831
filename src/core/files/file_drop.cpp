// The drop methods: what each dropped name becomes, in what order, and where a failure ends the drop.
#include "core/files/file_drop.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "core/files/file_system.h"
#include "core/little_endian.h"
#include "core/pictures/bmp_file.h"
#include "core/pictures/metafile_file.h"
#include "core/platform_error.h"
#include "core/text/sjis.h"
#include "core/text/text_file_encoding.h"

namespace mirvane {

namespace {

constexpr std::string_view kTooLarge = "ファイルが 64 MB を超えるため、テキストとして取り込めません。";
constexpr std::string_view kPictureFileTooLarge = "ファイルが大きすぎるため、画像として取り込めません。";
constexpr std::string_view kNoMemoryForPicture = "メモリーが足りないため、画像を読み込めません。";

// Enough for any bitmap's headers, bit fields and palette, and for a metafile's header.
constexpr std::size_t kPictureHeadBytes = 4096;

std::string TooManyPixels(std::int32_t width, std::int32_t height) {
  return "画像が大きすぎるため取り込めません（" + std::to_string(width) + " × " + std::to_string(height) +
         " ピクセル。取り込めるのは " + std::to_string(kMaxDroppedPicturePixels / 10'000) +
         " 万ピクセルまでです）。";
}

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

// A bitmap's size is checked from its header before its pixels are read: a huge one
// would freeze the window for the whole read and take all the memory there is.
// Gives the bitmap's fields and where its pixels lie; nothing for a file too short to hold them.
std::optional<BmpLayout> CheckBitmapSize(const DroppedFiles& files, int index, const std::string& name) {
  FileHead head;
  std::optional<BmpLayout> layout;
  try {
    head = files.ReadHead(index, kPictureHeadBytes);
    layout = ReadBmpLayout(AsBytes(head.bytes), head.size);
  } catch (const FileError& e) {
    FailFor(name, e.what());
  } catch (const BitmapTooLargeError& e) {
    // Past what this build can address, and so past the limit too: said as the limit is.
    FailFor(name, TooManyPixels(e.width, e.height));
  } catch (const PictureFileError& e) {
    FailFor(name, e.what());
  }
  if (layout &&
      static_cast<std::uint64_t>(layout->image.width) * static_cast<std::uint64_t>(layout->image.height) >
          kMaxDroppedPicturePixels) {
    FailFor(name, TooManyPixels(layout->image.width, layout->image.height));
  }
  return layout;
}

// The pixels go straight from the file into the picture, so a large bitmap is held once while
// it is read, not as the file's bytes and the picture both.
Picture ReadBitmapPixels(const DroppedFiles& files, int index, const std::string& name, BmpLayout layout) {
  DibImage image = std::move(layout.image);
  try {
    image.pixels.resize(layout.pixelBytes);
  } catch (const std::bad_alloc&) {
    FailFor(name, kNoMemoryForPicture);
  }
  try {
    files.ReadAt(index, layout.pixelOffset, image.pixels);
  } catch (const FileError& e) {
    FailFor(name, e.what());
  }
  return Picture{std::move(image)};
}

// A metafile is read only as far as its header says it goes, and refused from that header
// when that is past the limit: a 2 GB metafile is never read at all.
std::string ReadMetafileBytes(const DroppedFiles& files, int index, const std::string& name) {
  try {
    const FileHead head = files.ReadHead(index, kPictureHeadBytes);
    const std::optional<std::uint64_t> declared = MetafileDeclaredBytes(AsBytes(head.bytes));
    // Not a metafile, or too short to say: the reader tells which from the first bytes.
    if (!declared) return head.bytes;
    if (*declared > kMaxPictureFileBytes) FailFor(name, kPictureFileTooLarge);
    const std::uint64_t take = std::min(*declared, head.size);
    if (take <= head.bytes.size()) return head.bytes.substr(0, static_cast<std::size_t>(take));
    return files.ReadHead(index, static_cast<std::size_t>(take)).bytes;
  } catch (const FileError& e) {
    FailFor(name, e.what());
  }
}

Picture ReadPictureFile(const DroppedFiles& files, int index, const std::string& name, PictureFileKind kind) {
  std::optional<std::string> bytes;
  if (kind == PictureFileKind::Bitmap) {
    if (std::optional<BmpLayout> layout = CheckBitmapSize(files, index, name)) {
      return ReadBitmapPixels(files, index, name, std::move(*layout));
    }
    // Too short for its own fields: read whole, the reader says what is missing.
    try {
      bytes =
          files.ReadBytes(index, static_cast<std::size_t>(std::min<std::uint64_t>(
                                     kMaxDroppedBitmapFileBytes, std::numeric_limits<std::size_t>::max())));
    } catch (const FileError& e) {
      FailFor(name, e.what());
    }
    if (!bytes) FailFor(name, kPictureFileTooLarge);
  } else {
    bytes = ReadMetafileBytes(files, index, name);
  }
  try {
    return ReadPictureOfKind(kind, AsBytes(*bytes));
  } catch (const PictureFileError& e) {
    FailFor(name, e.what());
  } catch (const std::bad_alloc&) {
    FailFor(name, kNoMemoryForPicture);
  }
}

std::string ReadTextBytes(const DroppedFiles& files, int index, const std::string& name) {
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
               const TextCodec& codec, DropTarget& target) {
  // The path lines in both forms: the Shift-JIS one byte for byte as ever, the Unicode
  // one kept as the original only once some name needs it.
  CapturedText allPaths;
  std::u16string allPathsUnicode;
  bool allPathsBent = false;
  const int count = files.Count();
  for (int i = 0; i < count; ++i) {
    const std::string name = files.Name(i);
    switch (method) {
      case DropMethod::Content:
        if (const auto kind = PictureKindOfName(name)) {
          target.AddPicture(ReadPictureFile(files, i, name, *kind), FileNameOfPath(name));
        } else {
          target.AddText(DecodeTextFile(ReadTextBytes(files, i, name), codec));
        }
        break;
      case DropMethod::Icon:
        target.AddPicture(IconOf(files, i, name), FileNameOfPath(name));
        break;
      case DropMethod::EachPath:
      case DropMethod::AllPaths: {
        const std::string& heading = files.IsFile(i) ? headings.file : headings.folder;
        CapturedText line{heading + name + "\r\n", {}};
        std::u16string unicodeName = files.UnicodeName(i);
        const bool bent = !unicodeName.empty() && codec.ToUnicode(name) != unicodeName;
        if (unicodeName.empty()) unicodeName = codec.ToUnicode(name);
        const std::u16string unicodeLine = codec.ToUnicode(heading) + unicodeName + u"\r\n";
        if (method == DropMethod::EachPath) {
          if (bent) line.Original = unicodeLine;
          target.AddText(std::move(line));
        } else {
          allPaths.Text += line.Text;
          allPathsUnicode += unicodeLine;
          allPathsBent = allPathsBent || bent;
        }
        break;
      }
    }
  }
  if (method == DropMethod::AllPaths && count > 0) {
    if (allPathsBent) allPaths.Original = std::move(allPathsUnicode);
    target.AddText(std::move(allPaths));
  }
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
