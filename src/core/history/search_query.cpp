// The search through the lists: queries, matching, matched parts and the sliced search.
#include "core/history/search_query.h"

#include <algorithm>

#include "core/text/search_fold.h"

namespace mirvane {

// Folds a query's words once into a Shift-JIS and a Unicode form and looks for them in folded
// texts, either in one call or in slices. The fold of a text is kept in its record's Folded, which
// the direct match and the sliced run both read and fill. In a run, Step has Begin set up a
// candidate, builds a missing fold piece by piece, lets ScanWords look for one word after another
// and has Decide move on. The place reached stays in the run between calls, so Step is called
// again until it returns true.
SearchQuery::SearchQuery(std::u16string_view query, const TextCodec& codec) {
  for (std::u16string& word : SplitSearchWords(query)) {
    const std::string sjis = codec.ToShiftJis(word);
    if (codec.ToUnicode(sjis) != word) sjisPossible_ = false;
    sjisWords_.push_back(FoldShiftJis(sjis));
    unicodeWords_.push_back(FoldUnicode(word));
  }
}

// Each older word has to lie inside some word of this query: "abc" narrows "ab", since a text
// holding the first holds the second, but not the other way round. An older query without words is
// narrowed by any query.
bool SearchQuery::Narrows(const SearchQuery& older) const {
  return std::all_of(older.unicodeWords_.begin(), older.unicodeWords_.end(), [&](const std::u16string& o) {
    return std::any_of(unicodeWords_.begin(), unicodeWords_.end(), [&](const std::u16string& n) {
      return FindFoldedUnicode(n, o) != std::u16string_view::npos;
    });
  });
}

// One word that code page 932 cannot hold rules out the whole query here, because all words must
// occur.
bool SearchQuery::MatchesShiftJis(std::string_view folded) const {
  if (!sjisPossible_) return false;
  return std::all_of(sjisWords_.begin(), sjisWords_.end(), [&](const std::string& word) {
    std::size_t boundary = 0;
    return FindFoldedShiftJis(folded, word, 0, boundary) != std::string_view::npos;
  });
}

bool SearchQuery::MatchesUnicode(std::u16string_view folded) const {
  return std::all_of(unicodeWords_.begin(), unicodeWords_.end(), [&](const std::u16string& word) {
    return FindFoldedUnicode(folded, word) != std::u16string_view::npos;
  });
}

// Only one of the two forms is filled, chosen by whether Original is empty. MatchesText and
// ScanWords choose by the same test; a different choice there would search the empty form.
const FoldedText& FoldedOf(const TClipRec& rec) {
  if (!rec.Folded) {
    auto folded = std::make_shared<FoldedText>();
    if (rec.Original.empty()) {
      folded->sjis = FoldShiftJis(rec.Text);
    } else {
      folded->unicode = FoldUnicode(rec.Original);
    }
    rec.Folded = std::move(folded);
  }
  return *rec.Folded;
}

bool SearchQuery::MatchesText(const TClipRec& rec) const {
  if (Empty()) return true;
  const FoldedText& folded = FoldedOf(rec);
  return rec.Original.empty() ? MatchesShiftJis(folded.sjis) : MatchesUnicode(folded.unicode);
}

bool SearchQuery::MatchesTitle(std::string_view title) const {
  return Empty() || MatchesShiftJis(FoldShiftJis(title));
}

// Caption and text are searched apart, so a word cannot match across the seam between them, while
// two words may be found one in each.
bool SearchQuery::MatchesPhrase(std::string_view caption, std::string_view text) const {
  if (Empty()) return true;
  if (!sjisPossible_) return false;
  const std::string foldedCaption = FoldShiftJis(caption);
  const std::string foldedText = FoldShiftJis(text);
  return std::all_of(sjisWords_.begin(), sjisWords_.end(), [&](const std::string& word) {
    std::size_t inCaption = 0;
    std::size_t inText = 0;
    return FindFoldedShiftJis(foldedCaption, word, 0, inCaption) != std::string_view::npos ||
           FindFoldedShiftJis(foldedText, word, 0, inText) != std::string_view::npos;
  });
}

std::vector<std::pair<std::size_t, std::size_t>> SearchQuery::MatchedParts(std::u16string_view shown) const {
  std::vector<std::size_t> origins;
  const std::u16string folded = FoldUnicode(shown, &origins);
  // origins gives the place in shown for each folded unit. The extra entry serves a match that
  // ends with the text: a two-unit word at 3 in five folded units reads origins[5], which is
  // shown.size().
  origins.push_back(shown.size());
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  for (const std::u16string& word : unicodeWords_) {
    // The search resumes behind each match, so "aa" in "aaa" gives one part. It advances by the
    // word's length and so relies on words not being empty.
    for (std::size_t at = FindFoldedUnicode(folded, word); at != std::u16string_view::npos;
         at = FindFoldedUnicode(folded, word, at + word.size())) {
      parts.emplace_back(origins[at], origins[at + word.size()]);
    }
  }
  std::sort(parts.begin(), parts.end());
  std::vector<std::pair<std::size_t, std::size_t>> merged;
  for (const auto& part : parts) {
    // After the sort a part can only meet the last merged one. Touching parts join too: [0,2) and
    // [2,4) become [0,4). The max keeps the longer end when one part lies inside another, as [1,3)
    // in [0,5).
    if (!merged.empty() && part.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, part.second);
    } else {
      merged.push_back(part);
    }
  }
  return merged;
}

SearchRun::SearchRun(SearchQuery query, std::vector<const TClipRec*> candidates)
    : query_(std::move(query)), candidates_(std::move(candidates)) {}

SearchRun SearchRun::FoldAll(std::vector<const TClipRec*> candidates) {
  SearchRun run(SearchQuery(), std::move(candidates));
  run.foldOnly_ = true;
  return run;
}

// Afterwards either folded_ holds the record's finished fold or folding_ holds an empty one to
// fill; Step tells the two cases apart by folding_. Needs next_ to be in range.
void SearchRun::Begin() {
  started_ = true;
  word_ = 0;
  from_ = 0;
  boundary_ = 0;
  folding_.reset();
  foldedUpTo_ = 0;
  folded_ = candidates_[next_]->Folded;
  if (!folded_) folding_ = std::make_shared<FoldedText>();
}

void SearchRun::Decide(bool found) {
  if (found) found_.push_back(candidates_[next_]);
  ++next_;
  started_ = false;
  folded_.reset();
  folding_.reset();
}

// Expects folded_ to be whole. On false, word_, from_ and boundary_ keep the place for the next
// call; on true the candidate has been decided and next_ has moved on.
bool SearchRun::ScanWords(std::size_t& budget) {
  const TClipRec& rec = *candidates_[next_];
  const bool unicode = !rec.Original.empty();
  if (!unicode && !query_.sjisPossible_) {
    Decide(false);
    return true;
  }
  while (word_ < query_.unicodeWords_.size()) {
    // Each piece scans about what is left of the budget; a word is looked for from where the last
    // piece stopped, so a text of any size is scanned in pieces.
    const std::size_t piece = std::max<std::size_t>(budget, 1);
    std::size_t at = 0;
    bool rest = false;  // whether the whole remaining text was looked at
    if (unicode) {
      const std::u16string_view folded = folded_->unicode;
      const std::u16string& word = query_.unicodeWords_[word_];
      // limit bounds where a match may start, not where it ends, so a word lying across two pieces
      // is still found. The budget is in bytes and a unit has two; the + 1 moves the scan on even
      // when piece is 1.
      const std::size_t limit = from_ + piece / 2 + 1;
      at = FindFoldedUnicode(folded, word, from_, limit);
      // No start is left once a word at limit would run past the end: with 100 units and a word of
      // 5, limit 96 covers the last start, 95, while limit 95 does not.
      rest = limit + word.size() > folded.size();
      // Charges the piece, cut off at the end of the text, even when the word was found early. The
      // inner min keeps the unsigned budget from wrapping: a budget of 100 scans 51 units, 102
      // bytes, and drops to 0.
      budget -= std::min(budget, (std::min(limit, folded.size()) - std::min(from_, folded.size())) * 2);
      from_ = limit;
    } else {
      const std::string_view folded = folded_->sjis;
      const std::string& word = query_.sjisWords_[word_];
      const std::size_t limit = from_ + piece;
      at = FindFoldedShiftJis(folded, word, from_, boundary_, limit);
      rest = limit + word.size() > folded.size();
      budget -= std::min(budget, std::min(limit, folded.size()) - std::min(from_, folded.size()));
      from_ = limit;
    }
    if (at != std::string_view::npos) {
      // The next word may stand anywhere in the text, also before this one, so its scan starts
      // over from 0.
      ++word_;
      from_ = 0;
      boundary_ = 0;
    } else if (rest) {
      Decide(false);
      return true;
    }
    // If the budget ran out just as the last word was found, the candidate is still decided now.
    if (budget == 0 && word_ < query_.unicodeWords_.size()) return false;
  }
  Decide(true);
  return true;
}

bool SearchRun::Step(std::size_t budget) {
  while (!Done()) {
    // Without words there is nothing to scan, so candidates are found at no cost to the budget.
    // The exception is a fold-only run at a record that has no fold yet, which goes on to the
    // folding below.
    if (query_.Empty() && !(foldOnly_ && !candidates_[next_]->Folded)) {
      Decide(true);
      continue;
    }
    if (!started_) Begin();
    const TClipRec& rec = *candidates_[next_];
    if (folding_) {
      // The fold is made in pieces too; it becomes the record's once whole.
      const bool unicode = !rec.Original.empty();
      const std::size_t size = unicode ? rec.Original.size() : rec.Text.size();
      const std::size_t units =
          unicode ? std::max<std::size_t>(budget / 2, 1) : std::max<std::size_t>(budget, 1);
      // At least one unit is asked for, so even a tiny budget moves the fold forward.
      const std::size_t to = std::min(size, foldedUpTo_ + units);
      if (foldedUpTo_ == 0) {
        if (unicode) {
          folding_->unicode.reserve(size);
        } else {
          folding_->sjis.reserve(size);
        }
      }
      const std::size_t start = foldedUpTo_;
      foldedUpTo_ = unicode ? FoldUnicodePart(rec.Original, foldedUpTo_, to, folding_->unicode)
                            : FoldShiftJisPart(rec.Text, foldedUpTo_, to, folding_->sjis);
      // Charged by where the fold really stopped, which the part functions return, rather than by
      // the end asked for.
      budget -= std::min(budget, (foldedUpTo_ - start) * (unicode ? 2 : 1));
      if (foldedUpTo_ < size) return false;
      // Another run may have folded it meanwhile: the copy the record already keeps stays.
      if (!rec.Folded) rec.Folded = folding_;
      folded_ = rec.Folded;
      folding_.reset();
      if (foldOnly_) {
        Decide(true);
        continue;
      }
      if (budget == 0) return false;
    }
    if (!ScanWords(budget)) return false;
    // With the budget used up on the last candidate this already returns true, sparing the caller
    // one more call.
    if (budget == 0) return Done();
  }
  return true;
}

}  // namespace mirvane
