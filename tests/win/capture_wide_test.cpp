// A text read from a control or the clipboard: the one-pass conversion gives what the conversion,
// the way back and the comparison give, for every kind of character code page 932 treats apart.
#include <gtest/gtest.h>

#include <string>

#include "ui/text.h"

namespace mirvane::win {
namespace {

TEST(CaptureWideTest, KeepsTheSameFormAndOriginalAsTheRoundTrip) {
  const std::wstring cases[] = {
      L"plain ASCII\r\n\ttab",
      L"\u30bd\u30d5\u30c8\u8868\u793a \uff76\uff9e \u2460\u2170 \u2252",  // kana, half-width, NEC and IBM
                                                                           // rows
      L"\uff5e \u301c",  // the wave dash code page 932 holds, and the one it maps by best fit
      L"\u2225 \u2016 \uff0d \u2212 \uffe2 \u00ac",  // pairs where only one of each is code page 932's own
      L"\u00a5100 \u203e",                           // yen and overline: best fit to ASCII
      L"\U0001F600 \ud55c\uad6d\uc5b4 \u4eec",       // outside code page 932 altogether
      std::wstring(L"lone \xd800 surrogate"),
      L"?",
  };
  for (const std::wstring& text : cases) {
    const CapturedText fast = CaptureWide(text);
    const CapturedText sure = CaptureUnicode(U16Of(text), Cp932Codec());
    EXPECT_EQ(fast, sure) << Narrow(text);
    EXPECT_EQ(WideText(fast), text) << Narrow(text);
  }
  EXPECT_EQ(CaptureWide(L""), CapturedText{});
}

}  // namespace
}  // namespace mirvane::win
