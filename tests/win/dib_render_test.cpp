// Pictures drawn into a device context: bitmaps stretched, metafiles played.
#include "platform/dib_render.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/metafile_gdi.h"

namespace mirvane::win {
namespace {

// A 32-bit top-down canvas whose pixels the test can read.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width) {
    BITMAPINFO info{};
    // The negative height makes row 0 the top one. Pixels of 32 bits need no row padding, so At
    // can find one at y * width_ + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap_.reset(
        CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0));
    dc_ = CreateCompatibleDC(nullptr);
    old_ = SelectObject(dc_, bitmap_.get());
    const RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    // A bitmap cannot be deleted while a context holds it. This body runs before bitmap_ is
    // destroyed, so the bitmap is free by then.
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  COLORREF At(int x, int y) const {
    // GDI may still hold drawing calls in a batch; they must reach the bitmap before its memory is
    // read directly.
    GdiFlush();
    const std::uint32_t p = bits_[y * width_ + x];
    // The canvas keeps red in the third byte and blue in the lowest, while COLORREF has them the
    // other way round.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }

 private:
  int width_;
  std::uint32_t* bits_ = nullptr;
  UniqueBitmap bitmap_;
  HDC dc_;
  HGDIOBJ old_;
};

TEST(DrawPictureTest, StretchesABitmapWithItsPaletteIntoTheRectangle) {
  // 4 x 2, 8 bits, bottom-up: the top row red red blue blue, the bottom row all blue.
  DibImage dib;
  dib.width = 4;
  dib.height = 2;
  dib.bitCount = 8;
  // Entries are in the order blue, green, red, so index 0 is red and index 1 is blue.
  dib.palette = {RgbQuad{0, 0, 255, 0}, RgbQuad{255, 0, 0, 0}};
  dib.pixels = {1, 1, 1, 1, 0, 0, 1, 1};
  Canvas exact(4, 2);
  DrawPicture(exact.dc(), Picture{dib}, RECT{0, 0, 4, 2});
  EXPECT_EQ(exact.At(1, 0), RGB(255, 0, 0));
  EXPECT_EQ(exact.At(2, 0), RGB(0, 0, 255));
  EXPECT_EQ(exact.At(1, 1), RGB(0, 0, 255));

  // Halftoning blends neighbours, so only the dominant colour is certain.
  const auto reddish = [](COLORREF c) { return GetRValue(c) > 2 * GetBValue(c); };
  const auto bluish = [](COLORREF c) { return GetBValue(c) > 2 * GetRValue(c); };
  Canvas stretched(40, 20);
  DrawPicture(stretched.dc(), Picture{dib}, RECT{0, 0, 40, 20});
  // The canvas is ten times the picture's size, so (2, 2) lies in source pixel (0, 0) and (37, 17)
  // in (3, 1), clear of the colour borders.
  EXPECT_TRUE(reddish(stretched.At(2, 2)));
  EXPECT_TRUE(bluish(stretched.At(37, 2)));
  EXPECT_TRUE(bluish(stretched.At(2, 17)));
  EXPECT_TRUE(bluish(stretched.At(37, 17)));

  // Short pixel data draws nothing rather than reading past it.
  dib.pixels.resize(6);
  Canvas untouched(4, 4);
  DrawPicture(untouched.dc(), Picture{dib}, RECT{0, 0, 4, 4});
  EXPECT_EQ(untouched.At(1, 1), RGB(255, 255, 255));
}

TEST(DrawPictureTest, PlaysAMetafileIntoTheRectangleAndSkipsABrokenOne) {
  // The frame is given in 0.01 mm, so 2540 is one inch.
  const RECT frame{0, 0, 2540, 2540};
  const HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  const RECT square{0, 0, 100, 100};
  const HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(recorder, &square, green);
  DeleteObject(green);
  const UniqueEnhMetafile handle(CloseEnhMetaFile(recorder));
  const Metafile metafile = MetafileFromHandle(handle.get());

  Canvas canvas(50, 50);
  DrawPicture(canvas.dc(), Picture{metafile}, RECT{10, 10, 40, 40});
  // The middle of the target is painted, and a point outside it keeps the canvas's white.
  EXPECT_EQ(canvas.At(25, 25), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(2, 2), RGB(255, 255, 255));

  Metafile broken = metafile;
  broken.bytes.assign(10, 0);
  // The conversion throws on these ten zero bytes, but DrawPicture must let nothing escape and
  // draw nothing. Here (2, 2) lies inside the target, so its white shows that.
  EXPECT_THROW(CreateEnhMetafile(broken), std::exception);
  DrawPicture(canvas.dc(), Picture{broken}, RECT{0, 0, 50, 50});
  EXPECT_EQ(canvas.At(2, 2), RGB(255, 255, 255));
}

}  // namespace
}  // namespace mirvane::win
