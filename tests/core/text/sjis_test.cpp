// Shift-JIS literals and the character-aware scanner.
#include "core/text/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvane::sjis {
namespace {

TEST(Cp932Literals, NarrowLiteralsAreShiftJisBytes) {
  const std::string s = "ビットマップ";
  const unsigned char expected[] = {0x83, 0x72, 0x83, 0x62, 0x83, 0x67, 0x83, 0x7D, 0x83, 0x62, 0x83, 0x76};
  ASSERT_EQ(s.size(), sizeof expected);
  for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(s[i]), expected[i]) << i;
}

TEST(SjisScan, TrailBytesNeverCountAsAsciiMarks) {
  // "ポ" is 83 7C and "ソ" is 83 5C: their trail bytes equal "|" and "\".
  EXPECT_FALSE(EndsWithChar("abcポ", '|'));
  EXPECT_TRUE(EndsWithChar("abcポ|", '|'));
  EXPECT_EQ(Find("ポ|", "|"), 2u);
  EXPECT_EQ(Find("ソ\\", "\\"), 2u);
  EXPECT_EQ(Find("ab", "|"), std::string_view::npos);
}

TEST(SjisScan, ReplaceAllDoesNotRescanReplacements) {
  EXPECT_EQ(ReplaceAll("aXbX", "X", "XX"), "aXXbXX");
  EXPECT_EQ(ReplaceAll("ポ|", "|", "!"), "ポ!");
}

TEST(SjisScan, LinesEndAtCrLfLoneCrOrLoneLf) {
  std::vector<std::string> lines;
  ForEachLine("a\r\nb\rc\nd\r\n", [&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
  lines.clear();
  ForEachLine("\r\n\r\n", [&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(lines, (std::vector<std::string>{"", ""}));
}

TEST(SjisScan, CutWholeNeverLeavesHalfACharacter) {
  const struct {
    const char* text;
    std::size_t limit;
    const char* cut;
  } cases[] = {
      {"abcdef", 4, "abcd"},   {"abcあい", 4, "abc"},  // the cut would fall inside "あ"
      {"abcあい", 5, "abcあ"},                         // right after it
      {"ソ\\", 1, ""},  // a trail byte equal to "\" is not a character of its own
      {"ab", 10, "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CutWhole(c.text, c.limit), c.cut);
  }
}

TEST(SjisScan, TrimKeepsDoubleByteSpace) {
  EXPECT_EQ(TrimBlanks(" \t\r\n x \n"), "x");
  EXPECT_EQ(TrimBlanks("　x　"), "　x　");
}

}  // namespace
}  // namespace mirvane::sjis
