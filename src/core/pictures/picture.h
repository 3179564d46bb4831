// The picture a graphic history item holds: a device-independent bitmap, a metafile, or a picture
// with alpha kept as PNG.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <variant>
#include <vector>

namespace mirvane {

struct RgbQuad {
  std::uint8_t blue = 0, green = 0, red = 0, reserved = 0;
  friend bool operator==(const RgbQuad&, const RgbQuad&) = default;
};

// The depths a device-independent bitmap may have.
constexpr bool IsValidBitCount(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// A bitmap kept in the device-independent form the clipboard or a file gave:
// rows padded to 4 bytes, bottom row first unless topDown.
struct DibImage {
  std::int32_t width = 0;
  std::int32_t height = 0;  // always positive; see topDown
  bool topDown = false;
  std::uint16_t bitCount = 24;           // 1, 4, 8, 16, 24 or 32
  std::uint32_t compression = 0;         // 0 = BI_RGB, 3 = BI_BITFIELDS (masks below)
  std::array<std::uint32_t, 3> masks{};  // red, green, blue, for BI_BITFIELDS
  std::int32_t xPelsPerMeter = 0, yPelsPerMeter = 0;
  std::vector<RgbQuad> palette;
  std::vector<std::uint8_t> pixels;

  std::size_t Stride() const { return ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4; }
  friend bool operator==(const DibImage&, const DibImage&) = default;
};

// A metafile. Enhanced metafiles are kept as their bytes; a placeable Windows
// metafile read from a file is kept in that form so it can be written back in it.
struct Metafile {
  enum class Form { Enhanced, Placeable };
  Form form = Form::Enhanced;
  std::vector<std::uint8_t> bytes;
  std::int32_t width = 0;  // pixels at 96 dots per inch
  std::int32_t height = 0;
  friend bool operator==(const Metafile&, const Metafile&) = default;
};

// A picture with an alpha channel, kept as PNG bytes: the clipboard's own "PNG" bytes, or a
// bitmap with alpha encoded. The bytes are shared, never changed once made, so copies of a
// picture cost nothing and a decoded copy can be known by them (see DecodedPng).
// width and height are those of the PNG's header, which MakePngImage checked.
struct PngImage {
  std::shared_ptr<const std::vector<std::uint8_t>> data;
  std::int32_t width = 0;
  std::int32_t height = 0;

  std::span<const std::uint8_t> Bytes() const {
    if (!data) return {};
    return {data->data(), data->size()};
  }
  friend bool operator==(const PngImage& a, const PngImage& b) {
    if (a.width != b.width || a.height != b.height) return false;
    const auto x = a.Bytes(), y = b.Bytes();
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
  }
};

// A large bitmap as the lists hold it: every field of the DibImage, its pixel bytes
// deflated (see packed_bitmap.h). It gives back exactly the bitmap it was made from.
struct PackedDib {
  DibImage shape;  // pixels empty
  std::shared_ptr<const std::vector<std::uint8_t>> deflated;
  std::size_t pixelBytes = 0;
  // A copy at most kPackedPreviewSide pixels on its longer side, made from the same pixels,
  // for a fitted preview that needs no more; not part of what the picture is.
  std::shared_ptr<const DibImage> preview;

  friend bool operator==(const PackedDib& a, const PackedDib& b) {
    if (!(a.shape == b.shape) || a.pixelBytes != b.pixelBytes) return false;
    if (a.deflated == b.deflated) return true;
    return a.deflated && b.deflated && *a.deflated == *b.deflated;
  }
};

struct Picture {
  std::variant<std::monostate, DibImage, Metafile, PngImage, PackedDib> content;

  bool IsBitmap() const { return std::holds_alternative<DibImage>(content); }
  bool IsMetafile() const { return std::holds_alternative<Metafile>(content); }
  bool IsPng() const { return std::holds_alternative<PngImage>(content); }
  bool IsPackedBitmap() const { return std::holds_alternative<PackedDib>(content); }
  bool IsEmpty() const { return std::holds_alternative<std::monostate>(content); }
  const DibImage& Bitmap() const { return std::get<DibImage>(content); }
  const Metafile& Meta() const { return std::get<Metafile>(content); }
  const PngImage& Png() const { return std::get<PngImage>(content); }
  const PackedDib& Packed() const { return std::get<PackedDib>(content); }
  std::int32_t Width() const;
  std::int32_t Height() const;
  friend bool operator==(const Picture&, const Picture&) = default;
};

inline std::int32_t Picture::Width() const {
  if (IsBitmap()) return Bitmap().width;
  if (IsMetafile()) return Meta().width;
  if (IsPng()) return Png().width;
  if (IsPackedBitmap()) return Packed().shape.width;
  return 0;
}

inline std::int32_t Picture::Height() const {
  if (IsBitmap()) return Bitmap().height;
  if (IsMetafile()) return Meta().height;
  if (IsPng()) return Png().height;
  if (IsPackedBitmap()) return Packed().shape.height;
  return 0;
}

}  // namespace mirvane
