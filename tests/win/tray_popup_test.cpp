// The tray menu as the shell shows it: hidden file items left out, the radio check, the command numbers.
#include "app/tray_popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/text.h"

namespace mirvane::win {
namespace {

// One menu item as GetMenuItemInfoW reports it. The submenu handle is borrowed from the menu it
// was read from, so it can be used only while that menu lives.
struct MenuRow {
  std::string caption;
  UINT id = 0;
  bool checked = false;
  bool radio = false;
  HMENU submenu = nullptr;
};

// Items are read by position (the TRUE argument), so separators are rows too and the indexes in
// the tests count them. The info block is built anew for each item because the call overwrites cch
// with the caption's length. A null menu has a count of -1 and gives no rows.
std::vector<MenuRow> Rows(HMENU menu) {
  std::vector<MenuRow> rows;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[128]{};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_STATE | MIIM_ID | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 128;
    GetMenuItemInfoW(menu, i, TRUE, &info);
    rows.push_back({(info.fType & MFT_SEPARATOR) ? "-" : Narrow(text), info.wID,
                    (info.fState & MFS_CHECKED) != 0, (info.fType & MFT_RADIOCHECK) != 0, info.hSubMenu});
  }
  return rows;
}

// Of the three file slots only the second holds a path, so the submenu has two rows: the standard
// file and user2.txt. Slots are numbered from 1, so index 1 answers to GetCusNo 2 and comes back
// as tag 2.
TEST(TrayPopup, OnlySetUserFilesShowAndTheCurrentOneIsChecked) {
  Settings settings;
  settings.GetUserFile = {"", "C:\\texts\\user2.txt", ""};
  settings.GetCusNo = 2;
  settings.ClipViewStop = true;
  const UniqueMenu menu = CreateTrayMenu(TrayMenu(settings, true));
  const auto rows = Rows(menu.get());
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0].caption, "ミルベインを開く");
  EXPECT_EQ(rows[13].caption, "常駐しないで終了する");
  EXPECT_EQ(TrayCommandOf(static_cast<int>(rows[13].id)).command, TrayCommand::mnuTrayExit);
  EXPECT_EQ(TrayCommandOf(static_cast<int>(rows[6].id)).command, TrayCommand::mnuTrayExclude);
  EXPECT_TRUE(rows[7].checked) << "the pause item";
  EXPECT_EQ(TrayCommandOf(static_cast<int>(rows[8].id)).command, TrayCommand::mnuTrayStartup);
  EXPECT_TRUE(rows[8].checked) << "the start-up item";

  ASSERT_NE(rows[2].submenu, nullptr);
  const auto files = Rows(rows[2].submenu);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].caption, "標準（Mirvane.txt）");
  EXPECT_FALSE(files[0].checked);
  EXPECT_EQ(files[1].caption, "user2.txt");
  EXPECT_TRUE(files[1].checked);
  EXPECT_TRUE(files[1].radio);
  const TrayChoice choice = TrayCommandOf(static_cast<int>(files[1].id));
  EXPECT_EQ(choice.command, TrayCommand::mnuTrayChFile);
  EXPECT_EQ(choice.tag, 2);
}

// The base number itself names no command, and neither does 0, which a menu closed without a
// choice returns.
TEST(TrayPopup, NumbersOutsideTheTrayRangeNameNoCommand) {
  EXPECT_EQ(TrayCommandOf(0).command, TrayCommand::None);
  EXPECT_EQ(TrayCommandOf(kTrayCommandBase).command, TrayCommand::None);
  EXPECT_EQ(TrayCommandOf(TrayCommandId(TrayCommand::mnuTrayExit) + 4).command, TrayCommand::None);
  EXPECT_EQ(TrayCommandOf(0x1000).command, TrayCommand::None);
}

}  // namespace
}  // namespace mirvane::win
