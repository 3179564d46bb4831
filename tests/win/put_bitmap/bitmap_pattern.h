// The pixels the stand-in program puts, so that a reader can tell them byte for byte.
#pragma once

#include <cstdint>

namespace mirvane::test {

// The byte at offset x of row y, counted from the top, of a picture made with seed.
inline std::uint8_t PatternByte(int x, int y, int seed) {
  return static_cast<std::uint8_t>(x * 37 + y * 101 + seed * 59 + 3);
}

}  // namespace mirvane::test
