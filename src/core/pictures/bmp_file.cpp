// BMP reader and writer: every size and count field is checked against the bytes that are there.
#include "core/pictures/bmp_file.h"

#include <algorithm>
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

// Said in the program's language: the drop, the saves and the history set-aside show it as it is.
[[noreturn]] void Fail(const std::string& what) { throw PictureFileError(what); }

// Row size in bytes, or 0 when a row would not fit in 32-bit arithmetic: the Windows side
// sizes DIB sections with 32-bit numbers on the 32-bit build.
std::uint64_t RowBytes(std::int64_t width, std::uint32_t bitCount) {
  // Adding 31 before dividing rounds up to whole 32-bit words. A 24-bit row 5 pixels wide has 120
  // bits; 151 / 32 is 4 words, so 16 bytes.
  const std::uint64_t bits = static_cast<std::uint64_t>(width) * bitCount + 31;
  // 0 can stand for failure because a row of positive width takes at least 4 bytes.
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
  // The checks come in pairs. Failing against dibSize means the data itself is cut off and is an
  // error; failing only against dib.size() means the caller handed over too few of the first bytes
  // and may try again with more.
  if (dibSize < 4) Fail("ビットマップのヘッダーがありません。");
  if (dib.size() < 4) throw HeadTooShort{};
  const std::uint32_t headerSize = U32(dib, 0);
  if (headerSize == 12) Fail("古い形式（12 バイトのヘッダー）のビットマップには対応していません。");
  if (headerSize < kInfoHeaderSize)
    Fail("ビットマップのヘッダーの大きさ（" + std::to_string(headerSize) + " バイト）が正しくありません。");
  if (headerSize > dibSize) Fail("ビットマップのヘッダーがデータの終わりを越えています。");
  // From here at least 40 bytes are present, which covers every fixed field read below.
  if (headerSize > dib.size()) throw HeadTooShort{};

  DibImage image;
  const std::int32_t width = S32(dib, 4);
  const std::int32_t height = S32(dib, 8);
  const std::uint16_t planes = U16(dib, 12);
  const std::uint16_t bitCount = U16(dib, 14);
  const std::uint32_t compression = U32(dib, 16);
  const std::uint32_t clrUsed = U32(dib, 32);

  if (width <= 0) Fail("ビットマップの幅（" + std::to_string(width) + "）が正しくありません。");
  // The smallest 32-bit value is refused because the sign is flipped further down and its positive
  // counterpart does not fit in 32 bits.
  if (height == 0 || height == std::numeric_limits<std::int32_t>::min()) {
    Fail("ビットマップの高さ（" + std::to_string(height) + "）が正しくありません。");
  }
  if (planes != 1) Fail("ビットマップのプレーン数（" + std::to_string(planes) + "）が正しくありません。");
  if (!IsValidBitCount(bitCount))
    Fail("ピクセルあたり " + std::to_string(bitCount) + " ビットのビットマップには対応していません。");
  if (compression == kBiRle8 || compression == kBiRle4)
    Fail("ランレングス圧縮のビットマップには対応していません。");
  if (compression != kBiRgb && compression != kBiBitfields) {
    Fail("この圧縮形式（" + std::to_string(compression) + "）のビットマップには対応していません。");
  }
  if (compression == kBiBitfields && bitCount != 16 && bitCount != 32) {
    Fail("ビットフィールドは 16 ビットか 32 ビットのビットマップにしか使えません。");
  }

  image.width = width;
  // A negative height marks rows stored top first. The image keeps the size positive and the
  // direction in topDown.
  image.height = height < 0 ? -height : height;
  image.topDown = height < 0;
  image.bitCount = bitCount;
  image.compression = compression;
  image.xPelsPerMeter = S32(dib, 24);
  image.yPelsPerMeter = S32(dib, 28);

  // pos runs along the end of what has been read: header, then separate masks, then palette. It
  // never passes dibSize, so the subtractions from dibSize below cannot wrap.
  std::uint64_t pos = headerSize;
  if (compression == kBiBitfields) {
    // A 40-byte header is followed by the three masks; larger headers hold them inside.
    std::size_t at = 40;
    if (headerSize == kInfoHeaderSize) {
      if (dibSize - pos < 12) Fail("ビットマップのビットフィールドがデータの終わりを越えています。");
      if (dib.size() - pos < 12) throw HeadTooShort{};
      // Only masks outside the header move pos; in a larger header they lie within headerSize,
      // which is already counted.
      pos += 12;
    } else if (headerSize < kInfoHeaderSize + 12) {
      Fail("ビットマップのヘッダーが短く、ビットフィールドが収まりません。");
    }
    for (auto& mask : image.masks) {
      mask = U32(dib, at);
      at += 4;
    }
    if (image.masks[0] == 0 || image.masks[1] == 0 || image.masks[2] == 0)
      Fail("ビットマップのビットフィールドに空のものがあります。");
  }

  // Above 8 bits a colour count is still honoured, since the pixels come after that palette too.
  // Up to 8 bits a count of 0 means the full palette, for example 16 colours at 4 bits.
  std::uint64_t colours = clrUsed;
  if (bitCount <= 8) {
    const std::uint64_t most = std::uint64_t{1} << bitCount;
    if (colours == 0) colours = most;
    if (colours > most) {
      Fail("ビットマップのパレット（" + std::to_string(clrUsed) + " 色）が " + std::to_string(bitCount) +
           " ビットで表せる色数を超えています。");
    }
  }
  // The product is taken in 64 bits, so a count near the 32-bit limit cannot wrap. Both tests must
  // come before the resize, which would otherwise allocate whatever the field claims.
  if (colours * 4 > dibSize - pos) Fail("ビットマップのパレットがデータの終わりを越えています。");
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
  // pos is now the end of the palette. A gap before the pixels is accepted, an overlap is not.
  if (pixelOffset < pos) Fail("ビットマップの画素データがヘッダーやパレットと重なっています。");
  if (pixelOffset > dibSize) Fail("ビットマップの画素データの位置がデータの終わりを越えています。");

  const std::uint64_t stride = RowBytes(width, bitCount);
  if (stride == 0) Fail("ビットマップの幅が大きすぎます。");
  // The stride fits in 32 bits and the height in 31, so the product fits in 64.
  const std::uint64_t imageBytes = stride * static_cast<std::uint64_t>(image.height);
  if (imageBytes > dibSize - pixelOffset) {
    Fail("ビットマップの画素データが途中で切れています（" + std::to_string(imageBytes) + " バイトのうち " +
         std::to_string(dibSize - pixelOffset) + " バイト）。");
  }
  // Reached only when the pixel bytes really are within dibSize, so this reports a bitmap too
  // large for this build's size_t, not a damaged one.
  if (imageBytes > std::numeric_limits<std::size_t>::max())
    throw BitmapTooLargeError("ビットマップが大きすぎて、メモリーに読み込めません。", image.width,
                              image.height);
  pixelStart = pixelOffset;
  pixelBytes = static_cast<std::size_t>(imageBytes);
  return image;
}

DibImage ParseDib(std::span<const std::uint8_t> dib, std::uint64_t pixelOffset) {
  std::uint64_t start = 0;
  std::size_t count = 0;
  // Here the bytes in hand are the whole bitmap, so both lengths are equal and HeadTooShort cannot
  // be thrown.
  DibImage image = ParseDibFields(dib, dib.size(), pixelOffset, start, count);
  const auto first = dib.begin() + static_cast<std::ptrdiff_t>(start);
  image.pixels.assign(first, first + static_cast<std::ptrdiff_t>(count));
  return image;
}

// The pixel offset of a BMP file's header, relative to its info header (0: after the palette).
std::uint64_t BmpPixelOffset(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFileHeaderSize || bytes[0] != 'B' || bytes[1] != 'M')
    Fail("ビットマップ（BMP）ファイルではありません。");
  const std::uint32_t offBits = U32(bytes, 10);
  // Some writers leave the pixel offset 0; the pixels then follow the palette.
  if (offBits == 0) return 0;
  if (offBits < kFileHeaderSize) Fail("ビットマップの画素データの位置がファイルヘッダーの中を指しています。");
  // The field counts from the start of the file, the parser from the info header: 54 in the file
  // becomes 40.
  return offBits - kFileHeaderSize;
}

// The header, bit fields and palette of a DibImage, checked before anything is written.
// Without withPixels the image's pixel vector is not looked at.
std::vector<std::uint8_t> InfoAndPalette(const DibImage& image, std::size_t& imageBytes,
                                         bool withPixels = true) {
  if (image.width <= 0 || image.height <= 0) Fail("画素のないビットマップは書き込めません。");
  if (!IsValidBitCount(image.bitCount))
    Fail("ピクセルあたり " + std::to_string(image.bitCount) + " ビットのビットマップは書き込めません。");
  if (image.compression != kBiRgb && image.compression != kBiBitfields)
    Fail("この圧縮形式のビットマップは書き込めません。");
  if (image.compression == kBiBitfields && image.bitCount != 16 && image.bitCount != 32) {
    Fail("ビットフィールドは 16 ビットか 32 ビットのビットマップにしか使えません。");
  }
  if (image.bitCount <= 8 && image.palette.size() > (std::size_t{1} << image.bitCount)) {
    Fail("ビットマップのパレットがビット数で表せる色数を超えています。");
  }
  // An empty palette would be written as a count of 0, which readers take for a full one.
  if (image.bitCount <= 8 && image.palette.empty())
    Fail("パレットを使うビットマップにパレットがありません。");
  const std::uint64_t stride = RowBytes(image.width, image.bitCount);
  if (stride == 0) Fail("ビットマップの幅が大きすぎます。");
  const std::uint64_t need = stride * static_cast<std::uint64_t>(image.height);
  if (withPixels && need > image.pixels.size()) {
    Fail("ビットマップの画素データが大きさに足りません。");
  }
  // The 12 bytes for bit fields are counted even when there are none, so the limit is slightly
  // strict. Passing it ensures that the file size, pixel offset and image size written later fit
  // their 32-bit fields.
  const std::uint64_t fileBytes =
      kFileHeaderSize + kInfoHeaderSize + 12 + image.palette.size() * std::uint64_t{4} + need;
  if (fileBytes > std::numeric_limits<std::uint32_t>::max())
    Fail("ビットマップが大きすぎて、BMP ファイルに書き込めません。");
  imageBytes = static_cast<std::size_t>(need);

  std::vector<std::uint8_t> out;
  out.reserve(kInfoHeaderSize + 12 + image.palette.size() * 4);
  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(image.width));
  // The inverse of the reader: topDown goes back into the sign of the height.
  Put32(out, static_cast<std::uint32_t>(image.topDown ? -image.height : image.height));
  Put16(out, 1);
  Put16(out, image.bitCount);
  Put32(out, image.compression);
  Put32(out, static_cast<std::uint32_t>(imageBytes));
  Put32(out, static_cast<std::uint32_t>(image.xPelsPerMeter));
  Put32(out, static_cast<std::uint32_t>(image.yPelsPerMeter));
  // The count is always written out, never left 0 for a full palette, so a short palette reads
  // back with the same length.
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
  // This must run before the subspan below, because it establishes that the 14 header bytes are
  // there.
  const std::uint64_t pixelOffset = BmpPixelOffset(bytes);
  return ParseDib(bytes.subspan(kFileHeaderSize), pixelOffset);
}

std::optional<BmpLayout> ReadBmpLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize) {
  // The same pairing as in the field parser: a file too small for its header is an error, a head
  // too small only gives nothing.
  if (fileSize < kFileHeaderSize) Fail("ビットマップ（BMP）ファイルではありません。");
  if (head.size() < kFileHeaderSize) return std::nullopt;
  const std::uint64_t pixelOffset = BmpPixelOffset(head);
  BmpLayout layout;
  try {
    layout.image = ParseDibFields(head.subspan(kFileHeaderSize), fileSize - kFileHeaderSize, pixelOffset,
                                  layout.pixelOffset, layout.pixelBytes);
  } catch (const HeadTooShort&) {
    // Tells the caller to come back with a longer head; real faults in the fields leave as
    // PictureFileError.
    return std::nullopt;
  }
  // The parser counted from the info header, so the file header is added back to give a position
  // in the file.
  layout.pixelOffset += kFileHeaderSize;
  return layout;
}

// A packed bitmap has no file header to hold an offset, so 0 places the pixels right after the
// palette.
DibImage ReadPackedDib(std::span<const std::uint8_t> bytes) { return ParseDib(bytes, 0); }

std::vector<std::uint8_t> WritePackedDib(const DibImage& image) {
  std::size_t imageBytes = 0;
  std::vector<std::uint8_t> out = InfoAndPalette(image, imageBytes);
  // Pixel bytes beyond the needed count are left out; InfoAndPalette has already refused an image
  // with fewer.
  out.insert(out.end(), image.pixels.begin(), image.pixels.begin() + static_cast<std::ptrdiff_t>(imageBytes));
  return out;
}

std::vector<std::uint8_t> WritePackedDibV5(const DibImage& bgra) {
  // The image does not go through InfoAndPalette, so size and depth are checked here. Its
  // compression and masks are not consulted: the pixels must already be in blue, green, red, alpha
  // order.
  if (bgra.width <= 0 || bgra.height <= 0 || bgra.bitCount != 32) {
    throw PictureFileError("ビットマップの大きさか色数が正しくありません。");
  }
  const std::size_t pixelBytes = bgra.Stride() * static_cast<std::size_t>(bgra.height);
  constexpr std::uint32_t kV5HeaderSize = 124;
  constexpr std::uint32_t kBitFields = 3, kSrgb = 0x73524742 /* 'sRGB' */, kForImages = 4;
  std::vector<std::uint8_t> out;
  out.reserve(kV5HeaderSize + pixelBytes);
  Put32(out, kV5HeaderSize);
  Put32(out, static_cast<std::uint32_t>(bgra.width));
  Put32(out, static_cast<std::uint32_t>(bgra.topDown ? -bgra.height : bgra.height));
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, kBitFields);
  Put32(out, static_cast<std::uint32_t>(pixelBytes));
  for (int i = 0; i < 4; ++i) Put32(out, 0);  // resolution, colours used and important
  // The masks go out as red, green, blue, alpha. In little-endian pixels they select bytes 2, 1, 0
  // and 3.
  for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u}) Put32(out, mask);
  Put32(out, kSrgb);
  // 60 bytes are written so far; these 48 zero bytes and the 16 after them make up the 124 of the
  // header.
  out.resize(out.size() + 36 + 12);  // end points and gamma, unused for sRGB
  Put32(out, kForImages);
  for (int i = 0; i < 3; ++i) Put32(out, 0);  // no profile; reserved
  out.insert(out.end(), bgra.pixels.begin(),
             bgra.pixels.begin() + static_cast<std::ptrdiff_t>(std::min(pixelBytes, bgra.pixels.size())));
  // Fills up with zeros when the image held fewer pixel bytes than its size calls for.
  out.resize(kV5HeaderSize + pixelBytes);
  return out;
}

namespace {

std::vector<std::uint8_t> BmpFile(const DibImage& image, bool withPixels) {
  std::size_t imageBytes = 0;
  const std::vector<std::uint8_t> info = InfoAndPalette(image, imageBytes, withPixels);
  // info already includes masks and palette, so with 256 colours and no masks the pixels start at
  // 14 + 40 + 1024 = 1078.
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
    // The zeroed pixel area ends exactly at the end of the file. DecodeJpegQuantizedToBmp relies
    // on this when it takes the last stride bytes as the bottom row.
    out.resize(offBits + imageBytes);
  }
  return out;
}

}  // namespace

std::vector<std::uint8_t> WriteBmp(const DibImage& image) { return BmpFile(image, true); }

std::vector<std::uint8_t> WriteBmpFrame(const DibImage& shape) { return BmpFile(shape, false); }

}  // namespace mirvane
