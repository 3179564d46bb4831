// The tray menu model, the tray image choice and the tray click actions.
#include "core/menus/tray_menu.h"

#include <string_view>

#include "core/text/sjis.h"

namespace mirvane {

namespace {

// The file name without its folder; a "\" that is a trail byte is no separator.
std::string FileNamePart(std::string_view path) {
  std::size_t start = 0;
  // Steps by whole characters, so the second byte of a double-byte character is never compared
  // with a separator. For "C:\a\b.txt" start moves to 2, 3 and then 5, which leaves "b.txt"; a
  // path ending in a separator gives an empty name.
  for (std::size_t i = 0; i < path.size(); i += sjis::CharLength(path, i)) {
    if (path[i] == '\\' || path[i] == '/' || path[i] == ':') start = i + 1;
  }
  return std::string(path.substr(start));
}

TrayMenuEntry Item(TrayCommand command, std::string caption) {
  TrayMenuEntry entry;
  entry.command = command;
  entry.caption = std::move(caption);
  return entry;
}

TrayMenuEntry Separator() { return Item(TrayCommand::None, "-"); }

}  // namespace

TrayImage TrayImageFor(const Settings& settings) {
  // The pause is tested first, so a paused monitor shows the stop image whatever GraClip says.
  if (settings.ClipViewStop) return TrayImage::ImaTrayStop;
  return settings.GraClip ? TrayImage::ImaTrayAll : TrayImage::ImaTrayTxt;
}

std::vector<TrayMenuEntry> TrayMenu(const Settings& settings, bool startsWithWindows) {
  TrayMenuEntry change = Item(TrayCommand::None, "カスタムテキストの切り替え");
  const char* const fileCaptions[] = {"標準（Mirvane.txt）", "カスタムファイル1", "カスタムファイル2",
                                      "カスタムファイル3"};
  for (int n = 0; n < 4; ++n) {
    TrayMenuEntry file = Item(TrayCommand::mnuTrayChFile, fileCaptions[n]);
    file.tag = n;
    file.radio = true;
    if (n > 0) {
      // Item 0 is the standard file and has no slot, so item n reads slot n - 1. An empty slot's
      // item stays in the list, hidden and with its placeholder caption, which keeps each tag
      // equal to its position.
      const std::string& slot = settings.GetUserFile[static_cast<std::size_t>(n - 1)];
      file.visible = !slot.empty();
      if (file.visible) file.caption = FileNamePart(slot);
    }
    // The check mark does not depend on visibility: when GetCusNo is 2 and that slot is empty, the
    // checked item is hidden and no visible item carries the mark.
    file.checked = settings.GetCusNo == n;
    change.children.push_back(std::move(file));
  }
  TrayMenuEntry clipView = Item(TrayCommand::mnuTrayClipView, "クリップボードの監視を中止");
  clipView.checked = settings.ClipViewStop;
  TrayMenuEntry startup = Item(TrayCommand::mnuTrayStartup, kStartWithWindowsCaption);
  startup.checked = startsWithWindows;

  std::vector<TrayMenuEntry> menu;
  menu.push_back(Item(TrayCommand::mnuTrayOpen, "ミルベインを開く"));
  menu.push_back(Item(TrayCommand::mnuTrayCusEdit, "カスタムテキストの編集..."));
  // The submenu is moved in complete; change is left empty of content and must not be used after
  // this.
  menu.push_back(std::move(change));
  menu.push_back(Separator());
  menu.push_back(Item(TrayCommand::mnuTrayHotKey, "ホットキーの設定..."));
  menu.push_back(Item(TrayCommand::mnuTrayOption, "オプション..."));
  menu.push_back(Item(TrayCommand::mnuTrayExclude, "除外するアプリケーション..."));
  menu.push_back(std::move(clipView));
  // Below the pause, so the items above keep their places and the last ones stay last.
  menu.push_back(std::move(startup));
  menu.push_back(Separator());
  menu.push_back(Item(TrayCommand::mnuTrayHelp, "ヘルプの表示\tF1"));
  menu.push_back(Separator());
  menu.push_back(Item(TrayCommand::mnuTrayCancel, "キャンセル"));
  menu.push_back(Item(TrayCommand::mnuTrayExit, "常駐しないで終了する"));
  return menu;
}

TrayAction TrayActionFor(std::int32_t code) {
  switch (code) {
    case 0:
      return TrayAction::OpenWindow;
    case 1:
      return TrayAction::HistoryMenu;
    case 2:
      return TrayAction::EditCustomText;
    case 3:
      return TrayAction::ToggleMonitoring;
    // Codes outside 0 to 3, negative ones included, do nothing.
    default:
      return TrayAction::None;
  }
}

std::string CustomFileOfItem(const Settings& settings, int number, const SettingsContext& context) {
  // Any number outside 1 to 3 falls through to the standard file, not only 0. A slot is returned
  // as it is stored, so an empty slot gives an empty name.
  if (number >= 1 && number <= 3) return settings.GetUserFile[static_cast<std::size_t>(number - 1)];
  return StandardCustomTextFile(context);
}

}  // namespace mirvane
