// PNG through libpng: the simplified reader for decoding, the full writer for a fast encode,
// libpng's fatal errors turned into PngError.
#include "core/pictures/png_codec.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "core/pictures/dib_rows.h"
#include "core/pictures/picture_alpha.h"
#include "core/pictures/recent_pictures.h"

namespace mirvane {

namespace {

[[noreturn]] void FailDecode(const char* message) {
  throw PngError(std::string("PNG の画像を読めません（") + message + "）。");
}

[[noreturn]] void TooManyPixels(std::uint64_t width, std::uint64_t height) {
  throw PngError("PNG の画像が大きすぎます（" + std::to_string(width) + " × " + std::to_string(height) +
                 " ピクセル。扱えるのは " + std::to_string(kMaxPngPixels / 10'000) +
                 " 万ピクセルまでです）。");
}

// Frees the simplified reader's state on every path.
struct SimpleImage {
  png_image image{};
  SimpleImage() { image.version = PNG_IMAGE_VERSION; }
  ~SimpleImage() { png_image_free(&image); }
};

std::uint32_t BigEndian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The size from the header chunk, which must come first, read here before libpng sees
// the bytes: libpng reads on to the pixel data before it tells the size.
std::pair<std::uint32_t, std::uint32_t> HeaderSize(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) FailDecode("PNG の署名がありません");
  if (bytes.size() < 33 || BigEndian32(bytes, 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    FailDecode("PNG のヘッダーがありません");
  const std::uint32_t width = BigEndian32(bytes, 16), height = BigEndian32(bytes, 20);
  if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
    FailDecode("PNG の大きさが正しくありません");
  if (std::uint64_t{width} * height > kMaxPngPixels) TooManyPixels(width, height);
  return {width, height};
}

// The bytes the header's rows take inflated: a filter byte and the packed samples of each
// row, pass by pass for an interlaced picture. Refuses a type and depth PNG does not have.
std::uint64_t InflatedRowBytes(std::span<const std::uint8_t> bytes, std::uint32_t width,
                               std::uint32_t height) {
  const unsigned depth = bytes[24], colourType = bytes[25], interlace = bytes[28];
  unsigned channels = 0;
  bool depthFits = depth == 8 || depth == 16;
  switch (colourType) {
    case 0:  // grey
      channels = 1;
      depthFits = depthFits || depth == 1 || depth == 2 || depth == 4;
      break;
    case 3:  // palette
      channels = 1;
      depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
      break;
    case 2:  // red, green, blue
      channels = 3;
      break;
    case 4:  // grey, alpha
      channels = 2;
      break;
    case 6:  // red, green, blue, alpha
      channels = 4;
      break;
    default:
      FailDecode("PNG の色の種類が正しくありません");
  }
  if (!depthFits) FailDecode("PNG の色の深さが正しくありません");
  const std::uint64_t bits = std::uint64_t{channels} * depth;
  const auto rows = [&](std::uint64_t w, std::uint64_t h) {
    return w == 0 ? 0 : h * (1 + (w * bits + 7) / 8);
  };
  if (interlace == 0) return rows(width, height);
  if (interlace != 1) FailDecode("PNG のインターレースの方式が正しくありません");
  // Adam7: each pass takes every dx-th pixel from x0 of every dy-th row from y0.
  static constexpr std::uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::uint64_t total = 0;
  for (const auto& [x0, y0, dx, dy] : kPasses) {
    const std::uint64_t w = width > x0 ? (width - x0 + dx - 1) / dx : 0;
    const std::uint64_t h = height > y0 ? (height - y0 + dy - 1) / dy : 0;
    total += rows(w, h);
  }
  return total;
}

// Frees the inflater on every path.
struct Inflater {
  z_stream z{};
  bool ready = false;
  Inflater() { ready = inflateInit(&z) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&z);
  }
};

// Inflates the image data only as far as the header's rows go, and refuses a stream that runs
// on past them: a small file whose data inflates to gigabytes would otherwise cost that much
// time at every decode, where libpng inflates the rest only to throw it away. Damaged data is
// left to libpng, which says what is wrong with it.
void CheckImageData(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height) {
  const std::uint64_t expected = InflatedRowBytes(bytes, width, height);
  Inflater inflater;
  if (!inflater.ready) throw std::bad_alloc();
  z_stream& z = inflater.z;
  std::uint64_t produced = 0;
  std::vector<std::uint8_t> out(64 * 1024);
  for (std::size_t at = 8; bytes.size() - at >= 12;) {
    const std::uint32_t length = BigEndian32(bytes, at);
    if (length > bytes.size() - at - 12) return;
    const std::uint8_t* type = bytes.data() + at + 4;
    if (std::memcmp(type, "IEND", 4) == 0) return;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      z.next_in = const_cast<Bytef*>(bytes.data() + at + 8);
      z.avail_in = length;
      // Until this chunk's bytes are used up and nothing more waits to come out of them.
      for (;;) {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        produced += out.size() - z.avail_out;
        if (produced > expected) FailDecode("圧縮されたデータが画像の大きさを超えて続いています");
        if (result == Z_STREAM_END) return;
        if (result == Z_BUF_ERROR || (z.avail_in == 0 && z.avail_out != 0)) break;
        if (result != Z_OK) return;
      }
    }
    at += 12 + std::size_t{length};
  }
}

void BeginRead(SimpleImage& png, std::span<const std::uint8_t> bytes) {
  HeaderSize(bytes);
  if (!png_image_begin_read_from_memory(&png.image, bytes.data(), bytes.size()))
    FailDecode(png.image.message);
}

// The writer's state. libpng ends a fatal error by a long jump back to the function that
// armed it (Encode), which holds no C++ objects with destructors; everything that needs
// freeing lives here, in its caller.
struct Writer {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<std::uint8_t>* out = nullptr;
  char message[200] = "";
  ~Writer() {
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  }
};

void OnError(png_structp png, png_const_charp message) {
  auto* w = static_cast<Writer*>(png_get_error_ptr(png));
  std::strncpy(w->message, message ? message : "", sizeof w->message - 1);
  png_longjmp(png, 1);
}

// Warnings would go to stderr, which a Windows program does not have.
void OnWarning(png_structp, png_const_charp) {}

// Growing the vector may throw, which must not pass through libpng's C frames.
void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* w = static_cast<Writer*>(png_get_io_ptr(png));
  bool grown = true;
  try {
    w->out->insert(w->out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) png_error(png, "out of memory");
}

void OnFlush(png_structp) {}

// Rows go to libpng in the DIB's own blue, green, red (alpha) order: a 24-bit picture and
// a 32-bit one with alpha are read in place; other depths are expanded into `row`.
bool Encode(Writer& w, const DibImage& image, bool alpha, std::uint8_t* row) {
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_set_write_fn(w.png, &w, OnWrite, OnFlush);
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
               8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Screenshots and drawings, the usual pictures with alpha, gain most from these two
  // filters; zlib's fastest level keeps an encode of a full screen well under the time
  // its capture takes anyway.
  png_set_filter(w.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB | PNG_FILTER_UP);
  png_set_compression_level(w.png, Z_BEST_SPEED);
  png_write_info(w.png, w.info);
  png_set_bgr(w.png);
  const bool direct = (alpha && image.bitCount == 32) || (!alpha && image.bitCount == 24);
  for (std::int32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* src = RowFromTop(image, y);
    if (direct) {
      png_write_row(w.png, const_cast<png_bytep>(src));
    } else {
      RowToBgr(image, src, row);
      png_write_row(w.png, row);
    }
  }
  png_write_end(w.png, nullptr);
  return true;
}

}  // namespace

PngImage MakePngImage(std::vector<std::uint8_t> bytes) {
  PngImage png;
  const auto [width, height] = HeaderSize(bytes);
  CheckImageData(bytes, width, height);
  png.width = static_cast<std::int32_t>(width);
  png.height = static_cast<std::int32_t>(height);
  png.data = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
  return png;
}

DibImage DecodePng(std::span<const std::uint8_t> bytes) {
  SimpleImage png;
  BeginRead(png, bytes);
  png.image.format = PNG_FORMAT_BGRA;
  DibImage image;
  image.width = static_cast<std::int32_t>(png.image.width);
  image.height = static_cast<std::int32_t>(png.image.height);
  image.bitCount = 32;
  const std::size_t stride = image.Stride();
  image.pixels.resize(stride * static_cast<std::size_t>(image.height));
  // A negative stride has libpng fill the rows from the last one up: the DIB's bottom-up order.
  if (!png_image_finish_read(&png.image, nullptr, image.pixels.data(), -static_cast<png_int_32>(stride),
                             nullptr)) {
    FailDecode(png.image.message);
  }
  return image;
}

std::vector<std::uint8_t> EncodePng(const DibImage& image) {
  if (image.width <= 0 || image.height <= 0) throw PngError("画素のないビットマップは PNG にできません。");
  if (!IsValidBitCount(image.bitCount))
    throw PngError("ピクセルあたり " + std::to_string(image.bitCount) +
                   " ビットのビットマップは PNG にできません。");
  const std::uint64_t need = std::uint64_t{image.Stride()} * static_cast<std::uint64_t>(image.height);
  if (need > image.pixels.size()) throw PngError("ビットマップの画素データが大きさに足りません。");
  const bool alpha = HasTranslucentAlpha(image);

  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
  Writer w;
  w.out = &out;
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, OnError, OnWarning);
  if (!w.png) throw std::bad_alloc();
  w.info = png_create_info_struct(w.png);
  if (!w.info) throw std::bad_alloc();
  if (!Encode(w, image, alpha, row.data())) {
    if (std::strcmp(w.message, "out of memory") == 0) throw std::bad_alloc();
    throw PngError(std::string("PNG にできません（") + w.message + "）。");
  }
  return out;
}

std::shared_ptr<const DibImage> DecodedPng(const PngImage& png) {
  if (!png.data) throw PngError("PNG のデータがありません。");
  return RecentDecoded(png.data, [&] { return DecodePng(png.Bytes()); });
}

}  // namespace mirvane
