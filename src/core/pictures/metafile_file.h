// Enhanced metafile and placeable Windows metafile recognisers, strict on every record size.
#pragma once

#include <cstdint>
#include <span>

#include "core/pictures/picture.h"
#include "core/pictures/picture_file.h"

namespace mirvane {

// True when the bytes begin like an enhanced metafile (an EMR_HEADER with the " EMF"
// signature) or like a placeable Windows metafile (key 0x9AC6CDD7).
bool LooksLikeEnhancedMetafile(std::span<const std::uint8_t> bytes);
bool LooksLikePlaceableMetafile(std::span<const std::uint8_t> bytes);

// Walks every record up to EMR_EOF within the header's byte count. The size comes from
// rclFrame (0.01 mm) at 96 dots per inch. The Metafile keeps the nBytes the header
// declares. Throws PictureFileError.
Metafile ReadEnhancedMetafile(std::span<const std::uint8_t> bytes);

// Checks the placeable header (key, checksum, units per inch), the metafile header and
// every record up to META_EOF. The size comes from the bounding box and the units per
// inch at 96 dots per inch. The Metafile keeps the placeable header and the metafile,
// as long as its header declares. Throws PictureFileError.
Metafile ReadPlaceableMetafile(std::span<const std::uint8_t> bytes);

}  // namespace mirvane
