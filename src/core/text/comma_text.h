// Comma-separated fields as the graphic history index writes and reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirvane {

// Splits a line into fields, character by character with double-byte characters kept
// whole. Bytes 1 to 32 before and after a field are skipped; a field opening with a
// double quote runs to the next quote that is not doubled (a doubled quote stands for
// one; an unclosed field runs to the end); any other field ends at a byte 1 to 32 or a
// ",". One "," and the blanks after it separate fields, so "a,,b" holds an empty
// field and a trailing "," opens none. A NUL byte ends the line.
std::vector<std::string> ReadCommaText(std::string_view line);

// The field between double quotes, each double quote inside written twice.
std::string QuoteCommaField(std::string_view field);

}  // namespace mirvane
