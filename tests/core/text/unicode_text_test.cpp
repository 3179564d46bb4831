// Texts that code page 932 cannot hold: the original kept beside the Shift-JIS form, and given back.
#include "core/text/unicode_text.h"

#include <gtest/gtest.h>

#include "core/history/clip_list.h"
#include "core/text/quote_lines.h"
#include "fake_text_codec.h"
#include "list_test_support.h"

namespace mirvane {
namespace {

using testing::FakeTextCodec;
using testing::Limits;
using testing::Texts;

// Takes UTF-16 texts through CaptureUnicode, which gives a Shift-JIS form and, where that form
// loses something, the original beside it. The tests then follow both forms through insertion into
// a list, joining, quoting, saving and cutting. The last two check the conversion to and from
// UTF-8 and the bytes of a text file. The tests that need a codec share this one.
const FakeTextCodec kCodec;

// Kept out of the test macros, which spell their arguments in code page 932.
const std::u16string kGrin = u"😀";
const std::u16string kCool = u"😎";
const std::u16string kJoined = u"絵😀\nと\r\n「」\r\nabc\r\n「」\r\n한";
// The quoted form of kJoined: the lone LF after the first face has become CR LF, and the separator
// lines are quoted like the others, hence "「「」」".
const std::u16string kQuoted = u"「絵😀」\r\n「と」\r\n「「」」\r\n「abc」\r\n「「」」\r\n「한」\r\n";
const std::u16string kBlankLines = u"😀\r\n\r\n한\r";
const std::u16string kBlankLinesQuoted = u"> 😀\r\n> \r\n> 한\r\n";
const std::u16string kCutText = u"絵😀ab";  // 2 + 2 + 1 + 1 bytes in Shift-JIS
// One character for each length in UTF-8, from one byte to four, and then the highest code point
// there is.
const std::u16string kAllPlanes = u"a\u00e9\u4e2d😀\U0010FFFF";

TEST(CaptureUnicode, KeepsTheOriginalOnlyWhenTheShiftJisFormLosesSomething) {
  struct Case {
    std::u16string copied;
    std::string text;
    bool keepsOriginal;
  };
  const Case cases[] = {
      {u"", "", false},
      {u"plain ascii\r\n", "plain ascii\r\n", false},
      {u"絵文字", "絵文字", false},
      {u"絵文字😀と한국어", "絵文字??と???", true},
      {u"price \u00A5100", "price \\100", true},  // a best-fit character reads back as another
      {u"??", "??", false},                       // typed question marks are what they are
  };
  for (const Case& c : cases) {
    const CapturedText t = CaptureUnicode(c.copied, kCodec);
    EXPECT_EQ(t.Text, c.text);
    // An empty Original says that Text alone holds everything, so UnicodeOf has to give the copied
    // text back in both cases.
    EXPECT_EQ(t.Original, c.keepsOriginal ? c.copied : u"");
    EXPECT_EQ(UnicodeOf(t, kCodec), c.copied);
  }
}

TEST(CaptureUnicode, TheDuplicateRuleLooksAtWhatWasCopied) {
  TextList list;
  for (const char16_t* copied : {u"😀", u"😎", u"??", u"😀", u"x"}) {
    AddTextItem(list, CaptureUnicode(copied, kCodec), Position::Top, Limits());
  }
  // Three texts read "??" in Shift-JIS; the second grinning face only moved its entry up.
  ASSERT_EQ(list.Count(), 4);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"x", "??", "??", "??"}));
  EXPECT_EQ(list.Record(1).Original, kGrin);
  EXPECT_EQ(list.Record(2).Original, u"");
  EXPECT_EQ(list.Record(3).Original, kCool);
}

TEST(CaptureUnicode, JoiningQuotingAndSavedCopiesGiveBackTheOriginals) {
  TextList history;
  AddTextItem(history, CaptureUnicode(u"絵😀\nと", kCodec), Position::Bottom, Limits());
  AddTextItem(history, CaptureUnicode(u"abc", kCodec), Position::Bottom, Limits());
  AddTextItem(history, CaptureUnicode(u"한", kCodec), Position::Bottom, Limits());
  ListSettings settings = Limits();
  settings.MultiLine = "「」";

  history.Select(1, true);
  const CapturedText plain = JoinSelected(history, settings, kCodec);
  EXPECT_EQ(plain, (CapturedText{"abc", u""}));

  SelectAllItems(history, true);
  const CapturedText joined = JoinSelected(history, settings, kCodec);
  EXPECT_EQ(joined.Text, "絵??\nと\r\n「」\r\nabc\r\n「」\r\n?");
  // The joined original also has to carry "abc", whose own record keeps no original.
  EXPECT_EQ(joined.Original, kJoined);
  EXPECT_EQ(QuoteLines(joined.Original, u"「", u"」"), kQuoted);
  EXPECT_EQ(QuoteLines(kBlankLines, u"> ", u""), kBlankLinesQuoted);

  TextList saved;
  CopyToSavedTexts(history, saved, settings, kCodec);
  // The three selected records are saved as one joined text, not as three.
  ASSERT_EQ(saved.Count(), 1);
  EXPECT_EQ(saved.Record(0).Text, joined.Text);
  EXPECT_EQ(saved.Record(0).Original, joined.Original);
}

TEST(CutUnicode, TakesTheCharactersWhoseShiftJisFormFits) {
  const std::u16string& text = kCutText;
  const struct {
    std::size_t bytes;
    std::u16string expected;
  } cases[] = {{0, u""}, {1, u""}, {2, u"絵"}, {3, u"絵"}, {4, u"絵😀"}, {5, u"絵😀a"}, {255, text}};
  for (const auto& c : cases) EXPECT_EQ(CutUnicode(text, c.bytes, kCodec), c.expected) << c.bytes;
}

TEST(Utf8, RoundTripsEveryPlaneAndRefusesMalformedBytes) {
  const std::u16string& text = kAllPlanes;
  const std::string utf8 = Utf8FromUtf16(text);
  EXPECT_EQ(utf8, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
  EXPECT_EQ(Utf16FromUtf8(utf8), text);
  // Half a surrogate pair has no UTF-8 form, so the replacement character U+FFFD is written in its
  // place.
  EXPECT_EQ(Utf8FromUtf16(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
  for (const char* bad :
       {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xB8", "\x80", "\xFF"}) {
    // The rows are two overlong forms, a surrogate, a value above U+10FFFF, a sequence cut short,
    // a continuation byte on its own and a byte that UTF-8 does not use.
    EXPECT_FALSE(Utf16FromUtf8(bad).has_value()) << bad;
  }
}

TEST(TextFileBytes, ShiftJisWhenItHoldsTheTextElseUtf8WithItsMark) {
  EXPECT_EQ(TextFileBytes(CaptureUnicode(u"絵文字", kCodec)), "絵文字");
  EXPECT_EQ(TextFileBytes(CaptureUnicode(kGrin, kCodec)), "\xEF\xBB\xBF\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace mirvane
