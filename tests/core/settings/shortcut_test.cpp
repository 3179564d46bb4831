// Shortcut text form: writing, reading, modifier flags and the collision rule.
#include "core/settings/shortcut.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace mirvane {

// Lets GoogleTest print a shortcut in failure messages. It stands outside the unnamed namespace so
// that lookup through the argument's type finds it. The key is printed as a number because some
// keys have no name.
void PrintTo(const Shortcut& s, std::ostream* os) {
  *os << (s.shift ? "Shift+" : "") << (s.ctrl ? "Ctrl+" : "") << (s.alt ? "Alt+" : "") << "key "
      << static_cast<int>(s.key);
}

namespace {

// A Japanese layout in miniature.
class FakeKeyNames : public KeyNames {
 public:
  // Stands in for the keyboard layout, so results do not depend on the machine running the tests.
  // A key not in the table gives an empty string.
  std::string LayoutKeyName(std::uint8_t key) const override {
    static const std::map<std::uint8_t, std::string> names = {
        {0x1C, "変換"},                                 // several characters: no name
        {0x6A, "Num *"},                                // several characters: no name
        {0xBA, ":"},        {0xDE, "^"}, {0xE1, "ア"},  // 83 41: its trail byte is "A"
        {0xE2, "\x83\x61"},                             // ヂ, trail byte "a"
    };
    const auto it = names.find(key);
    return it == names.end() ? std::string() : it->second;
  }
};

const FakeKeyNames kNames;

// Puts the key first and leaves modifiers off by default. Key(0) is therefore the empty shortcut.
Shortcut Key(std::uint8_t key, bool shift = false, bool ctrl = false, bool alt = false) {
  return {key, shift, ctrl, alt};
}

TEST(Shortcut, WrittenForm) {
  // Modifiers are written in the fixed order Shift, Ctrl, Alt. Keypad keys 96 to 105 become digits
  // (105 - 96 = 9), and function keys count from 112, so 135 is F24. A key without a usable name
  // gives an empty text even when modifiers are set, never a bare "Alt+".
  const struct {
    Shortcut shortcut;
    const char* text;
  } cases[] = {
      {Key('A', false, false, true), "Alt+A"},
      {Key('Q', true, true, true), "Shift+Ctrl+Alt+Q"},
      {Key('Q', false, true, true), "Ctrl+Alt+Q"},
      {Key('7', true), "Shift+7"},
      {Key(8), "BkSp"},
      {Key(9), "Tab"},
      {Key(13), "Enter"},
      {Key(27), "Esc"},
      {Key(32), "Space"},
      {Key(33), "PgUp"},
      {Key(34), "PgDn"},
      {Key(35), "End"},
      {Key(36), "Home"},
      {Key(37), "Left"},
      {Key(38), "Up"},
      {Key(39), "Right"},
      {Key(40), "Down"},
      {Key(45), "Ins"},
      {Key(46), "Del"},
      {Key(96, false, true), "Ctrl+0"},
      {Key(105), "9"},
      {Key(112), "F1"},
      {Key(135, false, false, true), "Alt+F24"},
      {Key(0xBA, false, false, true), "Alt+:"},
      {Key(0xE1), "ア"},
      {Key(0x1C, false, false, true), ""},
      {Key(0x6A), ""},
      {Key(0xFF), ""},
      {Key(0, true, true, true), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortcutToText(c.shortcut, kNames), c.text) << c.text;
}

TEST(Shortcut, ReadForm) {
  // Modifiers are read in any order and any case, and a repeated one counts once. A leading "^"
  // means Ctrl, but as the last character it is the key itself, so "^^" is Ctrl with that key. If
  // what remains names no key, the whole result is empty and modifiers already read are dropped.
  // Blanks are not skipped, so "Alt+ A" fails.
  const struct {
    const char* text;
    Shortcut shortcut;
  } cases[] = {
      {"ALT+A", Key('A', false, false, true)},
      {"alt+a", Key('A', false, false, true)},
      {"^C", Key('C', false, true)},
      {"Alt+^x", Key('X', false, true, true)},
      {"aLT+sHIFT+cTRL+del", Key(46, true, true, true)},
      {"Alt+Alt+F5", Key(116, false, false, true)},
      {"pgdn", Key(34)},
      {"f24", Key(135)},
      {"Ctrl+0", Key('0', false, true)},  // a keypad digit comes back as the main digit
      {"Alt+:", Key(0xBA, false, false, true)},
      {"Alt+^", Key(0xDE, false, false, true)},  // the "^" key itself, not a dangling Ctrl
      {"^^", Key(0xDE, false, true)},
      {"ア", Key(0xE1)},
      {"\x83\x61", Key(0xE2)},  // no case folding inside a double-byte character
      {"", Key(0)},
      {"Alt+", Key(0)},
      {"Shift+Ctrl+", Key(0)},
      {"Alt+Foo", Key(0)},
      {"Alt+変換", Key(0)},
      {"Num *", Key(0)},
      {"Alt+ A", Key(0)},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToShortcut(c.text, kNames), c.shortcut) << c.text;
}

TEST(Shortcut, EveryNamedKeyReadsBackAsWritten) {
  // The counter is wider than a byte on purpose: a std::uint8_t would wrap from 255 to 0 and the
  // loop would not end.
  for (unsigned key = 8; key <= 255; ++key) {
    for (unsigned mods = 0; mods < 8; ++mods) {
      // The low three bits of mods run through all eight modifier combinations: 5 is Shift with
      // Alt.
      const Shortcut s = Key(static_cast<std::uint8_t>(key), mods & 1, mods & 2, mods & 4);
      const std::string text = ShortcutToText(s, kNames);
      if (text.empty()) continue;
      Shortcut expected = s;
      // Keypad digits share their text with the main row, so they come back as main digits: key
      // 101 is written "5" and read as '5'.
      if (key >= 96 && key <= 105) expected.key = static_cast<std::uint8_t>('0' + key - 96);
      EXPECT_EQ(TextToShortcut(text, kNames), expected) << text;
    }
  }
}

TEST(Shortcut, RegisterHotKeyModifierFlags) {
  EXPECT_EQ(HotKeyModifiers(Key('A')), 0u);
  EXPECT_EQ(HotKeyModifiers(Key('A', false, false, true)), 1u);
  EXPECT_EQ(HotKeyModifiers(Key('A', false, true)), 2u);
  EXPECT_EQ(HotKeyModifiers(Key('A', true)), 4u);
  // The flags add up: Alt 1, Ctrl 2 and Shift 4 make 7. These are the values RegisterHotKey
  // expects, so they must not follow the order of the written form.
  EXPECT_EQ(HotKeyModifiers(Key('A', true, true, true)), 7u);
}

TEST(Shortcut, CollisionNeedsTwoNonEmptyControlsOfTheSameShortcut) {
  const Shortcut altA = Key('A', false, false, true), altC = Key('C', false, false, true);
  // 0x61 is the keypad 1. Both shortcuts are written "Alt+1", so collisions must be decided by key
  // code, not by text.
  const Shortcut alt1 = Key('1', false, false, true), altNum1 = Key(0x61, false, false, true);
  const Shortcut none;
  const struct {
    Shortcut active, popupR, popupS;
    bool collide;
  } cases[] = {
      {altA, altC, none, false},
      {altA, altC, Key('C', false, true, true), false},
      {altA, altA, none, true},
      {altA, none, altA, true},
      {none, altC, altC, true},
      {none, none, none, false},
      {Key('0', false, true), none, Key('0', false, true), true},
      // The keypad digit is a key of its own, though its text reads back as the digit.
      {altNum1, alt1, none, false},
      {none, altNum1, altNum1, true},
  };
  for (const auto& c : cases) {
    // The search window's key, unset, collides with nothing; set to any of them, it collides.
    EXPECT_EQ(HotKeysCollide({c.active, c.popupR, c.popupS, none}), c.collide);
    // The fourth key repeats popupR, so there is a collision whatever the row says. An empty
    // popupR is skipped because empty shortcuts do not collide.
    if (!c.popupR.IsEmpty()) EXPECT_TRUE(HotKeysCollide({c.active, c.popupR, c.popupS, c.popupR}));
    // The form with three arguments must give the same answer as the list with an unset fourth
    // key.
    EXPECT_EQ(HotKeysCollide(c.active, c.popupR, c.popupS), c.collide)
        << ShortcutToText(c.active, kNames) << " / " << ShortcutToText(c.popupR, kNames) << " / "
        << ShortcutToText(c.popupS, kNames);
  }
}

}  // namespace
}  // namespace mirvane
