// The lists' right-click menus (PopMnuList, PopMnuGraList) and the shortcuts they and the window carry.
#pragma once

#include <windows.h>

#include "ui/handles.h"

namespace mirvane::win {

class ListMenus {
 public:
  void Create();

  // The command a key stands for in a list (graphic or text), 0 when none; Alt makes none.
  // With withModifiers false the key is taken alone, whatever modifiers are held.
  int ListShortcut(WPARAM vk, bool graphic, bool withModifiers = true) const;
  // The window-wide shortcuts of the hidden main menu.
  int WindowShortcut(WPARAM vk) const;

  // The graphic list's menu and its shortcuts are on only while it has items; "元に戻す"
  // and Ctrl+Z are not, so a list emptied by a delete or a clear can be brought back.
  bool GraphicMenuEnabled() const { return graPopupEnabled_; }
  static bool IsUndo(int id);
  void SetGraphicMenuEnabled(bool enabled) { graPopupEnabled_ = enabled; }
  void EnableMoves(bool up, bool down);
  // "元に戻す" in the text lists' menu or the graphic list's.
  void EnableUndo(bool graphic, bool enabled);

  // At a point on the screen, or near the list's corner for the menu key (-1, -1).
  void ShowListPopup(HWND owner, HWND list, bool graphic, POINT at, int margin);

 private:
  UniqueMenu popList_;
  UniqueMenu popGraList_;
  bool graPopupEnabled_ = false;
};

}  // namespace mirvane::win
