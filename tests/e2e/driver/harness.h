// The end-to-end driver's toolbox: steps with timeouts, the program under test, and black-box probes.
#pragma once

#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirvane::e2e {

// A failed check: says which step and what was seen.
struct StepFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void Step(std::string_view name);
void Log(std::string_view cp932);
[[noreturn]] void Fail(std::string_view what);
void Check(bool ok, std::string_view what);

// The performance counter in milliseconds, for the benchmark scenarios.
double ClockMs();
// A line of the benchmark scenarios' report: the median, fastest and slowest of the times,
// the description padded to width.
void ReportTimes(std::string_view what, std::vector<double> ms, int width = 44);
// Paints whatever the window still has to paint, then waits until its thread is idle again.
void Settle(HWND window);

// A time limit as this run needs it (longer under emulation).
int ScaledMs(int ms);

// Polls pred every 50 ms until it holds; fails with the description after the timeout.
void WaitFor(const std::function<bool()>& pred, int timeoutMs, std::string_view what);
void Sleep(int ms);

// The program under test, started from its own folder.
class Program {
 public:
  explicit Program(std::wstring path);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();  // kills it if still running
  void Start();
  bool Running() const;
  DWORD WaitForExit(int timeoutMs);  // exit code; fails on timeout
  // Ends it at once, as "End task" or a crash does: nothing of its own runs.
  void Kill();
  DWORD ProcessId() const { return pi_.dwProcessId; }
  const std::wstring& Path() const { return path_; }
  std::wstring Folder() const;  // with trailing backslash

 private:
  std::wstring path_;
  PROCESS_INFORMATION pi_{};
};

// The program started from its folder, its main window up and the start complete. Unless
// told the custom text file is to be missing, one is put beside it first; when it is
// missing, the start-up message about it is answered.
class RunningProgram {
 public:
  explicit RunningProgram(const std::wstring& path, bool customFileMissing = false);
  HWND Control(int id) const { return GetDlgItem(main, id); }
  HWND List(int id) const { return Control(id); }
  DWORD Pid() const { return program.ProcessId(); }
  // The tab shown: 0 the text history, 1 the saved texts, 2 the graphic history.
  int Tab() const;
  // With the text history empty: a click into it and the Left key, which goes round to the
  // graphic tab.
  void ToGraphicTabByLeftKey();
  // Selects a row of the graphic history the way a click does: the row, then the window told.
  void SelectGraphicRow(int row);
  // The graphic history's copy back command, waited for until its bitmap is on the clipboard.
  void CopyGraphicBack();
  // The exit command of the tray menu; the program must end with exit code 0.
  void Exit();

  Program program;
  HWND main = nullptr;
};

// "常駐しないで終了する" chosen in the tray menu: the command the menu sends its owner.
void PostTrayExit(HWND main);

// Windows.
HWND FindTopWindow(const wchar_t* className, DWORD processId = 0, bool visibleOnly = true);
// The visible top-level windows of a process (of every process for 0), front to back.
std::vector<HWND> VisibleTopWindows(DWORD processId = 0);
HWND WaitForTopWindow(const wchar_t* className, DWORD processId, int timeoutMs, std::string_view what);
std::string WindowText(HWND hwnd);  // code page 932
std::wstring WindowWideText(HWND hwnd);
std::string ClassName(HWND hwnd);
// The message box (dialog class "#32770") of a process, and its message text.
HWND FindMessageBox(DWORD processId);
std::string MessageBoxMessage(HWND box);
void PressMessageBoxButton(HWND box, int id);

// Clipboard, written as another program would.
void OpenClipboardOrFail(HWND owner = nullptr);
void PutClipboardText(std::string_view cp932);
// owner: the window the copy comes from, as a program's copy has one; none by default.
void PutClipboardWideText(const std::wstring& text, HWND owner = nullptr);
// Hands a bitmap over to the clipboard as CF_BITMAP.
void PutClipboardBitmapHandle(HBITMAP bitmap);
std::string ClipboardText();
std::wstring ClipboardWideText();
// A text with blocks of registered formats beside it (each given a closing NUL), as a browser
// or a word processor puts them; an empty text puts none.
void PutClipboardWithFormats(const std::wstring& text,
                             const std::vector<std::pair<std::wstring, std::string>>& formats);
// "HTML Format" around a fragment (UTF-8), with its offsets and SourceURL.
std::string HtmlClipboardBlock(std::string_view fragment, std::string_view sourceUrl);
// A registered format's bytes up to their first NUL; empty when it is not on the clipboard.
std::string ClipboardFormatBytes(const wchar_t* name);

// Keyboard input through SendInput.
void SendKeys(std::initializer_list<WORD> down);  // presses in order, releases in reverse

// Mouse input through SendInput: a left click at a screen point, with Ctrl
// held through it when asked; the cursor stays where it clicked.
void ClickAt(POINT screen, bool withCtrl = false);
// A left double click at a screen point.
void DoubleClickAt(POINT screen);
// Files dragged with OLE drag and drop, as a file manager drags them, and let go
// at a screen point; fails unless the window there took them.
void DragFilesOnto(const std::vector<std::wstring>& paths, POINT screen);

// The notification area as the shell shows it: without a desktop, Wine's own small tray window
// with a child window for each icon. The middle of the first icon; fails when none shows.
POINT WaitForTrayIcon(int timeoutMs = 10000);
// A right press on the icon at a point: the cursor goes there and the shell's callback message
// (0x4C8, WM_RBUTTONDOWN then WM_RBUTTONUP) is posted to the process's tray callback window. A
// right click sent with SendInput does not reach the icon's callback under Wine; left clicks do.
void RightPressOnTrayIcon(DWORD pid, POINT icon);
// The icons' windows in the tray window, left to right; none when the tray is gone.
std::vector<HWND> TrayIcons();

// A click on a row of a list box, in the middle of the row's visible part.
void ClickListBoxRow(HWND list, int index, bool withCtrl = false);
// A list box's rows (code page 932), and one of them.
std::string ListBoxRow(HWND list, int index);
std::wstring ListBoxWideRow(HWND list, int index);
std::vector<std::string> ListBoxRows(HWND list);
// Lines for a failure message: ["a" "b" ].
std::string Joined(const std::vector<std::string>& lines);
// The text of a status bar panel.
std::string StatusPanelText(HWND statusBar, int panel);

// Registry under HKEY_CURRENT_USER\Software\Mirvane.
void DeleteSettingsKey();
bool ReadSetting(std::string_view section, std::string_view name, std::string& value);
void WriteSetting(std::string_view section, std::string_view name, std::string_view value);

// The message a start or a menu shows when the custom text file at path is missing.
std::string MissingFileMessage(const std::wstring& programPath);

// Files, by Windows path.
bool FileExists(const std::wstring& path);
void WriteWholeFile(const std::wstring& path, std::string_view bytes);
// The folder of a path, with its trailing backslash.
std::wstring FolderOf(const std::wstring& path);
// The standard custom text file a user keeps beside the program; without it
// every start reports it missing.
void WriteStandardCustomFile(const std::wstring& programPath,
                             std::string_view cp932 = "[定型文]\r\nよろしくお願いします。\r\n");
std::string ReadWholeFile(const std::wstring& path);
std::vector<std::wstring> ListFolder(const std::wstring& folder);  // names only

// Scenario registry.
using Scenario = void (*)(const std::wstring& programPath);
struct ScenarioEntry {
  const char* name;
  Scenario run;
};
int RegisterScenario(const char* name, Scenario run);
#define MIRVANE_SCENARIO(name)                                                                         \
  static void name(const std::wstring& programPath);                                                   \
  [[maybe_unused]] static const int name##_registered = ::mirvane::e2e::RegisterScenario(#name, name); \
  static void name(const std::wstring& programPath)

}  // namespace mirvane::e2e
