// The tray menu model, the tray image and the click actions.
#include "core/menus/tray_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirvane {
namespace {

std::vector<std::string> Captions(const std::vector<TrayMenuEntry>& entries) {
  std::vector<std::string> captions;
  for (const auto& e : entries) captions.push_back(e.caption);
  return captions;
}

// Index 2 is the entry for switching the custom text, a position fixed by the order test below.
const TrayMenuEntry& FileItems(const std::vector<TrayMenuEntry>& menu) { return menu[2]; }

TEST(TrayMenu, HoldsEveryItemInOrder) {
  const auto menu = TrayMenu(Settings{});
  // The order matters beyond looks: other tests here address entries by index, 2 for the file
  // items, 7 for the pause and 8 for start-up. The captions "-" hold places in that count too.
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{
                                "ミルベインを開く", "カスタムテキストの編集...", "カスタムテキストの切り替え",
                                "-", "ホットキーの設定...", "オプション...", "除外するアプリケーション...",
                                "クリップボードの監視を中止", "Windows の起動時に自動で起動する", "-",
                                "ヘルプの表示\tF1", "-", "キャンセル", "常駐しないで終了する"}));
  EXPECT_EQ(menu.back().command, TrayCommand::mnuTrayExit);
  EXPECT_EQ(Captions(FileItems(menu).children),
            (std::vector<std::string>{"標準（Mirvane.txt）", "カスタムファイル1", "カスタムファイル2",
                                      "カスタムファイル3"}));
}

TEST(TrayMenu, FileItemsFollowTheUserSlotsAndGetCusNo) {
  Settings settings;
  // Item n takes slot n - 1, since item 0 is the standard file. With just the middle slot filled,
  // item 2 is visible while items 1 and 3 are present but hidden.
  settings.GetUserFile = {"", "C:\\ソフト\\表.txt", ""};  // trail bytes 0x5C inside the path
  settings.GetCusNo = 2;
  // The children are copied before the temporary menu ends with this statement.
  const auto items = FileItems(TrayMenu(settings)).children;
  const bool visible[] = {true, false, true, false};
  const bool checked[] = {false, false, true, false};
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(items[n].tag, n);
    EXPECT_TRUE(items[n].radio);
    EXPECT_EQ(items[n].visible, visible[n]);
    EXPECT_EQ(items[n].checked, checked[n]);
  }
  EXPECT_EQ(items[0].caption, "標準（Mirvane.txt）");
  // The caption is the file name after the last real separator. A search by bytes would stop at
  // the trail byte of "表" and leave ".txt".
  EXPECT_EQ(items[2].caption, "表.txt");

  settings.GetCusNo = 7;  // stored as read, never checked
  for (const auto& item : FileItems(TrayMenu(settings)).children) EXPECT_FALSE(item.checked);
}

TEST(TrayMenu, PauseIsCheckedAndShownByTheImage) {
  const struct {
    bool stop, graClip;
    TrayImage image;
  } cases[] = {{true, true, TrayImage::ImaTrayStop},
               {true, false, TrayImage::ImaTrayStop},
               {false, true, TrayImage::ImaTrayAll},
               {false, false, TrayImage::ImaTrayTxt}};
  for (const auto& c : cases) {
    Settings settings;
    settings.ClipViewStop = c.stop;
    settings.GraClip = c.graClip;
    EXPECT_EQ(TrayImageFor(settings), c.image);
    EXPECT_EQ(TrayMenu(settings)[7].checked, c.stop);
  }
}

TEST(TrayMenu, TheStartUpItemShowsWhatWindowsHolds) {
  for (bool on : {false, true}) {
    // The start-up state is passed in beside the settings, so a default Settings gives both
    // results.
    const auto menu = TrayMenu(Settings{}, on);
    EXPECT_EQ(menu[8].command, TrayCommand::mnuTrayStartup);
    EXPECT_EQ(menu[8].checked, on);
  }
}

TEST(TrayMenu, AnUnknownClickActionDoesNothing) {
  EXPECT_EQ(TrayActionFor(3), TrayAction::ToggleMonitoring);
  // Valid numbers end at 3; larger and negative ones fall to None.
  EXPECT_EQ(TrayActionFor(4), TrayAction::None);
  EXPECT_EQ(TrayActionFor(7), TrayAction::None);
  EXPECT_EQ(TrayActionFor(-1), TrayAction::None);
}

TEST(TrayMenu, CustomFileOfEachItem) {
  Settings settings;
  settings.GetUserFile = {"D:\\a.txt", "", "E:\\c.txt"};
  const SettingsContext context{"C:\\Tools\\", "C:\\WINDOWS"};
  // Item 0 ignores the user slots and appends the standard name to the first folder of the
  // context, which already ends in a backslash.
  EXPECT_EQ(CustomFileOfItem(settings, 0, context), "C:\\Tools\\Mirvane.txt");
  EXPECT_EQ(CustomFileOfItem(settings, 1, context), "D:\\a.txt");
  // Item 3 reads the third slot, index 2, even though the slot before it is empty.
  EXPECT_EQ(CustomFileOfItem(settings, 3, context), "E:\\c.txt");
}

}  // namespace
}  // namespace mirvane
