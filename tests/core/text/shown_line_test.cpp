// Line breaks shown as one mark each on a list row or a menu caption.
#include "core/text/shown_line.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

TEST(WithLineBreakMarks, EveryKindOfBreakBecomesOneMark) {
  const struct {
    std::u16string_view text;
    std::u16string_view shown;
  } cases[] = {
      {u"", u""},
      {u"one line", u"one line"},
      {u"a\r\nb", u"a\u21B5b"},
      {u"a\nb\rc", u"a\u21B5b\u21B5c"},
      {u"\r\n\r\n", u"\u21B5\u21B5"},
      {u"\n\r", u"\u21B5\u21B5"},  // LF CR is two breaks, not one
      {u"end\r", u"end\u21B5"},
      {u"日本語\r\n😀", u"日本語\u21B5😀"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithLineBreakMarks(c.text), c.shown);
}

}  // namespace
}  // namespace mirvane
