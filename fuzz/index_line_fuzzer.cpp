// Fuzzes the comma-text reader of the graphic history index: any line splits without
// fault, and each field it gives, quoted again, reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/comma_text.h"
#include "core/text/sjis.h"

using namespace mirvane;

namespace {

// A field ending in a lone lead byte would take the closing quote as its trail byte, and
// a NUL ends a line: neither can come back from a quoted field.
bool Quotable(std::string_view field) {
  if (field.find('\0') != std::string_view::npos) return false;
  const std::size_t last = sjis::LastCharPos(field);
  return last == std::string_view::npos || last + 2 == field.size() ||
         !sjis::IsLeadByte(static_cast<unsigned char>(field[last]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (const std::string& field : ReadCommaText(line)) {
    if (field.size() > line.size()) std::abort();
    if (!Quotable(field)) continue;
    const auto back = ReadCommaText(QuoteCommaField(field));
    if (back.size() != 1 || back[0] != field) std::abort();
  }
  return 0;
}
