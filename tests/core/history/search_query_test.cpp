// The search through the lists: all words in any order, texts by their original where they keep one,
// pictures by title, phrases by caption and text, narrowing, the matched parts and the sliced search.
#include "core/history/search_query.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text/search_fold.h"
#include "literal_text_codec.h"

namespace mirvane {
namespace {

const testing::LiteralTextCodec kCodec;

TClipRec Text(std::string text, std::u16string original = {}) {
  TClipRec rec;
  rec.Text = std::move(text);
  rec.Len = static_cast<std::int32_t>(rec.Text.size());
  rec.Original = std::move(original);
  return rec;
}

TEST(SearchQuery, FindsTextsHavingEveryWord) {
  const struct {
    std::string text;
    std::u16string original;
    std::u16string_view query;
    bool found;
  } cases[] = {
      {"Hello World", {}, u"hello", true},
      {"Hello World", {}, u"WORLD　hello", true},
      {"Hello World", {}, u"hello there", false},
      {"ＡＢＣ１２３", {}, u"abc123", true},
      {"abc123", {}, u"ＡＢＣ", true},
      {"ガギグ", {}, u"ｶﾞｷﾞ", true},
      {"ｶﾞｷﾞｸﾞ", {}, u"ぎぐ", true},
      {"がぎぐ", {}, u"ギグ", true},
      {"テキスト検索", {}, u"てきすと けんさく", false},
      {"テキスト検索", {}, u"ﾃｷｽﾄ 検索", true},
      {"ガイド", {}, u"カイ", false},
      {"abc", {}, u"abcd", false},
      {"anything", {}, u"  　 ", true},  // only spaces: everything
      {"", {}, u"", true},
      // The original is what is searched: characters code page 932 lacks are found, and the "?"
      // of the Shift-JIS form is not.
      {"??? text", u"한국어 text", u"한국", true},
      {"??? text", u"한국어 text", u"? text", false},
      {"? smile", u"😀 smile", u"😀 SMILE", true},
      {"??? text", u"한국어 テキスト", u"ﾃｷｽﾄ", true},
      // A Shift-JIS text never holds a character the code page lacks.
      {"? text", {}, u"한 text", false},
      {"陰表", {}, u"a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + kCodec.ToShiftJis(c.query));
    const SearchQuery query(c.query, kCodec);
    const TClipRec rec = Text(c.text, c.original);
    EXPECT_EQ(query.MatchesText(rec), c.found);
    EXPECT_EQ(query.MatchesText(rec), c.found);  // again, from the folded copy the record now keeps
  }
}

TEST(SearchQuery, FindsPicturesByTitleAndPhrasesByCaptionAndText) {
  const SearchQuery query(u"ｶﾞﾒﾝ 2024", kCodec);
  EXPECT_TRUE(query.MatchesTitle("画面 ガメン ２０２４"));
  EXPECT_FALSE(query.MatchesTitle("ガメン"));
  EXPECT_TRUE(query.MatchesPhrase("ガメン", "2024年"));
  EXPECT_FALSE(query.MatchesPhrase("ガメン", "カメン"));
  EXPECT_TRUE(SearchQuery(u"", kCodec).MatchesPhrase("", ""));
}

TEST(SearchQuery, NarrowsWhenEveryOldWordLiesInANewOne) {
  const struct {
    std::u16string_view older;
    std::u16string_view newer;
    bool narrows;
  } cases[] = {
      {u"ab", u"abc", true}, {u"abc", u"ab", false}, {u"ab", u"x ab", true}, {u"a b", u"ab", true},
      {u"", u"a", true},     {u"a", u"", false},     {u"カ", u"ガ", false},  {u"ｶ", u"ｶﾞ", false},
      {u"AB", u"abc", true}, {u"ab", u"ac", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SearchQuery(c.newer, kCodec).Narrows(SearchQuery(c.older, kCodec)), c.narrows)
        << kCodec.ToShiftJis(c.older) << " -> " << kCodec.ToShiftJis(c.newer);
  }
}

TEST(SearchQuery, MarksTheMatchedPartsOfAShownRow) {
  using Parts = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(SearchQuery(u"hello", kCodec).MatchedParts(u"Hello, HELLO"), (Parts{{0, 5}, {7, 12}}));
  // The parts are in the row's own units: a half-width voiced kana is two of them.
  EXPECT_EQ(SearchQuery(u"ガイド", kCodec).MatchedParts(u"xｶﾞｲﾄﾞ"), (Parts{{1, 6}}));
  // Words that overlap make one part.
  EXPECT_EQ(SearchQuery(u"abc cde", kCodec).MatchedParts(u"abcdef"), (Parts{{0, 5}}));
  EXPECT_TRUE(SearchQuery(u"", kCodec).MatchedParts(u"abc").empty());
}

TEST(SearchRun, FindsWhatTheWholeSearchFindsInAnySlices) {
  std::vector<std::unique_ptr<TClipRec>> records;
  const std::string big(200000, 'x');
  records.push_back(std::make_unique<TClipRec>(Text(big + "ガイド" + big + "テキスト")));
  records.push_back(std::make_unique<TClipRec>(Text("ガイド")));
  records.push_back(std::make_unique<TClipRec>(Text(big + "ｶﾞｲﾄﾞ")));
  records.push_back(
      std::make_unique<TClipRec>(Text("?", u"가이드 ガイド " + std::u16string(100000, u'y') + u"テキスト")));
  records.push_back(std::make_unique<TClipRec>(Text(big)));
  std::vector<const TClipRec*> all;
  for (const auto& rec : records) all.push_back(rec.get());

  for (const std::size_t slice : {std::size_t{1000}, std::size_t{65536}, std::size_t{1} << 30}) {
    for (auto& rec : records) rec->Folded.reset();
    SearchRun run(SearchQuery(u"ｶﾞｲﾄﾞ てきすと", kCodec), all);
    int steps = 1;
    while (!run.Step(slice)) ++steps;
    EXPECT_EQ(run.Found(), (std::vector<const TClipRec*>{all[0], all[3]})) << slice;
    if (slice == 1000) {
      EXPECT_GT(steps, 400);  // the big texts took many slices
    }
    // Every record is folded now, and a narrower query looks at the result alone.
    for (const auto& rec : records) EXPECT_TRUE(rec->Folded);
    SearchRun narrower(SearchQuery(u"ｶﾞｲﾄﾞ てきすと 가이", kCodec), run.Found());
    while (!narrower.Step(slice)) {
    }
    EXPECT_EQ(narrower.Found(), (std::vector<const TClipRec*>{all[3]}));
  }
  SearchRun everything(SearchQuery(u" ", kCodec), all);
  EXPECT_TRUE(everything.Step(1));
  EXPECT_EQ(everything.Found(), all);

  // Folding ahead goes in slices too, and leaves every record with its folded copy.
  for (auto& rec : records) rec->Folded.reset();
  SearchRun folding = SearchRun::FoldAll(all);
  int slices = 1;
  while (!folding.Step(1000)) ++slices;
  EXPECT_GT(slices, 400);
  for (const auto& rec : records) EXPECT_TRUE(rec->Folded);
  EXPECT_EQ(FoldedOf(*all[1]).sjis, FoldShiftJis("ガイド"));
}

}  // namespace
}  // namespace mirvane
