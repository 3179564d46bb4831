// Packed bitmaps: a large bitmap is held deflated and gives back every field and byte, so its
// files are the ones an unpacked bitmap gives; small or incompressible ones stay as they are.
#include "core/pictures/packed_bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>

#include "core/history/clip_list.h"
#include "core/pictures/bmp_file.h"
#include "core/pictures/picture_file.h"
#include "list_test_support.h"

namespace mirvane {
namespace {

// Flat areas and thin lines, as on a desktop: a width that pads its rows, bottom-up or not.
DibImage Desktop(int w, int h, std::uint16_t bits, bool topDown) {
  DibImage d;
  d.width = w;
  d.height = h;
  d.bitCount = bits;
  d.topDown = topDown;
  d.xPelsPerMeter = 3780;
  d.pixels.resize(d.Stride() * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    for (std::size_t x = 0; x < d.Stride(); ++x) {
      d.pixels[y * d.Stride() + x] = static_cast<std::uint8_t>(y % 9 == 0 ? x % 7 : (y / 40) * 17);
    }
  }
  return d;
}

TEST(PackedBitmap, LargeBitmapsAreHeldDeflatedAndGiveBackEveryByte) {
  struct Case {
    const char* name;
    DibImage image;
    bool packed;
  };
  DibImage noise = Desktop(700, 500, 32, false);
  std::mt19937 random(7);
  for (auto& b : noise.pixels) b = static_cast<std::uint8_t>(random());
  const Case cases[] = {
      {"24 bits, padded rows", Desktop(1001, 400, 24, false), true},
      {"32 bits, top-down", Desktop(800, 400, 32, true), true},
      {"small", Desktop(100, 100, 32, false), false},
      {"noise, nothing to gain", noise, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture original{c.image};
    const Picture held = PackBitmap(original);
    EXPECT_EQ(held.IsPackedBitmap(), c.packed);
    EXPECT_EQ(held.Width(), c.image.width);
    EXPECT_EQ(held.Height(), c.image.height);
    EXPECT_EQ(*BitmapOf(held), c.image);
    EXPECT_EQ(WritePicture(held), WriteBmp(c.image));  // the same history file as before
    // Once two others were used since, the file is made without inflating into the recent ones.
    PackBitmap(Picture{Desktop(1200, 900, 24, false)});
    PackBitmap(Picture{Desktop(1300, 900, 24, false)});
    EXPECT_EQ(WritePicture(held), WriteBmp(c.image));
    if (c.packed) EXPECT_LT(held.Packed().deflated->size(), c.image.pixels.size() / 10);

    GraphicList list;
    AddGraphicItem(list, held, "t", Position::Top, testing::Limits());
    EXPECT_EQ(list.Record(0).TypeName, "ビットマップ");
    EXPECT_EQ(list.Record(0).TypeCode, "B");

    // Packed later, from a copy, the form is the same as packed on the way in.
    const std::optional<PackedDib> later = PackedFormOf(c.image);
    ASSERT_EQ(later.has_value(), c.packed);
    if (later) {
      EXPECT_EQ(Picture{*later}, held);
    }
  }
}

TEST(PackedBitmap, APictureHeldInAnotherFormKeepsItsEntry) {
  const DibImage image = Desktop(1001, 400, 24, false);
  GraphicList list;
  AddGraphicItem(list, Picture{Desktop(10, 10, 24, false)}, "上", Position::Bottom, testing::Limits());
  AddGraphicItem(list, Picture{image}, "画面", Position::Bottom, testing::Limits());
  list.SetCurrent(1);
  const TGrhClipRec* rec = &list.Record(1);
  rec->StoredIn = "History\\HsGrh002.bmp";

  ASSERT_TRUE(HoldPictureAs(list, rec, Picture{*PackedFormOf(image)}));
  EXPECT_EQ(&list.Record(1), rec);
  EXPECT_TRUE(rec->Picture.IsPackedBitmap());
  EXPECT_EQ(*BitmapOf(rec->Picture), image);
  EXPECT_EQ(rec->Title, "画面");
  EXPECT_EQ(rec->StoredIn, "History\\HsGrh002.bmp");
  EXPECT_EQ(list.Current(), 1);

  const TGrhClipRec gone;
  EXPECT_FALSE(HoldPictureAs(list, &gone, Picture{image}));
  EXPECT_TRUE(list.Record(0).Picture.IsBitmap());
}

TEST(PackedBitmap, ALargePictureCarriesASmallCopyForTheFittedPreview) {
  // Left half black, right half white, 3000 x 1500: the copy is 1280 x 640 and keeps the halves.
  DibImage halves;
  halves.width = 3000;
  halves.height = 1500;
  halves.bitCount = 24;
  halves.pixels.resize(halves.Stride() * 1500);
  for (int y = 0; y < 1500; ++y) {
    for (int x = 1500; x < 3000; ++x) {
      for (int c = 0; c < 3; ++c) halves.pixels[y * halves.Stride() + 3 * x + c] = 0xFF;
    }
  }
  const Picture held = PackBitmap(Picture{halves});
  ASSERT_TRUE(held.IsPackedBitmap());
  const std::shared_ptr<const DibImage> small = held.Packed().preview;
  ASSERT_TRUE(small);
  EXPECT_EQ(small->width, 1280);
  EXPECT_EQ(small->height, 640);
  EXPECT_EQ(small->pixels[100 * small->Stride() + 3 * 10], 0x00);
  EXPECT_EQ(small->pixels[100 * small->Stride() + 3 * 1270], 0xFF);
  // The column across the middle averages both halves.
  const int middle = small->pixels[100 * small->Stride() + 3 * 639];
  EXPECT_TRUE(middle == 0 || middle == 0xFF || (middle > 0x40 && middle < 0xC0)) << middle;
  // A picture within the size gets none: it is drawn from its pixels.
  EXPECT_FALSE(PackBitmap(Picture{Desktop(1001, 400, 24, false)}).Packed().preview);
}

TEST(PackedBitmap, InflatedCopiesAreKeptOnlyForTheLastTwo) {
  const Picture a = PackBitmap(Picture{Desktop(800, 400, 32, false)});
  const Picture b = PackBitmap(Picture{Desktop(900, 400, 32, false)});
  const Picture c = PackBitmap(Picture{Desktop(1000, 400, 32, false)});
  ASSERT_TRUE(a.IsPackedBitmap() && b.IsPackedBitmap() && c.IsPackedBitmap());
  const auto cNow = BitmapOf(c);  // c was just packed: at hand without inflating
  EXPECT_EQ(BitmapOf(c).get(), cNow.get());
  const auto bNow = BitmapOf(b);
  EXPECT_EQ(BitmapOf(b).get(), bNow.get());
  BitmapOf(a);  // c goes
  EXPECT_NE(BitmapOf(c).get(), cNow.get());
  EXPECT_EQ(*BitmapOf(c), *cNow);
}

}  // namespace
}  // namespace mirvane
