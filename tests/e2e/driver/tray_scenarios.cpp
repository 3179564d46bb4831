// The tray icon: its menu, its clicks, the pause and the exit, driven through Wine's notification area.
#include <windows.h>

#include <string>

#include "app/main_window_ids.h"
#include "harness.h"

namespace mirvane::e2e {

namespace {

using namespace win;  // the control identifiers

// "#32768" is the window class that Windows itself gives to menus.
HWND MenuWindow(DWORD pid) { return FindTopWindow(L"#32768", pid); }

HWND WaitForMenuWindow(DWORD pid, std::string_view what) {
  HWND menu = nullptr;
  WaitFor([&] { return (menu = MenuWindow(pid)) != nullptr; }, 5000, what);
  return menu;
}

void WaitForNoMenu(DWORD pid) {
  WaitFor([&] { return MenuWindow(pid) == nullptr; }, 5000, "the menu to close");
}

// A key typed into an open menu, with time for the menu to follow it.
void Press(WORD vk) {
  SendKeys({vk});
  Sleep(150);
}

int Rows(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

// The row count is tested first so that row 0 is not asked of an empty list. The text must differ
// from the one already on top, or the wait would succeed before the new copy arrives.
void CopyAndWait(const RunningProgram& app, std::string_view text) {
  PutClipboardText(text);
  WaitFor([&] { return Rows(app.List(kIdLstClip)) > 0 && ListBoxRow(app.List(kIdLstClip), 0) == text; }, 5000,
          "\"" + std::string(text) + "\" at the top of the text history");
}

}  // namespace

MIRVANE_SCENARIO(tray_menu_pauses_and_ends_the_program) {
  DeleteSettingsKey();
  WriteSetting("Option", "GraClip", "1");
  RunningProgram app(programPath);
  Step("the icon is added at start");
  const POINT icon = WaitForTrayIcon();
  Check(TrayIcons().size() == 1, "the tray shows " + std::to_string(TrayIcons().size()) + " icons");
  // Puts exactly one row in the history, the count that the check during the pause compares with.
  CopyAndWait(app, "監視中の文字列");

  Step("a right press opens the tray menu at the cursor");
  RightPressOnTrayIcon(app.Pid(), icon);
  const HWND menu = WaitForMenuWindow(app.Pid(), "the tray menu");
  RECT r;
  GetWindowRect(menu, &r);
  // The tolerance is 40 pixels each way: with the icon at x = 1000, a left edge from 960 to 1040
  // passes.
  Check(std::abs(r.left - icon.x) <= 40 && std::abs(r.top - icon.y) <= 40,
        "the tray menu opened at " + std::to_string(r.left) + "," + std::to_string(r.top));

  Step("the pause item (the seventh) stops the capture");
  // The menu opens with nothing selected, so the first Down selects the first item and the seventh
  // press reaches the seventh. An item added above the pause would change this count.
  for (int i = 0; i < 7; ++i) Press(VK_DOWN);
  Press(VK_RETURN);
  WaitForNoMenu(app.Pid());
  PutClipboardText("停止中の文字列");
  // A capture that must not happen cannot be waited for, so it gets a fixed second to show itself.
  Sleep(1000);
  Check(Rows(app.List(kIdLstClip)) == 1,
        "a text was captured while paused: " + Joined(ListBoxRows(app.List(kIdLstClip))));

  Step("\"常駐しないで終了する\", the last item, saves and ends the program");
  RightPressOnTrayIcon(app.Pid(), icon);
  WaitForMenuWindow(app.Pid(), "the tray menu again");
  // With nothing selected yet, Up wraps round to the last item, however many the menu has.
  Press(VK_UP);
  Press(VK_RETURN);
  const DWORD code = app.program.WaitForExit(20000);
  Check(code == 0, "the program ended with exit code " + std::to_string(code));
  WaitFor([&] { return TrayIcons().empty(); }, 5000, "the icon to leave the tray");
  std::string stop;
  // Read after the process has ended, because the exit does the saving. The pause is saved as
  // well, and the file below holds the first text without the one copied during the pause.
  Check(ReadSetting("Option", "ClipViewStop", stop) && stop == "1", "ClipViewStop after the exit: " + stop);
  const std::wstring history = FolderOf(programPath) + L"History\\HsTxt001.dat";
  Check(FileExists(history) && ReadWholeFile(history) == "監視中の文字列",
        "the text history was not saved: " + (FileExists(history) ? ReadWholeFile(history) : "no file"));
}

MIRVANE_SCENARIO(tray_click_opens_the_history_menu_and_double_click_the_window) {
  DeleteSettingsKey();
  RunningProgram app(programPath);
  const POINT icon = WaitForTrayIcon();
  CopyAndWait(app, "履歴の文字列");
  // Closing hides the window while the program runs on. It has to be hidden so that the checks
  // below can tell whether a click brought it up.
  PostMessageW(app.main, WM_CLOSE, 0, 0);
  WaitFor([&] { return !IsWindowVisible(app.main); }, 5000, "the window to hide");

  Step("a single click opens the history menu at the mouse cursor");
  ClickAt(icon);
  const HWND menu = WaitForMenuWindow(app.Pid(), "the history menu");
  RECT r;
  GetWindowRect(menu, &r);
  Check(std::abs(r.left - icon.x) <= 40 && std::abs(r.top - icon.y) <= 40,
        "the history menu opened at " + std::to_string(r.left) + "," + std::to_string(r.top));
  Check(!IsWindowVisible(app.main), "the click opened the window as well");
  Press(VK_ESCAPE);
  WaitForNoMenu(app.Pid());

  Step("a double click opens the window and no menu");
  // Lets the double-click time run out after the earlier click, so that it cannot pair with the
  // first click of the double click.
  Sleep(static_cast<int>(GetDoubleClickTime()) + 100);
  DoubleClickAt(icon);
  WaitFor([&] { return IsWindowVisible(app.main) != FALSE; }, 5000, "the window to show");
  // A menu for a single click may be held back until the double-click time is over, so the watch
  // outlasts it: with 500 ms it goes on for one second.
  const ULONGLONG end = GetTickCount64() + GetDoubleClickTime() + 500;
  while (GetTickCount64() < end) {
    Check(MenuWindow(app.Pid()) == nullptr, "the double click opened a menu too");
    Sleep(50);
  }
  app.Exit();
}

}  // namespace mirvane::e2e
