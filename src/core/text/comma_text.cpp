// Comma-separated fields of the graphic history index.
#include "core/text/comma_text.h"

#include "core/text/sjis.h"

namespace mirvane {

namespace {

// Splits an index line into fields and quotes a field so that it survives the split. ReadCommaText
// takes one field per round, then the blanks and at most one comma behind it; blanks alone also
// separate fields, so "a b" gives two.
bool IsSkipped(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

}  // namespace

std::vector<std::string> ReadCommaText(std::string_view line) {
  const std::size_t nul = line.find('\0');
  if (nul != std::string_view::npos) line = line.substr(0, nul);

  std::vector<std::string> fields;
  std::size_t p = 0;
  const std::size_t n = line.size();
  auto skipBlanks = [&] {
    while (p < n && IsSkipped(line[p])) ++p;
  };

  skipBlanks();
  while (p < n) {
    std::string field;
    if (line[p] == '"') {
      ++p;
      while (p < n) {
        const std::size_t len = sjis::CharLength(line, p);
        if (len == 1 && line[p] == '"') {
          if (p + 1 < n && line[p + 1] == '"') {
            field += '"';
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        field.append(line, p, len);
        p += len;
      }
    } else {
      const std::size_t start = p;
      while (p < n && !IsSkipped(line[p]) && line[p] != ',') p += sjis::CharLength(line, p);
      field.assign(line, start, p - start);
    }
    fields.push_back(std::move(field));
    skipBlanks();
    if (p < n && line[p] == ',') {
      // Taking a single comma makes the next round of "a,,b" start on the second one: it adds an
      // empty field and then consumes that comma, so the loop still advances.
      ++p;
      skipBlanks();
    }
  }
  return fields;
}

std::string QuoteCommaField(std::string_view field) {
  return "\"" + sjis::ReplaceAll(field, "\"", "\"\"") + "\"";
}

}  // namespace mirvane
