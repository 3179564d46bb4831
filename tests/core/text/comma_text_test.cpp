// Comma-text fields of the graphic history index.
#include "core/text/comma_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvane {
namespace {

using Fields = std::vector<std::string>;

TEST(CommaText, SplitsLikeTheIndexReaderMust) {
  struct Case {
    std::string line;
    Fields fields;
  };
  // An empty field counts at the start or in the middle, but a comma at the very end adds none:
  // ",a" gives two fields, "a," one. Blanks separate fields just as commas do, and a doubled quote
  // inside quotes stands for one. The last case passes its length, 6, because the zero byte would
  // otherwise cut the literal short; reading stops there, so "c" is lost.
  const Case cases[] = {
      {"001,ビットマップ,\"部分キャプチャ\"", {"001", "ビットマップ", "部分キャプチャ"}},
      {"1,M,\"a, b \"\"c\"\"\"", {"1", "M", "a, b \"c\""}},
      {"  a ,\t b  ,  c  ", {"a", "b", "c"}},
      {"a b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a"}},
      {",a", {"", "a"}},
      {"\"\"", {""}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"unclosed, to the end", {"unclosed, to the end"}},
      {"\x01\x1f"
       "a",
       {"a"}},
      {"a,\"b\",c,d,e", {"a", "b", "c", "d", "e"}},
      {"", {}},
      {"   ", {}},
      // Trail bytes 0x5C and 0x7C stay inside their characters.
      {"7,ソ表ポ,\"ソ\\表|ポ\"", {"7", "ソ表ポ", "ソ\\表|ポ"}},
      {std::string("a,b\0,c", 6), {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadCommaText(c.line), c.fields) << c.line;
}

TEST(CommaText, QuotedFieldsComeBackUnchanged) {
  const std::string titles[] = {
      "",          "plain",        "a, b",
      " spaced  ", "\"quoted\"",   "\"\"",
      "x\"y",      "ソフト表示ポ", "ダメ文字 ソ\\ ポ| 表\"",
  };
  for (const std::string& t : titles) {
    const std::string line = "001,ビットマップ," + QuoteCommaField(t);
    const Fields fields = ReadCommaText(line);
    // Guards the index below, and shows that commas and quotes in a title do not split it into
    // more fields.
    ASSERT_EQ(fields.size(), 3u) << line;
    EXPECT_EQ(fields[2], t);
  }
  EXPECT_EQ(QuoteCommaField("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace mirvane
