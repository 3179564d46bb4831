// Enhanced metafile and placeable Windows metafile recognisers, strict on every record size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/pictures/picture.h"
#include "core/pictures/picture_file.h"

namespace mirvane {

// True when the bytes begin like an enhanced metafile (an EMR_HEADER with the " EMF"
// signature) or like a placeable Windows metafile (key 0x9AC6CDD7).
bool LooksLikeEnhancedMetafile(std::span<const std::uint8_t> bytes);
bool LooksLikePlaceableMetafile(std::span<const std::uint8_t> bytes);

// How many bytes from its start the metafile these first bytes begin says it takes: an
// enhanced metafile's nBytes, or a placeable one's header and the size its metafile header
// gives. The readers use no byte past that, so a file is read only that far, and a size past
// any limit is known before anything more is read. nullopt when the bytes begin no metafile
// or end before the field.
std::optional<std::uint64_t> MetafileDeclaredBytes(std::span<const std::uint8_t> head);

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
