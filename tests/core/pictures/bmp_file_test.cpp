// BMP reader and writer: round trips of every pixel format and refusal of damaged files.
#include "core/pictures/bmp_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mirvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds an image whose parts agree: a full palette for up to 8 bits, masks for compression 3, and
// stride times height pixel bytes. Tests that need a broken image start from this one and spoil a
// single part.
DibImage Image(int w, int h, std::uint16_t bits, std::uint32_t compression = 0, bool topDown = false) {
  DibImage d;
  d.width = w;
  d.height = h;
  d.bitCount = bits;
  d.compression = compression;
  d.topDown = topDown;
  d.xPelsPerMeter = 3780;
  d.yPelsPerMeter = 3779;
  if (bits <= 8) {
    for (int i = 0; i < (1 << bits); ++i) {
      // Blue rises and green falls with the index, so no two entries are equal and a shifted or
      // reordered palette shows.
      d.palette.push_back(RgbQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7, 0});
    }
  }
  if (compression == 3)
    d.masks = bits == 16 ? std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}
                         : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
  d.pixels.resize(d.Stride() * static_cast<std::size_t>(h));
  // The pattern also fills the padding at the end of rows, so a round trip has to carry those
  // bytes too. The factor is odd, so the values repeat only after 256 bytes.
  for (std::size_t i = 0; i < d.pixels.size(); ++i) d.pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return d;
}

// Stores the value low byte first, as BMP fields are. The caller must leave four bytes at the
// offset.
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

TEST(Bmp, EveryPixelFormatSurvivesARoundTrip) {
  // Widths are chosen so that many rows need padding: 13 pixels at 1 bit fill 2 bytes of a 4-byte
  // row, and 5 pixels at 24 bits fill 15 of 16.
  const DibImage images[] = {
      Image(13, 3, 1), Image(5, 4, 4),     Image(3, 2, 8),     Image(7, 3, 16),          Image(5, 5, 24),
      Image(2, 3, 32), Image(3, 2, 16, 3), Image(4, 1, 32, 3), Image(6, 2, 24, 0, true),
  };
  for (const DibImage& image : images) {
    const Bytes file = WriteBmp(image);
    EXPECT_EQ(ReadBmp(file), image) << image.bitCount << " bits, compression " << image.compression;
    // The packed form has no 14-byte file header, so the reader must find the pixels from the info
    // header, masks and palette alone.
    EXPECT_EQ(ReadPackedDib(WritePackedDib(image)), image);
  }
}

TEST(Bmp, ShortPaletteIsKeptAsWritten) {
  DibImage image = Image(4, 2, 8);
  image.palette.resize(3);
  const Bytes file = WriteBmp(image);
  // File header, info header, three 4-byte entries and two rows of 4 bytes make 74. Pixel values
  // such as 11 and 48 lie past the three entries, and neither writer nor reader objects.
  EXPECT_EQ(file.size(), 14u + 40 + 3 * 4 + 8);
  EXPECT_EQ(ReadBmp(file).palette.size(), 3u);
}

TEST(Bmp, ReadsALargerHeaderWithItsMasksInside) {
  // Written by an image tool: 124-byte header, 32 bits with bit fields and alpha.
  std::ifstream in(MIRVANE_TEST_DATA "/bmp/v5_bitfields_32.bmp", std::ios::binary);
  ASSERT_TRUE(in) << "missing test data";
  const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const DibImage image = ReadBmp(file);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_FALSE(image.topDown);
  EXPECT_EQ(image.bitCount, 32);
  EXPECT_EQ(image.compression, 3u);
  EXPECT_EQ(image.masks, (std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF}));
  // Three pixels of 4 bytes fill a row of 12 without padding, and two rows make 24.
  ASSERT_EQ(image.pixels.size(), 24u);
  // The bottom row comes first; its third pixel is opaque blue.
  EXPECT_EQ(image.pixels[8], 0xFF);
  // The masks do not cover this alpha byte, but the raw pixels keep it.
  EXPECT_EQ(image.pixels[11], 0xFF);
  // Written back with a plain 40-byte header, it reads the same.
  EXPECT_EQ(ReadBmp(WriteBmp(image)), image);
}

TEST(Bmp, DamagedFilesAreRefused) {
  const Bytes good8 = WriteBmp(Image(4, 2, 8));
  const Bytes good24 = WriteBmp(Image(4, 2, 24));
  struct Case {
    const char* what;
    const Bytes& base;
    void (*patch)(Bytes&);
  };
  // The patches use offsets in the file: 10 for the pixel offset, 14 for the header size, 18 and
  // 22 for width and height, 26 for planes, 28 for bits, 30 for compression and 46 for the palette
  // count. With a 40-byte header the palette starts at 54, so a pixel offset of 60 falls inside
  // it.
  const Case cases[] = {
      {"not BM", good24, [](Bytes& b) { b[1] = 'X'; }},
      {"only the file header", good24, [](Bytes& b) { b.resize(14); }},
      {"header cut short", good24, [](Bytes& b) { b.resize(30); }},
      {"pixels cut short", good24, [](Bytes& b) { b.pop_back(); }},
      {"palette cut short", good8, [](Bytes& b) { b.resize(14 + 40 + 100); }},
      {"huge height", good24, [](Bytes& b) { Put32(b, 22, 0x7FFFFFFF); }},
      {"huge negative height", good24, [](Bytes& b) { Put32(b, 22, 0x80000000); }},
      {"zero height", good24, [](Bytes& b) { Put32(b, 22, 0); }},
      {"negative width", good24, [](Bytes& b) { Put32(b, 18, 0xFFFFFFFC); }},
      {"width times bits past 32 bits", good24, [](Bytes& b) { Put32(b, 18, 0x7FFFFFFF); }},
      {"width times height far past the data", good24,
       [](Bytes& b) {
         // At 24 bits this width gives 4294967256 bits, just below the 32-bit limit, so a check of
         // the row size alone lets it through. The size of all rows must then be computed in more
         // than 32 bits to be refused.
         Put32(b, 18, 0x0AAAAAA9);
         Put32(b, 22, 0x7FFFFFFF);
       }},
      {"palette larger than 8 bits allow", good8, [](Bytes& b) { Put32(b, 46, 257); }},
      {"palette larger than 1 bit allows", good8,
       [](Bytes& b) {
         // One bit allows two entries, so a count of 3 is one too many although the file has bytes
         // enough for it.
         Put16(b, 28, 1);
         Put32(b, 46, 3);
       }},
      {"palette count past the end", good24, [](Bytes& b) { Put32(b, 46, 0x40000000); }},
      {"run-length compressed", good8, [](Bytes& b) { Put32(b, 30, 1); }},
      {"unknown compression", good24, [](Bytes& b) { Put32(b, 30, 4); }},
      {"bit fields with 24 bits", good24, [](Bytes& b) { Put32(b, 30, 3); }},
      {"bit count 7", good24, [](Bytes& b) { Put16(b, 28, 7); }},
      {"two planes", good24, [](Bytes& b) { Put16(b, 26, 2); }},
      {"core header", good24, [](Bytes& b) { Put32(b, 14, 12); }},
      {"header size 20", good24, [](Bytes& b) { Put32(b, 14, 20); }},
      {"header past the end", good24, [](Bytes& b) { Put32(b, 14, 4000); }},
      {"pixel offset past the end", good24, [](Bytes& b) { Put32(b, 10, 5000); }},
      {"pixel offset into the palette", good8, [](Bytes& b) { Put32(b, 10, 60); }},
      {"pixel offset into the file header", good24, [](Bytes& b) { Put32(b, 10, 3); }},
  };
  for (const Case& c : cases) {
    // Each case patches its own copy, so damage from one case does not reach the next.
    Bytes bytes = c.base;
    c.patch(bytes);
    EXPECT_THROW(ReadBmp(bytes), PictureFileError) << c.what;
  }
}

TEST(Bmp, BitFieldsNeedTheirMasks) {
  DibImage image = Image(2, 2, 32, 3);
  Bytes file = WriteBmp(image);
  // The masks follow the headers at 54, 58 and 62. One zero mask is enough for refusal, though red
  // and blue are still valid.
  Put32(file, 58, 0);  // green mask, right after the 40-byte header's red one
  EXPECT_THROW(ReadBmp(file), PictureFileError);
  // A 40-byte header with no room left for the masks.
  Bytes bare = WritePackedDib(image);
  // 44 bytes hold the header and one mask of the three.
  bare.resize(44);
  EXPECT_THROW(ReadPackedDib(bare), PictureFileError);
}

TEST(Bmp, ZeroPixelOffsetMeansRightAfterThePalette) {
  const DibImage image = Image(3, 3, 4);
  Bytes file = WriteBmp(image);
  // With 16 palette entries the pixels start at 14 + 40 + 64 = 118, which the reader must work out
  // when the field is 0. Other offsets that are too small are refused, as the damaged files show.
  Put32(file, 10, 0);
  EXPECT_EQ(ReadBmp(file), image);
}

TEST(Bmp, WriterRefusesImagesThatDoNotAddUp) {
  DibImage shortPixels = Image(4, 4, 24);
  // Leaves 47 bytes where four rows of 12 need 48.
  shortPixels.pixels.pop_back();
  DibImage bigPalette = Image(4, 4, 1);
  bigPalette.palette.resize(3);
  DibImage noPixels = Image(4, 4, 24);
  noPixels.height = 0;
  DibImage badBits = Image(4, 4, 24);
  badBits.bitCount = 2;
  DibImage noPalette = Image(4, 4, 8);
  // A short palette can be written, as the 3-entry test shows, but an 8-bit image with none at all
  // is refused.
  noPalette.palette.clear();
  for (const DibImage* image : {&shortPixels, &bigPalette, &noPixels, &badBits, &noPalette}) {
    EXPECT_THROW(WriteBmp(*image), PictureFileError);
  }
}

}  // namespace
}  // namespace mirvane
