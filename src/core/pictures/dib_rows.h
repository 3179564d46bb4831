// Reading the rows of a DibImage of any depth as blue, green, red triples.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/pictures/picture.h"

namespace mirvane {

// The stored bytes of row y counted from the top, whichever way the image is stored.
inline const std::uint8_t* RowFromTop(const DibImage& image, std::int32_t y) {
  const std::size_t stored =
      image.topDown ? static_cast<std::size_t>(y) : static_cast<std::size_t>(image.height - 1 - y);
  return image.pixels.data() + stored * image.Stride();
}

// Expands one stored row into width blue, green, red triples, the byte order of a 24-bit
// DIB. Palette indices past the end of the palette count as black; 16 bits without bit
// fields are 5-5-5. The caller has checked the bit count and the pixel bytes.
void RowToBgr(const DibImage& image, const std::uint8_t* src, std::uint8_t* bgr);

}  // namespace mirvane
