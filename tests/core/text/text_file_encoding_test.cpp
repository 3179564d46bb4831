// Reading a text file's encoding: byte order marks, UTF-8 against Shift-JIS, what is kept byte for byte.
#include "core/text/text_file_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_text_codec.h"

namespace mirvane {
namespace {

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t c : text) {
    const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

TEST(TextFileEncoding, ReadsEachEncodingItRecognises) {
  const testing::FakeTextCodec codec;
  const std::string sjis = "日本語のテキスト";  // code page 932 bytes: this source's narrow literals
  const struct {
    const char* what;
    std::string bytes;
    CapturedText text;
  } cases[] = {
      {"UTF-8 with its mark", std::string(kUtf8Bom) + Utf8(u8"日本語のテキスト"), {sjis, {}}},
      {"UTF-8 without a mark", Utf8(u8"日本語のテキスト"), {sjis, {}}},
      {"UTF-16 little endian", Utf16(u"日本語のテキスト", false), {sjis, {}}},
      {"UTF-16 big endian", Utf16(u"日本語のテキスト", true), {sjis, {}}},
      {"Shift-JIS", sjis, {sjis, {}}},
      {"ASCII", "plain\r\ntext", {"plain\r\ntext", {}}},
      {"empty", "", {"", {}}},
      {"a mark alone", std::string(kUtf8Bom), {"", {}}},
      // What code page 932 cannot hold is kept as the original.
      {"UTF-8 beyond code page 932", Utf8(u8"絵文字😀"), {"絵文字??", u"絵文字😀"}},
      {"UTF-16 beyond code page 932", Utf16(u"été", false), {"?t?", u"été"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeTextFile(c.bytes, codec), c.text);
  }
}

// Bytes that read both as UTF-8 and as Shift-JIS: UTF-8 unless its reading is a jumble.
TEST(TextFileEncoding, AmbiguousBytesGoToTheReadingThatMakesSense) {
  const testing::FakeTextCodec codec;
  const struct {
    const char* what;
    std::string bytes;
    CapturedText text;
  } cases[] = {
      // "ﾒｰﾙｱ" is "Ұٱ" in UTF-8: Cyrillic beside Arabic.
      {"half-width katakana", "ﾒｰﾙｱ", {"ﾒｰﾙｱ", {}}},
      // "ﾃｩ" is "é" in UTF-8: a Latin word reads better than a half-width jumble.
      {"an accented word", Utf8(u8"café"), {"caf?", u"café"}},
      {"accents beside Japanese", Utf8(u8"été の日本"), {"?t? の日本", u"été の日本"}},
      // Two characters alone cannot be told apart; "ý" is as good a reading as "ﾃｽ".
      {"two half-width katakana", "ﾃｽ", {"?", u"ý"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DecodeTextFile(c.bytes, codec), c.text);
  }
}

TEST(TextFileEncoding, MarkedBytesThatDoNotDecodeAreKeptAsTheyAre) {
  const testing::FakeTextCodec codec;
  for (const std::string& bytes : {std::string(kUtf8Bom) + "\xFF\xFE bad", std::string("\xFF\xFE"
                                                                                       "odd",
                                                                                       5)}) {
    EXPECT_EQ(DecodeTextFile(bytes, codec), (CapturedText{bytes, {}}));
  }
}

}  // namespace
}  // namespace mirvane
