// JPEG codec: pictures of every bitmap form come back close in colour, and bad input raises JpegError.
#include "core/pictures/jpeg_codec.h"

#include "core/pictures/bmp_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace mirvane {
namespace {

struct Rgb {
  int r, g, b;
};

// The pixels start as zeros, which SetRaw relies on for 1 and 4 bits. No palette is made, so tests
// with 8 bits or fewer add their own.
DibImage Blank(int w, int h, std::uint16_t bits, bool topDown = false) {
  DibImage d;
  d.width = w;
  d.height = h;
  d.bitCount = bits;
  d.topDown = topDown;
  d.pixels.resize(d.Stride() * static_cast<std::size_t>(h));
  return d;
}

// Stores a raw pixel value (palette index or packed colour) at x, y counted from the top.
void SetRaw(DibImage& d, int x, int y, std::uint32_t v) {
  // In a bottom-up image the top row is stored last: with 16 rows, y 0 maps to row 15.
  const int row = d.topDown ? y : d.height - 1 - y;
  std::uint8_t* p = d.pixels.data() + static_cast<std::size_t>(row) * d.Stride();
  switch (d.bitCount) {
    case 1:
      // The leftmost pixel is the highest bit, so x 10 goes to byte 1, shifted by 5. The value is
      // ORed in, so a pixel can be set just once on a blank image.
      p[x / 8] = static_cast<std::uint8_t>(p[x / 8] | ((v & 1) << (7 - x % 8)));
      break;
    case 4:
      // Even x takes the high half of the byte and odd x the low half.
      p[x / 2] = static_cast<std::uint8_t>(p[x / 2] | ((v & 15) << (x % 2 ? 0 : 4)));
      break;
    default:
      // Whole-byte pixels are stored low byte first, so a packed value with red in bits 16 to 23
      // lands as blue, green, red.
      for (int i = 0; i < d.bitCount / 8; ++i)
        p[x * d.bitCount / 8 + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
}

Rgb PixelAt(const DibImage& d, int x, int y) {
  EXPECT_EQ(d.bitCount, 24);
  const int row = d.topDown ? y : d.height - 1 - y;
  const std::uint8_t* p = d.pixels.data() + static_cast<std::size_t>(row) * d.Stride() + 3 * x;
  // The stored order is blue, green, red, so the bytes are turned round here.
  return {p[2], p[1], p[0]};
}

bool Near(Rgb a, Rgb b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

TEST(Jpeg, GradientComesBackWithItsSizeAndCloseColours) {
  // 33 by 17 is no multiple of the 8-pixel JPEG block, so the right and bottom blocks are partly
  // filled, and a row of 99 bytes needs one of padding.
  DibImage image = Blank(33, 17, 24);
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 33; ++x) {
      // The largest parts are 224, 240 and 148, so none spills into the next channel.
      SetRaw(image, x, y, static_cast<std::uint32_t>((x * 7) | ((y * 15) << 8) | ((100 + x + y) << 16)));
    }
  }
  const std::vector<std::uint8_t> jpeg = EncodeJpeg(image, 90);
  ASSERT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);

  const DibImage back = DecodeJpeg(jpeg);
  ASSERT_EQ(back.width, 33);
  ASSERT_EQ(back.height, 17);
  EXPECT_EQ(back.bitCount, 24);
  EXPECT_FALSE(back.topDown);
  ASSERT_EQ(back.pixels.size(), back.Stride() * 17);
  long total = 0;
  int worst = 0;
  for (int y = 0; y < 17; ++y) {
    for (int x = 0; x < 33; ++x) {
      // Both images are bottom-up, so y 0 is row 16 in each. The padding byte is left out of the
      // comparison.
      const std::uint8_t* a = image.pixels.data() + (16 - y) * image.Stride() + 3 * x;
      const std::uint8_t* b = back.pixels.data() + (16 - y) * back.Stride() + 3 * x;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(a[c] - b[c]);
        total += d;
        worst = std::max(worst, d);
      }
    }
  }
  // JPEG is lossy, so two limits are used: the mean over 1683 samples catches an overall colour
  // shift, and the worst sample catches a local fault that the mean would hide.
  EXPECT_LT(total / (33.0 * 17 * 3), 3.0);
  EXPECT_LT(worst, 40);
}

// Quadrants: top-left and bottom-right in colour A, the others in colour B, so a wrong
// row order or bit order shows at the sample points.
TEST(Jpeg, EveryBitmapFormIsEncodedInItsColours) {
  const Rgb a{200, 30, 40}, b{20, 60, 220};
  struct Case {
    const char* what;
    DibImage image;
    std::uint32_t rawA, rawB;
  };
  // RgbQuad takes blue first, so entry 0 is colour a and entry 1 is colour b. The raw values for
  // palette images are therefore 0 and 1.
  auto pal = [&](int bits) {
    DibImage d = Blank(32, 16, static_cast<std::uint16_t>(bits));
    d.palette.resize(bits == 1 ? 2 : 16);
    d.palette[0] = RgbQuad{40, 30, 200, 0};
    d.palette[1] = RgbQuad{220, 60, 20, 0};
    return d;
  };
  DibImage fields32 = Blank(32, 16, 32);
  fields32.compression = 3;
  // An encoder that ignored the masks would swap red and blue here, and a and b differ far more in
  // those channels than the tolerance.
  fields32.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};  // red in the low byte
  DibImage fields16 = Blank(32, 16, 16);
  fields16.compression = 3;
  fields16.masks = {0xF800, 0x07E0, 0x001F};
  // Colour a gives 25, 7 and 5 for its parts, packed as 0xC8E5. The low bits lost here are part of
  // what the tolerance of 16 has to cover.
  auto rgb565 = [](Rgb c) {
    return static_cast<std::uint32_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
  };
  auto rgb555 = [](Rgb c) {
    return static_cast<std::uint32_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
  };
  auto bgr = [](Rgb c) { return static_cast<std::uint32_t>(c.b | (c.g << 8) | (c.r << 16)); };

  Case cases[] = {
      {"1 bit", pal(1), 0, 1},
      {"4 bits", pal(4), 0, 1},
      {"8 bits", pal(8), 0, 1},
      {"16 bits 5-5-5", Blank(32, 16, 16), rgb555(a), rgb555(b)},
      {"16 bits with fields", fields16, rgb565(a), rgb565(b)},
      {"24 bits", Blank(32, 16, 24), bgr(a), bgr(b)},
      {"24 bits top-down", Blank(32, 16, 24, true), bgr(a), bgr(b)},
      {"32 bits", Blank(32, 16, 32), bgr(a), bgr(b)},
      {"32 bits with fields", fields32, static_cast<std::uint32_t>(a.r | (a.g << 8) | (a.b << 16)),
       static_cast<std::uint32_t>(b.r | (b.g << 8) | (b.b << 16))},
  };
  for (Case& c : cases) {
    // The palette helper makes 16 entries for 8 bits; growing it keeps the two colours in front.
    if (c.image.bitCount == 8) c.image.palette.resize(256);
    for (int y = 0; y < 16; ++y) {
      // The value is A where both tests agree: (3, 2) is left and top, (28, 13) is neither, and
      // the other two corners get B.
      for (int x = 0; x < 32; ++x) SetRaw(c.image, x, y, ((x < 16) == (y < 8)) ? c.rawA : c.rawB);
    }
    const DibImage back = DecodeJpeg(EncodeJpeg(c.image, 95));
    // The sample points lie at least five pixels from the lines between quadrants, where
    // compression blends the two colours.
    EXPECT_TRUE(Near(PixelAt(back, 3, 2), a, 16)) << c.what << " top left";
    EXPECT_TRUE(Near(PixelAt(back, 28, 2), b, 16)) << c.what << " top right";
    EXPECT_TRUE(Near(PixelAt(back, 3, 13), b, 16)) << c.what << " bottom left";
    EXPECT_TRUE(Near(PixelAt(back, 28, 13), a, 16)) << c.what << " bottom right";
  }
}

TEST(Jpeg, PaletteIndexPastThePaletteIsBlack) {
  DibImage image = Blank(16, 16, 8);
  // The single entry is white, so falling back to entry 0 for index 200 would show up against the
  // expected black.
  image.palette.assign(1, RgbQuad{255, 255, 255, 0});
  std::fill(image.pixels.begin(), image.pixels.end(), 200);
  EXPECT_TRUE(Near(PixelAt(DecodeJpeg(EncodeJpeg(image, 90)), 8, 8), Rgb{0, 0, 0}, 8));
}

TEST(Jpeg, QuantizedDecodeGivesAPaletteBitmap) {
  DibImage image = Blank(64, 32, 24);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x)
      SetRaw(image, x, y, static_cast<std::uint32_t>((x * 4) | ((y * 8) << 8) | ((x + y) << 16)));
  }
  // The source has 2048 different colours, so the decoder has to reduce them to fit the limit of
  // 236.
  const DibImage back = DecodeJpegQuantized(EncodeJpeg(image, 100), 236);
  EXPECT_EQ(back.width, 64);
  EXPECT_EQ(back.height, 32);
  EXPECT_EQ(back.bitCount, 8);
  ASSERT_FALSE(back.palette.empty());
  EXPECT_LE(back.palette.size(), 236u);
  ASSERT_EQ(back.pixels.size(), back.Stride() * 32);
  // A row of 64 bytes needs no padding, so every byte tested is a real pixel index and must lie
  // within the returned palette.
  EXPECT_TRUE(std::all_of(back.pixels.begin(), back.pixels.end(),
                          [&](std::uint8_t i) { return i < back.palette.size(); }));
  // A limit of one colour is too low to build a palette and is reported as an error.
  EXPECT_THROW(DecodeJpegQuantized(EncodeJpeg(image, 100), 1), JpegError);
  // Decoded straight into a BMP file, the same picture: the colour map is complete before
  // the first row arrives.
  EXPECT_EQ(ReadBmp(DecodeJpegQuantizedToBmp(EncodeJpeg(image, 100), 236)), back);
}

TEST(Jpeg, BadInputRaisesJpegError) {
  const std::vector<std::uint8_t> garbage(64, 0x42);
  EXPECT_THROW(DecodeJpeg(garbage), JpegError);
  EXPECT_THROW(DecodeJpeg({}), JpegError);
  // A valid start marker and the start of an APP0 segment that announces 16 bytes, with the data
  // ending there.
  const std::vector<std::uint8_t> headerOnly = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
  EXPECT_THROW(DecodeJpeg(headerOnly), JpegError);

  DibImage empty = Blank(1, 1, 24);
  empty.width = 0;
  EXPECT_THROW(EncodeJpeg(empty, 90), JpegError);
  DibImage shortPixels = Blank(8, 8, 24);
  // An 8 by 8 image at 24 bits needs 192 bytes, so encoding from these 10 would read past the end.
  shortPixels.pixels.resize(10);
  EXPECT_THROW(EncodeJpeg(shortPixels, 90), JpegError);
  // libjpeg's own limit on dimensions comes back as its message.
  try {
    // A try block is used because the message is checked as well as the type: 70000 is over the
    // limit of 65500 that the text must name.
    EncodeJpeg(Blank(70000, 1, 24), 90);
    ADD_FAILURE() << "no error";
  } catch (const JpegError& e) {
    EXPECT_NE(std::string(e.what()).find("65500"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace mirvane
