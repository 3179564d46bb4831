// The search's folding: what a Japanese user does not tell apart folds to one form, in Shift-JIS and in
// UTF-16, and words are found only at whole characters.
#include "core/text/search_fold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "literal_text_codec.h"

namespace mirvane {
namespace {

TEST(SplitSearchWords, SplitsAtHalfAndFullWidthSpaces) {
  EXPECT_EQ(SplitSearchWords(u" abc　日本\t語  x "),
            (std::vector<std::u16string>{u"abc", u"日本", u"語", u"x"}));
  EXPECT_TRUE(SplitSearchWords(u"  　 ").empty());
  EXPECT_TRUE(SplitSearchWords(u"").empty());
}

// Each row: spellings a user takes for the same, which must fold alike in both forms, and never longer.
TEST(SearchFold, SpellingsAUserTakesForTheSameFoldAlike) {
  const std::vector<std::u16string> groups[] = {
      {u"abc", u"ABC", u"ＡＢＣ", u"ａｂｃ", u"aBc"},
      {u"123!?()_", u"１２３！？（）＿"},
      {u"ガギグパ", u"ｶﾞｷﾞｸﾞﾊﾟ", u"がぎぐぱ", u"カ゛キ゛ク゛ハ゜"},
      {u"ヴァイオリン", u"ｳﾞｧｲｵﾘﾝ", u"ヴぁいおりん"},
      {u"テキスト　検索", u"ﾃｷｽﾄ 検索", u"てきすと　検索"},
      {u"「ー」、。", u"｢ｰ｣､｡"},
  };
  const testing::LiteralTextCodec codec;
  for (const auto& group : groups) {
    const std::u16string unicode = FoldUnicode(group.front());
    const std::string sjis = FoldShiftJis(codec.ToShiftJis(group.front()));
    for (const std::u16string& spelling : group) {
      SCOPED_TRACE(codec.ToShiftJis(spelling));
      const std::string bytes = codec.ToShiftJis(spelling);
      EXPECT_EQ(FoldUnicode(spelling), unicode);
      EXPECT_EQ(FoldShiftJis(bytes), sjis);
      EXPECT_LE(FoldUnicode(spelling).size(), spelling.size());
      EXPECT_LE(FoldShiftJis(bytes).size(), bytes.size());
    }
  }
}

TEST(SearchFold, WhatAUserTellsApartStaysApart) {
  const testing::LiteralTextCodec codec;
  const std::u16string pairs[][2] = {
      {u"カ", u"ガ"}, {u"ハ", u"パ"}, {u"バ", u"パ"}, {u"ツ", u"ッ"}, {u"ア", u"ァ"}, {u"日本", u"本日"},
  };
  for (const auto& [a, b] : pairs) {
    EXPECT_NE(FoldUnicode(a), FoldUnicode(b));
    EXPECT_NE(FoldShiftJis(codec.ToShiftJis(a)), FoldShiftJis(codec.ToShiftJis(b)));
  }
  // Characters outside the folded ranges pass as they are, surrogate pairs whole.
  const std::u16string other = u"한국어 😀 Ω";
  EXPECT_EQ(FoldUnicode(other), other);
}

TEST(SearchFold, TrailBytesAreNeverFoldedAsAscii) {
  // 陰 is 0x89 0x41 ("A" as its trail byte), 表 0x95 0x5C, ソ 0x83 0x5C.
  EXPECT_EQ(FoldShiftJis("陰表"), "陰表");
  EXPECT_EQ(FoldShiftJis("ソ"), "ｿ");
  // A lead byte at the very end stays.
  EXPECT_EQ(FoldShiftJis("A\x89"), "a\x89");
}

TEST(SearchFold, PartsFoldLikeTheWhole) {
  const testing::LiteralTextCodec codec;
  const std::string text = codec.ToShiftJis(u"ABCがぎぐ日本語ｶﾞｷﾞ陰表");
  for (std::size_t piece = 1; piece < 5; ++piece) {
    std::string out;
    for (std::size_t at = 0; at < text.size();)
      at = FoldShiftJisPart(text, at, std::min(text.size(), at + piece), out);
    EXPECT_EQ(out, FoldShiftJis(text)) << piece;
    const std::u16string unicode = u"ABCｶﾞｷﾞﾊﾟ😀😀がぎ";
    std::u16string out16;
    for (std::size_t at = 0; at < unicode.size();) {
      at = FoldUnicodePart(unicode, at, std::min(unicode.size(), at + piece), out16);
    }
    EXPECT_EQ(out16, FoldUnicode(unicode)) << piece;
  }
}

TEST(FindFolded, FindsWholeCharactersOnly) {
  const testing::LiteralTextCodec codec;
  const struct {
    std::u16string_view text;
    std::u16string_view word;
    bool found;
  } cases[] = {
      {u"表示", u"\\", false},    // the trail byte of 表
      {u"陰", u"a", false},       // the trail byte of 陰, folded or not
      {u"ガイド", u"カ", false},  // a kana never without its voiced mark
      {u"ｶﾞｲﾄﾞ", u"ｶ", false},
      {u"パン", u"ハ", false},
      {u"ガイド", u"イド", true},
      {u"xxﾊﾟﾝ", u"ﾊﾟ", true},
      {u"日本語の検索", u"語の検", true},
      {u"abc", u"abcd", false},  // longer than the text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(codec.ToShiftJis(c.text) + " / " + codec.ToShiftJis(c.word));
    const std::string text = FoldShiftJis(codec.ToShiftJis(c.text));
    const std::string word = FoldShiftJis(codec.ToShiftJis(c.word));
    std::size_t boundary = 0;
    EXPECT_EQ(FindFoldedShiftJis(text, word, 0, boundary) != std::string::npos, c.found);
    EXPECT_EQ(FindFoldedUnicode(FoldUnicode(c.text), FoldUnicode(c.word)) != std::u16string::npos, c.found);
  }
  // A word found across two units of UTF-16 text, or half a surrogate pair, is not found.
  EXPECT_EQ(FindFoldedUnicode(u"\u4142\u4344", u"\u4441"), std::u16string::npos);
  const std::u16string pair = u"😀";
  EXPECT_EQ(FindFoldedUnicode(pair, pair.substr(1)), std::u16string::npos);
}

}  // namespace
}  // namespace mirvane
