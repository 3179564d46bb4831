// Row expansion of device-independent bitmaps, shared by the JPEG encoder and the bitmap conversions.
#include "core/pictures/dib_rows.h"

#include <array>
#include <bit>

namespace mirvane {

namespace {

// One channel of a bit-field pixel scaled to 0..255.
std::uint8_t Channel(std::uint32_t value, std::uint32_t mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint32_t top = mask >> shift;
  return static_cast<std::uint8_t>((static_cast<std::uint64_t>((value & mask) >> shift) * 255 + top / 2) /
                                   top);
}

void PutEntry(const DibImage& image, unsigned index, std::uint8_t* px) {
  const RgbQuad q = index < image.palette.size() ? image.palette[index] : RgbQuad{};
  px[0] = q.blue;
  px[1] = q.green;
  px[2] = q.red;
}

void PutFields(std::uint32_t v, const std::array<std::uint32_t, 3>& masks, std::uint8_t* px) {
  px[0] = Channel(v, masks[2]);
  px[1] = Channel(v, masks[1]);
  px[2] = Channel(v, masks[0]);
}

}  // namespace

// One loop per depth: the depth is fixed for the whole picture, and a switch inside the
// pixel loop costs a photo-sized conversion a good part of its speed.
void RowToBgr(const DibImage& image, const std::uint8_t* src, std::uint8_t* bgr) {
  const std::int32_t w = image.width;
  const bool fields = image.compression == 3;
  switch (image.bitCount) {
    case 1:
      for (std::int32_t x = 0; x < w; ++x) PutEntry(image, (src[x >> 3] >> (7 - (x & 7))) & 1u, bgr + 3 * x);
      break;
    case 4:
      for (std::int32_t x = 0; x < w; ++x)
        PutEntry(image, (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu, bgr + 3 * x);
      break;
    case 8:
      for (std::int32_t x = 0; x < w; ++x) PutEntry(image, src[x], bgr + 3 * x);
      break;
    case 16: {
      const std::array<std::uint32_t, 3> masks =
          fields ? image.masks : std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F};
      for (std::int32_t x = 0; x < w; ++x) PutFields(src[2 * x] | (src[2 * x + 1] << 8), masks, bgr + 3 * x);
      break;
    }
    case 24:
      for (std::size_t i = 0; i < static_cast<std::size_t>(w) * 3; ++i) bgr[i] = src[i];
      break;
    case 32:
      if (fields) {
        for (std::int32_t x = 0; x < w; ++x) {
          const std::uint8_t* p = src + 4 * x;
          PutFields(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24), image.masks,
                    bgr + 3 * x);
        }
      } else {
        for (std::int32_t x = 0; x < w; ++x) {
          bgr[3 * x] = src[4 * x];
          bgr[3 * x + 1] = src[4 * x + 1];
          bgr[3 * x + 2] = src[4 * x + 2];
        }
      }
      break;
  }
}

}  // namespace mirvane
