// Large bitmaps held compactly in the lists: their pixels deflated, inflated again when shown,
// pasted or saved, the one or two used last kept inflated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/pictures/picture.h"

namespace mirvane {

// Bitmaps of fewer pixel bytes are held as they are: packing them would save little.
inline constexpr std::size_t kPackedBitmapMinBytes = 1024 * 1024;

// The longer side of a packed bitmap's preview copy: a fitted preview on any usual screen is
// smaller, and drawing it from this copy spares the inflating of the whole picture.
inline constexpr std::int32_t kPackedPreviewSide = 1280;

// The bitmap averaged down so its longer side is at most `side` (a 24-bit bottom-up copy),
// each pixel the mean of the source pixels it covers. Throws PictureFileError for a bitmap
// whose fields do not agree with its pixels.
DibImage ShrunkBitmap(const DibImage& image, std::int32_t side);

// The picture as the lists hold it: a bitmap of at least kPackedBitmapMinBytes whose pixels
// deflate to less than nine tenths becomes a PackedDib (its pixels then stay inflated among
// the recent ones, since it is usually shown next); anything else is returned as it is.
// A screenshot of a desktop deflates to about a tenth at zlib's fastest level.
Picture PackBitmap(Picture picture);

// The packed form of a bitmap, as PackBitmap makes it, with nothing remembered: safe on any
// thread for a bitmap no other thread changes. nullopt when packing is not worth it.
std::optional<PackedDib> PackedFormOf(const DibImage& bitmap);

// Every field and pixel byte of the bitmap the packed one was made from. Throws
// PictureFileError for data that does not inflate to its size (never made here).
std::shared_ptr<const DibImage> UnpackedBitmap(const PackedDib& packed);

// The history file of a packed bitmap, byte for byte the one of the bitmap it was made from,
// its pixels inflated straight into the file's bytes (the recent ones are not disturbed).
// Throws PictureFileError for data that does not inflate to its size.
std::vector<std::uint8_t> PackedBitmapFile(const PackedDib& packed);

// The pixels of any picture that has them: a bitmap as it is held (shared without a copy;
// valid while the picture is), a packed one inflated, a PNG decoded. Empty for a metafile
// or an empty picture. Throws PictureFileError (PngError).
std::shared_ptr<const DibImage> BitmapOf(const Picture& picture);

// A bitmap, packed or not, or a picture with alpha: everything drawn from pixels.
inline bool HasPixels(const Picture& picture) {
  return picture.IsBitmap() || picture.IsPackedBitmap() || picture.IsPng();
}

}  // namespace mirvane
