// A DibImage out of what the clipboard holds: a packed DIB (CF_DIB) or a bitmap handle (CF_BITMAP).
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

#include "core/pictures/picture.h"

namespace mirvane::win {

// The image as it stands, bit depth, masks and colour table kept, when its
// header is one this program keeps (a BITMAPINFOHEADER or a later version;
// uncompressed or BI_BITFIELDS) and every size in it fits inside the bytes;
// nullopt otherwise.
std::optional<DibImage> DibFromPackedDib(std::span<const std::uint8_t> bytes);

// The pixels of a bitmap handle. A DIB section keeps its bit depth and colour
// table; a device-dependent bitmap becomes 24 bits, its colours read through
// palette when one is given. Throws PlatformError.
DibImage DibFromBitmap(HBITMAP bitmap, HPALETTE palette = nullptr);

}  // namespace mirvane::win
