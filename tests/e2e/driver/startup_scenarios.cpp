// Scenarios of the program's life: start, a second start, the end of the session.
#include "harness.h"

namespace mirvane::e2e {

namespace {
constexpr wchar_t kMainClass[] = L"TfrmMirva";

// Ends the session the way a logoff does.
void EndSession() {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  wchar_t cmd[] = L"wineboot.exe --end-session";
  if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    Fail("could not run wineboot --end-session");
  }
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}
}  // namespace

MIRVANE_SCENARIO(single_instance_and_end_session) {
  DeleteSettingsKey();
  WriteStandardCustomFile(programPath);

  Step("the first start shows the main window");
  Program first(programPath);
  first.Start();
  HWND main = WaitForTopWindow(kMainClass, first.ProcessId(), 20000, "the main window");
  WaitFor([&] { return WindowText(main) == "ミルベイン"; }, 5000,
          "the caption ミルベイン, saw " + WindowText(main));

  Step("a second start says it already runs and ends with exit code 0");
  Program second(programPath);
  second.Start();
  HWND box = WaitForTopWindow(L"#32770", second.ProcessId(), 20000, "the message box of the second start");
  const std::string message = MessageBoxMessage(box);
  Check(message == "「ミルベイン」は既に起動しています。", "message box text was: " + message);
  Check(FindTopWindow(kMainClass, second.ProcessId(), false) == nullptr,
        "the second start created a main window");
  PressMessageBoxButton(box, IDOK);
  const DWORD secondCode = second.WaitForExit(10000);
  Check(secondCode == 0, "the second start ended with exit code " + std::to_string(secondCode));

  Step("the first instance keeps running undisturbed");
  Check(first.Running(), "the first instance ended");
  Check(IsWindow(main) && IsWindowVisible(main), "the main window of the first instance went away");
  Check(WindowText(main) == "ミルベイン", "the caption changed to " + WindowText(main));

  Step("the end of the session ends the first instance");
  EndSession();
  const DWORD firstCode = first.WaitForExit(20000);
  Check(firstCode == 0, "the first instance ended with exit code " + std::to_string(firstCode));
}

}  // namespace mirvane::e2e
