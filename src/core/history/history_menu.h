// The content of the history popup menu and the custom popup menu.
#pragma once

#include <functional>
#include <span>
#include <string>

#include "core/menus/menu_model.h"

namespace mirvane {

enum class PopupKind { History, Custom };

struct GraphicMenuEntry {
  std::string TypeCode;  // "B" bitmap, "M" metafile
  std::string Title;     // the display line
  int Width = 0;
  int Height = 0;
};

struct HistoryMenuInput {
  std::span<const std::string> textHistory;  // display lines, newest first
  std::span<const std::string> savedTexts;
  std::span<const GraphicMenuEntry> graphicHistory;
  int MaxMCnt = 30;
  int MaxmnuLen = 40;
  bool RireAdd = true;
};

// Appends the custom groups to the menu; false when the custom text file is
// missing or unusable, which keeps the whole menu from being shown.
using CustomMenuBuilder = std::function<bool(MenuModel&)>;

// Rebuilds menu from nothing. The custom kind holds the custom groups alone;
// the history kind holds the three sections and, with RireAdd, a separator
// and the custom groups. True when the menu is to be shown.
bool BuildHistoryMenu(PopupKind kind, const HistoryMenuInput& input, MenuModel& menu,
                      const CustomMenuBuilder& buildCustomMenu);

// The history menu's last item, "検索(&F)...", after a separator: it comes after every section and
// group, so that theirs keep their places and keys.
void AppendSearchItem(MenuModel& menu);

// "[B]title<640×480>": only the title is cut to maxMenuLen bytes.
std::string GraphicCaption(const GraphicMenuEntry& entry, int maxMenuLen);

}  // namespace mirvane
