// Starting with Windows from the options and the tray, a start from another folder, and the setup:
// a silent install, an update over the running copy and the uninstall, through the registry and files.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "app/main_window_ids.h"
#include "app/tray_popup.h"
#include "core/menus/tray_menu.h"
#include "dialogs/option_dialog.h"
#include "harness.h"
#include "platform/run_entry_registry.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {

using win::RunEntryRegistry;
using win::TfrmOption;

// This path lies below HKEY_CURRENT_USER, so the entry belongs to the current user. UninstallValue
// reads from it and RemoveInstall deletes the whole key.
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mirvane";

// The quotes keep a path with spaces together as one argument. Nothing is escaped, since a Windows
// file name cannot hold a quote character.
std::wstring Quoted(const std::wstring& path) { return L"\"" + path + L"\""; }

// A missing command becomes "(none)", so the result can go straight into a comparison or a failure
// message. Where a scenario needs the value to be absent, it tests the command itself instead.
std::wstring RunValue() {
  const RunEntry entry = RunEntryRegistry().Read();
  return entry.command ? win::WideOf(*entry.command) : L"(none)";
}

void SetRunValue(const std::wstring& command) { RunEntryRegistry().Write(win::U16Of(command)); }

// Task Manager's start-up tab turning the entry off: 0x03 and the time it was turned off.
void TurnOffInTaskManager() {
  // Creating rather than opening the key also works for a user whose registry has no such key yet.
  HKEY key = nullptr;
  Check(RegCreateKeyExW(HKEY_CURRENT_USER, win::kStartupApprovedKeyPath, 0, nullptr, 0, KEY_SET_VALUE,
                        nullptr, &key, nullptr) == ERROR_SUCCESS,
        "could not open StartupApproved\\Run");
  // Eight bytes are given and the language fills the other four with zero, so sizeof writes a
  // value of 12 bytes.
  const BYTE off[12] = {0x03, 0x1c, 0x9e, 0x33, 0x7a, 0x55, 0xd9, 0x01};
  RegSetValueExW(key, L"Mirvane", 0, REG_BINARY, off, sizeof off);
  RegCloseKey(key);
}

// Whatever a scenario leaves in the registry would make the next start ask about it.
struct RunEntryCleanUp {
  // Removing the entry on the way in as well means that a value left by an interrupted run cannot
  // affect the first start.
  RunEntryCleanUp() { RunEntryRegistry().Remove(); }
  ~RunEntryCleanUp() {
    // A destructor is noexcept by default: an exception leaving it would end the whole driver, so
    // a failed removal is swallowed.
    try {
      RunEntryRegistry().Remove();
    } catch (...) {
    }
  }
};

// The command is posted, not sent. The dialog is modal, so a sent message would come back only
// after the dialog had closed, and the wait for its window would never begin.
HWND OpenOptions(HWND main, DWORD pid) {
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(win::kMnuOptOption, 0), 0);
  return WaitForTopWindow(L"TfrmOption", pid, 5000, "the options dialog");
}

// BM_GETCHECK passes no pointers, so it can be sent to a control of another process.
bool StartupChecked(HWND dialog) {
  return SendMessageW(GetDlgItem(dialog, TfrmOption::chkStartup), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The wait ends on either outcome, the dialog hidden or a message box up. A box then fails the
// scenario with its own text instead of a bare timeout. The click is posted because its handler
// may open such a box and would hold a sent message until it closed.
void PressAndClose(HWND dialog, DWORD pid, int button) {
  PostMessageW(GetDlgItem(dialog, button), BM_CLICK, 0, 0);
  WaitFor([&] { return !IsWindowVisible(dialog) || FindMessageBox(pid) != nullptr; }, 5000,
          "the options dialog to close");
  if (HWND box = FindMessageBox(pid)) Fail("a message instead of closing: " + MessageBoxMessage(box));
  Sleep(300);  // the modal loop returns a moment after the window is hidden
}

// No message box comes within a while after the start.
void CheckNoQuestion(DWORD pid) {
  // Absence cannot be waited for, so this looks 20 times, 100 ms apart: about two seconds in which
  // a late question still counts.
  for (int i = 0; i < 20; ++i) {
    if (HWND box = FindMessageBox(pid)) Fail("a question at the start: " + MessageBoxMessage(box));
    Sleep(100);
  }
}

}  // namespace

MIRVANE_SCENARIO(start_with_windows_from_the_options_the_tray_and_a_new_folder) {
  // The settings are deleted here and not again between the starts below, so the "no" given in the
  // third start is still remembered in the fourth.
  DeleteSettingsKey();
  const RunEntryCleanUp cleanUp;
  const std::wstring ours = Quoted(programPath);
  {
    RunningProgram app(programPath);
    Step("the options' check item writes the Run value with the quoted path on OK");
    HWND dialog = OpenOptions(app.main, app.Pid());
    Check(!StartupChecked(dialog), "the check item is on without a Run value");
    PostMessageW(GetDlgItem(dialog, TfrmOption::chkStartup), BM_CLICK, 0, 0);
    PressAndClose(dialog, app.Pid(), TfrmOption::ButOK);
    Check(RunValue() == ours, "the Run value is " + win::Narrow(RunValue()));

    Step("turned off in Task Manager, it shows unchecked; checked again, the mark goes");
    // The mark leaves the Run value in place, so an unchecked item now shows that the dialog looks
    // at both.
    TurnOffInTaskManager();
    dialog = OpenOptions(app.main, app.Pid());
    Check(!StartupChecked(dialog), "the check item is on although Task Manager turned it off");
    PostMessageW(GetDlgItem(dialog, TfrmOption::chkStartup), BM_CLICK, 0, 0);
    PressAndClose(dialog, app.Pid(), TfrmOption::ButOK);
    Check(!RunEntryRegistry().Read().approval, "Task Manager's mark is still there");
    Check(RunValue() == ours, "the Run value is " + win::Narrow(RunValue()));

    Step("unchecked, OK removes the Run value");
    dialog = OpenOptions(app.main, app.Pid());
    Check(StartupChecked(dialog), "the check item is off with our Run value");
    PostMessageW(GetDlgItem(dialog, TfrmOption::chkStartup), BM_CLICK, 0, 0);
    PressAndClose(dialog, app.Pid(), TfrmOption::ButOK);
    Check(!RunEntryRegistry().Read().command, "the Run value is left: " + win::Narrow(RunValue()));

    Step("the tray menu's item switches it too");
    const int item = win::TrayCommandId(TrayCommand::mnuTrayStartup);
    // Sent, unlike the options command: the call returns after the handler has run, so the Run
    // value can be read at once without waiting. The command goes straight to the main window, and
    // no menu has to be opened.
    SendMessageW(app.main, WM_COMMAND, item, 0);
    Check(RunValue() == ours, "after the tray item the Run value is " + win::Narrow(RunValue()));
    SendMessageW(app.main, WM_COMMAND, item, 0);
    Check(!RunEntryRegistry().Read().command, "the tray item left the Run value");
    app.Exit();
  }

  Step("a Run value naming a program that is gone follows this one without a question");
  // The folder "moved away" is not created, so this value names a program that does not exist.
  // That is what separates this case from the next one, where the other copy is real.
  SetRunValue(Quoted(FolderOf(programPath) + L"moved away\\Mirvane.exe"));
  {
    RunningProgram app(programPath);
    // The value is polled because the program may correct it after its window is already there.
    WaitFor([&] { return RunValue() == ours; }, 5000, "the Run value to follow the program");
    CheckNoQuestion(app.Pid());
    app.Exit();
  }

  Step("one naming another copy that exists asks once; \"no\" keeps it and is remembered");
  // The folder name has a space and a character outside ASCII, so the path also tests the quoting
  // and the text conversion.
  const std::wstring otherFolder = FolderOf(programPath) + L"ZIP 版\\";
  CreateDirectoryW(otherFolder.c_str(), nullptr);
  // FALSE lets the copy replace one left by an earlier run. For the same reason an already
  // existing folder is no failure above.
  Check(CopyFileW(programPath.c_str(), (otherFolder + L"Mirvane.exe").c_str(), FALSE) != FALSE,
        "could not copy the program");
  const std::wstring other = Quoted(otherFolder + L"Mirvane.exe");
  SetRunValue(other);
  {
    RunningProgram app(programPath);
    HWND box = nullptr;
    // The lambda stores what it finds, so after the wait box holds the handle from the successful
    // poll.
    WaitFor([&] { return (box = FindMessageBox(app.Pid())) != nullptr; }, 10000,
            "the question about the Run value");
    const std::string question = MessageBoxMessage(box);
    Check(question.find("別の場所にあるミルベイン") != std::string::npos &&
              question.find(win::Narrow(otherFolder)) != std::string::npos,
          "the question reads: " + question);
    PressMessageBoxButton(box, IDNO);
    WaitFor([&] { return FindMessageBox(app.Pid()) == nullptr; }, 5000, "the question to close");
    Check(RunValue() == other, "\"no\" changed the Run value to " + win::Narrow(RunValue()));
    app.Exit();
  }
  {
    // The other copy still exists and the Run value still names it, so the conditions for the
    // question are met again and the remembered answer is what keeps it away.
    RunningProgram app(programPath);
    CheckNoQuestion(app.Pid());
    Check(RunValue() == other, "the Run value changed to " + win::Narrow(RunValue()));
    app.Exit();
  }
}

namespace {

// SHGetFolderPathW needs room for MAX_PATH characters and gives the path without a closing
// backslash, so the callers below add their own.
std::wstring KnownFolder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
  return path;
}

// Ends with a backslash so that file names can be appended directly. RemoveInstall has to cut it
// off again.
std::wstring InstallFolder() { return KnownFolder(CSIDL_LOCAL_APPDATA) + L"\\Programs\\Mirvane\\"; }
std::wstring Shortcut() { return KnownFolder(CSIDL_PROGRAMS) + L"\\" + win::Wide("ミルベイン") + L".lnk"; }

// The size is in bytes, not characters. RegGetValueW ends the string with a zero itself and
// refuses a value that is not REG_SZ, so a missing value, another type and a text too long for the
// buffer all read as "(none)".
std::wstring UninstallValue(const wchar_t* name) {
  wchar_t data[1024] = {};
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, data, &size) !=
      ERROR_SUCCESS)
    return L"(none)";
  return data;
}

// The main window of a running installed copy, if any.
HWND InstalledWindow() { return FindTopWindow(L"TfrmMirva", 0, false); }

DWORD ProcessOf(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid;
}

// Runs a program with arguments and waits for its end; its exit code.
DWORD RunAndWait(const std::wstring& program, const std::wstring& arguments, int timeoutMs) {
  // CreateProcessW may write into the command line, so it needs a modifiable string. The program
  // is repeated in it because the first word is taken as the program's own name, not as an
  // argument.
  std::wstring command = Quoted(program) + L" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    Fail("could not start " + win::Narrow(program) + ": error " + std::to_string(GetLastError()));
  const DWORD waited = WaitForSingleObject(pi.hProcess, static_cast<DWORD>(ScaledMs(timeoutMs)));
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Reported last, after both handles are closed. The exit code means nothing if the wait ran out.
  if (waited != WAIT_OBJECT_0) Fail(win::Narrow(program) + " did not end in time");
  return code;
}

// Nothing of an earlier run is left: no copy running, no folder, no entries.
void RemoveInstall() {
  // Looks again after each ended process, since more than one copy may be running, and gives up
  // after 50 rounds. Waiting for the process matters: a program file still in use could not be
  // deleted below.
  for (int i = 0; i < 50; ++i) {
    HWND window = InstalledWindow();
    if (!window) break;
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, ProcessOf(window))) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
    Sleep(100);
  }
  const std::wstring folder = InstallFolder();
  // The shell takes a list of paths ended by two zeros. The one appended here and the string's own
  // terminator make up the pair; without it the list would run on into whatever follows in memory.
  std::wstring from = folder.substr(0, folder.size() - 1) + L'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NO_UI;
  SHFileOperationW(&op);
  DeleteFileW(Shortcut().c_str());
  RegDeleteTreeW(HKEY_CURRENT_USER, kUninstallKey);
  RunEntryRegistry().Remove();
}

struct InstallCleanUp {
  InstallCleanUp() { RemoveInstall(); }
  ~InstallCleanUp() {
    try {
      RemoveInstall();
    } catch (...) {
    }
  }
};

}  // namespace

MIRVANE_SCENARIO(setup_installs_updates_a_running_copy_and_uninstalls) {
  (void)programPath;
  DeleteSettingsKey();
  // Clears an earlier install before the first setup runs. Otherwise that setup would be an
  // update, and the check that a first install starts nothing would mean little.
  const InstallCleanUp cleanUp;
  const std::wstring setup = win::Wide(MIRVANE_TEST_SETUP);
  const std::wstring nextSetup = win::Wide(MIRVANE_TEST_SETUP_NEXT);
  const std::wstring folder = InstallFolder();
  const std::wstring installed = folder + L"Mirvane.exe";

  Step("a silent setup installs the program, its shortcut, the Run value and the uninstall entry");
  Check(RunAndWait(setup, L"/S", 60000) == 0, "the setup failed");
  for (const wchar_t* file :
       {L"Mirvane.exe", L"Mirvane.chm", L"Mirvane.txt", L"Readme.txt", L"Uninstall.exe"}) {
    Check(FileExists(folder + file), "no " + win::Narrow(file) + " in " + win::Narrow(folder));
  }
  Check(FileExists(Shortcut()), "no Start menu shortcut " + win::Narrow(Shortcut()));
  Check(RunValue() == Quoted(installed), "the Run value is " + win::Narrow(RunValue()));
  Check(UninstallValue(L"DisplayName") == win::Wide("ミルベイン"), "the uninstall entry's name");
  Check(UninstallValue(L"DisplayVersion") == win::Wide(MIRVANE_TEST_VERSION),
        "the uninstall entry's version is " + win::Narrow(UninstallValue(L"DisplayVersion")));
  Check(UninstallValue(L"Publisher") != L"(none)", "the uninstall entry has no publisher");
  Check(UninstallValue(L"UninstallString") == Quoted(folder + L"Uninstall.exe"),
        "the uninstall command is " + win::Narrow(UninstallValue(L"UninstallString")));
  Check(InstalledWindow() == nullptr, "a silent first install started the program");

  Step("the installed program starts and captures");
  const std::string kept = "セットアップで入れたミルベインの履歴";
  // Kept outside the block so that the new copy can be told from the first one after app is gone.
  DWORD firstPid = 0;
  {
    RunningProgram app(installed);
    firstPid = app.Pid();
    PutClipboardText(kept);
    // The text must be in the history before the update begins, because its survival is what the
    // later checks look for.
    WaitFor([&] { return ListBoxRow(app.List(win::kIdLstClip), 0) == kept; }, 5000,
            "the copy in the text history");

    Step("a newer setup over the running copy ends it through its exit, keeps its history and starts anew");
    Check(RunAndWait(nextSetup, L"/S", 90000) == 0, "the second setup failed");
    // Exit code 0 tells an orderly exit from a killed process: RemoveInstall, for one, ends a copy
    // with code 1.
    Check(app.program.WaitForExit(5000) == 0, "the first copy was not ended by its exit command");
  }
  Check(FileExists(folder + L"History\\HsTxt001.dat") &&
            ReadWholeFile(folder + L"History\\HsTxt001.dat") == kept,
        "the history written at the exit is not there");
  Check(UninstallValue(L"DisplayVersion") == win::Wide(MIRVANE_TEST_NEXT_VERSION),
        "after the update the version is " + win::Narrow(UninstallValue(L"DisplayVersion")));
  HWND restarted = nullptr;
  WaitFor(
      [&] {
        restarted = InstalledWindow();
        // The window must belong to another process than the first copy, and the caption must be
        // set, since a window can exist before its start is complete.
        return restarted && ProcessOf(restarted) != firstPid && WindowText(restarted) == "ミルベイン";
      },
      ScaledMs(20000), "the update to start the new copy");
  const HWND list = GetDlgItem(restarted, win::kIdLstClip);
  WaitFor([&] { return ListBoxRow(list, 0) == kept; }, 5000, "the kept history in the new copy");

  Step("the uninstaller ends the copy, removes what it installed and keeps History");
  Check(RunAndWait(folder + L"Uninstall.exe", L"/S", 30000) == 0, "the uninstaller failed");
  // It runs on from a copy of itself in the temporary folder and deletes itself last.
  WaitFor([&] { return !FileExists(folder + L"Uninstall.exe"); }, ScaledMs(60000),
          "the uninstaller to finish");
  Check(InstalledWindow() == nullptr, "the program still runs after the uninstall");
  // Shorter than the list after the install: Uninstall.exe has already been waited for, and
  // Mirvane.txt is meant to stay, as the last check confirms.
  for (const wchar_t* file : {L"Mirvane.exe", L"Mirvane.chm", L"Readme.txt"}) {
    Check(!FileExists(folder + file), win::Narrow(file) + " is left");
  }
  Check(!FileExists(Shortcut()), "the shortcut is left");
  Check(!RunEntryRegistry().Read().command, "the Run value is left: " + win::Narrow(RunValue()));
  Check(UninstallValue(L"DisplayName") == L"(none)", "the uninstall entry is left");
  Check(ReadWholeFile(folder + L"History\\HsTxt001.dat") == kept, "the history was not kept");
  Check(FileExists(folder + L"Mirvane.txt"), "the custom text file was not kept");
}

}  // namespace mirvane::e2e
