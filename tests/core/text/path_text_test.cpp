// Paths code page 932 cannot spell: escaped in the program's strings, read back whole, cut where they were.
#include "core/text/path_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/files/file_system.h"
#include "core/history/history_files.h"
#include "fake_text_codec.h"

namespace mirvane {
namespace {

// Outside the test macros, which spell their arguments in code page 932.
const std::u16string kChosen = u"C:\\Users\\José\\été-😀.txt";
const std::u16string kJapanese = u"C:\\絵文字\\体.txt";
const std::u16string kChosenFolder = u"C:\\Users\\José";
const std::u16string kChosenSeventh = u"C:\\Users\\José\\été-😀007.txt";
const std::u16string kGrinExtension = u"a.😀";

TEST(PathText, NamesCodePage932CannotSpellAreEscapedAndComeBackWhole) {
  const testing::FakeTextCodec codec;
  const struct {
    std::u16string path;
    std::string text;
  } cases[] = {
      {kJapanese, "C:\\絵文字\\体.txt"},  // spelled whole: the plain bytes, as ever
      {u"", ""},
      {kChosen,
       "C:\\Users\\Jos\xFD"
       "00E9\\\xFD"
       "00E9t\xFD"
       "00E9-\xFD"
       "D83D\xFD"
       "DE00.txt"},
      // A lone surrogate is kept as it came.
      {std::u16string(u"a") + char16_t(0xD800) + u"b",
       "a\xFD"
       "D800b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PathTextFromUnicode(c.path, codec), c.text);
    EXPECT_EQ(UnicodeFromPathText(c.text, codec), c.path);
  }
}

// The core cuts, numbers and lower-cases paths byte-wise: the escapes must survive all of it.
TEST(PathText, FolderStemAndExtensionAreCutWhereTheyWere) {
  const testing::FakeTextCodec codec;
  const std::string path = PathTextFromUnicode(kChosen, codec);
  EXPECT_EQ(UnicodeFromPathText(ParentFolder(path), codec), kChosenFolder);
  EXPECT_EQ(UnicodeFromPathText(NumberedFileName(path, 7), codec), kChosenSeventh);
  // A lower-cased extension still reads back.
  EXPECT_EQ(UnicodeFromPathText("a.\xFD"
                                "d83d\xFD"
                                "de00",
                                codec),
            kGrinExtension);
}

TEST(PathText, AnEscapeByteWithoutItsDigitsIsLeftToTheCodec) {
  const testing::FakeTextCodec codec;
  EXPECT_EQ(UnicodeFromPathText("a\xFD"
                                "12",
                                codec),
            u"a\u30FB12");
  EXPECT_EQ(UnicodeFromPathText("a\xFD"
                                "12G4",
                                codec),
            u"a\u30FB12G4");
}

}  // namespace
}  // namespace mirvane
