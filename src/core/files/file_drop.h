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

// The dropped names, by index in the order of the drop. The Windows side keeps
// each name in UTF-16 and opens the file by it, so a name that code page 932
// cannot hold is still read; Name gives it in code page 932 for the texts.
class DroppedFiles {
 public:
  virtual ~DroppedFiles() = default;
  virtual int Count() const = 0;
  // The full path in code page 932; a character it cannot hold comes out as "?".
  virtual std::string Name(int index) const = 0;
  // True for an existing file, false for a folder or nothing.
  virtual bool IsFile(int index) const = 0;
  // Every byte of the file, or nullopt when it holds more than maxBytes.
  // Throws FileError with the platform's message.
  virtual std::optional<std::string> ReadBytes(int index, std::size_t maxBytes) const = 0;
  // The icon the shell associates with the file, drawn on a bitmap. Throws PlatformError.
  virtual Picture IconPicture(int index) const = 0;
};

// Where the items go: texts to the current text list, pictures always to the
// graphic history, each at the top under the list's own rules.
class DropTarget {
 public:
  virtual ~DropTarget() = default;
  virtual void AddText(std::string text) = 0;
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
// added before it stay, the names after it are not looked at.
void DropFiles(DropMethod method, const DroppedFiles& files, const DropHeadings& headings,
               DropTarget& target);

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
