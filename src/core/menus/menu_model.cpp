// Portable model of a popup menu.
#include "core/menus/menu_model.h"

#include "core/text/sjis.h"

namespace mirvane {
namespace {

// Both Add functions come through here. The returned reference points into the vector, so the next
// append to the same vector may leave it dangling.
MenuItem& Append(std::vector<MenuItem>& items, std::string_view caption, int tag, bool pastes) {
  MenuItem& item = items.emplace_back();
  item.caption = std::string(caption);
  item.tag = tag;
  item.pastes = pastes;
  item.index = static_cast<int>(items.size()) - 1;
  return item;
}

}  // namespace

std::string CutCaption(std::string_view text, int maxMenuLen) {
  // A negative limit must become 0 before the cast, or it would turn into a huge size and keep the
  // whole text.
  return std::string(sjis::CutBytes(text, maxMenuLen < 0 ? 0 : static_cast<std::size_t>(maxMenuLen)));
}

MenuItem& MenuItem::AddChild(std::string_view childCaption, int childTag, bool childPastes) {
  return Append(children, childCaption, childTag, childPastes);
}

MenuItem& MenuModel::Add(std::string_view caption, int tag, bool pastes) {
  return Append(items_, caption, tag, pastes);
}

int PasteCommands::Add(const MenuItem& item) {
  const long long id = static_cast<long long>(firstId_) + static_cast<long long>(choices_.size());
  // Nothing is stored when the numbers run out, so choices_ stays in step with the numbers handed
  // out.
  if (id > lastId_) return 0;
  choices_.push_back(PasteChoice{item.tag, item.index});
  return static_cast<int>(id);
}

std::optional<PasteChoice> PasteCommands::Find(int id) const {
  if (id < firstId_) return std::nullopt;
  // With firstId 100, id 102 gives offset 2, the third item added.
  const auto offset = static_cast<std::size_t>(static_cast<long long>(id) - firstId_);
  if (offset >= choices_.size()) return std::nullopt;
  return choices_[offset];
}

}  // namespace mirvane
