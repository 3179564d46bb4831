// Shift-JIS literals and the character-aware scanner.
#include "core/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvane::sjis {
namespace {

// Guards the build setting for narrow literals. The other tests write Japanese text directly and
// would compare the wrong bytes if the compiler used another encoding.
TEST(Cp932Literals, NarrowLiteralsAreShiftJisBytes) {
  const std::string s = "ビットマップ";
  const unsigned char expected[] = {0x83, 0x72, 0x83, 0x62, 0x83, 0x67, 0x83, 0x7D, 0x83, 0x62, 0x83, 0x76};
  // Stops before the loop if the lengths differ, as it would read past the end of expected.
  ASSERT_EQ(s.size(), sizeof expected);
  for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(s[i]), expected[i]) << i;
}

TEST(SjisScan, TrailBytesNeverCountAsAsciiMarks) {
  // "ポ" is 83 7C and "ソ" is 83 5C: their trail bytes equal "|" and "\".
  EXPECT_FALSE(EndsWithChar("abcポ", '|'));
  EXPECT_TRUE(EndsWithChar("abcポ|", '|'));
  // The position counts bytes, not characters: the one before the mark takes two.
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
  // CR LF is one line end, not two, and an end after the last line adds no empty line.
  ForEachLine("a\r\nb\rc\nd\r\n", [&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
  lines.clear();
  ForEachLine("\r\n\r\n", [&](std::string_view l) { lines.emplace_back(l); });
  EXPECT_EQ(lines, (std::vector<std::string>{"", ""}));
}

TEST(SjisScan, TrimKeepsDoubleByteSpace) {
  EXPECT_EQ(TrimBlanks(" \t\r\n x \n"), "x");
  // The wide space is a character of its own, not a blank to trim.
  EXPECT_EQ(TrimBlanks("　x　"), "　x　");
}

}  // namespace
}  // namespace mirvane::sjis
