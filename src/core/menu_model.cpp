// Portable model of a popup menu.
#include "core/menu_model.h"

#include "core/sjis.h"

namespace mirvane {
namespace {

MenuItem& Append(std::vector<MenuItem>& items, std::string_view caption, int tag, bool pastes) {
  MenuItem& item = items.emplace_back();
  item.caption = std::string(caption);
  item.tag = tag;
  item.pastes = pastes;
  // Taken after the new item is in place, so the first one gets index 0.
  item.index = static_cast<int>(items.size()) - 1;
  return item;
}

}  // namespace

std::string CutCaption(std::string_view text, int maxMenuLen) {
  // A negative limit is raised to 0 before the conversion, which would otherwise turn -1 into a
  // huge size and keep the whole text.
  return std::string(sjis::CutBytes(text, maxMenuLen < 0 ? 0 : static_cast<std::size_t>(maxMenuLen)));
}

MenuItem& MenuItem::AddChild(std::string_view childCaption, int childTag, bool childPastes) {
  return Append(children, childCaption, childTag, childPastes);
}

MenuItem& MenuModel::Add(std::string_view caption, int tag, bool pastes) {
  return Append(items_, caption, tag, pastes);
}

}  // namespace mirvane
