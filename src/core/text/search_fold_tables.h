// The folding tables of the search (search_fold_tables.cpp, made from the code page's and Unicode's own
// mappings).
#pragma once

#include <cstdint>

namespace mirvane::search_tables {

struct ShiftJisFold {
  std::uint16_t code;   // lead byte << 8 | trail byte
  std::uint8_t length;  // 1 or 2 bytes of folded form
  unsigned char bytes[2];
};

extern const char16_t kHalfWidthKana[61];
extern const char16_t kVoiced[0x60];
extern const char16_t kSemiVoiced[0x60];
extern const ShiftJisFold kShiftJisFolds[667];

}  // namespace mirvane::search_tables
