// The programs whose copies are never kept: the stored list as the user means it, and the look-up.
#include "core/history/excluded_apps.h"

#include <gtest/gtest.h>

#include "core/settings/settings.h"

namespace mirvane {
namespace {

TEST(ExcludedAppNames, KeepsFileNamesOnceEachInTheirOrder) {
  const struct {
    const char* stored;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {";; ;", {}},
      {"KeePass.exe", {"KeePass.exe"}},
      {" KeePass.exe ; ;keepass.EXE;Bitwarden.exe", {"KeePass.exe", "Bitwarden.exe"}},
      {"C:\\Program Files\\KeePass\\KeePass.exe;D:/tools/pw.exe", {"KeePass.exe", "pw.exe"}},
      {"C:\\Tools\\", {}},  // a folder names no program
      // "ソ" ends in byte 0x5C: it is a character, not a folder's end.
      {"C:\\ソフト\\ソフト.exe", {"ソフト.exe"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExcludedAppNames(c.stored), c.names) << c.stored;
    EXPECT_EQ(ExcludedAppNames(JoinExcludedAppNames(c.names)), c.names) << c.stored;
  }
}

TEST(ExcludedApps, MatchesTheOwnersFileNameWithoutCase) {
  const ExcludedApps apps("KeePass.exe;ソフト.exe");
  EXPECT_TRUE(apps.Contains("KeePass.exe"));
  EXPECT_TRUE(apps.Contains("C:\\Program Files\\KeePass Password Safe 2\\KEEPASS.EXE"));
  EXPECT_TRUE(apps.Contains("C:\\ソフト\\ソフト.exe"));
  EXPECT_FALSE(apps.Contains("C:\\KeePass.exe\\notepad.exe"));
  EXPECT_FALSE(apps.Contains("KeePass.exe.bak"));
  EXPECT_FALSE(apps.Contains(""));  // no owner found
  EXPECT_FALSE(ExcludedApps("").Contains("notepad.exe"));

  // The first start's list is in force at once.
  EXPECT_TRUE(ExcludedApps(kDefaultExcludedApps).Contains("C:\\Program Files\\Bitwarden\\Bitwarden.exe"));
}

TEST(ExcludedApps, AListOfThousandsIsOneLookUp) {
  std::string stored;
  for (int i = 0; i < 5000; ++i) stored += "tool" + std::to_string(i) + ".exe;";
  const ExcludedApps apps(stored);
  EXPECT_TRUE(apps.Contains("C:\\x\\TOOL4999.EXE"));
  EXPECT_FALSE(apps.Contains("tool5000.exe"));
  EXPECT_EQ(ExcludedAppNames(stored).size(), 5000u);
}

}  // namespace
}  // namespace mirvane
