// The system clipboard under Wine: text and picture round trips, the private markers, a busy clipboard.
#include "platform/win32_clipboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/pictures/bmp_file.h"
#include "core/pictures/png_codec.h"
#include "core/platform_error.h"
#include "platform/dib_read.h"
#include "platform/dib_render.h"
#include "ui/handles.h"
#include "ui/text.h"

namespace mirvane::win {
namespace {

// Puts raw data on the clipboard the way another program would.
class OtherProgram {
 public:
  // The session keeps the clipboard open for the object's whole life, so tests put this object in
  // a block of its own: the block's end closes the clipboard before the code under test opens it.
  // Emptying comes first, since it drops the formats of the test before and makes the owner window
  // the clipboard's owner.
  explicit OtherProgram(HWND owner) : session_(owner) { EXPECT_TRUE(EmptyOpenClipboard()); }
  void Put(UINT format, const void* data, std::size_t size) {
    // Clipboard data has to be in a movable global block, and the lock is given up before the
    // block is handed over.
    UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, size));
    {
      const GlobalLock lock(block.get());
      std::memcpy(lock.get(), data, size);
    }
    // Once this succeeds the system owns the block, so release() keeps it from being freed twice.
    // On failure the assertion returns early and the block is still freed here.
    ASSERT_TRUE(SetClipboardData(format, block.get()));
    block.release();
  }
  // The system takes the handle over as well; a caller passes one it has released, or a copy.
  void PutHandle(UINT format, HANDLE handle) { ASSERT_TRUE(SetClipboardData(format, handle)); }

 private:
  ClipboardSession session_;
};

// Fills the used bytes of each row with a pattern that differs by column and row, so swapped or
// shifted rows show up. Values wrap at 256: x = 2, y = 2 gives 74 + 202 + 3 = 279, stored as 23.
// Padding bytes stay zero.
DibImage MakeDib(std::uint16_t bitCount, int width, int height, std::size_t paletteSize = 0) {
  DibImage dib;
  dib.width = width;
  dib.height = height;
  dib.bitCount = bitCount;
  for (std::size_t i = 0; i < paletteSize; ++i) {
    dib.palette.push_back(RgbQuad{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                  static_cast<std::uint8_t>(i * 7), 0});
  }
  dib.pixels.assign(dib.Stride() * static_cast<std::size_t>(height), 0);
  // Bits rounded up to whole bytes: 9 pixels of 4 bits are 36 bits, so 5 bytes.
  const std::size_t rowBytes = (static_cast<std::size_t>(width) * bitCount + 7) / 8;
  for (int y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < rowBytes; ++x) {
      dib.pixels[y * dib.Stride() + x] = static_cast<std::uint8_t>(x * 37 + y * 101 + 3);
    }
  }
  return dib;
}

// Pixels compared row by row without the padding, which GDI may fill as it likes.
void ExpectSameImage(const DibImage& got, const DibImage& want) {
  // A failed ASSERT leaves only this helper, not the calling test. The size checks come before the
  // row loop because the row offsets into both images rely on them.
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  ASSERT_EQ(got.bitCount, want.bitCount);
  EXPECT_EQ(got.palette, want.palette);
  const std::size_t rowBytes = (static_cast<std::size_t>(want.width) * want.bitCount + 7) / 8;
  ASSERT_GE(got.pixels.size(), got.Stride() * got.height);
  for (int y = 0; y < want.height; ++y) {
    // When one image is stored top-down and the other bottom-up, the rows are paired from opposite
    // ends: with 3 rows, row 0 of one is row 2 of the other.
    const int gotRow = got.topDown == want.topDown ? y : want.height - 1 - y;
    EXPECT_EQ(0, std::memcmp(&got.pixels[gotRow * got.Stride()], &want.pixels[y * want.Stride()], rowBytes))
        << "row " << y;
  }
}

// Lays out header, colour table and pixels without gaps, as CF_DIB holds them. With 40 palette
// entries the pixels start at 40 + 160 = 200 bytes. Above 8 bits no table is written, even if the
// image has a palette.
std::vector<std::uint8_t> PackedDib(const DibImage& dib) {
  const BitmapInfo info(dib);
  const std::size_t table = dib.bitCount <= 8 ? dib.palette.size() * 4 : 0;
  std::vector<std::uint8_t> bytes(sizeof(BITMAPINFOHEADER) + table);
  std::memcpy(bytes.data(), info.get(), bytes.size());
  bytes.insert(bytes.end(), dib.pixels.begin(), dib.pixels.end());
  return bytes;
}

// The frame is one inch by half an inch, which at 96 dots an inch gives the 96 x 48 pixels the
// tests expect. The description is two strings ended by a double null, the last null being the
// literal's own. Closing the recording context yields the metafile and ends the context.
UniqueEnhMetafile MakeEnhMetafile() {
  const RECT frame{0, 0, 2540, 1270};  // 1 by 0.5 inch in 0.01 mm
  const HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, L"Mirvane\0test\0");
  Rectangle(dc, 0, 0, 50, 25);
  return UniqueEnhMetafile(CloseEnhMetaFile(dc));
}

// The first call, without a buffer, asks only for the size; the second copies the bits.
std::vector<std::uint8_t> EnhBytes(HENHMETAFILE handle) {
  std::vector<std::uint8_t> bytes(GetEnhMetaFileBits(handle, 0, nullptr));
  GetEnhMetaFileBits(handle, static_cast<UINT>(bytes.size()), bytes.data());
  return bytes;
}

// Gives each test a window of its own, never shown, to own the clipboard. A real window is needed:
// after emptying with no owner, SetClipboardData fails.
class Win32ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner_);
  }
  void TearDown() override { DestroyWindow(owner_); }

  HWND owner_ = nullptr;
};

// In code page 932 the second byte of both ソ and 表 is a backslash, so the sample catches code that
// treats text bytes one at a time. The Unicode block is also read directly, to check what other
// programs would get rather than only our own round trip.
TEST_F(Win32ClipboardTest, TextIsWrittenAsUnicodeAndReadBackAsTheSameBytes) {
  const std::string text = "ソフト表示\r\n2行目 ABC";
  WriteClipboardText(owner_, text);
  Win32Clipboard clipboard(owner_);
  EXPECT_TRUE(clipboard.HasText());
  EXPECT_FALSE(clipboard.HasPicture());
  EXPECT_EQ(clipboard.ReadText().Text, text);

  const ClipboardSession session(owner_);
  const GlobalLock lock(GetClipboardData(CF_UNICODETEXT));
  ASSERT_TRUE(lock.get());
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(lock.get())), L"ソフト表示\r\n2行目 ABC");
}

// The system's own code page 932 decides which texts need their original kept.
TEST_F(Win32ClipboardTest, UnicodeTextKeepsItsOriginalOnlyWhenCodePage932LosesSomething) {
  // The plain question marks matter: they are also what a failed conversion leaves behind, so a
  // loss has to be told by comparing the text after a round trip, not by looking for them.
  const struct {
    std::wstring copied;
    bool keepsOriginal;
  } cases[] = {
      {L"ソフト表示\r\n2行目 ABC", false},
      {L"絵文字😀と한국어と简体字们", true},
      {L"価格 \u00A5100", true},  // best-fit to a backslash, which reads back as one
      {L"??", false},
  };
  for (const auto& c : cases) {
    {
      // The size counts the terminating null, which readers of CF_UNICODETEXT rely on to find the
      // end.
      OtherProgram other(owner_);
      other.Put(CF_UNICODETEXT, c.copied.c_str(), (c.copied.size() + 1) * sizeof(wchar_t));
    }
    const CapturedText read = Win32Clipboard(owner_).ReadText();
    EXPECT_EQ(read.Text, Narrow(c.copied));
    EXPECT_EQ(read.Original.empty(), !c.keepsOriginal) << Narrow(c.copied);
    EXPECT_EQ(WideText(read), c.copied) << Narrow(c.copied);

    // Given back as it came.
    WriteClipboardText(owner_, WideText(read));
    EXPECT_EQ(WideText(Win32Clipboard(owner_).ReadText()), c.copied) << Narrow(c.copied);
  }
}

// Windows can make CF_UNICODETEXT out of CF_TEXT by itself, using the clipboard's locale; the
// bytes expected here are those put, whatever that conversion gives.
TEST_F(Win32ClipboardTest, TextOfferedOnlyAsBytesIsReadAsThoseBytes) {
  const std::string text = "予定表";
  {
    OtherProgram other(owner_);
    other.Put(CF_TEXT, text.c_str(), text.size() + 1);
  }
  Win32Clipboard clipboard(owner_);
  EXPECT_TRUE(clipboard.HasText());
  EXPECT_EQ(clipboard.ReadText().Text, text);

  // An empty text still counts as text: the format is present, though nothing but the terminator
  // is in it.
  WriteClipboardText(owner_, "");
  EXPECT_TRUE(clipboard.HasText());
  EXPECT_EQ(clipboard.ReadText().Text, "");
}

// The widths include rows that need padding: 5 pixels of 24 bits take 15 bytes in a stride of 16,
// and 9 pixels of 4 bits take 5 bytes in 8. The indexed images have full palettes of 256 and 16
// entries, so the table read back can be compared whole.
TEST_F(Win32ClipboardTest, BitmapHandlesReadBackWithTheirPixelsDepthAndPalette) {
  const DibImage images[] = {MakeDib(24, 5, 3), MakeDib(8, 7, 4, 256), MakeDib(4, 9, 2, 16),
                             MakeDib(32, 3, 3)};
  for (const DibImage& dib : images) {
    SCOPED_TRACE(dib.bitCount);
    {
      OtherProgram other(owner_);
      UniqueBitmap bitmap = CreateBitmapFromDib(dib);
      // The clipboard owns the bitmap from here, so the wrapper must let go of it.
      other.PutHandle(CF_BITMAP, bitmap.release());
    }
    Win32Clipboard clipboard(owner_);
    EXPECT_TRUE(clipboard.HasPicture());
    EXPECT_FALSE(clipboard.HasText());
    const Picture picture = clipboard.ReadPicture();
    ASSERT_TRUE(picture.IsBitmap());
    ExpectSameImage(picture.Bitmap(), dib);
  }
}

// The palette is shorter than the 256 entries 8 bits allow, and the pixels go past it: the second
// byte of the first row is already 40, one beyond the last entry. Table length and pixel bytes
// must both come back unchanged.
TEST_F(Win32ClipboardTest, APackedDibIsReadAsItStands) {
  const DibImage dib = MakeDib(8, 6, 5, 40);
  {
    OtherProgram other(owner_);
    const std::vector<std::uint8_t> bytes = PackedDib(dib);
    other.Put(CF_DIB, bytes.data(), bytes.size());
  }
  const Picture picture = Win32Clipboard(owner_).ReadPicture();
  ASSERT_TRUE(picture.IsBitmap());
  ExpectSameImage(picture.Bitmap(), dib);
}

// This bitmap is made in the screen's own format rather than from a DIB, and is expected as 24
// bits whatever depth the screen has. The 32-bit bitmap in the test above, by contrast, keeps its
// depth.
TEST_F(Win32ClipboardTest, AScreenBitmapBecomes24Bits) {
  const HDC screen = GetDC(nullptr);
  UniqueBitmap bitmap(CreateCompatibleBitmap(screen, 4, 2));
  const HDC dc = CreateCompatibleDC(screen);
  const HGDIOBJ old = SelectObject(dc, bitmap.get());
  for (int x = 0; x < 4; ++x) {
    SetPixel(dc, x, 0, RGB(255, 0, 0));
    SetPixel(dc, x, 1, RGB(0, 0, 255));
  }
  // The bitmap has to be out of the device context before its handle is given away.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  {
    OtherProgram other(owner_);
    other.PutHandle(CF_BITMAP, bitmap.release());
  }
  const Picture picture = Win32Clipboard(owner_).ReadPicture();
  ASSERT_TRUE(picture.IsBitmap());
  const DibImage& dib = picture.Bitmap();
  EXPECT_EQ(dib.bitCount, 24);
  ASSERT_EQ(dib.width, 4);
  ASSERT_EQ(dib.height, 2);
  // In a bottom-up image the first stored row is the lowest, so with two rows the top one starts a
  // stride in.
  const std::size_t top = dib.topDown ? 0 : dib.Stride();
  const std::size_t bottom = dib.topDown ? dib.Stride() : 0;
  EXPECT_EQ(dib.pixels[top + 2], 255);     // red, stored blue-green-red
  EXPECT_EQ(dib.pixels[bottom + 0], 255);  // blue
  EXPECT_EQ(dib.pixels[bottom + 2], 0);
}

// The clipboard gets a copy, since it takes ownership and the original is still this test's to
// free. The bytes have to match exactly, so the metafile may not be replayed into a new one on the
// way.
TEST_F(Win32ClipboardTest, AnEnhancedMetafileRoundTrips) {
  const UniqueEnhMetafile original = MakeEnhMetafile();
  const std::vector<std::uint8_t> bytes = EnhBytes(original.get());
  {
    OtherProgram other(owner_);
    other.PutHandle(CF_ENHMETAFILE, CopyEnhMetaFileW(original.get(), nullptr));
  }
  Win32Clipboard clipboard(owner_);
  EXPECT_TRUE(clipboard.HasPicture());
  const Picture picture = clipboard.ReadPicture();
  ASSERT_TRUE(picture.IsMetafile());
  EXPECT_EQ(picture.Meta().form, Metafile::Form::Enhanced);
  EXPECT_EQ(picture.Meta().bytes, bytes);
  EXPECT_EQ(picture.Width(), 96);
  EXPECT_EQ(picture.Height(), 48);
}

TEST_F(Win32ClipboardTest, AWindowsMetafileIsTakenAsAnEnhancedOne) {
  const HDC dc = CreateMetaFileW(nullptr);
  Rectangle(dc, 0, 0, 100, 50);
  const HMETAFILE wmf = CloseMetaFile(dc);
  {
    OtherProgram other(owner_);
    const METAFILEPICT pict{MM_ANISOTROPIC, 2540, 1270, wmf};
    other.Put(CF_METAFILEPICT, &pict, sizeof pict);
  }
  const Picture picture = Win32Clipboard(owner_).ReadPicture();
  ASSERT_TRUE(picture.IsMetafile());
  EXPECT_EQ(picture.Meta().form, Metafile::Form::Enhanced);
  EXPECT_GT(picture.Width(), 0);
  EXPECT_GT(picture.Height(), 0);
}

// Covers three writes in a row. A palette is offered only with the 8-bit image, and each write
// replaces what the last one left: CF_PALETTE is gone after the 24-bit picture, and CF_BITMAP
// after the metafile.
TEST_F(Win32ClipboardTest, WrittenPicturesReadBack) {
  const DibImage dib = MakeDib(8, 5, 4, 256);
  WriteClipboardPicture(owner_, Picture{dib});
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_PALETTE));
  Picture picture = Win32Clipboard(owner_).ReadPicture();
  ASSERT_TRUE(picture.IsBitmap());
  ExpectSameImage(picture.Bitmap(), dib);

  WriteClipboardPicture(owner_, Picture{MakeDib(24, 3, 3)});
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_PALETTE));

  const UniqueEnhMetafile emf = MakeEnhMetafile();
  const std::vector<std::uint8_t> bytes = EnhBytes(emf.get());
  WriteClipboardPicture(owner_, Picture{Metafile{Metafile::Form::Enhanced, bytes, 96, 48}});
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  picture = Win32Clipboard(owner_).ReadPicture();
  ASSERT_TRUE(picture.IsMetafile());
  EXPECT_EQ(picture.Meta().bytes, bytes);
}

// 32 bits, a transparent top-left corner, a half-transparent row, the rest opaque.
DibImage WithAlpha(int width, int height) {
  DibImage dib = MakeDib(32, width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows are stored bottom-up, so y = 4 of 5 is the top row and y = 1 the half-transparent
      // one. Only the fourth byte of each pixel is set; the colours under transparent pixels keep
      // their pattern, which lets the tests see whether they survive.
      const int fromTop = height - 1 - y;
      dib.pixels[y * dib.Stride() + 4 * x + 3] = (x < 2 && fromTop < 2) ? 0 : fromTop == 3 ? 0x80 : 0xFF;
    }
  }
  return dib;
}

// As CF_DIBV5 holds it, with the height its header gives (a lying one, say).
std::vector<std::uint8_t> PackedDibV5(const DibImage& dib, LONG heightInHeader) {
  std::vector<std::uint8_t> bytes = WritePackedDibV5(dib);
  // Only the height field is overwritten; the pixel data keeps its real size, so the header can
  // claim more rows than follow it.
  std::memcpy(bytes.data() + offsetof(BITMAPV5HEADER, bV5Height), &heightInHeader, sizeof heightInHeader);
  return bytes;
}

// Needs the clipboard open already. The handle stays the clipboard's, so the bytes are copied out
// under the lock. The block can be larger than what was put in it, and a format that is not there
// gives an empty result.
std::vector<std::uint8_t> FormatBytes(UINT format) {
  HANDLE data = GetClipboardData(format);
  if (!data) return {};
  const GlobalLock lock(data);
  const auto* p = static_cast<const std::uint8_t*>(lock.get());
  return std::vector<std::uint8_t>(p, p + lock.size());
}

TEST_F(Win32ClipboardTest, APictureWithAlphaGoesBackAsPngDibV5AndBitmapsFlattenedOnWhite) {
  const DibImage source = WithAlpha(6, 5);
  const Picture picture{MakePngImage(EncodePng(source))};
  WriteClipboardPicture(owner_, picture);
  {
    // The session is confined to this block so that the clipboard is closed again before the
    // capture opens it.
    const ClipboardSession session(owner_);
    const auto held = picture.Png().Bytes();
    const std::vector<std::uint8_t> png = FormatBytes(RegisterClipboardFormatW(L"PNG"));
    // At least as large, not equal: the system may round a global block up, so only the leading
    // bytes are compared.
    ASSERT_GE(png.size(), held.size());
    EXPECT_TRUE(std::equal(held.begin(), held.end(), png.begin()));

    const std::optional<DibImage> v5 = DibFromPackedDib(FormatBytes(CF_DIBV5));
    ASSERT_TRUE(v5);
    EXPECT_EQ(v5->bitCount, 32);
    ExpectSameImage(*v5, source);  // the alpha with the colours

    const std::optional<DibImage> flat = DibFromPackedDib(FormatBytes(CF_DIB));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->bitCount, 24);
    // The flattened image is read as bottom-up, so its top row is the last one: 6 pixels of 24
    // bits make a stride of 20, and the row starts at byte 80.
    const std::uint8_t* topLeft = flat->pixels.data() + (flat->height - 1) * flat->Stride();
    EXPECT_EQ(topLeft[0], 0xFF);  // the transparent corner is white
    EXPECT_EQ(topLeft[1], 0xFF);
    EXPECT_EQ(topLeft[2], 0xFF);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  }
  // Read back by the capture: the PNG as it was given.
  Win32Clipboard clipboard(owner_);
  EXPECT_TRUE(clipboard.HasPicture());
  EXPECT_EQ(clipboard.ReadPicture(), picture);
}

// An intact PNG wins even when a bitmap was put before it, and a DIBV5 becomes a PNG only if its
// alpha says something. A PNG that cannot be used must not cost the user the picture: the bitmap
// beside it is taken.
TEST_F(Win32ClipboardTest, PngOrADibV5WithAlphaIsKeptAndBadOnesLeaveThePictureToTheNextFormat) {
  const DibImage alpha = WithAlpha(6, 5);
  const std::vector<std::uint8_t> png = EncodePng(alpha);
  std::vector<std::uint8_t> damaged = png;
  // The closing chunk of a PNG is 12 bytes, so cutting 30 reaches into the data before it as well.
  damaged.resize(damaged.size() - 30);
  // A header claiming 50,000 x 50,000 pixels, its checksum wrong, the pixels absent.
  std::vector<std::uint8_t> huge(png.begin(), png.begin() + 33);
  // The 33 bytes kept are the 8-byte signature and the 25-byte header chunk. Width is at byte 16
  // and height at byte 20, high byte first: 00 00 C3 50 is 50,000.
  for (int at : {16, 20}) {
    huge[at] = 0;
    huge[at + 1] = 0;
    huge[at + 2] = 0xC3;
    huge[at + 3] = 0x50;
  }
  const DibImage opaque = MakeDib(24, 4, 3);
  const std::vector<std::uint8_t> opaqueDib = PackedDib(opaque);
  DibImage opaque32 = WithAlpha(4, 4);
  // Every fourth byte from the third index on is an alpha value; with all of them at 0xFF there is
  // no transparency to keep.
  for (std::size_t i = 3; i < opaque32.pixels.size(); i += 4) opaque32.pixels[i] = 0xFF;
  const UINT pngFormat = RegisterClipboardFormatW(L"PNG");

  enum class Kept { Png, Bitmap };
  struct Case {
    const char* name;
    std::vector<std::pair<UINT, std::vector<std::uint8_t>>> offered;  // in the order put
    Kept kept;
  };
  const Case cases[] = {
      {"PNG after a bitmap", {{CF_DIB, opaqueDib}, {pngFormat, png}}, Kept::Png},
      {"PNG that does not decode", {{pngFormat, damaged}, {CF_DIB, opaqueDib}}, Kept::Bitmap},
      {"PNG of 50,000 x 50,000", {{pngFormat, huge}, {CF_DIB, opaqueDib}}, Kept::Bitmap},
      {"DIBV5 with alpha", {{CF_DIBV5, PackedDibV5(alpha, alpha.height)}}, Kept::Png},
      {"DIBV5 all opaque", {{CF_DIBV5, PackedDibV5(opaque32, opaque32.height)}}, Kept::Bitmap},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      OtherProgram other(owner_);
      for (const auto& [format, bytes] : c.offered) other.Put(format, bytes.data(), bytes.size());
    }
    Win32Clipboard clipboard(owner_);
    ASSERT_TRUE(clipboard.HasPicture());
    const Picture read = clipboard.ReadPicture();
    // Both the PNG and the DIBV5 case started from the same image, so one comparison serves for
    // either.
    if (c.kept == Kept::Png) {
      ASSERT_TRUE(read.IsPng());
      const std::shared_ptr<const DibImage> decoded = DecodedPng(read.Png());
      ExpectSameImage(*decoded, alpha);
    } else {
      EXPECT_TRUE(read.IsBitmap());
    }
  }

  // A DIBV5 whose header claims more rows than it holds: never a crash, never a PNG.
  {
    OtherProgram other(owner_);
    const std::vector<std::uint8_t> lying = PackedDibV5(alpha, 40000);
    other.Put(CF_DIBV5, lying.data(), lying.size());
  }
  // The image has 5 rows while the header says 40,000. A picture of another kind and a
  // PlatformError are both accepted outcomes; any other exception fails the test.
  try {
    EXPECT_FALSE(Win32Clipboard(owner_).ReadPicture().IsPng());
  } catch (const PlatformError&) {
  }
}

TEST_F(Win32ClipboardTest, APlaceableMetafileIsWrittenAsAnEnhancedOne) {
  const HDC dc = CreateMetaFileW(nullptr);
  Rectangle(dc, 0, 0, 1000, 500);
  const HMETAFILE wmf = CloseMetaFile(dc);
  std::vector<std::uint8_t> wmfBytes(GetMetaFileBitsEx(wmf, 0, nullptr));
  GetMetaFileBitsEx(wmf, static_cast<UINT>(wmfBytes.size()), wmfBytes.data());
  DeleteMetaFile(wmf);

  // Key, handle, box 0,0 - 1000,500 at 1000 units an inch, reserved, checksum.
  std::uint16_t header[11] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 500, 1000, 0, 0, 0};
  // The checksum is the XOR of the ten words before it. The two 1000s cancel out, leaving 0xCDD7 ^
  // 0x9AC6 ^ 500 = 0x56E5.
  for (int i = 0; i < 10; ++i) header[10] ^= header[i];
  std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(header),
                                  reinterpret_cast<std::uint8_t*>(header) + 22);
  bytes.insert(bytes.end(), wmfBytes.begin(), wmfBytes.end());

  WriteClipboardPicture(owner_, Picture{Metafile{Metafile::Form::Placeable, bytes, 96, 48}});
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
  const Picture picture = Win32Clipboard(owner_).ReadPicture();
  ASSERT_TRUE(picture.IsMetafile());
  EXPECT_EQ(picture.Meta().form, Metafile::Form::Enhanced);
  // 1000 units at 1000 an inch are one inch, or 96 pixels, and 500 units are 48. The tolerance of
  // one pixel allows for rounding in the conversion.
  EXPECT_NEAR(picture.Width(), 96, 1);
  EXPECT_NEAR(picture.Height(), 48, 1);
}

// The first two formats make the text private by being there, whatever their block holds. The
// history format works the other way round: its value decides, and only 1 lets the text in.
TEST_F(Win32ClipboardTest, PrivateMarkers) {
  struct Case {
    const wchar_t* format;
    std::vector<std::uint8_t> block;
    bool isPrivate;
  };
  const wchar_t* history = L"CanIncludeInClipboardHistory";
  const Case cases[] = {
      {nullptr, {}, false},
      {L"ExcludeClipboardContentFromMonitorProcessing", {0, 0, 0, 0}, true},
      {L"Clipboard Viewer Ignore", {1, 0, 0, 0}, true},
      {history, {0, 0, 0, 0}, true},
      {history, {1, 0, 0, 0}, false},
      // Anything but a whole DWORD of 1 keeps the text out.
      {history, {2, 0, 0, 0}, true},
      {history, {1}, true},
      {history, {1, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.format ? Narrow(c.format) : "text only") + " " + std::to_string(c.block.size()));
    {
      OtherProgram other(owner_);
      // Seven bytes: six letters and the terminating null.
      other.Put(CF_TEXT, "secret", 7);
      if (c.format) other.Put(RegisterClipboardFormatW(c.format), c.block.data(), c.block.size());
    }
    EXPECT_EQ(Win32Clipboard(owner_).IsPrivate(), c.isPrivate);
  }
}

// Holds the clipboard open from another thread: for a short time, or (holdMs
// INFINITE) until released, so a slow machine cannot end the hold early.
struct Holder {
  DWORD holdMs;
  HANDLE opened;
  HANDLE release;
};

// Opens and closes on the same thread, as the clipboard requires. The event is set only once the
// clipboard is really held, and the wait ends on release or after holdMs, whichever comes first.
DWORD WINAPI HoldClipboard(void* param) {
  const auto* holder = static_cast<const Holder*>(param);
  while (!OpenClipboard(nullptr)) Sleep(1);
  SetEvent(holder->opened);
  WaitForSingleObject(holder->release, holder->holdMs);
  CloseClipboard();
  return 0;
}

// Held for a moment, or for most of a second as another program reading a big item holds it, the
// clipboard is read and written all the same; held for good, both are refused.
TEST_F(Win32ClipboardTest, ABusyClipboardIsWaitedForThenRefused) {
  WriteClipboardText(owner_, "abc");
  // Runs the given use while the other thread holds the clipboard. Waiting for the opened event
  // makes sure the use does not get in first. The thread is joined before returning, because it
  // works with the holder and the events on this stack frame.
  const auto whileHeld = [](DWORD holdMs, const std::function<void()>& use) {
    const UniqueKernelHandle opened(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const UniqueKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Holder holder{holdMs, opened.get(), release.get()};
    const UniqueKernelHandle thread(CreateThread(nullptr, 0, HoldClipboard, &holder, 0, nullptr));
    WaitForSingleObject(opened.get(), INFINITE);
    use();
    SetEvent(release.get());
    WaitForSingleObject(thread.get(), INFINITE);
  };
  for (const DWORD holdMs : {DWORD{30}, DWORD{800}}) {
    SCOPED_TRACE(holdMs);
    whileHeld(holdMs, [&] { EXPECT_EQ(Win32Clipboard(owner_).ReadText().Text, "abc"); });
    whileHeld(holdMs, [&] { EXPECT_NO_THROW(WriteClipboardText(owner_, "abc")); });
  }
  // Nothing releases the clipboard until the use returns, so this passes only if reading and
  // writing give up by themselves; an endless retry would hang here.
  whileHeld(INFINITE, [&] {
    EXPECT_THROW(Win32Clipboard(owner_).ReadText(), PlatformError);
    EXPECT_THROW(WriteClipboardText(owner_, "x"), PlatformError);
  });
  // The refused write has left the earlier text in place.
  EXPECT_EQ(Win32Clipboard(owner_).ReadText().Text, "abc");
}

// Lengths are counted in code page 932 bytes, where 表 takes two. 200 of them make 400 bytes, and
// byte 255 would be half a character, so the cut falls at 254. With one single-byte letter in
// front, 1 + 127 * 2 is exactly 255.
TEST(Win32ForegroundWindowTest, ClassNameAndTitleCutAt255BytesOnACharacterBoundary) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"MirvaneテストWindow";
  RegisterClassW(&wc);
  struct Case {
    std::wstring title;
    std::size_t bytes;
  };
  const Case cases[] = {
      {L"", 0},
      {L"(無題) - メモ帳", 15},
      {std::wstring(200, L'表'), 254},         // 127 whole characters, not 127.5
      {L"a" + std::wstring(200, L'表'), 255},  // exactly the limit
  };
  for (const Case& c : cases) {
    const HWND window = CreateWindowExW(0, wc.lpszClassName, c.title.c_str(), WS_POPUP, 0, 0, 10, 10, nullptr,
                                        nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(window);
    Win32ForegroundWindow foreground(window);
    EXPECT_EQ(foreground.ClassName(), "MirvaneテストWindow");
    EXPECT_EQ(foreground.Title(), Narrow(c.title).substr(0, c.bytes));
    EXPECT_EQ(foreground.Title().size(), c.bytes);
    DestroyWindow(window);
  }
  // With no window in the foreground the title is empty rather than an error.
  EXPECT_EQ(Win32ForegroundWindow(nullptr).Title(), "");
}

}  // namespace
}  // namespace mirvane::win
