// Fuzzes the picture readers: arbitrary bytes must be refused cleanly or read into a
// picture that writes back and reads again to the same thing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/pictures/bmp_file.h"
#include "core/pictures/picture_file.h"

using namespace mirvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    const Picture picture = ReadPicture(bytes);
    if (!(ReadPicture(WritePicture(picture)) == picture)) std::abort();
  } catch (const PictureFileError&) {
  }
  // The same bytes as a packed DIB, as the clipboard would hand them over.
  try {
    const DibImage dib = ReadPackedDib(bytes);
    if (!(ReadPackedDib(WritePackedDib(dib)) == dib)) std::abort();
  } catch (const PictureFileError&) {
  }
  return 0;
}
