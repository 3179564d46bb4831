// Quote marks at the head and end of every line of a text.
#pragma once

#include <string>
#include <string_view>

namespace mirvane {

// Every line (ending at CR LF, a lone CR or a lone LF) becomes head + line +
// tail + CR LF. A break at the very end opens no further line, so an empty
// text stays empty and any other result ends with CR LF.
std::string QuoteLines(std::string_view text, std::string_view head, std::string_view tail);
// The same for a Unicode text, as the original of a text code page 932 cannot hold.
std::u16string QuoteLines(std::u16string_view text, std::u16string_view head, std::u16string_view tail);

}  // namespace mirvane
