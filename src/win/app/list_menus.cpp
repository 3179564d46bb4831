// The lists' menus: built from tables that also give their shortcuts, so a menu and its keys never disagree.
#include "app/list_menus.h"

#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

// Shortcuts as the menus store them: the virtual key plus 0x4000 for Ctrl and 0x2000 for Shift.
constexpr int kCtrl = 0x4000;
// Virtual-key codes fit in the low byte, so the two flags cannot collide with a key or with each
// other: Ctrl+S is 0x4000 | 0x53 = 0x4053.
constexpr int kShift = 0x2000;

// One row serves both BuildMenu, which shows it, and FindShortcut, which turns a key back into its
// id. An id of -1 marks the row that opens a submenu.
struct MenuItemSpec {
  int id;  // 0 for a separator
  const char* caption;
  // 0 when the item has no key. This is the value that is matched; shortcutText is only what the
  // menu displays, so the two have to be changed together.
  int shortcut;
  const char* shortcutText;
};

// Rows appear in the menu in this order. The captions are UTF-8 text that BuildMenu widens.
constexpr MenuItemSpec kPopMnuList[] = {
    {kMnuClipCopy, "クリップボードにコピー", VK_RETURN, "Enter"},
    {kMnuTextCopy, "保存テキストへコピーする", kCtrl | 'E', "Ctrl+E"},
    {kMnuSelFileOut, "選択された内容をファイルに保存...", kCtrl | 'S', "Ctrl+S"},
    {kMnuAllSelFileOut, "すべてをまとめて保存...", 0, nullptr},
    {kMnuContiFileOut, "連続保存", kCtrl | 'R', "Ctrl+R"},
    {0, nullptr, 0, nullptr},
    {kMnuNewEdit, "新規テキストの編集...", 0, nullptr},
    {kMnuLstEdit, "内容の編集...", VK_F2, "F2"},
    {kMnuLstExUp, "エディタの起動...", VK_F5, "F5"},
    {0, nullptr, 0, nullptr},
    {kMnuLstDel, "行の削除", VK_DELETE, "Del"},
    {kMnuLstClear, "すべてをクリア", kShift | VK_DELETE, "Shift+Del"},
    {0, nullptr, 0, nullptr},
    {kMnuLstUp, "上に移動する", kCtrl | VK_UP, "Ctrl+Up"},
    {kMnuLstDown, "下に移動する", kCtrl | VK_DOWN, "Ctrl+Down"},
    {0, nullptr, 0, nullptr},
    {kMnuLstTaskIn, "タスクトレイに入れる", VK_ESCAPE, "Esc"},
    {0, nullptr, 0, nullptr},
    {kMnuLstUndo, "元に戻す(&U)", kCtrl | 'Z', "Ctrl+Z"},
};

// The keys match those of the text menu, but the ids are the graphic list's own, which is why
// ListShortcut must know which list has the focus.
constexpr MenuItemSpec kPopMnuGraList[] = {
    {kMnuGraClipCopy, "クリップボードにコピー", VK_RETURN, "Enter"},
    {kMnuGraSelFOut, "選択された内容をファイルに保存...", kCtrl | 'S', "Ctrl+S"},
    {-1, "連続保存", 0, nullptr},  // the submenu of the two list forms
    {0, nullptr, 0, nullptr},
    {kMnuGraLstEdit, "グラフィックの全体表示...", VK_F2, "F2"},
    {kMnuGraLstExUp, "エディタの起動...", VK_F5, "F5"},
    {0, nullptr, 0, nullptr},
    {kMnuGraLstDel, "行の削除", VK_DELETE, "Del"},
    {kMnuGraLstClear, "すべてをクリア", kShift | VK_DELETE, "Shift+Del"},
    {0, nullptr, 0, nullptr},
    {kMnuGraLstUp, "上に移動する", kCtrl | VK_UP, "Ctrl+Up"},
    {kMnuGraLstDown, "下に移動する", kCtrl | VK_DOWN, "Ctrl+Down"},
    {0, nullptr, 0, nullptr},
    {kMnuGraLstTaskIn, "タスクトレイに入れる", VK_ESCAPE, "Esc"},
    {0, nullptr, 0, nullptr},
    {kMnuGraLstUndo, "元に戻す(&U)", kCtrl | 'Z', "Ctrl+Z"},
};

// The hidden main menu "ｼｮｰﾄｶｯﾄ対応" only carries window-wide shortcuts.
constexpr MenuItemSpec kMainShortcuts[] = {
    {kMnuOptFont, "ﾌｫﾝﾄの設定", kCtrl | 'F', "Ctrl+F"},
    {kMnuHpHelp, "ﾍﾙﾌﾟ", VK_F1, "F1"},
    {kMnuLstTaskIn, "ﾀｽｸﾄﾚｲに入れる", VK_ESCAPE, "Esc"},
};

// The caller owns the returned menu and has to destroy it; Create hands it to a UniqueMenu.
HMENU BuildMenu(const MenuItemSpec* items, std::size_t count) {
  HMENU menu = CreatePopupMenu();
  for (std::size_t i = 0; i < count; ++i) {
    const MenuItemSpec& item = items[i];
    if (item.id == 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (item.id == -1) {
      // Once attached with MF_POPUP the submenu belongs to its parent and is destroyed with it, so
      // it needs no owner of its own. Its two ids are fixed here, not in the table.
      HMENU sub = CreatePopupMenu();
      AppendMenuW(sub, MF_STRING, kMnuGFOutBmp, Wide("ビットマップ形式のリスト").c_str());
      AppendMenuW(sub, MF_STRING, kMnuGFOutEmf, Wide("メタファイル形式のリスト").c_str());
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), Wide(item.caption).c_str());
    } else {
      std::string caption = item.caption;
      // Text after a tab is drawn in the menu's shortcut column. It does not make the key work;
      // that goes through FindShortcut.
      if (item.shortcutText) caption += std::string("\t") + item.shortcutText;
      AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.id), Wide(caption).c_str());
    }
  }
  return menu;
}

// N is deduced from the table, so a row can be added without touching a count.
template <std::size_t N>
int FindShortcut(const MenuItemSpec (&items)[N], int shortcut) {
  for (const MenuItemSpec& item : items) {
    // The id test passes over separators and the submenu row, which carry no command. The match is
    // exact: Ctrl+Shift+S becomes 0x6053 and does not find the 0x4053 of Ctrl+S.
    if (item.id > 0 && item.shortcut == shortcut) return item.id;
  }
  return 0;
}

// Alt makes no menu shortcut here.
int ShortcutOfKey(WPARAM vk) {
  // GetKeyState sets the top bit while a key is down, which makes its SHORT negative. The -1
  // returned here is no possible code, and both callers turn it into "no command".
  if (GetKeyState(VK_MENU) < 0) return -1;
  int code = static_cast<int>(vk);
  if (GetKeyState(VK_CONTROL) < 0) code |= kCtrl;
  if (GetKeyState(VK_SHIFT) < 0) code |= kShift;
  return code;
}

}  // namespace

// Has to run before the methods that enable items or show a popup, since they work on these
// handles.
void ListMenus::Create() {
  popList_.reset(BuildMenu(kPopMnuList, std::size(kPopMnuList)));
  popGraList_.reset(BuildMenu(kPopMnuGraList, std::size(kPopMnuGraList)));
}

int ListMenus::ListShortcut(WPARAM vk, bool graphic, bool withModifiers) const {
  // Without modifiers Shift+Del is looked up as plain 0x2E and gives the row delete; with them it
  // is 0x202E and gives the clear.
  const int shortcut = withModifiers ? ShortcutOfKey(vk) : static_cast<int>(vk);
  if (shortcut < 0) return 0;
  return graphic ? FindShortcut(kPopMnuGraList, shortcut) : FindShortcut(kPopMnuList, shortcut);
}

int ListMenus::WindowShortcut(WPARAM vk) const {
  const int shortcut = ShortcutOfKey(vk);
  if (shortcut < 0) return 0;
  return FindShortcut(kMainShortcuts, shortcut);
}

void ListMenus::EnableMoves(bool up, bool down) {
  for (HMENU menu : {popList_.get(), popGraList_.get()}) {
    // The same command has a different id in each menu, so the handle decides which id is looked
    // up.
    const bool isGraphicMenu = menu == popGraList_.get();
    EnableMenuItem(menu, isGraphicMenu ? kMnuGraLstUp : kMnuLstUp,
                   MF_BYCOMMAND | (up ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, isGraphicMenu ? kMnuGraLstDown : kMnuLstDown,
                   MF_BYCOMMAND | (down ? MF_ENABLED : MF_GRAYED));
  }
}

void ListMenus::EnableUndo(bool graphic, bool enabled) {
  EnableMenuItem(graphic ? popGraList_.get() : popList_.get(), graphic ? kMnuGraLstUndo : kMnuLstUndo,
                 MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool ListMenus::IsUndo(int id) { return id == kMnuLstUndo || id == kMnuGraLstUndo; }

void ListMenus::ShowListPopup(HWND owner, HWND list, bool graphic, POINT at, int margin) {
  HMENU menu = graphic ? popGraList_.get() : popList_.get();
  // An empty graphic list shows its menu only to bring back what left it, with nothing else
  // to choose; the items get their states back once the menu is gone.
  std::vector<UINT> states;
  if (graphic && !graPopupEnabled_) {
    // With undo greyed as well there would be nothing to choose, so no menu opens.
    if (GetMenuState(menu, kMnuGraLstUndo, MF_BYCOMMAND) & MF_GRAYED) return;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
      // States are kept by position because separators share one id and a submenu item has none:
      // GetMenuItemID gives -1 for it, so it is greyed like the rest.
      states.push_back(GetMenuState(menu, i, MF_BYPOSITION));
      if (static_cast<int>(GetMenuItemID(menu, i)) != kMnuGraLstUndo) {
        EnableMenuItem(menu, i, MF_BYPOSITION | MF_GRAYED);
      }
    }
  }
  // With a list corner at (200, 150) and a margin of 10, the menu key opens the menu at (210,
  // 160).
  if (at.x == -1 && at.y == -1) {
    RECT r;
    GetWindowRect(list, &r);
    at = POINT{r.left + margin, r.top + margin};
  }
  // Returns once the menu has closed; the chosen command reaches owner as WM_COMMAND. Restoring
  // the states below therefore cannot change what was chosen.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
  // states is empty unless the items were greyed above, so an ordinary popup leaves the menu as it
  // is.
  for (std::size_t i = 0; i < states.size(); ++i) {
    EnableMenuItem(menu, static_cast<UINT>(i),
                   MF_BYPOSITION | (states[i] & MF_GRAYED ? MF_GRAYED : MF_ENABLED));
  }
}

}  // namespace mirvane::win
