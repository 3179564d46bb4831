// JPEG encoding and decoding of device-independent bitmaps through libjpeg.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/pictures/picture.h"

namespace mirvane {

// libjpeg's own message for a failed encode or decode, or a bitmap it cannot take.
class JpegError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Baseline JPEG with libjpeg's default settings at the given quality (1 to 100; libjpeg
// clamps other values). Any DibImage form is taken as 24-bit colour; palette indices
// past the end of the palette count as black.
std::vector<std::uint8_t> EncodeJpeg(const DibImage& image, int quality);

// A 24-bit bottom-up bitmap.
DibImage DecodeJpeg(std::span<const std::uint8_t> bytes);

// An 8-bit bottom-up bitmap whose palette holds at most `colours` entries (2 to 256),
// made by libjpeg's two-pass colour quantiser with Floyd-Steinberg dithering.
DibImage DecodeJpegQuantized(std::span<const std::uint8_t> bytes, int colours);

// The same picture as a BMP file, decoded straight into the file's pixel bytes.
std::vector<std::uint8_t> DecodeJpegQuantizedToBmp(std::span<const std::uint8_t> bytes, int colours);

}  // namespace mirvane
