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
      {u"a\r\nb", u"a\u2193b"},
      {u"a\nb\rc", u"a\u2193b\u2193c"},
      {u"\r\n\r\n", u"\u2193\u2193"},
      {u"\n\r", u"\u2193\u2193"},  // LF CR is two breaks, not one
      {u"end\r", u"end\u2193"},
      {u"日本語\r\n😀", u"日本語\u2193😀"},
  };
  for (const auto& c : cases) EXPECT_EQ(WithLineBreakMarks(c.text), c.shown);
}

}  // namespace
}  // namespace mirvane
