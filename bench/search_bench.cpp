// Benchmarks the search per keystroke: (a) typical lists (100 texts of 1 KB, 100 saved texts, 30 picture
// titles) and (b) full big lists (100 texts of 1 MiB), beside a plain memmem of the same words over the
// same bytes, which stops at the first occurrence as the search does.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/history/search_query.h"
#include "core/text/search_fold.h"
#include "literal_text_codec.h"

namespace mirvane {
namespace {

const testing::LiteralTextCodec kCodec;

// Words of the texts: kanji, kana of both kinds, ASCII, full-width letters, half-width katakana.
const char* const kWords[] = {
    "日本語",   "検索",     "表示",     "画面",   "の",     "を",     "に",   "は",     "が",
    "テキスト", "ファイル", "クリップ", "Hello",  "world",  "the",    "data", "ＡＢＣ", "１２３",
    "ﾃｷｽﾄ",     "ｶﾞｲﾄﾞ",    "あいさつ", "きのう", "です。", "ます、", "「",   "」",     "ガイド",
    "パン",     "error",    "Windows",  "0x1F",   "return", "{",      "}",
};

std::string MakeText(std::mt19937& random, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 16);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kWords) - 1);
  std::uniform_int_distribution<int> gap(0, 9);
  while (text.size() < bytes) {
    text += kWords[pick(random)];
    const int g = gap(random);
    if (g == 0) text += "\r\n";
    if (g == 1) text += ' ';
  }
  text.resize(bytes);
  return text;
}

struct Lists {
  std::vector<std::unique_ptr<TClipRec>> texts;
  std::vector<std::string> titles;
  std::vector<const TClipRec*> all;
};

Lists MakeLists(int count, std::size_t bytes, int titles) {
  std::mt19937 random(25);
  Lists lists;
  for (int i = 0; i < count; ++i) {
    auto rec = std::make_unique<TClipRec>();
    rec->Text = MakeText(random, bytes);
    // Each text carries one rare marker somewhere inside, so a query finds a few texts, late in them.
    if (i % 10 == 3) {
      std::uniform_int_distribution<std::size_t> at(0, bytes - 16);
      rec->Text.replace(at(random), 12, "接続ﾃﾞｰﾀﾍﾞｰｽ");
    }
    lists.all.push_back(rec.get());
    lists.texts.push_back(std::move(rec));
  }
  for (int i = 0; i < titles; ++i) lists.titles.push_back("画面 " + std::to_string(i) + " ガイド");
  return lists;
}

const Lists& Typical() {
  static const Lists lists = MakeLists(200, 1024, 30);
  return lists;
}

const Lists& Big() {
  static const Lists lists = MakeLists(100, 1 << 20, 0);
  return lists;
}

// The keystrokes of a typed query, as an input method commits them; the last finds nothing at all.
const char16_t* const kKeystrokes[] = {
    u"デ", u"デー", u"データ", u"データベース", u"データベース 接", u"データベース 接続", u"zq"};

int Search(const Lists& lists, const SearchQuery& query, std::vector<const TClipRec*> candidates) {
  SearchRun run(query, std::move(candidates));
  run.Step(SIZE_MAX);
  int found = static_cast<int>(run.Found().size());
  for (const std::string& title : lists.titles) found += query.MatchesTitle(title) ? 1 : 0;
  return found;
}

int Memmem(const Lists& lists, const std::vector<std::string>& words) {
  int found = 0;
  for (const TClipRec* rec : lists.all) {
    bool all = true;
    for (const std::string& word : words) {
      if (!memmem(rec->Text.data(), rec->Text.size(), word.data(), word.size())) {
        all = false;
        break;
      }
    }
    found += all ? 1 : 0;
  }
  for (const std::string& title : lists.titles) {
    bool all = true;
    for (const std::string& word : words) all = all && title.find(word) != std::string::npos;
    found += all ? 1 : 0;
  }
  return found;
}

std::vector<std::string> RawWords(const char16_t* query) {
  std::vector<std::string> words;
  for (const std::u16string& word : SplitSearchWords(query)) words.push_back(kCodec.ToShiftJis(word));
  return words;
}

void Keystroke(benchmark::State& state, const Lists& lists) {
  const SearchQuery query(kKeystrokes[state.range(0)], kCodec);
  Search(lists, query, lists.all);  // the folded copies are made once, by the first search
  int found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(found = Search(lists, query, lists.all));
  state.counters["found"] = found;
}

void KeystrokeMemmem(benchmark::State& state, const Lists& lists) {
  const std::vector<std::string> words = RawWords(kKeystrokes[state.range(0)]);
  int found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(found = Memmem(lists, words));
  state.counters["found"] = found;
}

// A keystroke that extends the query looks only at the last result.
void KeystrokeNarrowed(benchmark::State& state, const Lists& lists) {
  const int k = static_cast<int>(state.range(0));
  SearchRun before(SearchQuery(kKeystrokes[k - 1], kCodec), lists.all);
  before.Step(SIZE_MAX);
  const SearchQuery query(kKeystrokes[k], kCodec);
  int found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(found = Search(lists, query, before.Found()));
  state.counters["found"] = found;
}

void BM_TypicalKeystroke(benchmark::State& state) { Keystroke(state, Typical()); }
void BM_TypicalMemmem(benchmark::State& state) { KeystrokeMemmem(state, Typical()); }
void BM_BigKeystroke(benchmark::State& state) { Keystroke(state, Big()); }
void BM_BigMemmem(benchmark::State& state) { KeystrokeMemmem(state, Big()); }
void BM_BigKeystrokeNarrowed(benchmark::State& state) { KeystrokeNarrowed(state, Big()); }

// The first search over the big lists, which folds every text once.
void BM_BigFirstSearch(benchmark::State& state) {
  const SearchQuery query(kKeystrokes[0], kCodec);
  for (auto _ : state) {
    for (const TClipRec* rec : Big().all) rec->Folded.reset();
    benchmark::DoNotOptimize(Search(Big(), query, Big().all));
  }
}

constexpr int kCount = static_cast<int>(std::size(kKeystrokes));
BENCHMARK(BM_TypicalKeystroke)->DenseRange(0, kCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypicalMemmem)->DenseRange(0, kCount - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BigKeystroke)->DenseRange(0, kCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigMemmem)->DenseRange(0, kCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigKeystrokeNarrowed)->DenseRange(1, kCount - 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigFirstSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace mirvane

BENCHMARK_MAIN();
