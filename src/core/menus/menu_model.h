// Portable model of a popup menu: the tree the Windows side turns into a real menu.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mirvane {

// Tags of pasteable items; custom entries carry their group number 1 to 30.
inline constexpr int kTagTextHistory = 99;
inline constexpr int kTagSavedTexts = 100;
inline constexpr int kTagGraphicHistory = 101;
// The history menu's last item, which opens the search window instead of pasting.
inline constexpr int kTagSearch = 102;

struct MenuItem {
  std::string caption;  // code page 932 bytes, handed to the menu unchanged ("-" draws a separator)
  int tag = 0;
  bool enabled = true;
  bool pastes = false;  // choosing it runs PasteMenuItemClick
  int index = 0;        // position within the parent, from 0
  std::vector<MenuItem> children;

  // Appends a child and returns it. The reference lasts until the next child is added.
  MenuItem& AddChild(std::string_view childCaption, int childTag = 0, bool childPastes = false);
};

// The first maxMenuLen bytes of text (none when negative), cut with no regard
// to character boundaries: a double-byte character across the limit leaves its
// lead byte alone at the end.
std::string CutCaption(std::string_view text, int maxMenuLen);

class MenuModel {
 public:
  // Appends a top-level item. The reference lasts until the next top-level item is added.
  MenuItem& Add(std::string_view caption, int tag = 0, bool pastes = false);
  void Clear() { items_.clear(); }
  const std::vector<MenuItem>& Items() const { return items_; }
  bool Empty() const { return items_.empty(); }

 private:
  std::vector<MenuItem> items_;
};

// What a pasting item stands for: its tag and its index within its parent.
struct PasteChoice {
  int tag = 0;
  int index = 0;
  friend bool operator==(const PasteChoice&, const PasteChoice&) = default;
};

// The command numbers of a menu's pasting items: handed out from firstId upward
// in the order the items are added, and each number looked up again as the item
// it stands for. Any stored menu size works this way; nothing is packed into the
// number. Past lastId there are no numbers left and Add gives 0.
class PasteCommands {
 public:
  PasteCommands(int firstId, int lastId) : firstId_(firstId), lastId_(lastId) {}
  int Add(const MenuItem& item);
  std::optional<PasteChoice> Find(int id) const;

 private:
  int firstId_;
  int lastId_;
  std::vector<PasteChoice> choices_;
};

}  // namespace mirvane
