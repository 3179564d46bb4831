// libFuzzer target: the custom text file reader and the groups it builds into the menu.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/menus/custom_text_file.h"
#include "core/menus/menu_model.h"

// Parses the input as a custom text file, checks how the entries lie in their slots, then builds
// menu groups from them and checks captions and tags. A broken rule traps, which the fuzzer
// reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const mirvane::CustomTables tables = mirvane::ParseCustomText(bytes);

  for (int g = 1; g <= mirvane::kCustomGroups; ++g) {
    const auto& texts = tables.CustomTexts[g];
    if (!texts[mirvane::kCustomSlots - 1].empty()) __builtin_trap();
    // Entries are stored without gaps.
    bool gap = false;
    // Slots 1 and 3 filled with 2 empty would trap at 3.
    for (int j = 1; j < mirvane::kCustomSlots; ++j) {
      if (texts[j].empty())
        gap = true;
      else if (gap)
        __builtin_trap();
    }
  }

  mirvane::MenuModel menu;
  // The first byte also picks the caption limit, from 0 to 81: a byte of 200 gives 36.
  const int maxMenuLen = size > 0 ? data[0] % 82 : 40;
  mirvane::AppendCustomGroups(tables, maxMenuLen, menu);
  for (const mirvane::MenuItem& group : menu.Items()) {
    if (group.caption.size() > static_cast<std::size_t>(maxMenuLen)) __builtin_trap();
    for (const mirvane::MenuItem& entry : group.children) {
      if (entry.tag < 1 || entry.tag > mirvane::kCustomGroups || !entry.pastes) __builtin_trap();
      if (entry.caption.size() > static_cast<std::size_t>(maxMenuLen)) __builtin_trap();
    }
  }
  return 0;
}
