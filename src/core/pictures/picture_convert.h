// Bitmap conversions for saving: black and white, the 16 standard colours, 24 bits.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/pictures/picture.h"

namespace mirvane {

enum class BitmapForm {
  Monochrome,  // 1 bit: black below the middle brightness, white from it on
  Colors16,    // 4 bits: the nearest of the 16 standard colours
  Rgb24,       // 24 bits
};

// The 16 standard colours in their usual order: black, maroon, green, olive, navy, purple,
// teal, silver, grey, red, lime, yellow, blue, fuchsia, aqua, white.
extern const std::array<RgbQuad, 16> kStandardColours;

// The bitmap in the form as a BMP file. The pixels are converted row by row straight into
// the file's bytes, so the file is the only copy made. Throws PictureFileError for a
// bitmap whose fields do not agree with its pixels.
std::vector<std::uint8_t> WriteBmpInForm(const DibImage& image, BitmapForm form);

}  // namespace mirvane
