// Quote marks at the head and end of every line of a text.
#include "core/text/quote_lines.h"

#include "core/text/sjis.h"

namespace mirvane {

// Wraps each line in head and tail and ends it with CR LF, leaving the line breaking of Shift-JIS
// text to sjis::ForEachLine, while the UTF-16 overload below finds the breaks itself.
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

std::u16string QuoteLines(std::u16string_view text, std::u16string_view head, std::u16string_view tail) {
  std::u16string out;
  out.reserve(text.size() + 16);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of(u"\r\n", start);
    const std::size_t lineEnd = end == std::u16string_view::npos ? text.size() : end;
    out.append(head);
    out.append(text.substr(start, lineEnd - start));
    out.append(tail);
    out.append(u"\r\n");
    if (end == std::u16string_view::npos) break;
    // CR LF counts as one break, so "a\r\nb" gives two lines; stepping by 1 would add an empty
    // line between them.
    start = end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
  }
  return out;
}

}  // namespace mirvane
