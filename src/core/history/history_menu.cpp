// The content of the history popup menu and the custom popup menu.
#include "core/history/history_menu.h"

#include <algorithm>

namespace mirvane {
namespace {

// Fills a popup menu as captioned sections of tagged entries, then hands the remaining groups to
// the caller's builder, whose result decides whether the menu is shown.
template <typename Entry, typename CaptionOf>
void AddSection(MenuModel& menu, std::string_view caption, int tag, std::span<const Entry> entries,
                int maxCount, CaptionOf&& captionOf) {
  MenuItem& section = menu.Add(caption);
  // A negative maxCount is raised to 0 before the cast, which would otherwise turn it into a huge
  // size and lift the limit. With 5 entries and a maxCount of 3 the first 3 are added; with none
  // the section stays in the menu, disabled.
  const std::size_t n = std::min(entries.size(), static_cast<std::size_t>(std::max(maxCount, 0)));
  section.enabled = n > 0;
  for (std::size_t i = 0; i < n; ++i) section.AddChild(captionOf(entries[i]), tag, true);
}

}  // namespace

std::string GraphicCaption(const GraphicMenuEntry& entry, int maxMenuLen) {
  return "[" + entry.TypeCode + "]" + CutCaption(entry.Title, maxMenuLen) + "<" +
         std::to_string(entry.Width) + "×" + std::to_string(entry.Height) + ">";
}

bool BuildHistoryMenu(PopupKind kind, const HistoryMenuInput& input, MenuModel& menu,
                      const CustomMenuBuilder& buildCustomMenu) {
  menu.Clear();
  if (kind == PopupKind::Custom) return buildCustomMenu(menu);

  const auto textCaption = [&](const std::string& line) { return CutCaption(line, input.MaxmnuLen); };
  AddSection(menu, "クリップテキストの履歴", kTagTextHistory, input.textHistory, input.MaxMCnt, textCaption);
  AddSection(menu, "保存テキストの履歴", kTagSavedTexts, input.savedTexts, input.MaxMCnt, textCaption);
  AddSection(menu, "クリップグラフィックの履歴", kTagGraphicHistory, input.graphicHistory, input.MaxMCnt,
             [&](const GraphicMenuEntry& e) { return GraphicCaption(e, input.MaxmnuLen); });
  // Without RireAdd the builder is not called, so an unusable custom text file cannot keep the
  // history menu from being shown.
  if (!input.RireAdd) return true;
  menu.Add("-");
  return buildCustomMenu(menu);
}

void AppendSearchItem(MenuModel& menu) {
  menu.Add("-");
  menu.Add("検索(&F)...", kTagSearch, true);
}

}  // namespace mirvane
