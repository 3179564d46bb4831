// Pictures as GDI objects and their drawing.
#include "platform/dib_render.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "core/pictures/packed_bitmap.h"
#include "core/pictures/png_codec.h"
#include "platform/metafile_gdi.h"
#include "ui/win_error.h"

namespace mirvane::win {

namespace {

std::size_t TableEntries(const DibImage& dib) {
  if (dib.bitCount > 8) return 0;
  const std::size_t full = std::size_t{1} << dib.bitCount;
  // An image without its table still gets a full (black) one: with
  // biClrUsed 0 GDI reads 2^n entries whatever we hand it.
  return dib.palette.empty() ? full : std::min(dib.palette.size(), full);
}

// The light checkerboard a picture with alpha is shown over, so its transparent parts
// show as such: one brush of a 16-pixel pattern, filled in one call however large.
UniqueBrush CheckerboardBrush() {
  constexpr int kSquare = 8;
  DibImage pattern;
  pattern.width = pattern.height = 2 * kSquare;
  pattern.bitCount = 24;
  pattern.pixels.resize(pattern.Stride() * static_cast<std::size_t>(pattern.height));
  for (int y = 0; y < pattern.height; ++y) {
    for (int x = 0; x < pattern.width; ++x) {
      const std::uint8_t shade = ((x / kSquare) ^ (y / kSquare)) ? 0xDC : 0xFF;
      std::uint8_t* p = pattern.pixels.data() + static_cast<std::size_t>(y) * pattern.Stride() + 3 * x;
      p[0] = p[1] = p[2] = shade;
    }
  }
  UniqueBitmap bitmap = CreateBitmapFromDib(pattern);
  return UniqueBrush(CreatePatternBrush(bitmap.get()));
}

// The premultiplied DIB section AlphaBlend draws from, for the picture last shown: a
// paint of the real-size preview then costs one blend, not a decode and a conversion.
struct BlendSource {
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // the picture's, held while cached
  UniqueBitmap bitmap;
};

HBITMAP PremultipliedBitmap(const PngImage& png) {
  static BlendSource last;
  if (last.bytes == png.data && last.bitmap) return last.bitmap.get();
  last = {};
  const std::shared_ptr<const DibImage> bgra = DecodedPng(png);
  const BitmapInfo info(*bgra);
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return nullptr;
  GdiFlush();
  const std::uint8_t* src = bgra->pixels.data();
  auto* dst = static_cast<std::uint8_t*>(bits);
  const std::size_t bytes = bgra->Stride() * static_cast<std::size_t>(bgra->height);
  for (std::size_t i = 0; i + 3 < bytes; i += 4) {
    const unsigned a = src[i + 3];
    for (int c = 0; c < 3; ++c) dst[i + c] = static_cast<std::uint8_t>((src[i + c] * a + 127) / 255);
    dst[i + 3] = static_cast<std::uint8_t>(a);
  }
  last = {png.data, std::move(bitmap)};
  return last.bitmap.get();
}

void DrawWithAlpha(HDC dc, const PngImage& png, const RECT& r) {
  HBITMAP source = PremultipliedBitmap(png);
  if (!source) return;
  const UniqueBrush checkerboard = CheckerboardBrush();
  POINT oldOrigin{};
  SetBrushOrgEx(dc, r.left, r.top, &oldOrigin);
  FillRect(dc, &r, checkerboard ? checkerboard.get() : GetSysColorBrush(COLOR_WINDOW));
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, source);
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  AlphaBlend(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, memory, 0, 0, png.width, png.height,
             blend);
  SelectObject(memory, old);
  DeleteDC(memory);
}

}  // namespace

BitmapInfo::BitmapInfo(const DibImage& dib) {
  const bool bitfields = dib.compression == BI_BITFIELDS;
  const std::size_t entries = TableEntries(dib);
  const std::size_t extra = bitfields ? 3 : entries;
  bytes_.assign(sizeof(BITMAPINFOHEADER) / sizeof(DWORD) + extra, 0);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes_.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = dib.width;
  header->biHeight = dib.topDown ? -dib.height : dib.height;
  header->biPlanes = 1;
  header->biBitCount = dib.bitCount;
  header->biCompression = bitfields ? BI_BITFIELDS : BI_RGB;
  header->biXPelsPerMeter = dib.xPelsPerMeter;
  header->biYPelsPerMeter = dib.yPelsPerMeter;
  header->biClrUsed = dib.palette.empty() ? 0 : static_cast<DWORD>(entries);
  DWORD* table = bytes_.data() + sizeof(BITMAPINFOHEADER) / sizeof(DWORD);
  if (bitfields) {
    std::copy(dib.masks.begin(), dib.masks.end(), table);
  } else {
    for (std::size_t i = 0; i < entries && i < dib.palette.size(); ++i) {
      const RgbQuad& c = dib.palette[i];
      table[i] =
          static_cast<DWORD>(c.blue) | (static_cast<DWORD>(c.green) << 8) | (static_cast<DWORD>(c.red) << 16);
    }
  }
}

bool HasAllRows(const DibImage& dib) {
  if (dib.width <= 0 || dib.height <= 0 || !IsValidBitCount(dib.bitCount)) return false;
  return dib.pixels.size() / dib.Stride() >= static_cast<std::size_t>(dib.height);
}

UniqueBitmap CreateBitmapFromDib(const DibImage& dib) {
  if (dib.width <= 0 || dib.height <= 0) ThrowError(ERROR_INVALID_DATA);
  const BitmapInfo info(dib);
  void* bits = nullptr;
  UniqueBitmap bitmap(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) ThrowError(GetLastError() ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY);
  GdiFlush();
  const std::size_t size = dib.Stride() * static_cast<std::size_t>(dib.height);
  std::memcpy(bits, dib.pixels.data(), std::min(size, dib.pixels.size()));
  return bitmap;
}

UniqueBitmap CreateScreenBitmapFromDib(const DibImage& dib) {
  if (dib.width <= 0 || dib.height <= 0) ThrowError(ERROR_INVALID_DATA);
  // GDI reads every row; a short image is given its missing rows as black.
  DibImage padded;
  const DibImage* source = &dib;
  if (!HasAllRows(dib)) {
    padded = dib;
    padded.pixels.resize(dib.Stride() * static_cast<std::size_t>(dib.height));
    source = &padded;
  }
  const BitmapInfo info(*source);
  const HDC screen = GetDC(nullptr);
  UniqueBitmap bitmap(CreateDIBitmap(screen, &info.get()->bmiHeader, CBM_INIT, source->pixels.data(), info.get(),
                                     DIB_RGB_COLORS));
  const DWORD error = GetLastError();
  ReleaseDC(nullptr, screen);
  if (!bitmap) ThrowError(error ? error : ERROR_NOT_ENOUGH_MEMORY);
  return bitmap;
}

UniquePalette CreatePaletteFromDib(const DibImage& dib) {
  if (dib.palette.empty() || dib.bitCount > 8) return UniquePalette();
  const std::size_t entries = TableEntries(dib);
  std::vector<BYTE> bytes(sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(bytes.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    const RgbQuad& c = dib.palette[i];
    palette->palPalEntry[i] = PALETTEENTRY{c.red, c.green, c.blue, 0};
  }
  return UniquePalette(CreatePalette(palette));
}

void DrawPicture(HDC dc, const Picture& picture, const RECT& r) {
  if (picture.IsBitmap() || picture.IsPackedBitmap()) {
    std::shared_ptr<const DibImage> held;
    try {
      // A fitted preview no larger than the packed picture's small copy is drawn from it.
      const PackedDib* packed = picture.IsPackedBitmap() ? &picture.Packed() : nullptr;
      const bool small = packed && packed->preview && r.right - r.left <= packed->preview->width &&
                         r.bottom - r.top <= packed->preview->height;
      held = small ? packed->preview : BitmapOf(picture);
    } catch (const std::exception&) {
      return;  // no memory to inflate it: an empty preview
    }
    const DibImage& dib = *held;
    if (!HasAllRows(dib)) return;
    const BitmapInfo info(dib);
    const int oldMode = SetStretchBltMode(dc, HALFTONE);
    POINT oldOrigin{};
    SetBrushOrgEx(dc, 0, 0, &oldOrigin);
    StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, dib.width, dib.height,
                  dib.pixels.data(), info.get(), DIB_RGB_COLORS, SRCCOPY);
    SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    SetStretchBltMode(dc, oldMode);
  } else if (picture.IsMetafile()) {
    try {
      const UniqueEnhMetafile metafile = CreateEnhMetafile(picture.Meta());
      PlayEnhMetaFile(dc, metafile.get(), &r);
    } catch (const std::exception&) {
      // A metafile GDI refuses shows as an empty preview.
    }
  } else if (picture.IsPng()) {
    try {
      DrawWithAlpha(dc, picture.Png(), r);
    } catch (const std::exception&) {
      // A picture that no longer decodes (no memory) shows as an empty preview.
    }
  }
}

}  // namespace mirvane::win
