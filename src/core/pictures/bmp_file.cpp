// BMP reader and writer: every size and count field is checked against the bytes that are there.
#include "core/pictures/bmp_file.h"

#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "core/little_endian.h"

namespace mirvane {

namespace {

using le::Put16;
using le::Put32;
using le::S32;
using le::U16;
using le::U32;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;

[[noreturn]] void Fail(const std::string& what) { throw PictureFileError("BMP: " + what); }

// Row size in bytes, or 0 when a row would not fit in 32-bit arithmetic: the Windows side
// sizes DIB sections with 32-bit numbers on the 32-bit build.
std::uint64_t RowBytes(std::int64_t width, std::uint32_t bitCount) {
  const std::uint64_t bits = static_cast<std::uint64_t>(width) * bitCount + 31;
  if (bits > std::numeric_limits<std::uint32_t>::max()) return 0;
  return bits / 32 * 4;
}

// Thrown when the first bytes of a file hold less than its fields need.
struct HeadTooShort {};

// dib starts at the info header and holds the first bytes of dibSize; pixelOffset is where
// the pixels start within dib, or 0 to take them right after the palette. Every field is
// checked against dibSize; the pixels are not copied but their place is given.
DibImage ParseDibFields(std::span<const std::uint8_t> dib, std::uint64_t dibSize, std::uint64_t pixelOffset,
                        std::uint64_t& pixelStart, std::size_t& pixelBytes) {
  if (dibSize < 4) Fail("the bitmap header is missing");
  if (dib.size() < 4) throw HeadTooShort{};
  const std::uint32_t headerSize = U32(dib, 0);
  if (headerSize == 12) Fail("the old 12-byte core header is not supported");
  if (headerSize < kInfoHeaderSize) Fail("bad header size " + std::to_string(headerSize));
  if (headerSize > dibSize) Fail("the bitmap header runs past the end of the data");
  if (headerSize > dib.size()) throw HeadTooShort{};

  DibImage image;
  const std::int32_t width = S32(dib, 4);
  const std::int32_t height = S32(dib, 8);
  const std::uint16_t planes = U16(dib, 12);
  const std::uint16_t bitCount = U16(dib, 14);
  const std::uint32_t compression = U32(dib, 16);
  const std::uint32_t clrUsed = U32(dib, 32);

  if (width <= 0) Fail("bad width " + std::to_string(width));
  if (height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
    Fail("bad height " + std::to_string(height));
  }
  if (planes != 1) Fail("bad plane count " + std::to_string(planes));
  if (!IsValidBitCount(bitCount)) Fail("unsupported bit count " + std::to_string(bitCount));
  if (compression == kBiRle8 || compression == kBiRle4)
    Fail("run-length compressed bitmaps are not supported");
  if (compression != kBiRgb && compression != kBiBitfields) {
    Fail("unsupported compression " + std::to_string(compression));
  }
  if (compression == kBiBitfields && bitCount != 16 && bitCount != 32) {
    Fail("bit fields need 16 or 32 bits per pixel");
  }

  image.width = width;
  image.height = height < 0 ? -height : height;
  image.topDown = height < 0;
  image.bitCount = bitCount;
  image.compression = compression;
  image.xPelsPerMeter = S32(dib, 24);
  image.yPelsPerMeter = S32(dib, 28);

  std::uint64_t pos = headerSize;
  if (compression == kBiBitfields) {
    // A 40-byte header is followed by the three masks; larger headers hold them inside.
    std::size_t at = 40;
    if (headerSize == kInfoHeaderSize) {
      if (dibSize - pos < 12) Fail("the bit field masks run past the end of the data");
      if (dib.size() - pos < 12) throw HeadTooShort{};
      pos += 12;
    } else if (headerSize < kInfoHeaderSize + 12) {
      Fail("the header is too short to hold its bit field masks");
    }
    for (auto& mask : image.masks) {
      mask = U32(dib, at);
      at += 4;
    }
    if (image.masks[0] == 0 || image.masks[1] == 0 || image.masks[2] == 0) Fail("a bit field mask is empty");
  }

  std::uint64_t colours = clrUsed;
  if (bitCount <= 8) {
    const std::uint64_t most = std::uint64_t{1} << bitCount;
    if (colours == 0) colours = most;
    if (colours > most) {
      Fail("a palette of " + std::to_string(clrUsed) + " colours is larger than " + std::to_string(bitCount) +
           " bits allow");
    }
  }
  if (colours * 4 > dibSize - pos) Fail("the palette runs past the end of the data");
  if (colours * 4 > dib.size() - pos) throw HeadTooShort{};
  image.palette.resize(static_cast<std::size_t>(colours));
  for (auto& q : image.palette) {
    q.blue = dib[pos];
    q.green = dib[pos + 1];
    q.red = dib[pos + 2];
    q.reserved = dib[pos + 3];
    pos += 4;
  }

  if (pixelOffset == 0) pixelOffset = pos;
  if (pixelOffset < pos) Fail("the pixel data overlaps the header or the palette");
  if (pixelOffset > dibSize) Fail("the pixel data offset lies past the end of the data");

  const std::uint64_t stride = RowBytes(width, bitCount);
  if (stride == 0) Fail("the bitmap is too wide");
  const std::uint64_t imageBytes = stride * static_cast<std::uint64_t>(image.height);
  if (imageBytes > dibSize - pixelOffset) {
    Fail("the pixel data is truncated: " + std::to_string(dibSize - pixelOffset) + " of " +
         std::to_string(imageBytes) + " bytes");
  }
  if (imageBytes > std::numeric_limits<std::size_t>::max()) Fail("the bitmap is too large for memory");
  pixelStart = pixelOffset;
  pixelBytes = static_cast<std::size_t>(imageBytes);
  return image;
}

DibImage ParseDib(std::span<const std::uint8_t> dib, std::uint64_t pixelOffset) {
  std::uint64_t start = 0;
  std::size_t count = 0;
  DibImage image = ParseDibFields(dib, dib.size(), pixelOffset, start, count);
  const auto first = dib.begin() + static_cast<std::ptrdiff_t>(start);
  image.pixels.assign(first, first + static_cast<std::ptrdiff_t>(count));
  return image;
}

// The pixel offset of a BMP file's header, relative to its info header (0: after the palette).
std::uint64_t BmpPixelOffset(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M') Fail("not a BMP file");
  const std::uint32_t offBits = U32(bytes, 10);
  // Some writers leave the pixel offset 0; the pixels then follow the palette.
  if (offBits == 0) return 0;
  if (offBits < kFileHeaderSize) Fail("the pixel data offset points into the file header");
  return offBits - kFileHeaderSize;
}

// The header, bit fields and palette of a DibImage, checked before anything is written.
// Without withPixels the image's pixel vector is not looked at.
std::vector<std::uint8_t> InfoAndPalette(const DibImage& image, std::size_t& imageBytes,
                                         bool withPixels = true) {
  if (image.width <= 0 || image.height <= 0) Fail("cannot write a bitmap without pixels");
  if (!IsValidBitCount(image.bitCount))
    Fail("cannot write " + std::to_string(image.bitCount) + " bits per pixel");
  if (image.compression != kBiRgb && image.compression != kBiBitfields) Fail("cannot write this compression");
  if (image.compression == kBiBitfields && image.bitCount != 16 && image.bitCount != 32) {
    Fail("bit fields need 16 or 32 bits per pixel");
  }
  if (image.bitCount <= 8 && image.palette.size() > (std::size_t{1} << image.bitCount)) {
    Fail("the palette is larger than the bit depth allows");
  }
  // An empty palette would be written as a count of 0, which readers take for a full one.
  if (image.bitCount <= 8 && image.palette.empty()) Fail("a bitmap of palette indices needs its palette");
  const std::uint64_t stride = RowBytes(image.width, image.bitCount);
  if (stride == 0) Fail("the bitmap is too wide");
  const std::uint64_t need = stride * static_cast<std::uint64_t>(image.height);
  if (withPixels && need > image.pixels.size()) {
    Fail("the bitmap holds fewer pixel bytes than its size calls for");
  }
  const std::uint64_t fileBytes =
      kFileHeaderSize + kInfoHeaderSize + 12 + image.palette.size() * std::uint64_t{4} + need;
  if (fileBytes > std::numeric_limits<std::uint32_t>::max()) Fail("the bitmap is too large for a BMP file");
  imageBytes = static_cast<std::size_t>(need);

  std::vector<std::uint8_t> out;
  out.reserve(kInfoHeaderSize + 12 + image.palette.size() * 4);
  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(image.width));
  Put32(out, static_cast<std::uint32_t>(image.topDown ? -image.height : image.height));
  Put16(out, 1);
  Put16(out, image.bitCount);
  Put32(out, image.compression);
  Put32(out, static_cast<std::uint32_t>(imageBytes));
  Put32(out, static_cast<std::uint32_t>(image.xPelsPerMeter));
  Put32(out, static_cast<std::uint32_t>(image.yPelsPerMeter));
  Put32(out, static_cast<std::uint32_t>(image.palette.size()));
  Put32(out, 0);
  if (image.compression == kBiBitfields) {
    for (const std::uint32_t mask : image.masks) Put32(out, mask);
  }
  for (const RgbQuad& q : image.palette) {
    out.push_back(q.blue);
    out.push_back(q.green);
    out.push_back(q.red);
    out.push_back(q.reserved);
  }
  return out;
}

}  // namespace

DibImage ReadBmp(std::span<const std::uint8_t> bytes) {
  const std::uint64_t pixelOffset = BmpPixelOffset(bytes);
  return ParseDib(bytes.subspan(kFileHeaderSize), pixelOffset);
}

std::optional<BmpLayout> ReadBmpLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  if (fileSize < kFileHeaderSize) Fail("not a BMP file");
  if (head.size() < kFileHeaderSize) return std::nullopt;
  const std::uint64_t pixelOffset = BmpPixelOffset(head);
  BmpLayout layout;
  try {
    layout.image = ParseDibFields(head.subspan(kFileHeaderSize), fileSize - kFileHeaderSize, pixelOffset,
                                  layout.pixelOffset, layout.pixelBytes);
  } catch (const HeadTooShort&) {
    return std::nullopt;
  }
  layout.pixelOffset += kFileHeaderSize;
  return layout;
}

DibImage ReadPackedDib(std::span<const std::uint8_t> bytes) { return ParseDib(bytes, 0); }

std::vector<std::uint8_t> WritePackedDib(const DibImage& image) {
  std::size_t imageBytes = 0;
  std::vector<std::uint8_t> out = InfoAndPalette(image, imageBytes);
  out.insert(out.end(), image.pixels.begin(), image.pixels.begin() + static_cast<std::ptrdiff_t>(imageBytes));
  return out;
}

namespace {

std::vector<std::uint8_t> BmpFile(const DibImage& image, bool withPixels) {
  std::size_t imageBytes = 0;
  const std::vector<std::uint8_t> info = InfoAndPalette(image, imageBytes, withPixels);
  const std::size_t offBits = kFileHeaderSize + info.size();
  std::vector<std::uint8_t> out;
  out.reserve(offBits + imageBytes);
  out.push_back('B');
  out.push_back('M');
  Put32(out, static_cast<std::uint32_t>(offBits + imageBytes));
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(offBits));
  out.insert(out.end(), info.begin(), info.end());
  if (withPixels) {
    out.insert(out.end(), image.pixels.begin(),
               image.pixels.begin() + static_cast<std::ptrdiff_t>(imageBytes));
  } else {
    out.resize(offBits + imageBytes);
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> WriteBmp(const DibImage& image) { return BmpFile(image, true); }

std::vector<std::uint8_t> WriteBmpFrame(const DibImage& shape) { return BmpFile(shape, false); }

}  // namespace mirvane
