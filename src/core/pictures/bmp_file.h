// BMP files and packed device-independent bitmaps, read strictly and written for DibImage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/pictures/picture.h"
#include "core/pictures/picture_file.h"

namespace mirvane {

// A BMP file: BITMAPFILEHEADER, a BITMAPINFOHEADER or a larger header, bit fields,
// palette and pixels. 1, 4, 8, 16, 24 and 32 bits, BI_RGB and BI_BITFIELDS; run-length
// compressed bitmaps and the old 12-byte core header are refused. Throws PictureFileError.
DibImage ReadBmp(std::span<const std::uint8_t> bytes);

// A bitmap whose pixels this build cannot address at all (the 32-bit build, beyond 4 GB);
// width and height are the header's, so a caller can say how large it is.
class BitmapTooLargeError : public PictureFileError {
 public:
  BitmapTooLargeError(const std::string& what, std::int32_t width, std::int32_t height)
      : PictureFileError(what), width(width), height(height) {}
  std::int32_t width;
  std::int32_t height;
};

// A BMP file's fields without its pixels, and where in the file they lie, so the pixels
// can be read straight into image.pixels.
struct BmpLayout {
  DibImage image;  // pixels empty
  std::uint64_t pixelOffset = 0;
  std::size_t pixelBytes = 0;
};

// Reads the fields from head, the first bytes of a file of fileSize bytes, with every check
// ReadBmp makes. Nothing when head is too short to hold them. Throws PictureFileError.
std::optional<BmpLayout> ReadBmpLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize);

// A packed DIB as the clipboard's CF_DIB holds it: the header, bit fields, palette and
// pixels back to back. Same rules as ReadBmp.
DibImage ReadPackedDib(std::span<const std::uint8_t> bytes);

// Writes a BITMAPINFOHEADER (40 bytes), the bit fields for BI_BITFIELDS, the palette and
// exactly Stride() * height pixel bytes. Throws PictureFileError when the image's
// fields are out of range or it holds fewer pixel bytes than they call for.
std::vector<std::uint8_t> WriteBmp(const DibImage& image);
std::vector<std::uint8_t> WritePackedDib(const DibImage& image);

// A 32-bit image with straight alpha as CF_DIBV5 holds it: a BITMAPV5HEADER (124 bytes, masks
// for blue, green, red and alpha, sRGB) and Stride() * height pixel bytes, missing ones zero.
// Throws PictureFileError for an image of another depth or no size.
std::vector<std::uint8_t> WritePackedDibV5(const DibImage& bgra);

// A BMP file of the shape's size, depth, masks and palette whose pixel bytes (the last
// Stride() * height) are zero, for writers that make the pixels row by row in place
// instead of holding the picture twice. shape.pixels is not read. Throws like WriteBmp.
std::vector<std::uint8_t> WriteBmpFrame(const DibImage& shape);

}  // namespace mirvane
