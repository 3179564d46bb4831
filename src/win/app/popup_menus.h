// The history and custom popup menus opened by the hot keys at the caret, and the paste of the item chosen.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string_view>

#include "core/history/clip_list.h"
#include "core/history/history_menu.h"
#include "core/menus/custom_text_file.h"
#include "core/menus/menu_model.h"
#include "core/settings/settings.h"

namespace mirvane::win {

class ClipboardWatcher;
class InputBox;
class PasteTarget;
class TfrmTag;
class Win32CustomFileSource;

// The lists a popup menu offers, read as they stand when it opens.
struct PopupLists {
  const TextList& clipItems;
  const TextList& textItems;
  const GraphicList& graphicItems;
};

class PopupMenus : private MessageSink {
 public:
  PopupMenus(const Settings& settings, PopupLists lists, PasteTarget& target, ClipboardWatcher& watcher);
  ~PopupMenus() override;

  // The input wizard, the quote dialog and the custom text store, owned by owner.
  void Create(HWND owner);
  // Reads the custom text file named in the settings; false when it is missing or unusable.
  bool LoadCustomFile();

  // Remembers the window in front, shows the menu and, when an item is chosen, posts
  // kWmPasteItem so the paste runs once the menu is gone. From the tray the target is
  // the window below ours instead; keepOnTop is the window's own always-on-top state.
  void ShowPopupMenu(PopupKind kind, int positionMode, bool fromTray, bool keepOnTop);
  // kWmPasteItem: writes the item to the clipboard and pastes it into the target. A text
  // goes with what was copied beside it from the tray's menu, and from a menu at the caret
  // when "PasteFormats" is on; Shift's quote marks make it a text of its own, which goes alone.
  void PasteMenuItemClick(int tag, int index, bool fromTray = false);
  // kTimerHideDialogs: the wizard and the quote dialog go once the paste they asked for is done.
  void HideAskedDialogs();
  // A paste asks in the input wizard or the quote dialog: no other menu opens meanwhile.
  bool Asking() const { return asking_; }
  // The search window's hot key: the window in front is remembered as for the menu, and the
  // search window opens where the menu would.
  void ShowSearchWindow(int positionMode);
  // The custom text file's tables as last read.
  const CustomTables& CustomTexts() const { return customTexts_->Tables(); }
  // The history menu's "検索(&F)..." and the search window's hot key: where the window opens.
  std::function<void(POINT at)> onSearch;

 private:
  bool BuildHistoryMenu(PopupKind kind);
  void ShowMessage(std::string_view text) override;

  const Settings& settings_;
  PopupLists lists_;
  PasteTarget& target_;
  ClipboardWatcher& watcher_;
  HWND owner_ = nullptr;
  // The menus at the caret belong to this window, never shown: made the foreground window
  // for the menu's sake, it leaves the main window where it was in the z-order.
  HWND menuOwner_ = nullptr;
  bool asking_ = false;
  POINT menuPoint_{};  // where the last menu opened, for the search window it may open
  MenuModel PopupMenu;
  std::unique_ptr<Win32CustomFileSource> customFiles_;
  std::unique_ptr<CustomTextStore> customTexts_;
  std::unique_ptr<TfrmTag> frmTag_;
  std::unique_ptr<InputBox> inputBox_;
};

}  // namespace mirvane::win
