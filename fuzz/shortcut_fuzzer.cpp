// Fuzzes the stored text form of hot keys: any text reads without fault, and the text a
// shortcut is written as reads back to a shortcut written the same way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/settings/shortcut.h"

using namespace mirvane;

namespace {

// A Japanese layout's names, one of them a double-byte character and two keys sharing one.
class LayoutNames : public KeyNames {
 public:
  std::string LayoutKeyName(std::uint8_t key) const override {
    switch (key) {
      case 186:
        return ":";
      case 187:
        return ";";
      case 188:
        return ",";
      case 189:
        return "-";
      case 190:
        return ".";
      case 191:
        return "/";
      case 192:
        return "@";
      case 219:
        return "[";
      case 220:
        return "\\";
      case 221:
        return "]";
      case 222:
        return "^";
      case 226:
        return "\\";
      case 243:
        return "\x81\x5b";  // a long vowel mark, trail byte 0x5B
      case 244:
        return "ab";  // more than one character: never used
      default:
        return {};
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const LayoutNames names;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Shortcut shortcut = TextToShortcut(text, names);
  const std::string written = ShortcutToText(shortcut, names);
  if (shortcut.IsEmpty() != written.empty()) std::abort();
  if (ShortcutToText(TextToShortcut(written, names), names) != written) std::abort();
  return 0;
}
