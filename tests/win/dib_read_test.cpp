// Packed DIBs from the clipboard: what is kept, and malformed headers refused without reading past the data.
#include "platform/dib_read.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace mirvane::win {
namespace {

// Builds packed DIBs byte by byte and checks what DibFromPackedDib keeps and what it refuses.
// Header has the layout of the 40-byte info header and defaults to a valid 2 x 2 picture of 8
// bits, so a test changes just the fields it is about. Packed puts a counting pattern behind the
// header, which shows by its values where the table and the pixels were read from. Append adds
// single values after that.
struct Header {
  std::uint32_t size = 40;
  std::int32_t width = 2;
  std::int32_t height = 2;
  std::uint16_t planes = 1;
  std::uint16_t bitCount = 8;
  std::uint32_t compression = 0;
  std::uint32_t imageSize = 0;
  std::int32_t xPels = 2835, yPels = 2835;
  std::uint32_t colorsUsed = 0;
  std::uint32_t colorsImportant = 0;
};

// Writes the low byte first, as a DIB stores its numbers: 0xF800 becomes 00 F8 00 00.
void Append(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// header, then `extra` bytes (masks or table), then `pixels` bytes.
std::vector<std::uint8_t> Packed(const Header& h, std::size_t extra, std::size_t pixels) {
  std::vector<std::uint8_t> bytes(sizeof h);
  std::memcpy(bytes.data(), &h, sizeof h);
  // A larger declared size is filled up with zeros. A smaller one still leaves 40 bytes, so the
  // core header case differs only in its size field.
  bytes.resize(h.size > 40 ? h.size : 40, 0);
  for (std::size_t i = 0; i < extra + pixels; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  return bytes;
}

TEST(DibFromPackedDibTest, KeepsDepthTableAndOrientation) {
  Header h;
  h.colorsUsed = 3;
  h.height = -2;  // top-down
  // Three table entries take the pattern's bytes 0 to 11, so entry 1 is 4 to 7 and the pixels
  // start at 12. A row of two 8-bit pixels is padded to 4 bytes, which makes 8 bytes for two rows.
  const auto dib = DibFromPackedDib(Packed(h, 3 * 4, 2 * 4));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->bitCount, 8);
  EXPECT_TRUE(dib->topDown);
  EXPECT_EQ(dib->height, 2);
  ASSERT_EQ(dib->palette.size(), 3u);
  EXPECT_EQ(dib->palette[1], (RgbQuad{4, 5, 6, 7}));
  EXPECT_EQ(dib->pixels, (std::vector<std::uint8_t>{12, 13, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(dib->xPelsPerMeter, 2835);
}

TEST(DibFromPackedDibTest, FindsTheMasksAfterAnInfoHeaderOrInsideALaterOne) {
  Header h;
  h.bitCount = 16;
  h.compression = BI_BITFIELDS;
  std::vector<std::uint8_t> bytes = Packed(h, 0, 0);
  Append(bytes, 0xF800);
  Append(bytes, 0x07E0);
  Append(bytes, 0x001F);
  bytes.resize(bytes.size() + 2 * 4, 0xAB);
  auto dib = DibFromPackedDib(bytes);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->masks, (std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}));
  EXPECT_EQ(dib->pixels, std::vector<std::uint8_t>(8, 0xAB));

  h.size = 124;  // a version 5 header carries its masks at offset 40
  h.bitCount = 32;
  bytes = Packed(h, 0, 2 * 8);
  std::memcpy(&bytes[40], "\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00", 12);
  dib = DibFromPackedDib(bytes);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->masks, (std::array<std::uint32_t, 3>{0x00FF0000, 0x0000FF00, 0x000000FF}));
  EXPECT_EQ(dib->pixels.size(), 16u);
  EXPECT_EQ(dib->pixels[0], 0);  // the first pixel byte follows the header directly
}

TEST(DibFromPackedDibTest, RefusesWhatItCannotKeepOrWhatRunsPastTheData) {
  struct Case {
    const char* what;
    Header header;
    std::size_t extra, pixels;
  };
  auto with = [](auto change) {
    Header h;
    change(h);
    return h;
  };
  // With colorsUsed 0 an 8-bit picture has a full table, hence 256 * 4 bytes. Apart from the first
  // case, the data would do for the default header, so the changed field alone causes the refusal.
  // INT32_MIN has no positive counterpart, so its height cannot simply be negated.
  const Case cases[] = {
      {"pixels cut short", Header{}, 256 * 4, 2 * 4 - 1},
      {"colour table cut short", with([](Header& h) { h.colorsUsed = 1000; }), 256 * 4, 8},
      {"huge height", with([](Header& h) { h.height = 0x7FFFFFFF; }), 256 * 4, 8},
      {"lowest height", with([](Header& h) { h.height = INT32_MIN; }), 256 * 4, 8},
      {"huge width", with([](Header& h) { h.width = 0x7FFFFFFF; }), 256 * 4, 8},
      {"no width", with([](Header& h) { h.width = 0; }), 256 * 4, 8},
      {"no height", with([](Header& h) { h.height = 0; }), 256 * 4, 8},
      {"odd depth", with([](Header& h) { h.bitCount = 7; }), 256 * 4, 8},
      {"run-length", with([](Header& h) { h.compression = BI_RLE8; }), 256 * 4, 8},
      {"masks on 8 bits", with([](Header& h) { h.compression = BI_BITFIELDS; }), 256 * 4, 8},
      {"core header", with([](Header& h) { h.size = 12; }), 256 * 4, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DibFromPackedDib(Packed(c.header, c.extra, c.pixels)), std::nullopt) << c.what;
  }
  // One byte less than the smallest header.
  EXPECT_EQ(DibFromPackedDib(std::vector<std::uint8_t>(39, 40)), std::nullopt);
  std::vector<std::uint8_t> headerPastTheData = Packed(Header{}, 256 * 4, 8);
  Append(headerPastTheData, 0);
  // The buffer is 40 + 1024 + 8 + 4 = 1076 bytes long, and the header claims 1077, one byte past
  // its end.
  const auto declared = static_cast<std::uint32_t>(headerPastTheData.size() + 1);
  std::memcpy(headerPastTheData.data(), &declared, 4);
  EXPECT_EQ(DibFromPackedDib(headerPastTheData), std::nullopt);
}

}  // namespace
}  // namespace mirvane::win
