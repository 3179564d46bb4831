// Bitmaps packed with zlib's fastest level, and the pixels of any picture for drawing and writing.
#include "core/pictures/packed_bitmap.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "core/pictures/picture_file.h"
#include "core/pictures/png_codec.h"
#include "core/pictures/recent_pictures.h"

namespace mirvane {

namespace {

// zlib counts in unsigned int: pixels are fed and taken in pieces of this size.
constexpr std::size_t kPiece = std::size_t{1} << 30;

// The deflated bytes, or nothing when they would not save a tenth.
std::optional<std::vector<std::uint8_t>> Deflate(const std::vector<std::uint8_t>& pixels) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) throw std::bad_alloc();
  const std::size_t most = pixels.size() / 10 * 9;
  std::vector<std::uint8_t> out(most);
  std::size_t in = 0;
  int status = Z_OK;
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(std::min(most, kPiece));
  while (status == Z_OK) {
    if (z.avail_in == 0 && in < pixels.size()) {
      const std::size_t n = std::min(pixels.size() - in, kPiece);
      z.next_in = const_cast<Bytef*>(pixels.data() + in);
      z.avail_in = static_cast<uInt>(n);
      in += n;
    }
    if (z.avail_out == 0) {
      const std::size_t done = static_cast<std::size_t>(z.next_out - out.data());
      if (done == most) break;  // no gain worth keeping
      z.avail_out = static_cast<uInt>(std::min(most - done, kPiece));
    }
    status = deflate(&z, in == pixels.size() ? Z_FINISH : Z_NO_FLUSH);
  }
  const std::size_t size = static_cast<std::size_t>(z.next_out - out.data());
  deflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  out.resize(size);
  out.shrink_to_fit();
  return out;
}

DibImage Inflate(const PackedDib& packed) {
  DibImage image = packed.shape;
  image.pixels.resize(packed.pixelBytes);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
  const std::vector<std::uint8_t>& in = *packed.deflated;
  std::size_t fed = 0, taken = 0;
  int status = Z_OK;
  while (status == Z_OK) {
    if (z.avail_in == 0 && fed < in.size()) {
      const std::size_t n = std::min(in.size() - fed, kPiece);
      z.next_in = const_cast<Bytef*>(in.data() + fed);
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    if (z.avail_out == 0) {
      if (taken == image.pixels.size()) break;
      const std::size_t n = std::min(image.pixels.size() - taken, kPiece);
      z.next_out = image.pixels.data() + taken;
      z.avail_out = static_cast<uInt>(n);
      taken += n;
    }
    status = inflate(&z, Z_NO_FLUSH);
  }
  const bool whole = status == Z_STREAM_END && z.total_out == image.pixels.size();
  inflateEnd(&z);
  if (!whole) throw PictureFileError("保持している画像のデータが壊れています。");
  return image;
}

}  // namespace

Picture PackBitmap(Picture picture) {
  if (!picture.IsBitmap() || picture.Bitmap().pixels.size() < kPackedBitmapMinBytes) return picture;
  DibImage& bitmap = std::get<DibImage>(picture.content);
  std::optional<std::vector<std::uint8_t>> deflated = Deflate(bitmap.pixels);
  if (!deflated) return picture;
  PackedDib packed;
  packed.pixelBytes = bitmap.pixels.size();
  packed.deflated = std::make_shared<const std::vector<std::uint8_t>>(std::move(*deflated));
  auto whole = std::make_shared<const DibImage>(std::move(bitmap));
  packed.shape = *whole;
  packed.shape.pixels.clear();
  packed.shape.pixels.shrink_to_fit();
  RememberDecoded(packed.deflated, std::move(whole));
  return Picture{std::move(packed)};
}

std::shared_ptr<const DibImage> UnpackedBitmap(const PackedDib& packed) {
  if (!packed.deflated) throw PictureFileError("保持している画像のデータがありません。");
  return RecentDecoded(packed.deflated, [&] { return Inflate(packed); });
}

std::shared_ptr<const DibImage> BitmapOf(const Picture& picture) {
  if (picture.IsBitmap()) return std::shared_ptr<const DibImage>(std::shared_ptr<void>(), &picture.Bitmap());
  if (picture.IsPackedBitmap()) return UnpackedBitmap(picture.Packed());
  if (picture.IsPng()) return DecodedPng(picture.Png());
  return nullptr;
}

}  // namespace mirvane
