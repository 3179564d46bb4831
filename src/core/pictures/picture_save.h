// Writing a graphic history item to a file in one of the save forms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file_system.h"
#include "core/history/clip_list.h"
#include "core/pictures/picture.h"

namespace mirvane {

// The 1-based entries of the bitmap save filter, which are also the values of AutoBmpex.
enum FormatCode : int {
  kFormatDevice = 1,      // as held
  kFormatMonochrome = 2,  // 1 bit
  kFormatColours16 = 3,   // 4 bits
  kFormatColours256 = 4,  // 8 bits, at most 236 colours by way of a quality 100 JPEG
  kFormatRgb24 = 5,       // 24 bits
  kFormatJpeg = 6,        // JPEG at the JPG quality
  kFormatAllFiles = 7,    // as held
  kFormatPng = 8,         // PNG; added after the others so the stored ones keep their meaning
};

inline constexpr int kQuantizedColours = 236;
inline constexpr int kQuantizingQuality = 100;

// Draws a metafile into a bitmap of its own size, for the one case that needs its pixels:
// a metafile saved under a JPEG name.
class MetafileRenderer {
 public:
  virtual ~MetafileRenderer() = default;
  // Throws std::exception (the platform's error) when the metafile cannot be drawn.
  virtual DibImage Render(const Metafile& metafile) const = 0;
};

// True when the name's extension is ".jpg" in any case; only that selects the JPEG writer.
bool IsJpegName(std::string_view name);
// True when the name's extension is ".png" in any case; only that selects the PNG writer.
bool IsPngName(std::string_view name);

// The bytes of the picture's file: the name's extension chooses the writer, the code the
// conversion. A metafile is written as held whatever the code, a bitmap under a code
// without a conversion too. Under a JPEG name the file is a JPEG: code 4's quality 100
// encoding, or for every other code (and for a metafile, drawn first) one at `quality`.
// Under a PNG name the file is a PNG whatever the code: a picture kept as PNG as held, a
// bitmap (or a metafile, drawn first) encoded. Any other name gets a picture kept as PNG
// flattened on white, then written as a bitmap would be.
// Throws PictureFileError for an empty picture or a bitmap whose fields do not agree
// with its pixels, JpegError, and the renderer's error.
std::vector<std::uint8_t> PictureFileBytes(const Picture& picture, int code, std::string_view name,
                                           int quality, const MetafileRenderer& renderer);

// Writes item `index` of the graphic history through a temporary file, so a failed write
// leaves an existing file whole. The item itself is not changed. Throws FileError and
// the errors of PictureFileBytes.
void SavePicture(FileSystem& fs, const GraphicList& list, int index, int code, const std::string& name,
                 int quality, const MetafileRenderer& renderer);

}  // namespace mirvane
