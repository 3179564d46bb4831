// Picture files: the form is told by content and written back in the form it is held.
#include "core/pictures/picture_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/pictures/bmp_file.h"

namespace mirvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Load(const char* name) {
  std::ifstream in(std::string(MIRVANE_TEST_DATA "/") + name, std::ios::binary);
  EXPECT_TRUE(in) << "missing test data " << name;
  return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(PictureFile, FormIsToldByContentAndWrittenBackUnchanged) {
  DibImage dib;
  dib.width = 2;
  dib.height = 2;
  dib.pixels.assign(16, 0x5A);
  const Bytes bmp = WriteBmp(dib);
  const Bytes emf = Load("metafile/frame_100x50.emf");
  const Bytes wmf = Load("metafile/box_96x48.wmf");

  const Picture fromBmp = ReadPicture(bmp);
  ASSERT_TRUE(fromBmp.IsBitmap());
  EXPECT_EQ(fromBmp.Bitmap(), dib);

  const Picture fromEmf = ReadPicture(emf);
  ASSERT_TRUE(fromEmf.IsMetafile());
  EXPECT_EQ(fromEmf.Meta().form, Metafile::Form::Enhanced);
  EXPECT_EQ(fromEmf.Width(), 100);

  const Picture fromWmf = ReadPicture(wmf);
  ASSERT_TRUE(fromWmf.IsMetafile());
  EXPECT_EQ(fromWmf.Meta().form, Metafile::Form::Placeable);
  EXPECT_EQ(fromWmf.Height(), 48);

  EXPECT_EQ(WritePicture(fromBmp), bmp);
  EXPECT_EQ(WritePicture(fromEmf), emf);
  EXPECT_EQ(WritePicture(fromWmf), wmf);
}

TEST(PictureFile, OtherBytesAreRefused) {
  const std::vector<Bytes> others = {
      {},
      {'B'},
      {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'},
      {0x01, 0x00, 0x09, 0x00, 0x00, 0x03},  // a Windows metafile without the placeable header
      Bytes(100, 0),
  };
  for (const Bytes& b : others) EXPECT_THROW(ReadPicture(b), PictureFileError) << b.size();
  EXPECT_THROW(WritePicture(Picture{}), PictureFileError);
}

}  // namespace
}  // namespace mirvane
