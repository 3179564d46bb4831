// The formats kept beside a text: their value as bytes, the HTML header, the copied file list.
#include "core/history/clip_formats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_text_codec.h"

namespace mirvane {
namespace {

// Checks how the clipboard formats kept beside a text are validated, cut at their NUL and turned
// into bytes and back. The helpers build HTML blocks whose offsets are either sound or wrong in a
// chosen way: Sound measures a header made by Header, and the tests then alter single offsets.
// Drop lists start from what WriteDropFiles produces and are damaged byte by byte from there.
// Throughout, a block that contradicts itself must be refused and not repaired.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Gives ten characters for numbers of up to nine digits: a place for the sign, then the
// zero-padded digits. 105 becomes 0000000105 and -1 becomes -000000001. The min keeps the unsigned
// subtraction from wrapping when there are more digits.
std::string Fixed(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  digits.insert(0, 9 - std::min<std::size_t>(9, digits.size()), '0');
  return (n < 0 ? "-" : "0") + digits;
}

struct Offsets {
  long long startHtml, endHtml, startFragment, endFragment;
};

// A header with offsets of ten characters each (so its length never changes) before doc.
std::string Header(const Offsets& o, const std::string& extra = "") {
  return "Version:0.9\r\nStartHTML:" + Fixed(o.startHtml) + "\r\nEndHTML:" + Fixed(o.endHtml) +
         "\r\nStartFragment:" + Fixed(o.startFragment) + "\r\nEndFragment:" + Fixed(o.endFragment) + "\r\n" +
         extra;
}

const std::string kDoc = "<html><body><!--StartFragment--><b>x</b><!--EndFragment--></body></html>";

// The offsets that agree with kDoc after a header with extra.
Offsets Sound(const std::string& extra = "") {
  // The zero offsets take as much room as the real ones, so the header can be measured before its
  // offsets are known.
  const long long h = static_cast<long long>(Header({}, extra).size());
  const long long f = h + static_cast<long long>(kDoc.find("<b>"));
  // The fragment <b>x</b> is 8 bytes long, and the end offset points just past it.
  return {h, h + static_cast<long long>(kDoc.size()), f, f + 8};
}

TEST(HtmlFormat, TheHeaderIsKeptOnlyWhenItsOffsetsAgree) {
  const Offsets ok = Sound();
  const long long end = ok.endHtml;
  const struct {
    const char* name;
    Offsets offsets;
    bool sound;
  } cases[] = {
      {"sound", ok, true},
      {"no context", {-1, -1, ok.startFragment, ok.endFragment}, true},
      {"one context offset", {-1, end, ok.startFragment, ok.endFragment}, false},
      {"end past the block", {ok.startHtml, end + 1, ok.startFragment, ok.endFragment}, false},
      {"fragment past the end", {ok.startHtml, end, ok.startFragment, end + 5}, false},
      {"negative fragment", {ok.startHtml, end, -5, ok.endFragment}, false},
      {"document inside the header", {10, end, ok.startFragment, ok.endFragment}, false},
      {"fragment before the document", {ok.startFragment, end, ok.startHtml, ok.endFragment}, false},
      {"fragment ends before it starts", {ok.startHtml, end, ok.endFragment, ok.startFragment}, false},
      {"huge", {ok.startHtml, 999999999, ok.startFragment, ok.endFragment}, false},
  };
  // Reading and keeping must agree: a block that ReadHtmlFormat refuses leaves KeptHtml empty.
  // Context offsets of -1 pass only as a pair, with the fragment offsets still sound.
  for (const auto& c : cases) {
    const std::string block = Header(c.offsets) + kDoc;
    EXPECT_EQ(ReadHtmlFormat(block).has_value(), c.sound) << c.name;
    EXPECT_EQ(KeptHtml(block).empty(), !c.sound) << c.name;
  }
  // In turn: no fragment offsets at all, a number with a letter in it, a number too large for 64
  // bits, and an empty block.
  for (const std::string& broken :
       {std::string("Version:0.9\r\nStartHTML:0000000010\r\nEndHTML:0000000020\r\n") + kDoc,
        std::string("StartHTML:12x\r\nEndHTML:1\r\nStartFragment:1\r\nEndFragment:1\r\n") + kDoc,
        std::string("StartFragment:99999999999999999999\r\nEndFragment:1\r\n") + kDoc, std::string()}) {
    EXPECT_FALSE(ReadHtmlFormat(broken)) << broken;
  }
  // The NUL ends the block: what follows is the allocation's slack.
  const std::string source = "SourceURL: https://example.com/p \r\n";
  const std::string block = Header(Sound(source), source) + kDoc;
  const auto info = ReadHtmlFormat(block + std::string(1, '\0') + "slack");
  ASSERT_TRUE(info);
  // The blanks before and after the address in the header line are not part of the value.
  EXPECT_EQ(info->sourceUrl, "https://example.com/p");
  EXPECT_EQ(info->endHtml, block.size());
  EXPECT_EQ(KeptHtml(block + std::string(1, '\0') + "slack"), block);
}

TEST(HtmlFormat, SourceUrlShowsWhenItIsUtf8) {
  const testing::FakeTextCodec codec;
  const auto with = [](const std::string& url) {
    const std::string source = "SourceURL:" + url + "\r\n";
    ClipFormats f;
    f.Html = Header(Sound(source), source) + kDoc;
    return f;
  };
  EXPECT_EQ(HtmlSourceUrl(with("https://example.com/a"), codec), "https://example.com/a");
  // The byte FF cannot occur in UTF-8, so the whole address is withheld, not just the bad byte.
  EXPECT_EQ(HtmlSourceUrl(with("https://example.com/\xFF"), codec), "");
  EXPECT_EQ(HtmlSourceUrl(ClipFormats{}, codec), "");
}

TEST(RtfFormat, OnlyRtfIsKeptUpToItsNul) {
  // The length of 14 counts 9 bytes of RTF, the NUL and 4 bytes of junk; without it the string
  // would already end at the NUL.
  EXPECT_EQ(KeptRtf(std::string("{\\rtf1 x}\0junk", 14)), "{\\rtf1 x}");
  EXPECT_EQ(KeptRtf("plain text"), "");
  EXPECT_EQ(KeptRtf(""), "");
}

TEST(DropFiles, ListsAreReadInBothFormsAndBrokenOnesRefused) {
  const testing::FakeTextCodec codec;
  const std::vector<std::u16string> files = {u"C:\\a.txt", u"D:\\\u8868\\b"};
  const std::vector<std::uint8_t> wide = WriteDropFiles(files);
  EXPECT_EQ(ReadDropFiles(wide, codec), files);

  // A DROPFILES header is 20 bytes long and starts with the offset of the list. Its last field,
  // the wide flag, stays 0 here, so the names are read as single-byte text.
  std::string ansi(20, '\0');
  ansi[0] = 20;
  ansi += std::string("C:\\a.txt\0E:\\c\0\0", 16);
  EXPECT_EQ(ReadDropFiles(Bytes(ansi), codec), (std::vector<std::u16string>{u"C:\\a.txt", u"E:\\c"}));

  // The cases below cut the wide list at its end. Four bytes less removes the NUL of the last name
  // as well as the closing NUL, and the list is refused; two bytes less removes only the closing
  // one, and both names are still read.
  const std::string head = std::string(wide.begin(), wide.begin() + 20);
  const struct {
    const char* name;
    std::string block;
    bool read;
    std::size_t count;
  } cases[] = {
      {"short header", std::string(12, '\0'), false, 0},
      {"offset inside the header", std::string("\x04\0\0\0", 4) + std::string(wide.begin() + 4, wide.end()),
       false, 0},
      {"offset past the end", std::string("\xFF\0\0\0", 4) + std::string(wide.begin() + 4, wide.end()), false,
       0},
      {"name not ended", std::string(wide.begin(), wide.end() - 4), false, 0},
      {"list end missing", std::string(wide.begin(), wide.end() - 2), true, 2},
      {"empty list", head + std::string(2, '\0'), true, 0},
  };
  for (const auto& c : cases) {
    const auto read = ReadDropFiles(Bytes(c.block), codec);
    ASSERT_EQ(read.has_value(), c.read) << c.name;
    if (read) {
      EXPECT_EQ(read->size(), c.count) << c.name;
    }
  }
  EXPECT_EQ(ReadDropEffect(Bytes(std::string("\x01\0\0\0", 4))), kDropEffectCopy);
  // An effect block shorter than four bytes counts as no effect, although its first byte is set.
  EXPECT_EQ(ReadDropEffect(Bytes(std::string("\x02\0", 2))), 0u);
}

TEST(ClipFormatsValue, ComesBackFromItsBytesAndRefusesDamage) {
  ClipFormats formats;
  // The NUL inside the HTML shows that the stored form goes by length and does not stop at a
  // terminator.
  formats.Html = std::string("Version:0.9\r\n<b>\0x</b>", 22);
  formats.Rtf = "{\\rtf1 x}";
  formats.Files = {u"C:\\a", u"C:\\\u8868"};
  formats.DropEffect = kDropEffectCopy;
  const std::string bytes = ClipFormatsBytes(formats);
  EXPECT_EQ(ClipFormatsFromBytes(bytes), formats);
  EXPECT_EQ(ClipFormatsFromBytes(ClipFormatsBytes(ClipFormats{})), ClipFormats{});

  // A block a later build adds is passed over.
  std::string later = bytes + "NEXT" + std::string("\x03\0\0\0\0\0\0\0", 8) + "abc";
  EXPECT_EQ(ClipFormatsFromBytes(later), formats);
  // A cut may still leave something readable, so the test asks only that no shorter prefix passes
  // for the full value.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(ClipFormatsFromBytes(bytes.substr(0, cut)) == formats) << cut;
  }
  std::string wrongVersion = bytes;
  // An unknown version is refused outright, even though the blocks after it are intact.
  wrongVersion[4] = 9;
  EXPECT_FALSE(ClipFormatsFromBytes(wrongVersion));
}

TEST(ClipFormatsValue, LabelNamesWhatIsKept) {
  ClipFormats formats;
  EXPECT_EQ(FormatsLabel(formats), "");
  formats.Html = "h";
  formats.Rtf = "r";
  EXPECT_EQ(FormatsLabel(formats), "HTML RTF");
  formats = {};
  formats.Files = {u"a", u"b", u"c"};
  EXPECT_EQ(FormatsLabel(formats), "ファイル 3個");
}

}  // namespace
}  // namespace mirvane
