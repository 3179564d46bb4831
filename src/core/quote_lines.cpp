// Quote marks at the head and end of every line of a text.
#include "core/quote_lines.h"

#include "core/sjis.h"

namespace mirvane {

std::string QuoteLines(std::string_view text, std::string_view head, std::string_view tail) {
  std::string out;
  out.reserve(text.size() + 16);
  sjis::ForEachLine(text, [&](std::string_view line) {
    out.append(head);
    out.append(line);
    out.append(tail);
    out.append("\r\n");
  });
  return out;
}

}  // namespace mirvane
