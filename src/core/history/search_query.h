// The search through the lists: a query's words in both folded forms, which entries it finds (texts whole,
// pictures by title, phrases by caption and text), the matched parts of a shown row, and a search through
// many texts done in slices.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/history/clip_list.h"
#include "core/text/unicode_text.h"

namespace mirvane {

// What a text record keeps for the search once it was searched: its folded text, at most its own size.
struct FoldedText {
  std::string sjis;        // the Shift-JIS text folded, for a record without an original
  std::u16string unicode;  // the original folded, for a record with one
};

// A typed query: every word must occur. Folded once here, for the Shift-JIS texts and for the originals.
class SearchQuery {
 public:
  SearchQuery() = default;
  SearchQuery(std::u16string_view query, const TextCodec& codec);

  // No words (nothing typed, or only spaces): every entry is found.
  bool Empty() const { return unicodeWords_.empty(); }
  // True when this query finds only entries that older found too, so that a search for it may look
  // at older's result alone: every word of older lies within a word of this one.
  bool Narrows(const SearchQuery& older) const;

  bool MatchesShiftJis(std::string_view folded) const;
  bool MatchesUnicode(std::u16string_view folded) const;
  // A text searched whole: its original where it keeps one, else its Shift-JIS text. The record
  // keeps its folded form for the next search.
  bool MatchesText(const TClipRec& rec) const;
  // A picture by its title.
  bool MatchesTitle(std::string_view title) const;
  // A phrase by its caption and its text: each word in one of them.
  bool MatchesPhrase(std::string_view caption, std::string_view text) const;

  // Where the words occur in a row as shown: [begin, end) ranges of its units, in order, apart.
  std::vector<std::pair<std::size_t, std::size_t>> MatchedParts(std::u16string_view shown) const;

  const std::vector<std::u16string>& Words() const { return unicodeWords_; }

 private:
  friend class SearchRun;
  std::vector<std::u16string> unicodeWords_;  // folded
  std::vector<std::string> sjisWords_;        // folded
  // A word with a character code page 932 has no place for occurs in no Shift-JIS text.
  bool sjisPossible_ = true;
};

// The folded form of a record, made now when it has none yet.
const FoldedText& FoldedOf(const TClipRec& rec);

// A search through many texts in slices, each about a given number of bytes of work, so that
// a window stays responsive over a hundred texts of a megabyte or one text of 64 MB; the caller
// drops the run for a newer query. The records must outlive the run unchanged.
class SearchRun {
 public:
  SearchRun(SearchQuery query, std::vector<const TClipRec*> candidates);
  // A run that only folds the candidates it finds without a folded copy, in the same slices, so
  // that the first keystroke of a search finds them ready; every candidate counts as found.
  static SearchRun FoldAll(std::vector<const TClipRec*> candidates);

  // Works through about budget bytes (folding and scanning); true once every candidate is decided.
  bool Step(std::size_t budget);
  bool Done() const { return next_ >= candidates_.size(); }
  // The candidates found so far, in their order.
  const std::vector<const TClipRec*>& Found() const { return found_; }
  const SearchQuery& Query() const { return query_; }

 private:
  // Moves to the next candidate; a record folded before is taken as it is.
  void Begin();
  // Decides the current candidate by the words, from word_ on; false when the budget ran out first.
  bool ScanWords(std::size_t& budget);
  void Decide(bool found);

  SearchQuery query_;
  std::vector<const TClipRec*> candidates_;
  std::vector<const TClipRec*> found_;
  std::size_t next_ = 0;
  bool foldOnly_ = false;
  // The candidate under way: its fold while it is made, then the word and place the scan is at.
  bool started_ = false;
  std::shared_ptr<FoldedText> folding_;
  std::size_t foldedUpTo_ = 0;
  std::shared_ptr<const FoldedText> folded_;
  std::size_t word_ = 0;
  std::size_t from_ = 0;
  std::size_t boundary_ = 0;
};

}  // namespace mirvane
