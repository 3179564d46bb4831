// Shortcut text form: key names, writing, reading and the hot key collision rule.
#include "core/settings/shortcut.h"

#include "core/text/sjis.h"

namespace mirvane {
namespace {

constexpr const char* kNavigationNames[] = {"Space", "PgUp", "PgDn",  "End", "Home",
                                            "Left",  "Up",   "Right", "Down"};  // codes 32..40

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Case folds single-byte letters only: the trail byte of a double-byte
// character may look like a letter and must still match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t n = sjis::CharLength(a, i);
    if (n != sjis::CharLength(b, i)) return false;
    if (n == 1) {
      if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    } else if (a.substr(i, n) != b.substr(i, n)) {
      return false;
    }
    i += n;
  }
  return true;
}

// Prefixes are plain ASCII, so a match starting at a character boundary never
// ends inside a double-byte character.
bool StripPrefix(std::string_view& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (AsciiUpper(text[i]) != AsciiUpper(prefix[i])) return false;
  text.remove_prefix(prefix.size());
  return true;
}

}  // namespace

std::string KeyName(std::uint8_t key, const KeyNames& names) {
  switch (key) {
    case 8:
      return "BkSp";
    case 9:
      return "Tab";
    case 13:
      return "Enter";
    case 27:
      return "Esc";
    case 45:
      return "Ins";
    case 46:
      return "Del";
  }
  if (key >= 32 && key <= 40) return kNavigationNames[key - 32];
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return std::string(1, static_cast<char>(key));
  // The numeric keypad digits share the main digits' names, so they read
  // back as the main digit keys.
  if (key >= 96 && key <= 105) return std::string(1, static_cast<char>('0' + key - 96));
  if (key >= 112 && key <= 135) return "F" + std::to_string(key - 111);
  if (key < 8) return {};
  std::string layout = names.LayoutKeyName(key);
  if (layout.empty() || sjis::CharLength(layout, 0) != layout.size()) return {};
  return layout;
}

std::string ShortcutToText(const Shortcut& shortcut, const KeyNames& names) {
  const std::string name = KeyName(shortcut.key, names);
  if (name.empty()) return {};
  std::string text;
  if (shortcut.shift) text += "Shift+";
  if (shortcut.ctrl) text += "Ctrl+";
  if (shortcut.alt) text += "Alt+";
  return text + name;
}

Shortcut TextToShortcut(std::string_view text, const KeyNames& names) {
  Shortcut result;
  for (;;) {
    if (StripPrefix(text, "Shift+")) {
      result.shift = true;
    } else if (StripPrefix(text, "Ctrl+")) {
      result.ctrl = true;
    } else if (text.size() > 1 && StripPrefix(text, "^")) {
      // A "^" with nothing after it is the key itself: the Japanese layout
      // names a key "^", and "Alt+^" must not read back as no key at all.
      result.ctrl = true;
    } else if (StripPrefix(text, "Alt+")) {
      result.alt = true;
    } else {
      break;
    }
  }
  if (text.empty()) return {};
  for (unsigned key = 8; key <= 255; ++key) {
    const std::string name = KeyName(static_cast<std::uint8_t>(key), names);
    if (!name.empty() && EqualsIgnoringCase(name, text)) {
      result.key = static_cast<std::uint8_t>(key);
      return result;
    }
  }
  return {};
}

unsigned HotKeyModifiers(const Shortcut& shortcut) {
  unsigned flags = 0;
  if (shortcut.ctrl) flags |= kModControl;
  if (shortcut.alt) flags |= kModAlt;
  if (shortcut.shift) flags |= kModShift;
  return flags;
}

bool HotKeysCollide(const Shortcut& active, const Shortcut& popupR, const Shortcut& popupS) {
  return HotKeysCollide({active, popupR, popupS});
}

bool HotKeysCollide(std::initializer_list<Shortcut> keys) {
  for (auto a = keys.begin(); a != keys.end(); ++a) {
    for (auto b = a + 1; b != keys.end(); ++b) {
      if (!a->IsEmpty() && *a == *b) return true;
    }
  }
  return false;
}

}  // namespace mirvane
