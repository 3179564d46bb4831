// The Run value and Task Manager's mark read and written in a scratch registry tree.
#include "platform/run_entry_registry.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/handles.h"

namespace mirvane::win {
namespace {

class RunEntryRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    root_.reset(key);
  }
  void TearDown() override {
    root_.reset();
    RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
  }
  // Task Manager's mark as it writes it: the first byte, then the time it was turned off.
  void Mark(BYTE first) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root_.get(), kStartupApprovedKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const BYTE data[12] = {first, 0x1c, 0x9e, 0x33, 0x7a, 0x55, 0xd9, 0x01};
    RegSetValueExW(key, L"Mirvane", 0, REG_BINARY, data, sizeof data);
    RegCloseKey(key);
  }

  static constexpr wchar_t kScratch[] = L"Software\\MirvaneTests\\RunEntry";
  UniqueKey root_;
};

TEST_F(RunEntryRegistryTest, WritesReadsAndRemovesTheValueAndItsMark) {
  RunEntryRegistry registry(root_.get());
  EXPECT_FALSE(registry.Read().command);
  EXPECT_FALSE(registry.Read().approval);

  const std::u16string command = u"\"C:\\Users\\미르\\AppData\\Local\\Programs\\Mirvane\\Mirvane.exe\"";
  registry.Write(command);
  EXPECT_EQ(registry.Read().command, command);

  Mark(0x03);
  const RunEntry off = registry.Read();
  ASSERT_TRUE(off.approval);
  EXPECT_EQ(off.approval->size(), 12u);
  EXPECT_TRUE(DisabledByApproval(off.approval));

  // Turning it on here takes Task Manager's "off" away with it.
  registry.Write(command);
  EXPECT_FALSE(registry.Read().approval);

  Mark(0x02);
  registry.Remove();
  EXPECT_FALSE(registry.Read().command);
  EXPECT_FALSE(registry.Read().approval);
  registry.Remove();  // nothing left to remove is no failure
}

TEST_F(RunEntryRegistryTest, TheDeclinedValueIsKeptBesideTheSettings) {
  RunEntryRegistry registry(root_.get());
  EXPECT_EQ(registry.DeclinedCommand(), u"");
  registry.SetDeclinedCommand(u"\"D:\\Portable\\Mirvane.exe\"");
  EXPECT_EQ(registry.DeclinedCommand(), u"\"D:\\Portable\\Mirvane.exe\"");
}

}  // namespace
}  // namespace mirvane::win
