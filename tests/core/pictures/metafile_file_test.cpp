// Metafile recognisers: picture size at 96 dpi and refusal of damaged record structures.
#include "core/pictures/metafile_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mirvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Load(const char* name) {
  std::ifstream in(std::string(MIRVANE_TEST_DATA "/metafile/") + name, std::ios::binary);
  // A fatal assertion cannot be used in a function that returns a value, so a missing file is
  // reported here and gives empty bytes.
  EXPECT_TRUE(in) << "missing test data " << name;
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Keeps the placeable header's checksum right after a patch of its first 20 bytes.
void FixChecksum(Bytes& b) {
  // The checksum is the XOR of the ten 16-bit words before it, read low byte first, and is stored
  // right behind them at offset 20.
  std::uint16_t sum = 0;
  for (std::size_t at = 0; at < 20; at += 2) sum ^= static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
  Put16(b, 20, sum);
}

TEST(EnhancedMetafile, SizeComesFromTheFrameAt96Dpi) {
  Bytes emf = Load("frame_100x50.emf");
  const std::size_t size = emf.size();
  emf.resize(size + 8, 0xEE);  // bytes past nBytes are not part of the metafile
  ASSERT_TRUE(LooksLikeEnhancedMetafile(emf));
  const Metafile meta = ReadEnhancedMetafile(emf);
  EXPECT_EQ(meta.form, Metafile::Form::Enhanced);
  // 2645 * 96 / 2540 is 99.97 and the height comes to 49.97, so the size must be rounded; cutting
  // off the fraction would give 99 by 49.
  EXPECT_EQ(meta.width, 100);  // 2645 hundredths of a millimetre
  EXPECT_EQ(meta.height, 50);  // 1322
  // The returned bytes stop at the size the header states, so the eight added ones are gone.
  EXPECT_EQ(meta.bytes, Bytes(emf.begin(), emf.begin() + static_cast<std::ptrdiff_t>(size)));
}

TEST(EnhancedMetafile, DamagedRecordsAreRefused) {
  const Bytes good = Load("frame_100x50.emf");  // header record 96 bytes, then EMR_EOF of 20
  struct Case {
    const char* what;
    void (*patch)(Bytes&);
  };
  // The intact file has 116 bytes. Offset 4 holds the header record's size, 48 nBytes, 60 the
  // description's offset, and 96 and 100 the type and size of the last record. A size of 24 there
  // runs 4 bytes past the end, and a changed type leaves the walk without an end record.
  const Case cases[] = {
      {"cut inside the header", [](Bytes& b) { b.resize(80); }},
      {"shorter than nBytes", [](Bytes& b) { b.pop_back(); }},
      {"nBytes past the end", [](Bytes& b) { Put32(b, 48, 0x7FFFFFF0); }},
      {"header record below 88 bytes", [](Bytes& b) { Put32(b, 4, 40); }},
      {"header record past nBytes", [](Bytes& b) { Put32(b, 4, 200); }},
      {"description outside the header", [](Bytes& b) { Put32(b, 60, 1000); }},
      {"record size 0", [](Bytes& b) { Put32(b, 96 + 4, 0); }},
      {"record size not a multiple of 4", [](Bytes& b) { Put32(b, 96 + 4, 18); }},
      {"record past the end", [](Bytes& b) { Put32(b, 96 + 4, 24); }},
      {"no end-of-file record", [](Bytes& b) { Put32(b, 96, 70); }},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    c.patch(bytes);
    EXPECT_THROW(ReadEnhancedMetafile(bytes), PictureFileError) << c.what;
  }
}

TEST(PlaceableMetafile, SizeComesFromTheBoundingBoxAndUnitsPerInch) {
  const Bytes wmf = Load("box_96x48.wmf");
  ASSERT_TRUE(LooksLikePlaceableMetafile(wmf));
  // The two recognisers must not both accept a file.
  ASSERT_FALSE(LooksLikeEnhancedMetafile(wmf));
  Metafile meta = ReadPlaceableMetafile(wmf);
  EXPECT_EQ(meta.form, Metafile::Form::Placeable);
  EXPECT_EQ(meta.width, 96);
  EXPECT_EQ(meta.height, 48);
  EXPECT_EQ(meta.bytes, wmf);

  Bytes fine = wmf;
  // 1440 * 96 / 2540 is 54.4 and 720 * 96 / 2540 is 27.2, which round to 54 and 27.
  Put16(fine, 14, 2540);  // 1440 x 720 units at 2540 a inch
  // The patched word is covered by the checksum, so without this the file would be refused before
  // its size is worked out.
  FixChecksum(fine);
  meta = ReadPlaceableMetafile(fine);
  EXPECT_EQ(meta.width, 54);
  EXPECT_EQ(meta.height, 27);
}

TEST(PlaceableMetafile, DamagedHeadersAndRecordsAreRefused) {
  const Bytes good = Load("box_96x48.wmf");  // 22 + 18 header bytes, a 4-word record, META_EOF
  struct Case {
    const char* what;
    void (*patch)(Bytes&);
  };
  // Sizes in these fields count 16-bit words. The first record starts at 40 and takes 4 words, so
  // the last one starts at 48 with its function number at 52. A record of 0x80000000 words doubles
  // to 0 in 32-bit arithmetic, so the check must not wrap. A total of 4 words is smaller than the
  // 9-word header.
  const Case cases[] = {
      {"cut inside the headers", [](Bytes& b) { b.resize(30); }},
      {"checksum wrong", [](Bytes& b) { b[20] ^= 1; }},
      {"zero units per inch",
       [](Bytes& b) {
         Put16(b, 14, 0);
         // With the checksum right again, the zero units per inch are what causes the refusal, not
         // the patch itself. Patches from offset 22 on lie outside the checksum and need no such
         // step.
         FixChecksum(b);
       }},
      {"bad metafile type", [](Bytes& b) { Put16(b, 22, 3); }},
      {"bad header size", [](Bytes& b) { Put16(b, 24, 8); }},
      {"size past the end", [](Bytes& b) { Put32(b, 28, 0x40000000); }},
      {"size inside the header", [](Bytes& b) { Put32(b, 28, 4); }},
      {"record of zero words", [](Bytes& b) { Put32(b, 40, 0); }},
      {"record past the end", [](Bytes& b) { Put32(b, 40, 0x80000000); }},
      {"no end-of-file record", [](Bytes& b) { Put16(b, 48 + 4, 0x0102); }},
  };
  for (const Case& c : cases) {
    Bytes bytes = good;
    c.patch(bytes);
    EXPECT_THROW(ReadPlaceableMetafile(bytes), PictureFileError) << c.what;
  }
}

}  // namespace
}  // namespace mirvane
