// Scenarios of the program's life: start, a second start, the end of the session.
#include <process.h>

#include <atomic>

#include "harness.h"

#include "app/main_window_ids.h"
#include "ui/handles.h"
#include "ui/text.h"
#include "ui/win_error.h"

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

namespace {
// Whether the program holds a hot key: another program cannot register it then.
bool HotKeyHeld(UINT modifiers, UINT key) {
  if (RegisterHotKey(nullptr, 0x5A5A, modifiers, key)) {
    UnregisterHotKey(nullptr, 0x5A5A);
    return false;
  }
  return true;
}

std::string Setting(std::string_view section, std::string_view name) {
  std::string value;
  ReadSetting(section, name, value);
  return value;
}

// Started and its start complete, shown or not.
HWND StartedWindow(Program& program) {
  program.Start();
  HWND main = nullptr;
  WaitFor([&] { return (main = FindTopWindow(kMainClass, program.ProcessId(), false)) != nullptr; }, 20000,
          "the main window");
  WaitFor([&] { return WindowText(main) == "ミルベイン"; }, 10000, "the start to complete");
  return main;
}

// The hidden main menu's "常駐しないで終了"; the other scenarios leave through the tray menu.
void ExitProgram(Program& program, HWND main) {
  PostMessageW(main, WM_COMMAND, win::kMnuAppExit, 0);
  const DWORD code = program.WaitForExit(20000);
  Check(code == 0, "the program ended with exit code " + std::to_string(code));
}
}  // namespace

MIRVANE_SCENARIO(start_in_the_tray_keeps_the_window_maximized) {
  DeleteSettingsKey();
  WriteStandardCustomFile(programPath);
  WriteSetting("Option", "AppIcon", "1");
  WriteSetting("Postin", "WinState", "1");
  {
    Step("started in the tray and ended unseen, the window stays maximized");
    Program program(programPath);
    const HWND main = StartedWindow(program);
    // The window exists before its start-up has read the settings: exit only once it is done.
    WaitFor([] { return HotKeyHeld(MOD_ALT, 'C'); }, 5000, "the program to finish starting");
    Check(!IsWindowVisible(main), "the window shows at the start");
    ExitProgram(program, main);
    Check(Setting("Postin", "WinState") == "1", "WinState is " + Setting("Postin", "WinState"));
  }
  Step("opened with Alt+A, it shows maximized, and the exit keeps it so");
  Program program(programPath);
  const HWND main = StartedWindow(program);
  SendKeys({VK_MENU, 'A'});
  WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 5000, "the window to show");
  Check(IsZoomed(main), "the window shows restored");
  ExitProgram(program, main);
  Check(Setting("Postin", "WinState") == "1", "WinState is " + Setting("Postin", "WinState"));
}

namespace {
// A shell that is not ready: a window of the taskbar's class, found before the real one,
// that refuses every icon. Runs on a thread of its own, since the program's requests are
// sent to it and wait for the answer.
class RefusingTray {
 public:
  RefusingTray() {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &RefusingTray::Run, this, 0, nullptr));
    WaitForSingleObject(ready_, 10000);
    Check(window_ != nullptr, "could not make the refusing tray window");
  }
  ~RefusingTray() { Close(); }
  // The shell comes up: the window goes, and the broadcast every program hears then is sent.
  void Close() {
    if (!thread_) return;
    PostMessageW(window_, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    CloseHandle(ready_);
    thread_ = nullptr;
  }
  int Refused() const { return refused_; }

 private:
  static unsigned __stdcall Run(void* param) {
    auto* self = static_cast<RefusingTray*>(param);
    WNDCLASSW cls{};
    cls.lpfnWndProc = &RefusingTray::Proc;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.lpszClassName = L"Shell_TrayWnd";
    RegisterClassW(&cls);
    self->window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0,
                                    0, 0, nullptr, nullptr, cls.hInstance, nullptr);
    SetWindowLongPtrW(self->window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    SetEvent(self->ready_);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    UnregisterClassW(L"Shell_TrayWnd", cls.hInstance);
    return 0;
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<RefusingTray*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (m == WM_COPYDATA) {
      if (self) ++self->refused_;
      return FALSE;
    }
    if (m == WM_CLOSE) {
      DestroyWindow(h);
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProcW(h, m, w, l);
  }
  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  HWND window_ = nullptr;
  std::atomic<int> refused_{0};
};
}  // namespace

// Started before the shell (an early start at logon): the tray refuses the icon, the start
// goes on to its end, and the icon comes in with the shell's broadcast.
MIRVANE_SCENARIO(refused_tray_icon_does_not_stop_the_start) {
  DeleteSettingsKey();
  WriteStandardCustomFile(programPath);
  RefusingTray tray;
  Program program(programPath);
  Step("the tray refuses the icon; the start runs to its end all the same");
  const HWND main = StartedWindow(program);
  Check(tray.Refused() > 0, "the program never asked the refusing tray for its icon");
  Check(FindMessageBox(program.ProcessId()) == nullptr, "a message box shows: the start stopped at the icon");
  WaitFor([] { return HotKeyHeld(MOD_ALT, 'C'); }, 5000, "the program to hold Alt+C");

  Step("copies are captured");
  PutClipboardText("after a refused icon");
  WaitFor([&] { return ListBoxRow(GetDlgItem(main, win::kIdLstClip), 0) == "after a refused icon"; }, 5000,
          "the copy in the text history");

  Step("the shell comes up: the icon comes in with its broadcast");
  tray.Close();
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0, SMTO_ABORTIFHUNG, 5000,
                      &ignored);
  WaitForTrayIcon();
  ExitProgram(program, main);
}

// A session end that another program calls off leaves the program with its hot keys.
MIRVANE_SCENARIO(cancelled_session_end_keeps_the_hot_keys) {
  DeleteSettingsKey();
  WriteStandardCustomFile(programPath);
  Program program(programPath);
  const HWND main = StartedWindow(program);
  WaitFor([] { return HotKeyHeld(MOD_ALT, 'C'); }, 5000, "the program to hold Alt+C");
  Step("asked to end, the program saves and lets the hot keys go");
  DWORD_PTR answer = 0;
  Check(SendMessageTimeoutW(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &answer) != 0,
        "no answer to the end of the session");
  Check(answer == TRUE, "the program refused the end of the session");
  Check(!HotKeyHeld(MOD_ALT, 'C'), "the program still holds Alt+C after the query");
  Step("the end is called off: the hot keys come back and the program runs on");
  SendMessageTimeoutW(main, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &answer);
  WaitFor([] { return HotKeyHeld(MOD_ALT, 'C') && HotKeyHeld(MOD_ALT, 'A'); }, 5000,
          "the program to hold Alt+C and Alt+A again");
  Check(program.Running(), "the program ended");
  ExitProgram(program, main);
}

namespace {
// The end of the session asked from a thread of its own: a program that refuses may show a
// message box first, and the answer comes only when it is closed.
class SessionEndQuery {
 public:
  explicit SessionEndQuery(HWND main) : main_(main) {
    thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &SessionEndQuery::Run, this, 0, nullptr));
  }
  ~SessionEndQuery() {
    WaitForSingleObject(thread_, 30000);
    CloseHandle(thread_);
  }
  // TRUE or FALSE; fails when no answer comes.
  LRESULT Answer() {
    WaitFor([&] { return done_.load(); }, 20000, "the answer to the end of the session");
    Check(answered_, "no answer to the end of the session");
    return answer_;
  }

 private:
  static unsigned __stdcall Run(void* self) {
    auto* q = static_cast<SessionEndQuery*>(self);
    DWORD_PTR answer = 0;
    q->answered_ = SendMessageTimeoutW(q->main_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 20000,
                                       &answer) != 0;
    q->answer_ = static_cast<LRESULT>(answer);
    q->done_ = true;
    return 0;
  }
  HWND main_;
  HANDLE thread_ = nullptr;
  std::atomic<bool> done_{false};
  bool answered_ = false;
  LRESULT answer_ = 0;
};
}  // namespace

// A history that cannot be written stops the end of the session, and the program says why.
MIRVANE_SCENARIO(session_end_refused_only_with_the_reason) {
  DeleteSettingsKey();
  WriteStandardCustomFile(programPath);
  const std::wstring history = FolderOf(programPath) + L"History\\";
  CreateDirectoryW(history.c_str(), nullptr);
  WriteWholeFile(history + L"HsTxt001.dat", "old");
  Program program(programPath);
  const HWND main = StartedWindow(program);
  PutClipboardText("new");
  WaitFor([&] { return ListBoxRow(GetDlgItem(main, win::kIdLstClip), 0) == "new"; }, 5000, "new captured");

  Step("another program holds HsTxt001.dat: the program refuses and shows why");
  {
    // Held as a backup or an editor may hold it: not to be read, moved or replaced.
    win::UniqueFile held(CreateFileW((history + L"HsTxt001.dat").c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    Check(held.get() != INVALID_HANDLE_VALUE && held.get() != nullptr, "cannot hold HsTxt001.dat");
    SessionEndQuery query(main);
    const HWND box =
        WaitForTopWindow(L"#32770", program.ProcessId(), 10000, "the message box of the refusal");
    // The file holds an entry loaded at the start, so the save does not read it; replacing it
    // is what fails, and the system's reason for that varies (sharing, access).
    const std::string expected =
        "設定と履歴を保存できないため、Windows の終了を中止しました。\r\n\r\n"
        "履歴ファイル[" +
        win::Narrow(history) + "HsTxt001.dat]を書き込めません。\r\n";
    const std::string message = MessageBoxMessage(box);
    Check(message.size() > expected.size() && message.compare(0, expected.size(), expected) == 0,
          "the message reads: " + message);
    PressMessageBoxButton(box, IDOK);
    Check(query.Answer() == FALSE, "the program let the session end");
    WaitFor([] { return HotKeyHeld(MOD_ALT, 'C'); }, 5000, "the program to hold Alt+C again");

    Step("the exit command fails the same way: the error is shown and the program stays, hot keys and all");
    PostMessageW(main, WM_COMMAND, win::kMnuAppExit, 0);
    PressMessageBoxButton(
        WaitForTopWindow(L"#32770", program.ProcessId(), 10000, "the message box of the failed exit"), IDOK);
    WaitFor([] { return HotKeyHeld(MOD_ALT, 'C') && HotKeyHeld(MOD_ALT, 'A'); }, 5000,
            "the program to hold Alt+C and Alt+A after the failed exit");
  }
  Check(program.Running(), "the program ended");

  Step("the file is let go: the session ends with the history saved");
  {
    SessionEndQuery query(main);
    Check(query.Answer() == TRUE, "the program refused the end of the session");
  }
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &ignored);
  Check(program.WaitForExit(20000) == 0, "the program ended with an error");
  Check(ReadWholeFile(history + L"HsTxt001.dat") == "new", "HsTxt001.dat does not hold new");
  Check(ReadWholeFile(history + L"HsTxt002.dat") == "old", "HsTxt002.dat does not hold old");
}

}  // namespace mirvane::e2e
