// Portable model of a popup menu: the tree the Windows side turns into a real menu.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mirvane {

// Tags of pasteable items; custom entries carry their group number 1 to 30.
inline constexpr int kTagTextHistory = 99;
inline constexpr int kTagSavedTexts = 100;
inline constexpr int kTagGraphicHistory = 101;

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

}  // namespace mirvane
