// Bitmap conversions written straight into BMP file bytes.
#include "core/pictures/picture_convert.h"

#include <string>

#include "core/pictures/bmp_file.h"
#include "core/pictures/dib_rows.h"
#include "core/pictures/picture_file.h"

namespace mirvane {

const std::array<RgbQuad, 16> kStandardColours = {{
    {0x00, 0x00, 0x00, 0},
    {0x00, 0x00, 0x80, 0},
    {0x00, 0x80, 0x00, 0},
    {0x00, 0x80, 0x80, 0},
    {0x80, 0x00, 0x00, 0},
    {0x80, 0x00, 0x80, 0},
    {0x80, 0x80, 0x00, 0},
    {0xC0, 0xC0, 0xC0, 0},
    {0x80, 0x80, 0x80, 0},
    {0x00, 0x00, 0xFF, 0},
    {0x00, 0xFF, 0x00, 0},
    {0x00, 0xFF, 0xFF, 0},
    {0xFF, 0x00, 0x00, 0},
    {0xFF, 0x00, 0xFF, 0},
    {0xFF, 0xFF, 0x00, 0},
    {0xFF, 0xFF, 0xFF, 0},
}};

namespace {

// Rec. 601 weights in eighths of 256: white from the middle brightness on.
bool IsWhite(const std::uint8_t* bgr) { return 29 * bgr[0] + 150 * bgr[1] + 77 * bgr[2] >= 128 * 256; }

unsigned NearestStandard(const std::uint8_t* bgr) {
  unsigned best = 0;
  int bestDistance = 1 << 30;
  for (unsigned i = 0; i < kStandardColours.size(); ++i) {
    const RgbQuad& q = kStandardColours[i];
    const int db = bgr[0] - q.blue, dg = bgr[1] - q.green, dr = bgr[2] - q.red;
    const int d = db * db + dg * dg + dr * dr;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return best;
}

void PackMonochrome(const std::uint8_t* bgr, std::int32_t width, std::uint8_t* dst) {
  for (std::int32_t x = 0; x < width; x += 8) {
    std::uint8_t byte = 0;
    const std::int32_t end = width - x < 8 ? width - x : 8;
    for (std::int32_t i = 0; i < end; ++i) {
      if (IsWhite(bgr + 3 * (x + i))) byte |= static_cast<std::uint8_t>(0x80u >> i);
    }
    dst[x >> 3] = byte;
  }
}

// The nearest standard colour for every cell of 8 x 8 x 8 colours whose eight corners all
// have the same nearest colour, else kMixedCell. The colour regions are convex (the
// difference of two squared distances is linear in the colour), so a cell whose corners
// agree lies wholly in one region, ties falling the same way too: the table is exact,
// and only pixels in cells on a border between two regions need the full search.
constexpr std::uint8_t kMixedCell = 0xFF;

const std::array<std::uint8_t, 32 * 32 * 32>& StandardCells() {
  static const std::array<std::uint8_t, 32 * 32 * 32> cells = [] {
    std::array<std::uint8_t, 32 * 32 * 32> table{};
    for (unsigned cell = 0; cell < table.size(); ++cell) {
      const unsigned b = (cell >> 10) * 8, g = ((cell >> 5) & 31) * 8, r = (cell & 31) * 8;
      int first = -1;
      bool same = true;
      for (unsigned corner = 0; corner < 8 && same; ++corner) {
        const std::uint8_t px[3] = {static_cast<std::uint8_t>(b + (corner & 1 ? 7 : 0)),
                                    static_cast<std::uint8_t>(g + (corner & 2 ? 7 : 0)),
                                    static_cast<std::uint8_t>(r + (corner & 4 ? 7 : 0))};
        const int nearest = static_cast<int>(NearestStandard(px));
        if (first < 0) first = nearest;
        same = nearest == first;
      }
      table[cell] = same ? static_cast<std::uint8_t>(first) : kMixedCell;
    }
    return table;
  }();
  return cells;
}

void PackColours16(const std::uint8_t* bgr, std::int32_t width, std::uint8_t* dst) {
  const auto& cells = StandardCells();
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint8_t* px = bgr + 3 * x;
    unsigned index = cells[((px[0] >> 3) << 10) | ((px[1] >> 3) << 5) | (px[2] >> 3)];
    if (index == kMixedCell) index = NearestStandard(px);
    if (x & 1) {
      dst[x >> 1] = static_cast<std::uint8_t>(dst[x >> 1] | index);
    } else {
      dst[x >> 1] = static_cast<std::uint8_t>(index << 4);
    }
  }
}

// What RowToBgr needs of the source before it reads any row.
void CheckReadable(const DibImage& image) {
  if (image.width <= 0 || image.height <= 0)
    throw PictureFileError("画素のないビットマップは変換できません。");
  if (!IsValidBitCount(image.bitCount)) {
    throw PictureFileError("ピクセルあたり " + std::to_string(image.bitCount) +
                           " ビットのビットマップは変換できません。");
  }
  if (image.compression != 0 && !(image.compression == 3 && (image.bitCount == 16 || image.bitCount == 32))) {
    throw PictureFileError("この圧縮形式のビットマップは変換できません。");
  }
  const std::uint64_t need = std::uint64_t{image.Stride()} * static_cast<std::uint64_t>(image.height);
  if (need > image.pixels.size()) {
    throw PictureFileError("ビットマップの画素データが大きさに足りません。");
  }
}

}  // namespace

std::vector<std::uint8_t> WriteBmpInForm(const DibImage& image, BitmapForm form) {
  // A bitmap that already has the form's layout is written as it is.
  if (form == BitmapForm::Rgb24 && image.bitCount == 24 && image.compression == 0) return WriteBmp(image);
  CheckReadable(image);

  DibImage shape;
  shape.width = image.width;
  shape.height = image.height;
  shape.xPelsPerMeter = image.xPelsPerMeter;
  shape.yPelsPerMeter = image.yPelsPerMeter;
  switch (form) {
    case BitmapForm::Monochrome:
      shape.bitCount = 1;
      shape.palette = {RgbQuad{0, 0, 0, 0}, RgbQuad{0xFF, 0xFF, 0xFF, 0}};
      break;
    case BitmapForm::Colors16:
      shape.bitCount = 4;
      shape.palette.assign(kStandardColours.begin(), kStandardColours.end());
      break;
    case BitmapForm::Rgb24:
      shape.bitCount = 24;
      break;
  }
  std::vector<std::uint8_t> file = WriteBmpFrame(shape);
  const std::size_t stride = shape.Stride();
  std::uint8_t* pixels = file.data() + file.size() - stride * static_cast<std::size_t>(shape.height);
  std::vector<std::uint8_t> bgr(static_cast<std::size_t>(image.width) * 3);
  for (std::int32_t y = 0; y < image.height; ++y) {
    // The file is bottom-up: row y from the top is stored at height - 1 - y.
    std::uint8_t* dst = pixels + static_cast<std::size_t>(image.height - 1 - y) * stride;
    RowToBgr(image, RowFromTop(image, y), form == BitmapForm::Rgb24 ? dst : bgr.data());
    if (form == BitmapForm::Monochrome) PackMonochrome(bgr.data(), image.width, dst);
    if (form == BitmapForm::Colors16) PackColours16(bgr.data(), image.width, dst);
  }
  return file;
}

}  // namespace mirvane
