// Quote marks on every line.
#include "core/text/quote_lines.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

// Runs QuoteLines over texts in which CR LF, a lone CR and a lone LF each end a line. A break at
// the end adds no further line: "a" and "a\r\n" both give ">a\r\n", while "\n" is one empty line.
TEST(QuoteLines, EveryLineQuotedAndEndedWithCrLf) {
  struct Case {
    std::string text, head, tail, expected;
  };
  const Case cases[] = {
      {"", ">", "", ""},
      {"a", ">", "", ">a\r\n"},
      {"a\nb", ">", "", ">a\r\n>b\r\n"},
      {"a\r\n", ">", "", ">a\r\n"},
      {"a\r\n\r\nb\r", "「", "」", "「a」\r\n「」\r\n「b」\r\n"},
      {"\n", "", "", "\r\n"},
      {"ポ\rソ", "", "|", "ポ|\r\nソ|\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(QuoteLines(c.text, c.head, c.tail), c.expected) << c.text;
}

}  // namespace
}  // namespace mirvane
