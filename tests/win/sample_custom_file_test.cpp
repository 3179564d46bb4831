// The sample custom text file the build puts beside Mirvane.exe reads as the groups it shows off.
#include <gtest/gtest.h>

#include <string>

#include "core/menus/custom_text_file.h"
#include "platform/win32_file_system.h"

namespace mirvane::win {
namespace {

TEST(SampleCustomFile, IsShiftJisWithCrLfAndHoldsItsGroups) {
  std::string path = MIRVANE_SAMPLE_FILE;
  for (char& c : path) c = c == '/' ? '\\' : c;
  const std::string bytes = Win32FileSystem().ReadAll(path);
  // Every line ends in CR LF: the reader takes a lone LF into the line.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "a lone LF at byte " << i;
    }
  }

  const CustomTables tables = ParseCustomText(bytes);
  const auto& captions = tables.CustomCaptions;
  const auto& texts = tables.CustomTexts;
  EXPECT_EQ(captions[1][0], "あいさつ");
  EXPECT_EQ(captions[2][0], "日付と時刻");
  EXPECT_EQ(captions[3][0], "クリップボード");
  EXPECT_EQ(captions[4][0], "入力ウィザード");
  EXPECT_EQ(captions[5][0], "");

  EXPECT_EQ(captions[1][3], "お疲れさま");
  EXPECT_EQ(texts[1][3], "お疲れさまです。");
  EXPECT_EQ(captions[1][4], "署名");
  EXPECT_EQ(texts[1][4], "--------------------\r\nミルベイン 太郎\r\ntaro@example.jp\r\n");
  EXPECT_EQ(texts[2][1], "<\\Y1>/<\\M1>/<\\D1>");
  EXPECT_EQ(texts[3][3], "<#E > ccc>");
  EXPECT_EQ(texts[4][1].rfind("<@=相手の名前は？|何の件ですか？>\r\n<@1> 様\r\n", 0), 0u) << texts[4][1];
  EXPECT_EQ(texts[4][2], "<@=日付は？|時刻は？|場所は？>\r\n打ち合わせは <@1> <@2> から <@3> で行います。");
}

}  // namespace
}  // namespace mirvane::win
