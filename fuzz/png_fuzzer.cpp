// Fuzzes the PNG path: arbitrary bytes must be refused cleanly, or be taken in and decode
// into a bitmap that encodes and decodes again to the same pixels, and flattens on white.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "core/pictures/picture_alpha.h"
#include "core/pictures/picture_file.h"
#include "core/pictures/png_codec.h"

using namespace mirvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  DibImage decoded;
  try {
    // What comes in is checked first: a PNG whose data runs on past its rows is refused there.
    MakePngImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    decoded = DecodePng(bytes);
  } catch (const PngError&) {
    // The reader by content must refuse what the decoder refused, never keep it.
    try {
      if (ReadPicture(bytes).IsPng()) std::abort();
    } catch (const PictureFileError&) {
    }
    return 0;
  }
  // What decoded is taken whole by the reader, and is its own bytes when written back.
  const Picture picture = ReadPicture(bytes);
  if (!picture.IsPng() || picture.Width() != decoded.width || picture.Height() != decoded.height)
    std::abort();
  if (!(WritePicture(picture) == std::vector<std::uint8_t>(bytes.begin(), bytes.end()))) std::abort();
  DibImage again = DecodePng(EncodePng(decoded));
  // An alpha not in use (all opaque or all zero) comes back opaque.
  if (!HasTranslucentAlpha(decoded)) {
    for (std::size_t i = 3; i < decoded.pixels.size(); i += 4) decoded.pixels[i] = 0xFF;
  }
  if (!(again == decoded)) std::abort();
  const DibImage flat = FlattenOnWhite(decoded);
  if (flat.bitCount != 24 || flat.pixels.size() != flat.Stride() * static_cast<std::size_t>(flat.height))
    std::abort();
  return 0;
}
