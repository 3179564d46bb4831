// Metafiles between their kept bytes and GDI handles.
#include "platform/metafile_gdi.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <vector>

#include "core/pictures/metafile_file.h"
#include "core/pictures/picture_file.h"
#include "core/platform_error.h"
#include "ui/win_error.h"

namespace mirvane::win {

namespace {

// Converts metafiles between stored bytes, GDI handles and pixels. CreateEnhMetafile turns either
// stored form into an enhanced handle, which RenderMetafile plays into a 24-bit DIB section. In
// the other direction MetafileFromPict converts a Windows metafile and passes the temporary
// enhanced handle to MetafileFromHandle, which reads out its bytes. GDI failures leave through
// ThrowGdiError.
constexpr std::size_t kPlaceableHeaderSize = 22;

std::int16_t S16(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Little-endian, without a bounds check: the caller makes sure that at + 1 is inside the bytes.
  return static_cast<std::int16_t>(b[at] | (b[at + 1] << 8));
}

[[noreturn]] void ThrowGdiError() {
  const DWORD code = GetLastError();
  // GDI calls can fail without setting an error code, and a code of 0 would report success.
  ThrowError(code ? code : ERROR_INVALID_DATA);
}

// METAFILEPICT extents are in 0.01 mm.
LONG Hundredths(std::int32_t units, std::int32_t unitsPerInch) {
  // Takes the size without its sign, so a box with swapped edges still gives a positive extent:
  // 2880 units at 1440 per inch are 2 inches, 2880 * 2540 / 1440 = 5080.
  return static_cast<LONG>(std::llabs(std::int64_t{units}) * 2540 / unitsPerInch);
}

}  // namespace

UniqueEnhMetafile CreateEnhMetafile(const Metafile& metafile) {
  const std::vector<std::uint8_t>& bytes = metafile.bytes;
  if (bytes.size() > std::numeric_limits<UINT>::max()) ThrowError(ERROR_INVALID_DATA);
  if (metafile.form == Metafile::Form::Enhanced) {
    UniqueEnhMetafile handle(SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data()));
    if (!handle) ThrowGdiError();
    return handle;
  }
  // Also keeps the header reads below, up to byte 15, within the bytes.
  if (bytes.size() <= kPlaceableHeaderSize) ThrowError(ERROR_INVALID_DATA);
  // Read as unsigned, or a value above 32767 would turn negative.
  const std::int32_t unitsPerInch = static_cast<std::uint16_t>(S16(bytes, 14));
  if (unitsPerInch == 0) ThrowError(ERROR_INVALID_DATA);
  METAFILEPICT pict{};
  pict.mm = MM_ANISOTROPIC;
  // Right edge less left edge, widened first because the difference of two 16-bit values can need
  // 17 bits.
  pict.xExt = Hundredths(std::int32_t{S16(bytes, 10)} - S16(bytes, 6), unitsPerInch);
  pict.yExt = Hundredths(std::int32_t{S16(bytes, 12)} - S16(bytes, 8), unitsPerInch);
  UniqueEnhMetafile handle(SetWinMetaFileBits(static_cast<UINT>(bytes.size() - kPlaceableHeaderSize),
                                              bytes.data() + kPlaceableHeaderSize, nullptr, &pict));
  if (!handle) ThrowGdiError();
  return handle;
}

Metafile MetafileFromHandle(HENHMETAFILE handle) {
  const UINT size = GetEnhMetaFileBits(handle, 0, nullptr);
  if (size == 0) ThrowGdiError();
  std::vector<std::uint8_t> bytes(size);
  if (GetEnhMetaFileBits(handle, size, bytes.data()) != size) ThrowGdiError();
  try {
    return ReadEnhancedMetafile(std::span<const std::uint8_t>(bytes));
  } catch (const PictureFileError& e) {
    throw PlatformError(e.what());
  }
}

Metafile MetafileFromPict(const METAFILEPICT& pict) {
  const UINT size = GetMetaFileBitsEx(pict.hMF, 0, nullptr);
  if (size == 0) ThrowGdiError();
  std::vector<std::uint8_t> bytes(size);
  if (GetMetaFileBitsEx(pict.hMF, size, bytes.data()) != size) ThrowGdiError();
  const UniqueEnhMetafile enhanced(SetWinMetaFileBits(size, bytes.data(), nullptr, &pict));
  if (!enhanced) ThrowGdiError();
  return MetafileFromHandle(enhanced.get());
}

DibImage RenderMetafile(const Metafile& metafile) {
  const UniqueEnhMetafile handle = CreateEnhMetafile(metafile);
  DibImage dib;
  // GDI makes no bitmap of zero width or height, so a missing size becomes one pixel.
  dib.width = metafile.width > 0 ? metafile.width : 1;
  dib.height = metafile.height > 0 ? metafile.height : 1;
  dib.bitCount = 24;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = dib.width;
  // A positive height means bottom-up rows, and the pixels are copied out below in that same
  // order.
  info.bmiHeader.biHeight = dib.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) ThrowGdiError();
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) ThrowGdiError();
  const HGDIOBJ old = SelectObject(dc, bitmap.get());
  const RECT area{0, 0, dib.width, dib.height};
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  PlayEnhMetaFile(dc, handle.get(), &area);
  // GDI may batch drawing calls; the flush completes them before the bits are read directly.
  GdiFlush();
  SelectObject(dc, old);
  DeleteDC(dc);
  const auto* first = static_cast<const std::uint8_t*>(bits);
  // The copy is needed because the bits go away with the bitmap on return.
  dib.pixels.assign(first, first + dib.Stride() * static_cast<std::size_t>(dib.height));
  return dib;
}

}  // namespace mirvane::win
