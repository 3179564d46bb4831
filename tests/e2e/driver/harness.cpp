// The end-to-end driver's toolbox.
#include "harness.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/main_window_ids.h"
#include "app/tray_popup.h"
#include "platform/win32_clipboard.h"
#include "platform/win32_clock.h"
#include "ui/handles.h"
#include "ui/text.h"

namespace mirvane::e2e {

using win::Narrow;
using win::Wide;

namespace {
// The step in progress, which Fail puts at the head of its message.
std::string g_step = "(start)";

// The map is built on the first call, so RegisterScenario can fill it during the static
// initialisation of other source files, whatever their order.
std::map<std::string, Scenario>& Scenarios() {
  static std::map<std::string, Scenario> all;
  return all;
}

std::string Utf8(std::string_view cp932) { return win::Utf8(Wide(cp932)); }
}  // namespace

// The line goes out as UTF-8 straight to the output handle, without the C runtime's buffering or
// text conversion.
void Log(std::string_view cp932) {
  const std::string line = Utf8(cp932) + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void Step(std::string_view name) {
  g_step = std::string(name);
  Log("-- " + g_step);
}

// Throws instead of ending the process, so the scenario's locals are destroyed on the way to
// wmain's catch and ~Program ends a program still running.
void Fail(std::string_view what) { throw StepFailure("step '" + g_step + "': " + std::string(what)); }

// The caller has already built the message when this runs, also when the check holds; a message
// that reads the clipboard or a window does so each time.
void Check(bool ok, std::string_view what) {
  if (!ok) Fail(what);
}

// Inside this namespace the name hides the Win32 function, which is why other code here writes
// ::Sleep for it.
void Sleep(int ms) { ::Sleep(static_cast<DWORD>(ms)); }

double ClockMs() { return win::SteadyClockMs(); }

// The times are taken by value because they are sorted here. The median is the element at size /
// 2: the eighth of 15, or the upper of the middle two when the count is even.
void ReportTimes(std::string_view what, std::vector<double> ms, int width) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  char line[300];
  // The precision carries the length of the label, since a string_view need not end in a zero; the
  // width pads it so that the columns line up.
  std::snprintf(line, sizeof line, "%-*.*s median %8.1f ms  min %8.1f  max %8.1f  (n=%zu)", width,
                static_cast<int>(what.size()), what.data(), ms[ms.size() / 2], ms.front(), ms.back(),
                ms.size());
  Log(line);
}

// RDW_UPDATENOW has pending painting done before the call returns. WM_NULL is sent, not posted, so
// it returns only once the window's thread has answered.
void Settle(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  SendMessageW(window, WM_NULL, 0, 0);
}

// Under emulation (the 32-bit run) everything takes several times longer; the
// run says how many through MIRVANE_TIME_SCALE and every limit grows with it.
int ScaledMs(int ms) {
  // The variable is read once, on the first call; a later change to it has no effect.
  static const int scale = [] {
    wchar_t value[16] = {};
    const DWORD n = GetEnvironmentVariableW(L"MIRVANE_TIME_SCALE", value, 16);
    // When the value does not fit, the call returns the size it needs, so n < 16 accepts only a
    // value read whole. A missing, zero or non-numeric value gives 1; with "4" a limit of 10000 ms
    // becomes 40000.
    const int parsed = n > 0 && n < 16 ? _wtoi(value) : 1;
    return parsed >= 1 ? parsed : 1;
  }();
  return ms * scale;
}

// The limit is scaled here, so callers pass the unscaled time. The condition is tested before the
// clock, so it is tried at least once even with a limit of 0.
void WaitFor(const std::function<bool()>& pred, int timeoutMs, std::string_view what) {
  timeoutMs = ScaledMs(timeoutMs);
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    if (pred()) return;
    if (GetTickCount64() >= end)
      Fail("timed out after " + std::to_string(timeoutMs) + " ms waiting for " + std::string(what));
    ::Sleep(50);
  }
}

// Only stores the path; no process exists until Start.
Program::Program(std::wstring path) : path_(std::move(path)) {}

// Ends a program that a failed scenario left behind and waits for it to go. If Start never
// succeeded there is no process handle and nothing to do.
Program::~Program() {
  if (pi_.hProcess) {
    if (Running()) {
      TerminateProcess(pi_.hProcess, 1);
      WaitForSingleObject(pi_.hProcess, 5000);
    }
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
  }
}

std::wstring Program::Folder() const { return path_.substr(0, path_.find_last_of(L'\\') + 1); }

// Leaves the handles open, so WaitForExit can still read the exit code, 9 here, and the destructor
// closes them.
void Program::Kill() {
  if (!pi_.hProcess || !Running()) return;
  TerminateProcess(pi_.hProcess, 9);
  WaitForSingleObject(pi_.hProcess, 10000);
}

void Program::Start() {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  // CreateProcessW may write into the command line, so it gets a string of its own. The quotes
  // keep a path with spaces in one piece as the first argument.
  std::wstring cmd = L"\"" + path_ + L"\"";
  const std::wstring folder = Folder();
  if (!CreateProcessW(path_.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si,
                      &pi_)) {
    Fail("could not start the program: error " + std::to_string(GetLastError()));
  }
  // The wait ends when the program first waits for input, which does not mean that its window is
  // ready; RunningProgram waits for that itself.
  WaitForInputIdle(pi_.hProcess, static_cast<DWORD>(ScaledMs(10000)));
}

// Returns only when the program is ready for use. A Mirvane.txt already there is kept; with
// customFileMissing none is written, and the caller must have seen to it that there is none, or
// the expected message does not come.
RunningProgram::RunningProgram(const std::wstring& path, bool customFileMissing) : program(path) {
  if (!customFileMissing && !FileExists(FolderOf(path) + L"Mirvane.txt")) WriteStandardCustomFile(path);
  program.Start();
  // The message comes while the main window is being created, before it shows.
  if (customFileMissing) {
    const std::string message = MissingFileMessage(path);
    HWND box = nullptr;
    // #32770 is the class of every standard dialog, so the text is compared too. Both are polled
    // together, as the window may be found before its text is set.
    WaitFor(
        [&] {
          box = FindTopWindow(L"#32770", program.ProcessId());
          return box && MessageBoxMessage(box) == message;
        },
        10000, "the start-up message " + message);
    PressMessageBoxButton(box, IDOK);
    WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000, "the start-up message to close");
  }
  main = WaitForTopWindow(L"TfrmMirva", program.ProcessId(), 20000, "the main window");
  // The window can be found before the start is over; the title is what the driver takes as the
  // sign that it is complete.
  WaitFor([&] { return WindowText(main) == "ミルベイン"; }, 10000, "the start to complete");
}

// Posted, so the driver does not wait inside the program's shutdown; Exit waits on the process
// instead.
void PostTrayExit(HWND main) {
  PostMessageW(main, WM_COMMAND, win::TrayCommandId(TrayCommand::mnuTrayExit), 0);
}

int RunningProgram::Tab() const {
  return static_cast<int>(SendMessageW(Control(win::kIdTab), TCM_GETCURSEL, 0, 0));
}

// The click in the middle of the text list gives it the focus, so that the Left key reaches it.
// Tab counts from 0, so 2 is the third tab.
void RunningProgram::ToGraphicTabByLeftKey() {
  RECT clip{};
  GetWindowRect(List(win::kIdLstClip), &clip);
  ClickAt(POINT{(clip.left + clip.right) / 2, (clip.top + clip.bottom) / 2});
  SendKeys({VK_LEFT});
  WaitFor([&] { return Tab() == 2; }, 5000, "the graphic tab");
}

// LB_SETCURSEL does not make the list box notify its parent, so the LBN_SELCHANGE that a user's
// click would cause is sent by hand.
void RunningProgram::SelectGraphicRow(int row) {
  const HWND graphic = List(win::kIdLstGraphic);
  SendMessageW(graphic, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  SendMessageW(main, WM_COMMAND, MAKEWPARAM(win::kIdLstGraphic, LBN_SELCHANGE), reinterpret_cast<LPARAM>(graphic));
}

// A bitmap may be on the clipboard already, so the wait also needs a sequence number different
// from the one taken before the command.
void RunningProgram::CopyGraphicBack() {
  const DWORD before = GetClipboardSequenceNumber();
  SendMessageW(main, WM_COMMAND, win::kMnuGraClipCopy, 0);
  WaitFor([&] { return GetClipboardSequenceNumber() != before && IsClipboardFormatAvailable(CF_BITMAP); }, 20000,
          "the copy back");
}

void RunningProgram::Exit() {
  PostTrayExit(main);
  const DWORD code = program.WaitForExit(20000);
  Check(code == 0, "the program ended with exit code " + std::to_string(code));
}

// A wait of 0 ms only looks at the handle: WAIT_TIMEOUT means that the process has not ended.
// False too if it was never started.
bool Program::Running() const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

// The exit code is read only after the handle is signalled; before that GetExitCodeProcess would
// give STILL_ACTIVE.
DWORD Program::WaitForExit(int timeoutMs) {
  timeoutMs = ScaledMs(timeoutMs);
  if (WaitForSingleObject(pi_.hProcess, static_cast<DWORD>(timeoutMs)) != WAIT_OBJECT_0) {
    Fail("the program did not end within " + std::to_string(timeoutMs) + " ms");
  }
  DWORD code = 0;
  GetExitCodeProcess(pi_.hProcess, &code);
  return code;
}

namespace {
// What MatchWindow looks for and where it leaves its result. A pid of 0 matches any process.
struct WindowQuery {
  const wchar_t* cls;
  DWORD pid;
  bool visible;
  HWND found;
};

// TRUE goes on to the next window and FALSE ends the enumeration, so found is the first match.
// Class names are compared without regard to case.
BOOL CALLBACK MatchWindow(HWND h, LPARAM lp) {
  auto* q = reinterpret_cast<WindowQuery*>(lp);
  wchar_t cls[256];
  GetClassNameW(h, cls, 256);
  if (lstrcmpiW(cls, q->cls) != 0) return TRUE;
  if (q->visible && !IsWindowVisible(h)) return TRUE;
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (q->pid && pid != q->pid) return TRUE;
  q->found = h;
  return FALSE;
}
}  // namespace

namespace {
// As in WindowQuery a pid of 0 means any process, but the callback collects all matches and never
// stops early.
struct VisibleQuery {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectVisible(HWND h, LPARAM lp) {
  auto* q = reinterpret_cast<VisibleQuery*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (IsWindowVisible(h) && (!q->pid || pid == q->pid)) q->found.push_back(h);
  return TRUE;
}
}  // namespace

std::vector<HWND> VisibleTopWindows(DWORD processId) {
  VisibleQuery q{processId, {}};
  EnumWindows(&CollectVisible, reinterpret_cast<LPARAM>(&q));
  return q.found;
}

// Returns null when nothing matches. Only top-level windows are enumerated, so a control inside a
// window is not found this way.
HWND FindTopWindow(const wchar_t* className, DWORD processId, bool visibleOnly) {
  WindowQuery q{className, processId, visibleOnly, nullptr};
  EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&q));
  return q.found;
}

HWND WaitForTopWindow(const wchar_t* className, DWORD processId, int timeoutMs, std::string_view what) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindTopWindow(className, processId)) != nullptr; }, timeoutMs, what);
  return found;
}

std::string WindowText(HWND hwnd) { return Narrow(WindowWideText(hwnd)); }

// WM_GETTEXT is sent because GetWindowTextW does not fetch the text of a control in another
// process. Longer texts are cut to 4095 characters plus the zero.
std::wstring WindowWideText(HWND hwnd) {
  wchar_t buffer[4096];
  const LRESULT n = SendMessageW(hwnd, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buffer));
  return std::wstring(buffer, static_cast<std::size_t>(n));
}

std::string ClassName(HWND hwnd) {
  wchar_t cls[256];
  const int n = GetClassNameW(hwnd, cls, 256);
  return Narrow(std::wstring_view(cls, static_cast<std::size_t>(n)));
}

HWND FindMessageBox(DWORD processId) { return FindTopWindow(L"#32770", processId); }

// Looks at the box's direct children only and returns an empty string when none of them is a
// static with text.
std::string MessageBoxMessage(HWND box) {
  // The message is the box's longest static text (the icon is a static too).
  std::string best;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassName(child) != "Static") continue;
    std::string text = WindowText(child);
    if (text.size() > best.size()) best = text;
  }
  return best;
}

// Posts the command that the button itself would send to its dialog, so the call does not wait for
// whatever the program does when the box closes.
void PressMessageBoxButton(HWND box, int id) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

// For failure messages: the lines a and b come out as ["a" "b" ], with a space after each.
std::string Joined(const std::vector<std::string>& lines) {
  std::string out = "[";
  for (const auto& l : lines) out += "\"" + l + "\" ";
  return out + "]";
}

// The clipboard can be open in one program at a time, so a refusal is retried every 20 ms for
// about two seconds. After success the caller must call CloseClipboard, or other programs stay
// locked out.
void OpenClipboardOrFail(HWND owner) {
  for (int attempt = 0; !OpenClipboard(owner); ++attempt) {
    if (attempt > 100) Fail("could not open the clipboard");
    ::Sleep(20);
  }
}

// Once SetClipboardData succeeds the bitmap belongs to the system, and the caller must no longer
// delete or change it.
void PutClipboardBitmapHandle(HBITMAP bitmap) {
  OpenClipboardOrFail();
  win::EmptyOpenClipboard();
  SetClipboardData(CF_BITMAP, bitmap);
  CloseClipboard();
}

void PutClipboardText(std::string_view cp932) { PutClipboardWideText(Wide(cp932)); }

void PutClipboardWideText(const std::wstring& w, HWND owner) {
  OpenClipboardOrFail(owner);
  win::EmptyOpenClipboard();
  // The block has to be movable memory for the clipboard, with room for the closing zero that
  // CF_UNICODETEXT requires.
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (w.size() + 1) * sizeof(wchar_t));
  {
    win::GlobalLock lock(mem);
    memcpy(lock.get(), w.c_str(), (w.size() + 1) * sizeof(wchar_t));
  }
  // On success the system owns the block, so it is freed only when the call fails. The inner scope
  // above has released the lock by then.
  if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
  CloseClipboard();
}

// Everything is put within a single opening, so no other program can open the clipboard and find
// only some of the formats. An empty text leaves CF_UNICODETEXT out altogether.
void PutClipboardWithFormats(const std::wstring& text,
                             const std::vector<std::pair<std::wstring, std::string>>& formats) {
  const auto put = [](UINT format, const void* bytes, std::size_t size) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, size);
    {
      win::GlobalLock lock(mem);
      memcpy(lock.get(), bytes, size);
    }
    if (!SetClipboardData(format, mem)) GlobalFree(mem);
  };
  OpenClipboardOrFail();
  EmptyClipboard();
  if (!text.empty()) put(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  for (const auto& [name, bytes] : formats) {
    // CF_HDROP is a predefined number; registering its name would create a different format that
    // file pastes do not look for.
    const UINT format = name == L"CF_HDROP" ? CF_HDROP : RegisterClipboardFormatW(name.c_str());
    // The string's closing zero goes along, which is where ClipboardFormatBytes finds the end even
    // if the block is larger than asked for.
    put(format, bytes.c_str(), bytes.size() + 1);
  }
  CloseClipboard();
}

// The header states byte offsets into the block it is part of. Each is padded to ten digits, so
// the header's length does not depend on the values and can be measured with zeros first. With a
// 25-character address the header is 142 bytes and the text before the fragment 34: a fragment of
// 46 bytes then starts at 176 and ends at 222, and the HTML ends at 256.
std::string HtmlClipboardBlock(std::string_view fragment, std::string_view sourceUrl) {
  const auto header = [&](std::size_t startHtml, std::size_t endHtml, std::size_t startFragment,
                          std::size_t endFragment) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\nStartFragment:%010zu\r\n"
                  "EndFragment:%010zu\r\n",
                  startHtml, endHtml, startFragment, endFragment);
    return std::string(buffer) + "SourceURL:" + std::string(sourceUrl) + "\r\n";
  };
  const std::string before = "<html><body>\r\n<!--StartFragment-->";
  const std::string after = "<!--EndFragment-->\r\n</body></html>";
  const std::size_t h = header(0, 0, 0, 0).size();
  const std::size_t start = h + before.size();
  return header(h, start + fragment.size() + after.size(), start, start + fragment.size()) + before +
         std::string(fragment) + after;
}

// Returns an empty string when the format is absent. The bytes are cut at the first zero, so a
// binary format comes back only up to there.
std::string ClipboardFormatBytes(const wchar_t* name) {
  OpenClipboardOrFail();
  std::string out;
  if (HANDLE h = GetClipboardData(RegisterClipboardFormatW(name))) {
    win::GlobalLock lock(h);
    if (lock.get()) {
      out.assign(static_cast<const char*>(lock.get()), lock.size());
      out.resize(out.find('\0') == std::string::npos ? out.size() : out.find('\0'));
    }
  }
  CloseClipboard();
  return out;
}

std::string ClipboardText() { return Narrow(ClipboardWideText()); }

// The text is copied up to its zero while the clipboard is open; the handle is the clipboard's and
// is not to be used after closing.
std::wstring ClipboardWideText() {
  OpenClipboardOrFail();
  std::wstring out;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    win::GlobalLock lock(h);
    if (lock.get()) out = static_cast<const wchar_t*>(lock.get());
  }
  CloseClipboard();
  return out;
}

namespace {
// The events carry no position and act where the cursor is, so callers move it first. Passing them
// in one SendInput call keeps other input from falling between them.
void SendMouse(std::initializer_list<DWORD> flags) {
  std::vector<INPUT> inputs;
  for (DWORD f : flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = f;
    inputs.push_back(in);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Wine's tray window without a desktop; the class of the taskbar it stands in for.
HWND TrayWindow() {
  for (HWND h : VisibleTopWindows(0)) {
    if (WindowText(h) == "Wine System Tray" || ClassName(h) == "Shell_TrayWnd") return h;
  }
  return nullptr;
}
}  // namespace

void DoubleClickAt(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  SendMouse({MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP});
}

// Under Wine the icons are child windows of the tray window. The result is empty when there is no
// tray or no visible icon.
std::vector<HWND> TrayIcons() {
  std::vector<HWND> icons;
  const HWND tray = TrayWindow();
  if (!tray) return icons;
  for (HWND h = GetWindow(tray, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (IsWindowVisible(h)) icons.push_back(h);
  }
  return icons;
}

// Hands the tray messages straight to the program's callback window, which is looked for among
// hidden windows too. The cursor is moved first because the posted messages carry no position.
void RightPressOnTrayIcon(DWORD pid, POINT icon) {
  SetCursorPos(icon.x, icon.y);
  const HWND callback = FindTopWindow(L"MirvaneTrayCallback", pid, false);
  Check(callback != nullptr, "the program has no tray callback window");
  // The program's only icon has the first id.
  constexpr UINT kCallbackMessage = 0x4C8;
  PostMessageW(callback, kCallbackMessage, 1, WM_RBUTTONDOWN);
  PostMessageW(callback, kCallbackMessage, 1, WM_RBUTTONUP);
}

POINT WaitForTrayIcon(int timeoutMs) {
  WaitFor([] { return !TrayIcons().empty(); }, timeoutMs,
          "an icon in the notification area (Wine's tray window); top windows: " +
              [] {
                std::string all;
                for (HWND h : VisibleTopWindows(0)) all += ClassName(h) + " \"" + WindowText(h) + "\"; ";
                return all;
              }());
  // The icon's rectangle is in screen coordinates, so the centre returned fits the functions that
  // take a screen point.
  RECT r;
  GetWindowRect(TrayIcons().front(), &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ClickAt(POINT screen, bool withCtrl) {
  // Two clicks close in time and place make a double click, which is a command of its own.
  static ULONGLONG lastTime = 0;
  static POINT lastPoint{-1000, -1000};
  // If the last click at this spot was 120 ms ago and the double-click time is 500 ms, the call
  // sleeps 500 - 120 + 50 = 430 ms first. A click elsewhere goes out at once.
  const ULONGLONG since = GetTickCount64() - lastTime;
  const bool sameSpot = std::abs(screen.x - lastPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                        std::abs(screen.y - lastPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK);
  if (sameSpot && since <= GetDoubleClickTime())
    ::Sleep(static_cast<DWORD>(GetDoubleClickTime() - since + 50));
  SetCursorPos(screen.x, screen.y);
  std::vector<INPUT> inputs;
  auto key = [&](DWORD flags) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = VK_CONTROL;
    in.ki.dwFlags = flags;
    inputs.push_back(in);
  };
  auto mouse = [&](DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    inputs.push_back(in);
  };
  // Ctrl goes down before the button and up after it, so both mouse events count as made with Ctrl
  // held and no key stays pressed.
  if (withCtrl) key(0);
  mouse(MOUSEEVENTF_LEFTDOWN);
  mouse(MOUSEEVENTF_LEFTUP);
  if (withCtrl) key(KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  lastTime = GetTickCount64();
  lastPoint = screen;
}

// Needs a row whose middle is in sight: the list is not scrolled here, and a click outside it
// would land on something else.
void ClickListBoxRow(HWND list, int index, bool withCtrl) {
  RECT row{};
  Check(SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row)) !=
            LB_ERR,
        "no row " + std::to_string(index) + " in the list box");
  RECT client{};
  GetClientRect(list, &client);
  // A row can be wider than the list's visible part, so the smaller right edge is used for the
  // middle.
  POINT at{(row.left + std::min(row.right, client.right)) / 2, (row.top + row.bottom) / 2};
  Check(at.y >= 0 && at.y < client.bottom, "row " + std::to_string(index) + " is scrolled out of sight");
  ClientToScreen(list, &at);
  ClickAt(at, withCtrl);
}

std::string ListBoxRow(HWND list, int index) { return Narrow(ListBoxWideRow(list, index)); }

// A row that does not exist gives an empty string, the same as an empty row; ListBoxRows therefore
// goes by LB_GETCOUNT.
std::wstring ListBoxWideRow(HWND list, int index) {
  const LRESULT n = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (n == LB_ERR) return {};
  // An owner-drawn row without a string gives its item data, wider than the length it states.
  std::wstring text(std::max<std::size_t>(static_cast<std::size_t>(n), 8) + 1, L'\0');
  SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // Drops the closing zero and the spare room: for a stated length of 4 the buffer had 9
  // characters and is cut back to 4.
  text.resize(static_cast<std::size_t>(n));
  return text;
}

std::vector<std::string> ListBoxRows(HWND list) {
  std::vector<std::string> rows;
  const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) rows.push_back(ListBoxRow(list, i));
  return rows;
}

// The status bar writes the text through a pointer, which is not carried to another process:
// the buffer is lent from the program's own memory.
std::string StatusPanelText(HWND statusBar, int panel) {
  // The low word is the length in characters; the high word tells how the panel is drawn and is
  // left out.
  const LRESULT info = SendMessageW(statusBar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0);
  const std::size_t length = LOWORD(info);
  DWORD processId = 0;
  GetWindowThreadProcessId(statusBar, &processId);
  win::UniqueKernelHandle process(
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  Check(process.get() != nullptr, "cannot open the program's process");
  const SIZE_T bytes = (length + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process.get(), nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  Check(remote != nullptr, "cannot lend a buffer in the program's process");
  // The address is valid only in the program's process, so the status bar can write to it while
  // the driver must fetch the text with ReadProcessMemory.
  SendMessageW(statusBar, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(remote));
  std::wstring text(length + 1, L'\0');
  SIZE_T read = 0;
  const BOOL ok = ReadProcessMemory(process.get(), remote, text.data(), bytes, &read);
  // Released before the result is checked, so a failed read does not leave the buffer behind in
  // the program.
  VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
  Check(ok != FALSE, "cannot read the panel's text");
  text.resize(length);
  return Narrow(text);
}

// Presses the keys in the order given and releases them in reverse: Ctrl and C become Ctrl down, C
// down, C up, Ctrl up, so a modifier is held for the whole of the key it belongs to.
void SendKeys(std::initializer_list<WORD> down) {
  std::vector<INPUT> inputs;
  for (WORD vk : down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    inputs.push_back(in);
  }
  for (auto it = down.end(); it != down.begin();) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = *--it;
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

namespace {
std::wstring SectionKey(std::string_view section) { return L"Software\\Mirvane\\" + Wide(section); }
}  // namespace

// The result is not looked at: with no key there is nothing to delete, which is just as good for a
// scenario's start.
void DeleteSettingsKey() { RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Mirvane"); }

// False means that the key or value is missing or is not a REG_SZ; value is then left as it was.
// The first query asks only for the type and the size in bytes.
bool ReadSetting(std::string_view section, std::string_view name, std::string& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  win::UniqueKey owner(key);
  DWORD type = 0, size = 0;
  const std::wstring valueName = Wide(name);
  if (RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ) {
    return false;
  }
  // A REG_SZ may be stored without its closing zero, so there is one character to spare. "ab"
  // stored with its zero takes 6 bytes: the buffer gets 4 characters and wcsnlen cuts it to 2.
  std::wstring data(size / sizeof(wchar_t) + 1, L'\0');
  RegQueryValueExW(key, valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size);
  data.resize(wcsnlen(data.c_str(), data.size()));
  value = Narrow(data);
  return true;
}

void WriteSetting(std::string_view section, std::string_view name, std::string_view value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, SectionKey(section).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    Fail("could not create the settings key");
  }
  win::UniqueKey owner(key);
  const std::wstring data = Wide(value);
  // The size is in bytes and includes the closing zero, as REG_SZ asks: 6 for "ab".
  RegSetValueExW(key, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
}

// A folder of that name counts as no file.
bool FileExists(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Reads the bytes as they are. Sharing is for reading only, so the open fails while another
// program holds the file open for writing.
std::string ReadWholeFile(const std::wstring& path) {
  win::UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) Fail("cannot open " + Narrow(path));
  LARGE_INTEGER size{};
  GetFileSizeEx(f.get(), &size);
  std::string data(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!data.empty()) ReadFile(f.get(), data.data(), static_cast<DWORD>(data.size()), &got, nullptr);
  data.resize(got);
  return data;
}

// CREATE_ALWAYS replaces an existing file, so nothing of its old contents remains.
void WriteWholeFile(const std::wstring& path, std::string_view bytes) {
  win::UniqueFile f(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!f) Fail("cannot write " + Narrow(path));
  DWORD written = 0;
  WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// Keeps the last backslash, so a name can be appended directly: C:\t\a.exe gives C:\t\. Without a
// backslash npos + 1 wraps to 0 and the result is empty.
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'\\') + 1); }

void WriteStandardCustomFile(const std::wstring& programPath, std::string_view cp932) {
  WriteWholeFile(FolderOf(programPath) + L"Mirvane.txt", cp932);
}

// Gives bare names, of subfolders as well as files, in the order the system finds them. A folder
// that cannot be listed gives an empty list.
std::vector<std::wstring> ListFolder(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (wcscmp(fd.cFileName, L".") != 0 && wcscmp(fd.cFileName, L"..") != 0) names.emplace_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}

// RunningProgram compares this with the box's whole text, so it must match the program's own
// wording exactly.
std::string MissingFileMessage(const std::wstring& programPath) {
  return "指定された[" + Narrow(FolderOf(programPath)) + "Mirvane.txt]のカスタムファイルがありません";
}

// The returned 0 lets a call serve as the initialiser of a global. A name registered twice keeps
// the later function.
int RegisterScenario(const char* name, Scenario run) {
  Scenarios()[name] = run;
  return 0;
}

}  // namespace mirvane::e2e

// The exit code is 0 for a passed scenario, 1 for a failed one and 2 when the arguments are too
// few or the name is unknown.
int wmain(int argc, wchar_t** argv) {
  using namespace mirvane::e2e;
  if (argc < 3) {
    Log("usage: mirvane_e2e SCENARIO PROGRAM_PATH");
    return 2;
  }
  const std::string name = mirvane::win::Narrow(argv[1]);
  auto it = Scenarios().find(name);
  if (it == Scenarios().end()) {
    Log("unknown scenario " + name);
    return 2;
  }
  try {
    // By the time an exception is caught below, the scenario's objects are gone and the program it
    // had started has been ended.
    it->second(argv[2]);
  } catch (const std::exception& e) {
    Log(std::string("FAILED ") + name + ": " + e.what());
    return 1;
  }
  Log("PASSED " + name);
  return 0;
}
