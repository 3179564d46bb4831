// Bitmaps packed with zlib's fastest level, and the pixels of any picture for drawing and writing.
#include "core/pictures/packed_bitmap.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "core/pictures/bmp_file.h"
#include "core/pictures/dib_rows.h"
#include "core/pictures/picture_file.h"
#include "core/pictures/png_codec.h"
#include "core/pictures/recent_pictures.h"

namespace mirvane {

namespace {

// zlib counts in unsigned int: pixels are fed and taken in pieces of this size.
constexpr std::size_t kPiece = std::size_t{1} << 30;

// The deflated bytes, or nothing when they would not save a tenth.
std::optional<std::vector<std::uint8_t>> Deflate(const std::vector<std::uint8_t>& pixels) {
  // Zeroing selects zlib's default allocators and leaves avail_in at 0, which makes the loop load
  // the first piece of input.
  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) throw std::bad_alloc();
  // The output buffer is itself the limit: 10,000,000 pixel bytes get room for 9,000,000. Dividing
  // first keeps the product from overflowing.
  const std::size_t most = pixels.size() / 10 * 9;
  std::vector<std::uint8_t> out(most);
  std::size_t in = 0;
  int status = Z_OK;
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(std::min(most, kPiece));
  while (status == Z_OK) {
    // New input is handed over only once zlib has used up the last piece, since next_in must stay
    // put until then.
    if (z.avail_in == 0 && in < pixels.size()) {
      const std::size_t n = std::min(pixels.size() - in, kPiece);
      z.next_in = const_cast<Bytef*>(pixels.data() + in);
      z.avail_in = static_cast<uInt>(n);
      in += n;
    }
    if (z.avail_out == 0) {
      const std::size_t done = static_cast<std::size_t>(z.next_out - out.data());
      // The buffer is full before the stream has ended. status is still Z_OK, so the test after
      // the loop returns nullopt.
      if (done == most) break;  // no gain worth keeping
      // Only the count is renewed: zlib has already moved next_out to the next free byte.
      z.avail_out = static_cast<uInt>(std::min(most - done, kPiece));
    }
    // Z_FINISH is passed once the last piece has been handed over, and on every call after that
    // until zlib reports the end of the stream.
    status = deflate(&z, in == pixels.size() ? Z_FINISH : Z_NO_FLUSH);
  }
  const std::size_t size = static_cast<std::size_t>(z.next_out - out.data());
  deflateEnd(&z);
  if (status != Z_STREAM_END) return std::nullopt;
  out.resize(size);
  // The buffer was allocated at nine tenths of the pixels, so the unused room is given back before
  // the result is held for long.
  out.shrink_to_fit();
  return out;
}

// The pixels, inflated into out, which must be exactly their size.
void InflateInto(const PackedDib& packed, std::uint8_t* out, std::size_t size) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw std::bad_alloc();
  const std::vector<std::uint8_t>& in = *packed.deflated;
  std::size_t fed = 0, taken = 0;
  int status = Z_OK;
  // Input and output are refilled independently, each when its count reaches 0. If the data stops
  // short, inflate can make no progress and returns an error status, which ends the loop.
  while (status == Z_OK) {
    if (z.avail_in == 0 && fed < in.size()) {
      const std::size_t n = std::min(in.size() - fed, kPiece);
      z.next_in = const_cast<Bytef*>(in.data() + fed);
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    if (z.avail_out == 0) {
      // All the room is used but no end of stream was reported. status stays Z_OK, so the check
      // below refuses the data.
      if (taken == size) break;
      const std::size_t n = std::min(size - taken, kPiece);
      z.next_out = out + taken;
      z.avail_out = static_cast<uInt>(n);
      taken += n;
    }
    status = inflate(&z, Z_NO_FLUSH);
  }
  // Both tests are needed: a stream can end properly, its checksum matching, and still give fewer
  // bytes than the caller's buffer holds.
  const bool whole = status == Z_STREAM_END && z.total_out == size;
  // Freed before the throw, so that damaged data does not leak zlib's state.
  inflateEnd(&z);
  if (!whole) throw PictureFileError("保持している画像のデータが壊れています。");
}

DibImage Inflate(const PackedDib& packed) {
  DibImage image = packed.shape;
  image.pixels.resize(packed.pixelBytes);
  InflateInto(packed, image.pixels.data(), image.pixels.size());
  return image;
}

}  // namespace

DibImage ShrunkBitmap(const DibImage& image, std::int32_t side) {
  // The width and depth are tested before the division, so Stride() is not 0 there. Dividing,
  // rather than multiplying stride by height, avoids an overflow.
  if (image.width <= 0 || image.height <= 0 || !IsValidBitCount(image.bitCount) ||
      image.pixels.size() / image.Stride() < static_cast<std::size_t>(image.height)) {
    throw PictureFileError("ビットマップの画素データが大きさに足りません。");
  }
  const std::int64_t longer = std::max(image.width, image.height);
  DibImage small;
  small.bitCount = 24;
  // With side 1280, 3840 x 2160 becomes 1280 x 720. A picture already within side is divided by
  // side itself and keeps its size, and the lower bound of 1 stops a very thin picture from
  // vanishing.
  small.width = static_cast<std::int32_t>(
      std::max<std::int64_t>(1, image.width * side / std::max<std::int64_t>(longer, side)));
  small.height = static_cast<std::int32_t>(
      std::max<std::int64_t>(1, image.height * side / std::max<std::int64_t>(longer, side)));
  small.pixels.resize(small.Stride() * static_cast<std::size_t>(small.height));
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(small.width) * 3);
  std::vector<std::int32_t> column(static_cast<std::size_t>(image.width));
  // The target column of each source pixel is worked out once, not again for every row: going from
  // 3840 to 1280 wide, source x 5 lands in column 1.
  for (std::int32_t x = 0; x < image.width; ++x)
    column[static_cast<std::size_t>(x)] =
        static_cast<std::int32_t>(std::int64_t{x} * small.width / image.width);
  std::int32_t sourceY = 0;
  for (std::int32_t y = 0; y < small.height; ++y) {
    // sourceY carries over between target rows, so each source row is summed exactly once and the
    // last band ends at image.height. Ten rows shrunk to three fall into bands of 3, 3 and 4.
    const auto end = static_cast<std::int32_t>(std::int64_t{y + 1} * image.height / small.height);
    std::fill(sums.begin(), sums.end(), 0);
    const std::int32_t rows = end - sourceY;
    for (; sourceY < end; ++sourceY) {
      RowToBgr(image, RowFromTop(image, sourceY), row.data());
      for (std::int32_t x = 0; x < image.width; ++x) {
        std::uint32_t* sum = &sums[static_cast<std::size_t>(column[static_cast<std::size_t>(x)]) * 3];
        const std::uint8_t* px = &row[static_cast<std::size_t>(x) * 3];
        sum[0] += px[0];
        sum[1] += px[1];
        sum[2] += px[2];
      }
    }
    // RowFromTop supplies rows from the top while the result is stored bottom-up, so target row 0
    // goes at the end of the buffer.
    std::uint8_t* out = small.pixels.data() + static_cast<std::size_t>(small.height - 1 - y) * small.Stride();
    for (std::int32_t x = 0; x < small.width; ++x) {
      // These round up to undo the rounding down in column, giving the first source x of this
      // target column and of the next. From 5 to 2 wide, column 1 runs from 3 up to 5, so two
      // pixels. If the two formulas disagreed, the sums would be divided by the wrong count.
      const auto first =
          static_cast<std::int32_t>((std::int64_t{x} * image.width + small.width - 1) / small.width);
      const auto last =
          static_cast<std::int32_t>((std::int64_t{x + 1} * image.width + small.width - 1) / small.width);
      const std::uint32_t count = static_cast<std::uint32_t>(std::max(1, (last - first) * rows));
      for (int c = 0; c < 3; ++c)
        out[x * 3 + c] =
            static_cast<std::uint8_t>((sums[static_cast<std::size_t>(x) * 3 + c] + count / 2) / count);
    }
  }
  return small;
}

std::optional<PackedDib> PackedFormOf(const DibImage& bitmap) {
  if (bitmap.pixels.size() < kPackedBitmapMinBytes) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> deflated = Deflate(bitmap.pixels);
  if (!deflated) return std::nullopt;
  PackedDib packed;
  packed.pixelBytes = bitmap.pixels.size();
  packed.deflated = std::make_shared<const std::vector<std::uint8_t>>(std::move(*deflated));
  // Made only after deflating has proved worthwhile, so a rejected bitmap does not pay for it. For
  // smaller bitmaps preview stays null.
  if (std::max(bitmap.width, bitmap.height) > kPackedPreviewSide) {
    packed.preview = std::make_shared<const DibImage>(ShrunkBitmap(bitmap, kPackedPreviewSide));
  }
  // Copied field by field so the large pixel buffer is not duplicated. A field added to DibImage
  // must be added here too, or it is lost on unpacking.
  DibImage& shape = packed.shape;
  shape.width = bitmap.width;
  shape.height = bitmap.height;
  shape.topDown = bitmap.topDown;
  shape.bitCount = bitmap.bitCount;
  shape.compression = bitmap.compression;
  shape.masks = bitmap.masks;
  shape.xPelsPerMeter = bitmap.xPelsPerMeter;
  shape.yPelsPerMeter = bitmap.yPelsPerMeter;
  shape.palette = bitmap.palette;
  return packed;
}

Picture PackBitmap(Picture picture) {
  if (!picture.IsBitmap()) return picture;
  std::optional<PackedDib> packed = PackedFormOf(picture.Bitmap());
  if (!packed) return picture;
  // This has to come before packed is moved from, as it reads the deflated pointer that later
  // lookups use as the key. The bitmap is moved out, not copied, so picture must not be read
  // afterwards.
  RememberDecoded(packed->deflated, std::make_shared<const DibImage>(std::move(std::get<DibImage>(picture.content))));
  return Picture{std::move(*packed)};
}

std::shared_ptr<const DibImage> UnpackedBitmap(const PackedDib& packed) {
  if (!packed.deflated) throw PictureFileError("保持している画像のデータがありません。");
  return RecentDecoded(packed.deflated, [&] { return Inflate(packed); });
}

std::vector<std::uint8_t> PackedBitmapFile(const PackedDib& packed) {
  if (!packed.deflated) throw PictureFileError("保持している画像のデータがありません。");
  // A copy that is already inflated is written directly, which spares inflating it again.
  if (const std::shared_ptr<const DibImage> recent = RecentlyDecoded(packed.deflated)) return WriteBmp(*recent);
  std::vector<std::uint8_t> file = WriteBmpFrame(packed.shape);
  const std::size_t rows = packed.shape.Stride() * static_cast<std::size_t>(packed.shape.height);
  // Inflating in place works only if the pixel bytes are exactly the rows, with none left over,
  // and fit in the file. Otherwise the whole bitmap is rebuilt and written the ordinary way.
  if (rows != packed.pixelBytes || rows > file.size()) return WriteBmp(*UnpackedBitmap(packed));
  // The rows are the last bytes of the file, so their start is found by counting back from its
  // end.
  InflateInto(packed, file.data() + (file.size() - rows), rows);
  return file;
}

std::shared_ptr<const DibImage> BitmapOf(const Picture& picture) {
  // The aliasing constructor with an empty owner gives a pointer that is not null yet owns nothing
  // and frees nothing.
  if (picture.IsBitmap()) return std::shared_ptr<const DibImage>(std::shared_ptr<void>(), &picture.Bitmap());
  if (picture.IsPackedBitmap()) return UnpackedBitmap(picture.Packed());
  if (picture.IsPng()) return DecodedPng(picture.Png());
  // Callers must test for null before they dereference the result.
  return nullptr;
}

}  // namespace mirvane
