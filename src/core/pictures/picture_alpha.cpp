// Alpha in use or not, and flattening a picture with alpha on white.
#include "core/pictures/picture_alpha.h"

#include <cstddef>
#include <cstdint>

#include "core/pictures/dib_rows.h"
#include "core/pictures/picture_file.h"
#include "core/pictures/png_codec.h"

namespace mirvane {

namespace {

// Without masks the fourth byte is free to carry alpha. With masks that holds only for the usual
// blue, green, red byte order, and other layouts count as having no alpha.
bool AlphaIsFourthByte(const DibImage& image) {
  if (image.bitCount != 32) return false;
  if (image.compression == 0) return true;
  return image.compression == 3 && image.masks[0] == 0x00FF0000 && image.masks[1] == 0x0000FF00 &&
         image.masks[2] == 0x000000FF;
}

bool HasAllRows(const DibImage& image) {
  if (image.width <= 0 || image.height <= 0 || !IsValidBitCount(image.bitCount)) return false;
  return image.pixels.size() / image.Stride() >= static_cast<std::size_t>(image.height);
}

}  // namespace

bool HasTranslucentAlpha(const DibImage& image) {
  // The row check also guards the raw pointer arithmetic below.
  if (!AlphaIsFourthByte(image) || !HasAllRows(image)) return false;
  bool anyTranslucent = false, anyNonZero = false;
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
  // Both findings are needed. Alpha that is 0 throughout is taken as an unused byte and 255
  // throughout as opaque, while a mix of 0 and 255 counts as translucent. The scan stops once both
  // are seen.
  for (std::int32_t y = 0; y < image.height && !(anyTranslucent && anyNonZero); ++y) {
    const std::uint8_t* row = image.pixels.data() + static_cast<std::size_t>(y) * image.Stride();
    for (std::size_t i = 3; i < rowBytes; i += 4) {
      anyTranslucent |= row[i] != 0xFF;
      anyNonZero |= row[i] != 0;
    }
  }
  return anyTranslucent && anyNonZero;
}

DibImage FlattenOnWhite(const DibImage& image) {
  if (!HasAllRows(image)) throw PictureFileError("ビットマップの画素データが大きさに足りません。");
  // Decided once for the whole picture: blending a bitmap whose fourth bytes are all 0 would turn
  // it entirely white.
  const bool alpha = HasTranslucentAlpha(image);
  DibImage flat;
  flat.width = image.width;
  flat.height = image.height;
  flat.bitCount = 24;
  flat.xPelsPerMeter = image.xPelsPerMeter;
  flat.yPelsPerMeter = image.yPelsPerMeter;
  const std::size_t stride = flat.Stride();
  flat.pixels.resize(stride * static_cast<std::size_t>(flat.height));
  for (std::int32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* src = RowFromTop(image, y);
    std::uint8_t* dst = flat.pixels.data() + static_cast<std::size_t>(flat.height - 1 - y) * stride;
    if (!alpha) {
      RowToBgr(image, src, dst);
      continue;
    }
    for (std::int32_t x = 0; x < image.width; ++x, src += 4, dst += 3) {
      // Colours are blended unmultiplied, and 127 rounds to nearest. Alpha 0 gives (65025 + 127) /
      // 255 = 255, white; black at alpha 128 gives (32385 + 127) / 255 = 127.
      const unsigned a = src[3], white = 255 * (255 - a);
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<std::uint8_t>((src[c] * a + white + 127) / 255);
    }
  }
  return flat;
}

// The temporary that DecodedPng returns lives until the full expression ends, so the pixels stay
// valid while they are flattened.
DibImage OpaqueBitmap(const PngImage& png) { return FlattenOnWhite(*DecodedPng(png)); }

}  // namespace mirvane
