// Fuzzes the placeable Windows metafile reader: any bytes are refused cleanly or read into a
// metafile that reads again from its own bytes to the same thing, and whose size
// its header tells from the first bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "core/pictures/metafile_file.h"

using namespace mirvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  try {
    const Metafile metafile = ReadPlaceableMetafile(bytes);
    // It keeps what its header declares, and the header lies inside the bytes.
    if (metafile.bytes.size() > size) std::abort();
    if (!LooksLikePlaceableMetafile(metafile.bytes)) std::abort();
    if (!(ReadPlaceableMetafile(metafile.bytes) == metafile)) std::abort();
    // A file is read only as far as its first bytes say it goes: that is what is kept.
    const std::optional<std::uint64_t> declared =
        MetafileDeclaredBytes(bytes.first(std::min<std::size_t>(size, 4096)));
    if (!declared || *declared != metafile.bytes.size()) std::abort();
  } catch (const PictureFileError&) {
  }
  return 0;
}
