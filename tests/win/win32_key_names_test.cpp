// Key names from the keyboard layout.
#include "platform/win32_key_names.h"

#include <windows.h>
#include <gtest/gtest.h>

#include "core/settings/shortcut.h"

namespace mirvane::win {
namespace {

TEST(Win32KeyNamesTest, NamesComeFromTheLayoutAndFeedTheTextForm) {
  const Win32KeyNames names;
  EXPECT_EQ(names.LayoutKeyName('A'), "A");
  EXPECT_EQ(names.LayoutKeyName(0xFF), "");  // no scan code
  const std::string slash = names.LayoutKeyName(VK_OEM_2);
  ASSERT_EQ(slash.size(), 1u);
  // A key the fixed table does not name goes through the layout both ways.
  const Shortcut shortcut = TextToShortcut("Ctrl+" + slash, names);
  EXPECT_TRUE(shortcut.ctrl);
  EXPECT_NE(shortcut.key, 0);
  EXPECT_EQ(ShortcutToText(shortcut, names), "Ctrl+" + slash);
}

}  // namespace
}  // namespace mirvane::win
