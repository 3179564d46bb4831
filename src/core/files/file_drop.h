// What files dropped on the main window become: the four drop methods and their rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/pictures/picture.h"
#include "core/pictures/picture_file.h"
#include "core/text/unicode_text.h"

namespace mirvane {

// The method codes the drop dialog answers with, in the order of its radio buttons.
enum class DropMethod : int {
  Content = 1,   // a picture for ".bmp", ".wmf", ".emf", the file's bytes as a text otherwise
  Icon = 2,      // the file's associated icon as a bitmap
  EachPath = 3,  // heading + path + CR LF, one text per name
  AllPaths = 4,  // heading + path + CR LF lines, one text for the whole drop
};

// Only the icon method may drop onto the graphic tab; the others make texts.
inline bool MethodAllowedOnGraphicTab(DropMethod method) { return method == DropMethod::Icon; }
inline constexpr std::string_view kGraphicTabRefusal =
    "この方法では、クリップグラフィックへのドロップはできません。";

// A file's bytes become a text item up to this size. A text that large already
// outgrows anything a person pastes; past it the drop is almost surely a
// mistake (a video, a disk image) that would take the whole address space of a
// 32-bit process, which holds an item several times (the record, the preview's
// UTF-16 copy, the clipboard).
inline constexpr std::size_t kMaxDroppedTextBytes = 64u * 1024u * 1024u;

// A dropped bitmap is taken up to this many pixels (about 8660 x 5770, half as much
// again as an 8K screen). At 32 bits a pixel that is 200 MB, held twice while it is
// read (the file's bytes, the picture) and again by the preview: what the 32-bit
// build's 2 GB address space still finds room for. Larger pictures are refused from
// their header, before a byte of their pixels is read.
inline constexpr std::uint64_t kMaxDroppedPicturePixels = 50'000'000;
// A bitmap file within the pixel limit at 32 bits a pixel, with room for its headers:
// a larger one holds something else besides, and is not read either.
inline constexpr std::uint64_t kMaxDroppedBitmapFileBytes = kMaxDroppedPicturePixels * 4 + 64 * 1024;
static_assert(kMaxDroppedBitmapFileBytes == kMaxPictureFileBytes);

// The first bytes of a file and its whole size.
struct FileHead {
  std::string bytes;
  std::uint64_t size = 0;
};

// The dropped names, by index in the order of the drop. The Windows side keeps
// each name in UTF-16 and opens the file by it, so a name that code page 932
// cannot hold is still read; Name gives it in code page 932 for the texts.
class DroppedFiles {
 public:
  virtual ~DroppedFiles() = default;
  virtual int Count() const = 0;
  // The full path in code page 932; a character it cannot hold comes out as "?".
  virtual std::string Name(int index) const = 0;
  // The full path as the system spells it; empty when Name spells it exactly.
  virtual std::u16string UnicodeName(int) const { return {}; }
  // True for an existing file, false for a folder or nothing.
  virtual bool IsFile(int index) const = 0;
  // Every byte of the file, or nullopt when it holds more than maxBytes.
  // Throws FileError with the platform's message.
  virtual std::optional<std::string> ReadBytes(int index, std::size_t maxBytes) const = 0;
  // At most count bytes from the start of the file, and its size. Throws FileError.
  virtual FileHead ReadHead(int index, std::size_t count) const = 0;
  // into.size() bytes from offset on, straight into `into`. Throws FileError, also when the
  // file ends before them.
  virtual void ReadAt(int index, std::uint64_t offset, std::span<std::uint8_t> into) const = 0;
  // The icon the shell associates with the file, drawn on a bitmap. Throws PlatformError.
  virtual Picture IconPicture(int index) const = 0;
};

// Where the items go: texts to the current text list, pictures always to the
// graphic history, each at the top under the list's own rules.
class DropTarget {
 public:
  virtual ~DropTarget() = default;
  virtual void AddText(CapturedText text) = 0;
  virtual void AddPicture(Picture picture, std::string title) = 0;
};

struct DropHeadings {
  std::string file;    // "DropFile": before the path of an existing file
  std::string folder;  // "DropFold": before any other path
};

// A dropped file that could not be taken in; the message names the file.
class DropError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Adds the items of every dropped name in drop order, so the last name's item
// ends at the top. The first failure ends the drop with a DropError: the items
// added before it stay, the names after it are not looked at. A file's text is
// read in the encoding DecodeTextFile finds; a path text whose name code page 932
// cannot spell keeps the name as the system gave it as its original.
void DropFiles(DropMethod method, const DroppedFiles& files, const DropHeadings& headings,
               const TextCodec& codec, DropTarget& target);

// The name after its last "\" (a trail byte "\" is no separator).
std::string FileNameOfPath(std::string_view path);

// The picture a name's extension calls for with the content method: bitmap for
// ".bmp", metafile for ".wmf" and ".emf" (in any letter case); nullopt for a text.
std::optional<PictureFileKind> PictureKindOfName(std::string_view path);

// Whether a list of dropped names as another program hands it over ends inside
// its memory block: a 20-byte header whose first field is the offset of the
// names and whose fifth says whether they are UTF-16, then the names, each ended
// by a zero character, the list by an empty name. The block comes from another
// process, so one that does not end is refused rather than read past its end.
bool IsCompleteFileList(std::span<const std::uint8_t> block);

}  // namespace mirvane
