// Hot key shortcuts and their stored text form ("Shift+Ctrl+Alt+" and a key name).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace mirvane {

// A virtual-key code (8..255) with modifiers; key 0 is the empty shortcut.
struct Shortcut {
  std::uint8_t key = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  bool IsEmpty() const { return key == 0; }
  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

// The keyboard layout's name for a virtual-key code, as the platform gives
// it; only names of exactly one character are used.
class KeyNames {
 public:
  virtual ~KeyNames() = default;
  virtual std::string LayoutKeyName(std::uint8_t virtualKey) const = 0;
};

// The name a key code is written with, or empty when it has none.
std::string KeyName(std::uint8_t key, const KeyNames& names);

// "Shift+", "Ctrl+", "Alt+" in that order, then the key name. A key without
// a name, and the empty shortcut, give the empty text.
std::string ShortcutToText(const Shortcut& shortcut, const KeyNames& names);

// Prefixes "Shift+", "Ctrl+" or "^", "Alt+" in any order and case, then a key
// name in any case. A text naming no key gives the empty shortcut.
Shortcut TextToShortcut(std::string_view text, const KeyNames& names);

// Modifier flags for RegisterHotKey.
inline constexpr unsigned kModAlt = 0x1;
inline constexpr unsigned kModControl = 0x2;
inline constexpr unsigned kModShift = 0x4;
unsigned HotKeyModifiers(const Shortcut& shortcut);

// The hot key dialog refuses its input when two of the three controls (Active,
// PopupR, PopupS) hold the same non-empty shortcut. The shortcuts are compared as
// the controls hold them, not as their texts read back: Alt+keypad 1 is written
// "Alt+Num 1" but reads back as Alt+1, and is another key.
bool HotKeysCollide(const Shortcut& active, const Shortcut& popupR, const Shortcut& popupS);
// The same over any number of hot keys (the search window's too).
bool HotKeysCollide(std::initializer_list<Shortcut> keys);

}  // namespace mirvane
