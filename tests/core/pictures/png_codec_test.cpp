// PNG codec and alpha: pictures come back pixel for pixel, alpha in use is told from an unused
// fourth byte, flattening on white, and bad or huge PNGs are refused before any pixel is made.
#include "core/pictures/png_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/pictures/bmp_file.h"
#include "core/pictures/picture_alpha.h"
#include "core/pictures/picture_file.h"

namespace mirvane {
namespace {

// A 32-bit bitmap whose pixels are blue, green, red, alpha from the function, x and y from the top.
template <typename F>
DibImage Bgra(int w, int h, F pixel, bool topDown = false) {
  DibImage d;
  d.width = w;
  d.height = h;
  d.bitCount = 32;
  d.topDown = topDown;
  d.pixels.resize(d.Stride() * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const int row = topDown ? y : h - 1 - y;
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = pixel(x, y);
      for (int i = 0; i < 4; ++i)
        d.pixels[row * d.Stride() + 4 * x + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
  }
  return d;
}

std::uint32_t PixelAt(const DibImage& d, int x, int y) {
  const int row = d.topDown ? y : d.height - 1 - y;
  const std::uint8_t* p = d.pixels.data() + row * d.Stride() + x * (d.bitCount / 8);
  std::uint32_t v = 0;
  for (int i = 0; i < d.bitCount / 8; ++i) v |= std::uint32_t{p[i]} << (8 * i);
  return v;
}

// A transparent corner, a half-transparent band and opaque colours.
std::uint32_t Sample(int x, int y) {
  const std::uint32_t a = (x < 2 && y < 2) ? 0 : (y == 3 ? 0x80 : 0xFF);
  return (a << 24) | static_cast<std::uint32_t>((x * 40) << 16 | (y * 30) << 8 | (x + y) * 20);
}

TEST(PngCodec, PicturesComeBackPixelForPixel) {
  struct Case {
    const char* name;
    DibImage image;
    bool alpha;
  };
  DibImage rgb24;
  rgb24.width = 5;
  rgb24.height = 3;
  rgb24.bitCount = 24;
  rgb24.pixels.resize(rgb24.Stride() * 3);
  for (std::size_t i = 0; i < rgb24.pixels.size(); ++i) rgb24.pixels[i] = static_cast<std::uint8_t>(i * 7);
  const Case cases[] = {
      {"alpha bottom-up", Bgra(7, 5, Sample), true},
      {"alpha top-down", Bgra(7, 5, Sample, true), true},
      {"unused fourth byte", Bgra(4, 4, [](int x, int y) { return std::uint32_t(x * 50 + y); }), false},
      {"24 bits", rgb24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> png = EncodePng(c.image);
    EXPECT_TRUE(LooksLikePng(png));
    const DibImage back = DecodePng(png);
    ASSERT_EQ(back.width, c.image.width);
    ASSERT_EQ(back.height, c.image.height);
    EXPECT_EQ(back.bitCount, 32);
    EXPECT_FALSE(back.topDown);
    for (int y = 0; y < back.height; ++y) {
      for (int x = 0; x < back.width; ++x) {
        std::uint32_t want = PixelAt(c.image, x, y);
        if (!c.alpha) want = (want & 0xFFFFFF) | 0xFF000000;
        ASSERT_EQ(PixelAt(back, x, y), want) << x << "," << y;
      }
    }
  }
}

TEST(PictureAlpha, AlphaInUseOnlyWhenSomePixelIsNotOpaqueAndNotAllAreZero) {
  struct Case {
    const char* name;
    DibImage image;
    bool inUse;
  };
  DibImage fields = Bgra(4, 4, Sample);
  fields.compression = 3;
  fields.masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
  DibImage otherFields = fields;
  otherFields.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
  DibImage short32 = Bgra(2, 2, Sample);
  short32.pixels.resize(4);
  const Case cases[] = {
      {"transparent corner", Bgra(4, 4, Sample), true},
      {"all opaque", Bgra(4, 4, [](int, int) { return 0xFF123456u; }), false},
      {"all zero, as the system leaves it", Bgra(4, 4, [](int, int) { return 0x00123456u; }), false},
      {"one pixel half", Bgra(3, 1, [](int x, int) { return x == 2 ? 0x80000000u : 0xFF000000u; }), true},
      {"standard bit fields", fields, true},
      {"other bit fields", otherFields, false},
      {"pixels cut short", short32, false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasTranslucentAlpha(c.image), c.inUse) << c.name;
}

TEST(PictureAlpha, FlattenOnWhiteBlendsAndKeepsOpaqueColours) {
  const DibImage image = Bgra(3, 1, [](int x, int) {
    return x == 0 ? 0x00000000u : x == 1 ? 0x80000000u : 0xFF102030u;
  });
  const DibImage flat = FlattenOnWhite(image);
  EXPECT_EQ(flat.bitCount, 24);
  EXPECT_EQ(PixelAt(flat, 0, 0), 0xFFFFFFu);  // transparent: white
  EXPECT_EQ(PixelAt(flat, 1, 0), 0x7F7F7Fu);  // half black over white
  EXPECT_EQ(PixelAt(flat, 2, 0), 0x102030u);  // opaque: unchanged
  // No alpha in use: the colours as they are, the fourth byte ignored.
  const DibImage plain = FlattenOnWhite(Bgra(1, 1, [](int, int) { return 0x00405060u; }));
  EXPECT_EQ(PixelAt(plain, 0, 0), 0x405060u);
}

// A PNG of the header alone (no pixel data), with correct checksums.
std::vector<std::uint8_t> HeaderOnly(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto put32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(v >> s));
  };
  put32(13);
  const std::size_t typeAt = png.size();
  for (char c : std::string("IHDR")) png.push_back(static_cast<std::uint8_t>(c));
  put32(width);
  put32(height);
  for (std::uint8_t b : {8, 6, 0, 0, 0}) png.push_back(b);
  put32(static_cast<std::uint32_t>(crc32(0, png.data() + typeAt, 17)));
  return png;
}

TEST(PngCodec, BadOrHugePngsAreRefusedInJapanese) {
  const std::vector<std::uint8_t> good = EncodePng(Bgra(8, 8, Sample));
  std::vector<std::uint8_t> truncated(good.begin(),
                                      good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<std::uint8_t> flipped = good;
  flipped[flipped.size() / 2] ^= 0x55;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  const Case cases[] = {
      {"empty", {}, "PNG の画像を読めません"},
      {"not a PNG", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "PNG の画像を読めません"},
      {"truncated", truncated, "PNG の画像を読めません"},
      {"damaged", flipped, "PNG の画像を読めません"},
      {"header without pixels", HeaderOnly(16, 16), "PNG の画像を読めません"},
      {"50,000 x 50,000", HeaderOnly(50'000, 50'000), "PNG の画像が大きすぎます（50000 × 50000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      DecodePng(c.bytes);
      ADD_FAILURE() << "decoded";
    } catch (const PngError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.says, 0), 0u) << e.what();
    }
    // The reader by content refuses them as well, never keeping a picture that will not show.
    EXPECT_THROW(ReadPicture(c.bytes), PictureFileError);
  }
  // The size is refused from the header alone, before any pixel memory is asked for.
  EXPECT_THROW(MakePngImage(HeaderOnly(50'000, 50'000)), PngError);
  const PngImage small = MakePngImage(HeaderOnly(16, 9));
  EXPECT_EQ(small.width, 16);
  EXPECT_EQ(small.height, 9);
}

// A PNG of the given header whose one IDAT chunk holds `data` deflated.
std::vector<std::uint8_t> PngWithData(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                                      std::uint8_t colourType, std::uint8_t interlace,
                                      const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto put32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(v >> s));
  };
  const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& body) {
    put32(static_cast<std::uint32_t>(body.size()));
    const std::size_t typeAt = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32(static_cast<std::uint32_t>(crc32(0, png.data() + typeAt, static_cast<uInt>(body.size() + 4))));
  };
  std::vector<std::uint8_t> header;
  for (std::uint32_t v : {width, height})
    for (int s = 24; s >= 0; s -= 8) header.push_back(static_cast<std::uint8_t>(v >> s));
  for (std::uint8_t b : {depth, colourType, std::uint8_t{0}, std::uint8_t{0}, interlace}) header.push_back(b);
  chunk("IHDR", header);
  uLongf packedSize = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> packed(packedSize);
  EXPECT_EQ(compress(packed.data(), &packedSize, data.data(), static_cast<uLong>(data.size())), Z_OK);
  packed.resize(packedSize);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

// Data that inflates past the rows the header promises is refused as soon as it does: a 100 x
// 100 picture whose data runs on to 64 MB inflates 64 KB of it. Data that fills the rows
// exactly, interlaced or not, at any depth, is taken.
TEST(PngCodec, ImageDataThatRunsOnPastTheRowsIsRefused) {
  struct Case {
    const char* name;
    std::uint32_t width, height;
    std::uint8_t depth, colourType, interlace;
    std::size_t rowBytes;  // what the rows take inflated
    bool decodes;          // libpng decodes it too (a palette picture here has no palette)
  };
  const Case cases[] = {
      {"RGBA 100 x 100", 100, 100, 8, 6, 0, 100 * (1 + 400), true},
      {"grey 1 bit 9 x 2", 9, 2, 1, 0, 0, 2 * (1 + 2), true},
      {"RGB 16 bits 3 x 2", 3, 2, 16, 2, 0, 2 * (1 + 18), true},
      // Adam7 over 5 x 5 grey: passes of 1x1, 1x1, 2x1, 1x2, 3x1, 2x3 and 5x2 pixels.
      {"grey interlaced 5 x 5", 5, 5, 8, 0, 1, 2 + 2 + 3 + 2 * 2 + 4 + 3 * 3 + 2 * 6, true},
      {"palette 4 bits 7 x 3", 7, 3, 4, 3, 0, 3 * (1 + 4), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> rows(c.rowBytes, 0);
    const auto exact = PngWithData(c.width, c.height, c.depth, c.colourType, c.interlace, rows);
    EXPECT_NO_THROW(MakePngImage(exact));
    if (c.decodes) {
      EXPECT_NO_THROW(DecodePng(exact));
    }

    std::vector<std::uint8_t> more = rows;
    more.push_back(0);
    EXPECT_THROW(MakePngImage(PngWithData(c.width, c.height, c.depth, c.colourType, c.interlace, more)),
                 PngError);
  }

  std::vector<std::uint8_t> bomb(64u << 20, 0);
  const auto png = PngWithData(100, 100, 8, 6, 0, bomb);
  EXPECT_LT(png.size(), 100'000u);
  try {
    MakePngImage(png);
    ADD_FAILURE() << "kept";
  } catch (const PngError& e) {
    EXPECT_STREQ(e.what(), "PNG の画像を読めません（圧縮されたデータが画像の大きさを超えて続いています）。");
  }
  EXPECT_THROW(ReadPicture(png), PictureFileError);
  // A type and depth PNG does not have is refused from the header.
  EXPECT_THROW(MakePngImage(PngWithData(2, 2, 16, 3, 0, {0, 0, 0, 0, 0, 0})), PngError);
}

TEST(PngCodec, DecodedCopiesAreSharedForTheLastTwoPictures) {
  const PngImage a = MakePngImage(EncodePng(Bgra(3, 3, Sample)));
  const PngImage b = MakePngImage(EncodePng(Bgra(4, 4, Sample)));
  const PngImage c = MakePngImage(EncodePng(Bgra(5, 5, Sample)));
  const auto first = DecodedPng(a);
  EXPECT_EQ(DecodedPng(b)->width, 4);
  EXPECT_EQ(DecodedPng(a).get(), first.get());  // still held
  DecodedPng(c);
  DecodedPng(b);  // a is now the oldest of three and was let go
  EXPECT_NE(DecodedPng(a).get(), first.get());
  EXPECT_EQ(*DecodedPng(a), *first);
}

}  // namespace
}  // namespace mirvane
