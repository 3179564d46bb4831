// A DibImage out of what the clipboard holds.
#include "platform/dib_read.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "ui/win_error.h"

namespace mirvane::win {

namespace {

// Builds a DibImage along two separate paths. Packed bytes are parsed by hand, front to back:
// header, masks, colour table, pixels, with a running offset checked against the buffer before
// each part is read, and a refusal is nullopt. A bitmap handle goes through GDI instead, which
// converts the pixels into a layout chosen from what the handle reports, and a refusal there is an
// exception.
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kMasksInHeaderSize = 52;  // BITMAPV2INFOHEADER and later carry the masks

// Little-endian and byte by byte, so at needs no alignment; the caller must have checked that at +
// 3 lies inside b.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

bool IsKeptDepth(unsigned bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
         bitCount == 32;
}

// Owns one memory DC; copying is off because two owners would delete the same handle.
class MemoryDc {
 public:
  MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {
    if (!dc_) ThrowLastError();
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  ~MemoryDc() { DeleteDC(dc_); }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

std::optional<DibImage> DibFromPackedDib(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kInfoHeaderSize) return std::nullopt;
  const std::uint32_t headerSize = U32(bytes, 0);
  if (headerSize < kInfoHeaderSize || headerSize > bytes.size()) return std::nullopt;

  DibImage dib;
  const auto width = static_cast<std::int32_t>(U32(bytes, 4));
  // Held in 64 bits so that llabs of the lowest 32-bit value cannot overflow; that height has no
  // positive 32-bit twin and is refused below.
  const std::int64_t height = static_cast<std::int32_t>(U32(bytes, 8));
  dib.bitCount = U16(bytes, 14);
  dib.compression = U32(bytes, 16);
  dib.xPelsPerMeter = static_cast<std::int32_t>(U32(bytes, 24));
  dib.yPelsPerMeter = static_cast<std::int32_t>(U32(bytes, 28));
  const std::uint32_t colorsUsed = U32(bytes, 32);
  if (width <= 0 || height == 0 || !IsKeptDepth(dib.bitCount)) return std::nullopt;
  dib.width = width;
  dib.height = static_cast<std::int32_t>(std::llabs(height));
  dib.topDown = height < 0;
  if (dib.topDown && height == std::numeric_limits<std::int32_t>::min()) return std::nullopt;

  std::uint64_t offset = headerSize;
  if (dib.compression == BI_BITFIELDS) {
    if (dib.bitCount != 16 && dib.bitCount != 32) return std::nullopt;
    // A plain info header is followed by the masks; later headers hold them.
    const std::size_t at = headerSize >= kMasksInHeaderSize ? kInfoHeaderSize : headerSize;
    // After a 40-byte header the masks take bytes 40 to 51 and the next part starts at 52; from 52
    // bytes up, headerSize already covers them.
    if (headerSize < kMasksInHeaderSize) offset += 12;
    if (offset > bytes.size()) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) dib.masks[i] = U32(bytes, at + 4 * i);
  } else if (dib.compression != BI_RGB) {
    return std::nullopt;
  }

  std::uint64_t tableEntries = colorsUsed;
  // A count of zero means a full table: 16 entries at 4 bits. Above 8 bits a table is optional,
  // and is skipped but not kept.
  if (dib.bitCount <= 8 && tableEntries == 0) tableEntries = std::uint64_t{1} << dib.bitCount;
  if (offset + tableEntries * 4 > bytes.size()) return std::nullopt;
  if (dib.bitCount <= 8) {
    // Surplus entries are dropped from the palette yet still stepped over: 300 entries at 8 bits
    // keep 256, while offset moves by 1200 bytes.
    const std::uint64_t kept = std::min<std::uint64_t>(tableEntries, std::uint64_t{1} << dib.bitCount);
    dib.palette.resize(static_cast<std::size_t>(kept));
    for (std::size_t i = 0; i < dib.palette.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(offset) + 4 * i;
      dib.palette[i] = RgbQuad{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }
  }
  offset += tableEntries * 4;

  // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 12 bytes.
  const std::uint64_t stride =
      ((std::uint64_t{static_cast<std::uint32_t>(width)} * dib.bitCount + 31) / 32) * 4;
  const std::uint64_t size = stride * static_cast<std::uint64_t>(dib.height);
  // offset is already known not to exceed the buffer, so the subtraction cannot wrap.
  if (size > bytes.size() - offset) return std::nullopt;
  dib.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                    bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
  return dib;
}

DibImage DibFromBitmap(HBITMAP bitmap, HPALETTE palette) {
  DIBSECTION section{};
  // GetObjectW fills the whole DIBSECTION only for a DIB section; for other bitmaps it returns the
  // smaller BITMAP size, which is how the two are told apart.
  const int got = GetObjectW(bitmap, sizeof section, &section);
  if (got == 0) ThrowLastError();
  const BITMAP& bm = section.dsBm;
  if (bm.bmWidth <= 0 || bm.bmHeight <= 0) ThrowError(ERROR_INVALID_DATA);
  const bool isSection = got == sizeof section && bm.bmBits != nullptr;

  DibImage dib;
  dib.width = bm.bmWidth;
  dib.height = bm.bmHeight;
  dib.bitCount = isSection && IsKeptDepth(section.dsBmih.biBitCount) ? section.dsBmih.biBitCount : 24;
  if (isSection && section.dsBmih.biCompression == BI_BITFIELDS &&
      (dib.bitCount == 16 || dib.bitCount == 32)) {
    dib.compression = BI_BITFIELDS;
    std::copy(std::begin(section.dsBitfields), std::end(section.dsBitfields), dib.masks.begin());
  }
  if (isSection) {
    dib.xPelsPerMeter = section.dsBmih.biXPelsPerMeter;
    dib.yPelsPerMeter = section.dsBmih.biYPelsPerMeter;
  }

  const MemoryDc dc;
  HPALETTE oldPalette = nullptr;
  if (palette) {
    oldPalette = SelectPalette(dc.get(), palette, FALSE);
    RealizePalette(dc.get());
  }
  // Room for a full colour table (or the three masks) whatever GetDIBits
  // decides to write there.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
  } info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = dib.width;
  info.header.biHeight = dib.height;
  info.header.biPlanes = 1;
  info.header.biBitCount = dib.bitCount;
  info.header.biCompression = dib.compression;
  std::memcpy(info.colors, dib.masks.data(), sizeof dib.masks);
  dib.pixels.resize(dib.Stride() * static_cast<std::size_t>(dib.height));
  const int rows = GetDIBits(dc.get(), bitmap, 0, static_cast<UINT>(dib.height), dib.pixels.data(),
                             reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  // Read before SelectPalette runs, since a later call may replace the error.
  const DWORD error = GetLastError();
  if (oldPalette) SelectPalette(dc.get(), oldPalette, FALSE);
  if (rows != dib.height) ThrowError(error ? error : ERROR_INVALID_DATA);
  // GetDIBits writes the masks it used where the colour table would be, so those are the ones that
  // match the pixels.
  if (dib.compression == BI_BITFIELDS) std::memcpy(dib.masks.data(), info.colors, sizeof dib.masks);

  if (isSection && dib.bitCount <= 8) {
    // The section's own table holds as many entries as it really has;
    // GetDIBits always hands back a full one.
    const HGDIOBJ old = SelectObject(dc.get(), bitmap);
    RGBQUAD table[256];
    const UINT n = old ? GetDIBColorTable(dc.get(), 0, 1u << dib.bitCount, table) : 0;
    if (old) SelectObject(dc.get(), old);
    const RGBQUAD* source = n ? table : info.colors;
    // When the section's table cannot be read, the one from GetDIBits serves at full size, 256
    // entries at 8 bits.
    dib.palette.resize(n ? n : std::size_t{1} << dib.bitCount);
    for (std::size_t i = 0; i < dib.palette.size(); ++i) {
      dib.palette[i] =
          RgbQuad{source[i].rgbBlue, source[i].rgbGreen, source[i].rgbRed, source[i].rgbReserved};
    }
  }
  return dib;
}

}  // namespace mirvane::win
