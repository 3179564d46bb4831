// Large bitmaps packed on a worker thread after they came into the graphic history, and
// the entries that changed meanwhile left alone.
#include "app/picture_packer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "core/pictures/packed_bitmap.h"

namespace mirvane::win {
namespace {

constexpr UINT kPacked = WM_APP + 40;

// Bands and thin lines, as a desktop has: it packs to a fraction.
DibImage Desktop(int width, int height) {
  DibImage d;
  d.width = width;
  d.height = height;
  d.pixels.resize(d.Stride() * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < d.Stride(); ++x) {
      d.pixels[y * d.Stride() + x] = static_cast<std::uint8_t>(y % 9 == 0 ? x % 7 : (y / 40) * 17);
    }
  }
  return d;
}

DibImage Noise(int width, int height) {
  DibImage d = Desktop(width, height);
  std::mt19937 random(11);
  for (auto& b : d.pixels) b = static_cast<std::uint8_t>(random());
  return d;
}

class PicturePackerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }

  void Add(const DibImage& image, const char* title) {
    AddGraphicItem(list_, Picture{image}, title, Position::Bottom, ListSettings{});
  }
  // Waits for the packer's message; false when none comes within the time.
  bool NextPacked(DWORD withinMs = 10000) {
    const ULONGLONG end = GetTickCount64() + withinMs;
    MSG msg;
    while (GetTickCount64() < end) {
      if (PeekMessageW(&msg, window_, kPacked, kPacked, PM_REMOVE)) return true;
      Sleep(5);
    }
    return false;
  }

  void StartPacking() {
    packer_.Create(window_, kPacked);
    packer_.Kick();
  }

  HWND window_ = nullptr;
  GraphicList list_;
  PicturePacker packer_{list_};
};

TEST_F(PicturePackerTest, PacksEachLargeBitmapOnceAndLeavesTheRest) {
  const DibImage desktop = Desktop(1600, 900);
  const DibImage noise = Noise(800, 600);
  Add(Desktop(100, 100), "small");
  Add(noise, "noise");
  Add(desktop, "desktop");
  const TGrhClipRec* shown = &list_.Record(2);
  StartPacking();
  // The noise is tried and left as it is, then the desktop is packed.
  ASSERT_TRUE(NextPacked());
  packer_.OnPacked();
  ASSERT_TRUE(NextPacked());
  packer_.OnPacked();
  EXPECT_FALSE(NextPacked(300));  // nothing more to do, and the noise is not tried again

  EXPECT_TRUE(list_.Record(0).Picture.IsBitmap());
  EXPECT_TRUE(list_.Record(1).Picture.IsBitmap());
  EXPECT_EQ(list_.Record(1).Picture.Bitmap(), noise);
  EXPECT_EQ(&list_.Record(2), shown);
  ASSERT_TRUE(list_.Record(2).Picture.IsPackedBitmap());
  EXPECT_EQ(*BitmapOf(list_.Record(2).Picture), desktop);
  EXPECT_EQ(list_.Record(2).Title, "desktop");
}

TEST_F(PicturePackerTest, AnEntryGoneWhilePackingIsLeftAlone) {
  Add(Desktop(1600, 900), "first");
  Add(Desktop(1200, 900), "second");
  StartPacking();
  // The first goes while it is being packed; the second is packed after it.
  list_.SetCurrent(0);
  const RemovedItems<TGrhClipRec> removed = DeleteSelectedItems(list_);
  ASSERT_EQ(list_.Count(), 1);
  ASSERT_TRUE(NextPacked());
  packer_.OnPacked();
  ASSERT_TRUE(NextPacked());
  packer_.OnPacked();
  EXPECT_TRUE(list_.Record(0).Picture.IsPackedBitmap());
  EXPECT_EQ(BitmapOf(list_.Record(0).Picture)->width, 1200);
}

TEST_F(PicturePackerTest, StopWaitsForThePictureUnderWayAndStartsNoOther) {
  Add(Desktop(1600, 900), "first");
  Add(Desktop(1200, 900), "second");
  StartPacking();
  packer_.Stop();
  packer_.OnPacked();  // the message of the one under way comes after all
  packer_.Kick();
  EXPECT_TRUE(list_.Record(0).Picture.IsBitmap());
  EXPECT_TRUE(list_.Record(1).Picture.IsBitmap());
  NextPacked(300);
  EXPECT_FALSE(NextPacked(300));
}

}  // namespace
}  // namespace mirvane::win
