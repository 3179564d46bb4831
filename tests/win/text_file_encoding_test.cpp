// A dropped text file's encoding told with the system's own code page 932, ambiguous bytes included.
#include "core/text/text_file_encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/text.h"

namespace mirvane::win {
namespace {

std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// Outside the test macros, which spell their arguments in code page 932.
const std::u16string kCafe = u"café";

TEST(TextFileEncodingWithCp932, EachFileReadsAsTheTextItHolds) {
  const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"UTF-8", Utf8(u8"日本語のUTF-8テキスト"), "日本語のUTF-8テキスト"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + Utf8(u8"半角ｶﾅと①"), "半角ｶﾅと①"},
      {"Shift-JIS", "日本語のテキスト", "日本語のテキスト"},
      {"Shift-JIS half-width katakana that is well-formed UTF-8", "ﾒｰﾙｱ", "ﾒｰﾙｱ"},
      {"Shift-JIS with a backslash trail byte", "ソフト表示", "ソフト表示"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CapturedText text = DecodeTextFile(c.bytes, Cp932Codec());
    EXPECT_EQ(text.Text, c.text);
    EXPECT_TRUE(text.Original.empty());
  }
}

TEST(TextFileEncodingWithCp932, WhatCodePage932LacksIsKeptAsTheOriginal) {
  const CapturedText text = DecodeTextFile(Utf8(u8"café"), Cp932Codec());
  EXPECT_EQ(text.Original, kCafe);
  EXPECT_EQ(WideText(text), WideOf(kCafe));
}

}  // namespace
}  // namespace mirvane::win
