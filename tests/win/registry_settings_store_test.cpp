// The registry settings store under a throwaway key of the current user.
#include "platform/registry_settings_store.h"

#include <gtest/gtest.h>

#include <string>

#include "core/platform_error.h"

namespace mirvane::win {
namespace {

// The key path holds the process id, so test runs side by side do not share a key. It is deleted
// before and after each test, and a delete that finds nothing is ignored.
class RegistrySettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keyPath_ = L"Software\\MirvaneTest\\Store" + std::to_wstring(GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, keyPath_.c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, keyPath_.c_str()); }

  std::wstring keyPath_;
};

TEST_F(RegistrySettingsStoreTest, OpeningCreatesTheKey) {
  RegistrySettingsStore store(keyPath_);
  HKEY key = nullptr;
  // RegOpenKeyExW does not create a key, and SetUp has deleted this one, so success means the
  // constructor made it.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistrySettingsStoreTest, TextsReadBackByteForByteThroughANewStore) {
  // "ソ" and "表" end in 0x5C, the byte of "\".
  const std::string values[] = {"ソフト表示", "", "C:\\Program Files\\表\\", "ALT+A", "ＭＳ Ｐゴシック"};
  {
    // This store is gone before the next one reads, so the values must come from the registry and
    // not from anything kept in the object.
    RegistrySettingsStore store(keyPath_);
    for (std::size_t i = 0; i < std::size(values); ++i)
      store.WriteString("Option", "V" + std::to_string(i), values[i]);
  }
  RegistrySettingsStore store(keyPath_);
  for (std::size_t i = 0; i < std::size(values); ++i) {
    const auto read = store.ReadString("Option", "V" + std::to_string(i));
    ASSERT_TRUE(read.has_value()) << i;
    EXPECT_EQ(*read, values[i]) << i;
  }
}

// A path setting that code page 932 cannot spell ("AutoDir" under a user folder "José")
// reads in escaped and is written back from UTF-16 as it was.
TEST_F(RegistrySettingsStoreTest, AValueCodePage932CannotSpellIsKeptExactly) {
  const std::wstring value = L"C:\\Users\\Jos\u00E9\\\U0001F600";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (keyPath_ + L"\\Option").c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Written with the plain API so that the store first meets the value when reading. The size is
  // in bytes and counts the terminator: 16 UTF-16 units, two of them for the last character, plus
  // one make 34 bytes.
  RegSetValueExW(key, L"AutoDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  {
    RegistrySettingsStore store(keyPath_);
    const auto read = store.ReadString("Option", "AutoDir");
    ASSERT_TRUE(read.has_value());
    // Stored under another name, so the check below sees what WriteString produced and not the
    // original value.
    store.WriteString("Option", "Copy", *read);
  }
  wchar_t text[64];
  DWORD size = sizeof text;
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, (keyPath_ + L"\\Option").c_str(), L"Copy", RRF_RT_REG_SZ, nullptr,
                         text, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(text), value);
}

TEST_F(RegistrySettingsStoreTest, StoresEachSectionAsASubkeyOfStringValues) {
  RegistrySettingsStore store(keyPath_);
  store.WriteString("Postin", "Left", "-12");
  wchar_t text[16];
  DWORD size = sizeof text;
  DWORD type = 0;
  // RRF_RT_ANY accepts whatever type is there, which leaves the type to be checked below.
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, (keyPath_ + L"\\Postin").c_str(), L"Left", RRF_RT_ANY, &type,
                         text, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(std::wstring(text), L"-12");
}

TEST_F(RegistrySettingsStoreTest, MissingValuesAndOtherTypesReadAsMissing) {
  RegistrySettingsStore store(keyPath_);
  EXPECT_EQ(store.ReadString("NoSection", "Left"), std::nullopt);
  // Creates the section, so the next read fails for want of the value and not of the key.
  store.WriteString("Option", "MaxTCnt", "50");
  EXPECT_EQ(store.ReadString("Option", "NoValue"), std::nullopt);

  const DWORD number = 30;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (keyPath_ + L"\\Option").c_str(), L"MaxGCnt", REG_DWORD,
                            &number, sizeof number),
            ERROR_SUCCESS);
  // A number is not turned into text: the answer is nothing, not "30".
  EXPECT_EQ(store.ReadString("Option", "MaxGCnt"), std::nullopt);
}

TEST_F(RegistrySettingsStoreTest, AValueWithoutItsTerminatorStillReads) {
  RegistrySettingsStore store(keyPath_);
  store.WriteString("Font", "Name", "");
  // Two characters in four bytes with no zero after them. A reader that always dropped the last
  // unit as the terminator would return "表" alone.
  const wchar_t unterminated[] = {L'表', L'x'};
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (keyPath_ + L"\\Font").c_str(), L"Name", REG_SZ, unterminated,
                            sizeof unterminated),
            ERROR_SUCCESS);
  EXPECT_EQ(store.ReadString("Font", "Name"), std::optional<std::string>("表x"));
}

TEST_F(RegistrySettingsStoreTest, ARefusedWriteRaisesThePlatformError) {
  RegistrySettingsStore store(keyPath_);
  // Key names are limited to 255 characters.
  const std::string longSection(300, 'S');
  // Caught by hand so that the text can be checked too. A section becomes a key name, and 300
  // characters exceed the limit, so the write has to fail.
  try {
    store.WriteString(longSection, "Left", "0");
    FAIL() << "no error";
  } catch (const PlatformError& e) {
    EXPECT_STRNE(e.what(), "");
  }
}

}  // namespace
}  // namespace mirvane::win
