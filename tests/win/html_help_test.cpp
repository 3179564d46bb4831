// The help: every context number the program opens has its page, a missing file is told, and the viewer
// opens.
#include "platform/html_help.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/application.h"
#include "ui/window.h"

namespace mirvane::win {
namespace {

// The message box a help request shows, read and closed from inside its own loop.
std::string shownMessage;
void CALLBACK CloseMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = FindWindowW(L"#32770", nullptr);
  if (!box) return;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t name[16]{};
    GetClassNameW(child, name, 16);
    if (_wcsicmp(name, L"Static") == 0) shownMessage += GetText(child);
  }
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

TEST(HtmlHelp, EveryContextTheProgramUsesHasAPage) {
  // The options tabs, the hot key dialog and the drop dialog.
  for (int context : {27, 50, 41, 45, 37, 49, 56, 30, 44}) {
    SCOPED_TRACE(context);
    ASSERT_NE(HelpTopicOf(context), nullptr);
    EXPECT_NE(std::wstring(HelpTopicOf(context)).find(L".html"), std::wstring::npos);
  }
  EXPECT_EQ(HelpTopicOf(12345), nullptr);
}

TEST(HtmlHelp, AMissingHelpFileIsToldWithItsPath) {
  Application::Initialize(GetModuleHandleW(nullptr));
  HtmlHelp help("C:\\no such folder\\Mirvane.chm");
  shownMessage.clear();
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, &CloseMessageBox);
  help.ShowContext(nullptr, 30);
  KillTimer(nullptr, timer);
  EXPECT_EQ(shownMessage, "ヘルプファイル[C:\\no such folder\\Mirvane.chm]がありません。");
  EXPECT_EQ(help.Window(), nullptr);
}

TEST(HtmlHelp, OpensTheBuiltHelpFileAtATopic) {
  std::string path = MIRVANE_HELP_FILE;
  for (char& c : path) c = c == '/' ? '\\' : c;
  HtmlHelp help(path);
  help.ShowContext(nullptr, 30);
  ASSERT_NE(help.Window(), nullptr);
  EXPECT_NE(GetText(help.Window()).find("ミルベイン ヘルプ"), std::string::npos) << GetText(help.Window());
}

}  // namespace
}  // namespace mirvane::win
