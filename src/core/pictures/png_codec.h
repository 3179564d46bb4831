// PNG encoding and decoding through libpng, and the decoded copies of the pictures kept as PNG.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/pictures/picture.h"
#include "core/pictures/picture_file.h"

namespace mirvane {

// libpng's own message for bytes that do not decode, or a picture past the pixel limit.
class PngError : public PictureFileError {
 public:
  using PictureFileError::PictureFileError;
};

// A PNG is decoded only up to this many pixels, the limit of a dropped bitmap (about
// 8660 x 5770): past it the header alone refuses it, before any pixel is inflated, so a
// small file claiming 50,000 x 50,000 pixels never asks for gigabytes.
inline constexpr std::uint64_t kMaxPngPixels = 50'000'000;

// The picture kept as these bytes, its size from the header. Throws PngError for bytes
// whose header does not read, whose size is past kMaxPngPixels, or whose compressed image
// data inflates to more than the header's rows (inflated only that far); the pixels are not
// looked at (DecodePng does that). Every PNG from outside comes in through here.
PngImage MakePngImage(std::vector<std::uint8_t> bytes);

// A 32-bit bottom-up bitmap, blue, green, red and alpha (not premultiplied) in each
// pixel; any PNG colour type and depth is converted. Throws PngError.
DibImage DecodePng(std::span<const std::uint8_t> bytes);

// The bitmap as PNG: a 32-bit bitmap whose alpha is in use (HasTranslucentAlpha) with its
// alpha, every other form as 8-bit red, green, blue. Tuned for speed over size, since
// it runs at every capture of a picture with alpha. Throws PngError for a bitmap whose
// fields do not agree with its pixels.
std::vector<std::uint8_t> EncodePng(const DibImage& image);

// The decoded picture, shared. The one or two pictures last asked for stay decoded, so
// showing, pasting and saving the same picture decode it once; older ones are let go.
// For the window's thread only. Throws PngError.
std::shared_ptr<const DibImage> DecodedPng(const PngImage& png);

}  // namespace mirvane
