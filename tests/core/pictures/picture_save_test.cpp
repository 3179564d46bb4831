// Picture saves: the bitmap conversions, the writer chosen by the name, and the file left whole on failure.
#include "core/pictures/picture_save.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/files/memory_file_system.h"
#include "core/pictures/bmp_file.h"
#include "core/pictures/jpeg_codec.h"
#include "core/pictures/picture_alpha.h"
#include "core/pictures/picture_convert.h"
#include "core/pictures/picture_file.h"
#include "core/pictures/png_codec.h"
#include "list_test_support.h"

namespace mirvane {
namespace {

using testing::Limits;

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A 24-bit bottom-up bitmap whose colour at x, y (from the top) is f(x, y).
template <typename F>
DibImage Bitmap24(int w, int h, F f) {
  DibImage d;
  d.width = w;
  d.height = h;
  d.bitCount = 24;
  d.pixels.resize(d.Stride() * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = d.pixels.data() + static_cast<std::size_t>(h - 1 - y) * d.Stride();
    for (int x = 0; x < w; ++x) {
      const Rgb c = f(x, y);
      row[3 * x] = static_cast<std::uint8_t>(c.b);
      row[3 * x + 1] = static_cast<std::uint8_t>(c.g);
      row[3 * x + 2] = static_cast<std::uint8_t>(c.r);
    }
  }
  return d;
}

// Many colours, so the 236-colour form has something to cut down.
DibImage Colourful(int w = 48, int h = 40) {
  return Bitmap24(w, h, [](int x, int y) { return Rgb{x * 5 % 256, y * 6 % 256, (x * y) % 256}; });
}

// Index or colour at x, y from the top, for the depths a BMP file here is written in.
unsigned IndexAt(const DibImage& d, int x, int y) {
  const std::uint8_t* row = d.pixels.data() + static_cast<std::size_t>(d.height - 1 - y) * d.Stride();
  if (d.bitCount == 1) return (row[x / 8] >> (7 - x % 8)) & 1u;
  if (d.bitCount == 4) return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15u;
  return row[x];
}

Rgb ColourAt(const DibImage& d, int x, int y) {
  if (d.bitCount <= 8) {
    const RgbQuad q = d.palette.at(IndexAt(d, x, y));
    return {q.red, q.green, q.blue};
  }
  const std::uint8_t* p = d.pixels.data() + static_cast<std::size_t>(d.height - 1 - y) * d.Stride() + 3 * x;
  return {p[2], p[1], p[0]};
}

class FakeRenderer : public MetafileRenderer {
 public:
  DibImage Render(const Metafile& m) const override {
    ++calls;
    return Bitmap24(m.width, m.height, [](int, int) { return Rgb{255, 255, 255}; });
  }
  mutable int calls = 0;
};

Metafile SomeMetafile() {
  Metafile m;
  m.bytes = {1, 2, 3, 4, 5};
  m.width = 20;
  m.height = 10;
  return m;
}

// The colours of one small picture held as 8, 16 and 24 bits: every conversion must read
// each depth the same way.
std::vector<DibImage> SourcesOf(const std::vector<Rgb>& colours) {
  const int w = static_cast<int>(colours.size());
  DibImage rgb = Bitmap24(w, 1, [&](int x, int) { return colours[static_cast<std::size_t>(x)]; });
  DibImage indexed;
  indexed.width = w;
  indexed.height = 1;
  indexed.bitCount = 8;
  indexed.topDown = true;
  indexed.pixels.resize(indexed.Stride());
  for (int x = 0; x < w; ++x) {
    const Rgb c = colours[static_cast<std::size_t>(x)];
    indexed.palette.push_back(RgbQuad{static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                                      static_cast<std::uint8_t>(c.r), 0});
    indexed.pixels[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x);
  }
  DibImage wide = rgb;
  wide.bitCount = 32;
  wide.pixels.assign(wide.Stride(), 0);
  for (int x = 0; x < w; ++x) {
    const Rgb c = colours[static_cast<std::size_t>(x)];
    wide.pixels[4 * x] = static_cast<std::uint8_t>(c.b);
    wide.pixels[4 * x + 1] = static_cast<std::uint8_t>(c.g);
    wide.pixels[4 * x + 2] = static_cast<std::uint8_t>(c.r);
  }
  return {rgb, indexed, wide};
}

TEST(BitmapForms, EachDepthConvertsToTheFormsDepthPaletteAndColours) {
  const std::vector<Rgb> colours = {{0, 0, 0},      {255, 255, 255}, {255, 0, 0},
                                    {130, 0, 0},    {200, 200, 200}, {100, 100, 100},
                                    {10, 250, 240}, {60, 60, 200},   {140, 130, 120}};
  // Black or white by brightness, the nearest standard colour.
  const std::vector<unsigned> mono = {0, 1, 0, 0, 1, 0, 1, 0, 1};
  const std::vector<unsigned> standard = {0, 15, 9, 1, 7, 8, 14, 12, 8};
  for (const DibImage& source : SourcesOf(colours)) {
    SCOPED_TRACE(source.bitCount);
    const DibImage m = ReadBmp(WriteBmpInForm(source, BitmapForm::Monochrome));
    const DibImage c = ReadBmp(WriteBmpInForm(source, BitmapForm::Colors16));
    const DibImage t = ReadBmp(WriteBmpInForm(source, BitmapForm::Rgb24));
    EXPECT_EQ(m.bitCount, 1);
    EXPECT_EQ(m.palette, (std::vector<RgbQuad>{{0, 0, 0, 0}, {255, 255, 255, 0}}));
    EXPECT_EQ(c.bitCount, 4);
    EXPECT_EQ(c.palette, std::vector<RgbQuad>(kStandardColours.begin(), kStandardColours.end()));
    EXPECT_EQ(t.bitCount, 24);
    for (const DibImage* d : {&m, &c, &t}) {
      EXPECT_EQ(d->width, source.width);
      EXPECT_EQ(d->height, source.height);
    }
    for (int x = 0; x < source.width; ++x) {
      SCOPED_TRACE(x);
      EXPECT_EQ(IndexAt(m, x, 0), mono[static_cast<std::size_t>(x)]);
      EXPECT_EQ(IndexAt(c, x, 0), standard[static_cast<std::size_t>(x)]);
      EXPECT_EQ(ColourAt(t, x, 0), colours[static_cast<std::size_t>(x)]);
    }
  }
}

TEST(BitmapForms, SixteenColoursAreTheNearestStandardColourAcrossTheColourCube) {
  // Every third level of each channel, so every cell of the lookup and its borders are hit.
  std::vector<Rgb> colours;
  for (int r = 0; r < 256; r += 3) {
    for (int g = 0; g < 256; g += 3) {
      for (int b = 0; b < 256; b += 3) colours.push_back({r, g, b});
    }
  }
  const int w = 1024;
  const int h = static_cast<int>((colours.size() + w - 1) / w);
  const DibImage source = Bitmap24(w, h, [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y) * w + x;
    return i < colours.size() ? colours[i] : Rgb{0, 0, 0};
  });
  const DibImage c = ReadBmp(WriteBmpInForm(source, BitmapForm::Colors16));
  int wrong = 0;
  for (std::size_t i = 0; i < colours.size(); ++i) {
    const Rgb p = colours[i];
    unsigned best = 0;
    int bestDistance = 1 << 30;
    for (unsigned k = 0; k < 16; ++k) {
      const RgbQuad q = kStandardColours[k];
      const int d =
          (p.r - q.red) * (p.r - q.red) + (p.g - q.green) * (p.g - q.green) + (p.b - q.blue) * (p.b - q.blue);
      if (d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    if (IndexAt(c, static_cast<int>(i % w), static_cast<int>(i / w)) != best) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(BitmapForms, RowsKeepTheirOrderAndOddWidthsTheirLastPixels) {
  // 13 pixels leave a half-filled byte in the 1-bit and the 4-bit rows.
  const DibImage source = Bitmap24(13, 3, [](int x, int y) {
    return y == 1 && x == 12 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
  });
  const DibImage m = ReadBmp(WriteBmpInForm(source, BitmapForm::Monochrome));
  const DibImage c = ReadBmp(WriteBmpInForm(source, BitmapForm::Colors16));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 13; ++x) {
      const bool white = y == 1 && x == 12;
      EXPECT_EQ(IndexAt(m, x, y), white ? 1u : 0u) << x << "," << y;
      EXPECT_EQ(IndexAt(c, x, y), white ? 15u : 0u) << x << "," << y;
    }
  }
}

TEST(BitmapForms, BitmapThatDoesNotHoldItsPixelsIsRefused) {
  DibImage source = Colourful();
  source.pixels.resize(source.pixels.size() / 2);
  EXPECT_THROW(WriteBmpInForm(source, BitmapForm::Monochrome), PictureFileError);
  EXPECT_THROW(WriteBmpInForm(source, BitmapForm::Rgb24), PictureFileError);
}

TEST(PictureFileBytes, TwoHundredFiftySixColourFormHasAtMost236ColoursAndStaysClose) {
  const DibImage source = Colourful();
  FakeRenderer renderer;
  const DibImage d = ReadBmp(PictureFileBytes(Picture{source}, kFormatColours256, "a.bmp", 90, renderer));
  EXPECT_EQ(d.bitCount, 8);
  EXPECT_EQ(d.width, source.width);
  EXPECT_EQ(d.height, source.height);
  EXPECT_LE(d.palette.size(), 236u);
  EXPECT_GT(d.palette.size(), 100u);
  std::set<unsigned> used;
  long error = 0;
  for (int y = 0; y < d.height; ++y) {
    for (int x = 0; x < d.width; ++x) {
      used.insert(IndexAt(d, x, y));
      const Rgb a = ColourAt(d, x, y), b = ColourAt(source, x, y);
      error += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
  }
  EXPECT_LE(used.size(), 236u);
  // Dithering spreads the error; on average it stays small.
  EXPECT_LT(error / (d.width * d.height * 3), 16);
}

enum class Kind { Jpeg, Bmp, Held };

TEST(PictureFileBytes, NameChoosesTheWriterAndCodeTheForm) {
  const DibImage source = Colourful();
  const Picture picture{source};
  const std::vector<std::uint8_t> held = WritePicture(picture);
  struct Case {
    int code;
    const char* name;
    Kind kind;
    int bits;     // of a BMP
    int quality;  // of a JPEG
  };
  const Case cases[] = {
      {kFormatJpeg, "C:\\a\\pic.jpg", Kind::Jpeg, 0, 75},
      {kFormatJpeg, "pic.JPG", Kind::Jpeg, 0, 75},
      {kFormatJpeg, "pic.Jpg", Kind::Jpeg, 0, 75},
      {kFormatJpeg, "pic.bmp", Kind::Held, 24, 0},
      {kFormatJpeg, "pic.jpeg", Kind::Held, 24, 0},
      {kFormatJpeg, "C:\\x.jpg\\pic", Kind::Held, 24, 0},
      {kFormatColours256, "pic.jpg", Kind::Jpeg, 0, 100},
      {kFormatColours256, "pic.jpeg", Kind::Bmp, 8, 0},
      // A JPEG name with a form that prepares no JPEG still gives one, at the JPG quality.
      {kFormatDevice, "pic.jpg", Kind::Jpeg, 0, 75},
      {kFormatMonochrome, "pic.JPG", Kind::Jpeg, 0, 75},
      {kFormatAllFiles, "pic.jpg", Kind::Jpeg, 0, 75},
      {kFormatMonochrome, "pic.bmp", Kind::Bmp, 1, 0},
      {kFormatColours16, "pic.dat", Kind::Bmp, 4, 0},
      {kFormatRgb24, "pic.bmp", Kind::Held, 24, 0},
      {kFormatAllFiles, "pic.bmp", Kind::Held, 24, 0},
      {0, "pic.bmp", Kind::Held, 24, 0},
      {99, "pic.bmp", Kind::Held, 24, 0},
  };
  FakeRenderer renderer;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.name);
    const std::vector<std::uint8_t> bytes = PictureFileBytes(picture, c.code, c.name, 75, renderer);
    switch (c.kind) {
      case Kind::Jpeg:
        EXPECT_EQ(bytes, EncodeJpeg(source, c.quality));
        break;
      case Kind::Held:
        EXPECT_EQ(bytes, held);
        break;
      case Kind::Bmp:
        EXPECT_EQ(ReadBmp(bytes).bitCount, c.bits);
        break;
    }
  }
  EXPECT_EQ(renderer.calls, 0);
}

TEST(PictureFileBytes, MetafileIsWrittenAsHeldExceptUnderAJpegName) {
  const Metafile meta = SomeMetafile();
  const Picture picture{meta};
  FakeRenderer renderer;
  for (const int code : {kFormatDevice, kFormatMonochrome, kFormatColours256, kFormatJpeg, kFormatAllFiles}) {
    EXPECT_EQ(PictureFileBytes(picture, code, "pic.emf", 90, renderer), meta.bytes) << code;
    EXPECT_EQ(PictureFileBytes(picture, code, "pic.jpeg", 90, renderer), meta.bytes) << code;
  }
  EXPECT_EQ(renderer.calls, 0);
  const DibImage drawn = DecodeJpeg(PictureFileBytes(picture, kFormatDevice, "pic.JPG", 90, renderer));
  EXPECT_EQ(renderer.calls, 1);
  EXPECT_EQ(drawn.width, 20);
  EXPECT_EQ(drawn.height, 10);
  EXPECT_THROW(PictureFileBytes(Picture{}, kFormatDevice, "pic.bmp", 90, renderer), PictureFileError);
}

TEST(PictureFileBytes, PngNameGivesAPngAndOtherNamesFlattenAPictureWithAlpha) {
  // Black, fully transparent on the left half, opaque on the right.
  DibImage bgra;
  bgra.width = 4;
  bgra.height = 2;
  bgra.bitCount = 32;
  bgra.pixels.assign(bgra.Stride() * 2, 0);
  for (std::size_t i = 0; i < bgra.pixels.size(); i += 4) bgra.pixels[i + 3] = (i / 4) % 4 < 2 ? 0 : 0xFF;
  const Picture withAlpha{MakePngImage(EncodePng(bgra))};
  const auto held = withAlpha.Png().Bytes();
  const Picture opaque{Colourful(6, 4)};
  FakeRenderer renderer;

  for (const int code : {kFormatDevice, kFormatMonochrome, kFormatJpeg, kFormatPng}) {
    SCOPED_TRACE(code);
    // Under a PNG name: the bytes as held, a bitmap or a metafile encoded.
    EXPECT_EQ(PictureFileBytes(withAlpha, code, "a.PNG", 75, renderer),
              std::vector<std::uint8_t>(held.begin(), held.end()));
    EXPECT_EQ(DecodePng(PictureFileBytes(opaque, code, "b.png", 75, renderer)),
              DecodePng(EncodePng(Colourful(6, 4))));
  }
  EXPECT_EQ(DecodePng(PictureFileBytes(Picture{SomeMetafile()}, kFormatDevice, "m.png", 75, renderer)).width,
            20);

  // Anywhere else the transparent half is white and the opaque half black.
  for (const char* name : {"a.bmp", "a.dat"}) {
    for (const int code : {kFormatDevice, kFormatRgb24, kFormatAllFiles, kFormatPng}) {
      const DibImage flat = ReadBmp(PictureFileBytes(withAlpha, code, name, 75, renderer));
      EXPECT_EQ(flat.bitCount, 24);
      EXPECT_EQ(ColourAt(flat, 0, 0), (Rgb{255, 255, 255})) << name << " " << code;
      EXPECT_EQ(ColourAt(flat, 3, 1), (Rgb{0, 0, 0})) << name << " " << code;
    }
  }
  const DibImage jpeg = DecodeJpeg(PictureFileBytes(withAlpha, kFormatJpeg, "a.jpg", 90, renderer));
  EXPECT_GT(ColourAt(jpeg, 0, 0).r, 240);
  EXPECT_LT(ColourAt(jpeg, 3, 1).r, 15);
  // An opaque bitmap under the PNG entry but another name is written as held, as before.
  EXPECT_EQ(PictureFileBytes(opaque, kFormatPng, "b.bmp", 75, renderer), WritePicture(opaque));
}

TEST(SavePicture, WritesTheFileAndLeavesTheItemAsItWas) {
  GraphicList list;
  AddGraphicItem(list, Picture{Colourful()}, "t", Position::Bottom, Limits());
  const Picture before = list.Record(0).Picture;
  MemoryFileSystem fs;
  FakeRenderer renderer;
  SavePicture(fs, list, 0, kFormatMonochrome, "C:\\p.bmp", 90, renderer);
  EXPECT_EQ(ReadBmp(AsBytes(fs.Content("C:\\p.bmp"))).bitCount, 1);
  EXPECT_EQ(list.Record(0).Picture, before);
}

TEST(SavePicture, FailedWriteLeavesTheOldFileWhole) {
  GraphicList list;
  AddGraphicItem(list, Picture{Colourful()}, "t", Position::Bottom, Limits());
  FakeRenderer renderer;
  for (const bool diskFull : {false, true}) {
    MemoryFileSystem fs;
    fs.AddFile("C:\\p.bmp", "old picture");
    if (diskFull) {
      fs.SetCapacity(100);
    } else {
      fs.FailWritesTo("C:\\p.bmp");
    }
    EXPECT_THROW(SavePicture(fs, list, 0, kFormatDevice, "C:\\p.bmp", 90, renderer), FileError);
    EXPECT_EQ(fs.Content("C:\\p.bmp"), "old picture");
    EXPECT_EQ(fs.Files(), std::vector<std::string>{"C:\\p.bmp"});
  }
}

// A bitmap whose fields promise more pixels than it holds cannot be written: the error
// box names the file, in the program's language.
TEST(SavePicture, APictureThatCannotBeWrittenIsReportedWithTheFilesName) {
  DibImage broken = Colourful();
  broken.pixels.resize(broken.pixels.size() / 2);
  GraphicList list;
  AddGraphicItem(list, Picture{broken}, "t", Position::Bottom, Limits());
  FakeRenderer renderer;
  MemoryFileSystem fs;
  for (const int code : {kFormatDevice, kFormatColours16}) {
    try {
      SavePicture(fs, list, 0, code, "C:\\p.bmp", 90, renderer);
      ADD_FAILURE() << "written";
    } catch (const PictureFileError& e) {
      EXPECT_EQ(std::string(e.what()), "C:\\p.bmp\r\nビットマップの画素データが大きさに足りません。");
    }
  }
  EXPECT_TRUE(fs.Files().empty());
}

}  // namespace
}  // namespace mirvane
