// Scenarios of the hot keys, the popup menus and the paste into Notepad in front.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "harness.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {

// The control and command numbers in this block must equal the ids the running program uses. They
// are plain numbers here, so a changed id shows as a failing lookup at run time and not as a
// compile error.
constexpr int kLstClip = 104;
constexpr UINT kMnuOptHotKey = 325;  // "ホットキーの設定...." under the 設定 tool button
// Controls of the hot key dialog and of the input wizard.
constexpr int kPopupSKey = 307, kButOK = 309, kButCan = 310;
constexpr int kEdtItem = 201, kButNext = 204;

// Line breaks made visible, for failure messages.
std::string Shown(std::string text) {
  // The search resumes at the replacement's backslash, which is no line break, so the loop moves
  // on and ends. "a\r\n" first becomes a, backslash, r and the line feed, then a, backslash, r,
  // backslash, n.
  for (std::size_t at = 0; (at = text.find_first_of("\r\n", at)) != std::string::npos;) {
    text.replace(at, 1, text[at] == '\r' ? "\\r" : "\\n");
  }
  return "\"" + text + "\"";
}

// A visible top-level window of the process, of the class, that passes the test.
HWND FindWindowWhere(DWORD pid, const wchar_t* cls, const std::function<bool(HWND)>& match) {
  // The first match in the order of VisibleTopWindows wins, and null means that none fits at this
  // moment. Callers poll it through a wait, since a window may get its caption or text after it
  // appears.
  for (HWND h : VisibleTopWindows(pid)) {
    if (win::Wide(ClassName(h)) == cls && match(h)) return h;
  }
  return nullptr;
}

// #32770 is the class of system dialogs in general, so the class alone does not identify the box;
// the exact message does.
HWND FindMessageBoxSaying(DWORD pid, std::string_view text) {
  return FindWindowWhere(pid, L"#32770", [&](HWND h) { return MessageBoxMessage(h) == text; });
}

HWND FindCaptioned(DWORD pid, const wchar_t* cls, std::string_view caption) {
  return FindWindowWhere(pid, cls, [&](HWND h) { return WindowText(h) == caption; });
}

// The visible top-level windows of a process, for failure messages.
std::string VisibleWindows(DWORD pid) {
  std::string seen;
  for (HWND h : VisibleTopWindows(pid)) seen += ClassName(h) + " \"" + WindowText(h) + "\"; ";
  return seen;
}

// #32768 is the system's own class for popup menus. Scenarios also use a null result as proof that
// no menu is open.
HWND PopupMenuWindow(DWORD pid) { return FindTopWindow(L"#32768", pid); }

// One half of a keystroke. Whoever sends the press must send the release as well, or the key stays
// down for the whole desktop and changes the meaning of the keys that follow.
void KeyEvent(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

// A key typed into an open menu, with time for the menu to follow it.
void Press(WORD vk) {
  SendKeys({vk});
  Sleep(150);
}

// The program under test, with what the paste scenarios ask of it.
struct App : RunningProgram {
  using RunningProgram::RunningProgram;
  // Waiting for the row after each copy fixes the order of the history: after alpha and then beta,
  // beta is row 0 and alpha row 1. The "second item" that later steps choose depends on this.
  void CopyAndWait(std::string_view text) {
    PutClipboardText(text);
    WaitFor(
        [&] {
          return SendMessageW(List(kLstClip), LB_GETCOUNT, 0, 0) > 0 && ListBoxRow(List(kLstClip), 0) == text;
        },
        5000, "\"" + std::string(text) + "\" at the top of the text history");
  }
  HWND WaitForMenu() {
    HWND menu = nullptr;
    const ULONGLONG end = GetTickCount64() + 5000;
    while (!(menu = PopupMenuWindow(Pid()))) {
      // The loop is written out here so that the list of windows in the message is taken when the
      // time runs out; an argument to WaitFor would be built before the waiting began.
      if (GetTickCount64() >= end) Fail("no popup menu opened; the program shows: " + VisibleWindows(Pid()));
      Sleep(50);
    }
    return menu;
  }
};

// Wine's own Notepad, the application a paste goes to.
class Notepad {
 public:
  Notepad() {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // CreateProcessW may write into its command line, so this has to be a writable array and not a
    // literal.
    wchar_t cmd[] = L"notepad.exe";
    if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
      Fail("could not start notepad.exe");
    }
    WaitForInputIdle(pi_.hProcess, static_cast<DWORD>(ScaledMs(10000)));
    // The search is tied to the new process's id, so another Notepad already on the desktop is not
    // taken for this one.
    frame_ = WaitForTopWindow(L"Notepad", pi_.dwProcessId, 10000, "Notepad's window");
    edit_ = FindWindowExW(frame_, nullptr, L"Edit", nullptr);
    Check(edit_ != nullptr, "Notepad has no edit control");
  }
  // The object owns the process and its two handles; a copy would terminate the process and close
  // the handles a second time.
  Notepad(const Notepad&) = delete;
  Notepad& operator=(const Notepad&) = delete;
  ~Notepad() {
    // Terminated rather than closed, because a Notepad with unsaved text would ask whether to save
    // it and stay open.
    TerminateProcess(pi_.hProcess, 0);
    WaitForSingleObject(pi_.hProcess, 5000);
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
  }
  HWND Frame() const { return frame_; }
  bool InFront() const { return GetForegroundWindow() == frame_; }
  // In front with the keyboard focus in its edit, as after a click into it.
  void Front() {
    SetForegroundWindow(frame_);
    // Both conditions matter: simulated keys go to the focused control of the foreground window,
    // and the caret can be read only once the edit has the focus.
    WaitFor([&] { return InFront() && FocusInfo().hwndFocus == edit_; }, 5000,
            "Notepad in front with focus in its edit");
  }
  std::string Text() const { return WindowText(edit_); }
  // Compares the whole content, not just what was added. A second paste into the same Notepad must
  // therefore be expected together with the first, as in "table>table" and a line break.
  void WaitForText(std::string_view expected) const {
    const ULONGLONG end = GetTickCount64() + 5000;
    while (Text() != expected) {
      if (GetTickCount64() >= end) {
        // The message names the front window and the clipboard, which tells a paste that went to
        // another window from a text that never reached the clipboard.
        Fail("Notepad holds " + Shown(Text()) + " instead of " + Shown(std::string(expected)) +
             "; in front: " + ClassName(GetForegroundWindow()) + " \"" + WindowText(GetForegroundWindow()) +
             "\", the clipboard holds " + Shown(ClipboardText()));
      }
      Sleep(50);
    }
    // Nothing more arrives afterwards (a second paste, stray keys).
    Sleep(300);
    Check(Text() == expected,
          "Notepad holds " + Shown(Text()) + " instead of " + Shown(std::string(expected)));
  }
  // The caret's top-left corner in screen coordinates.
  POINT Caret() const {
    const GUITHREADINFO info = FocusInfo();
    Check(info.hwndCaret == edit_, "Notepad's caret is not in its edit");
    POINT p{info.rcCaret.left, info.rcCaret.top};
    // GetGUIThreadInfo gives the caret in client coordinates of the window that holds it, while
    // GetWindowRect gives the menu in screen coordinates; the conversion makes the two comparable.
    ClientToScreen(info.hwndCaret, &p);
    return p;
  }

 private:
  // Focus and caret belong to the input state of Notepad's thread, which GetFocus and GetCaretPos
  // called from here would not see. If the query fails the handles stay null, so the focus wait
  // and the caret check fail too.
  GUITHREADINFO FocusInfo() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(frame_, nullptr), &info);
    return info;
  }
  PROCESS_INFORMATION pi_{};
  HWND frame_ = nullptr;
  HWND edit_ = nullptr;
};

// Records every key event that enters the system while it exists, from its own thread.
class KeyRecorder {
 public:
  struct Event {
    DWORD vk;
    bool up;
  };
  KeyRecorder() {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &KeyRecorder::Run, this, 0, &threadId_);
    // The constructor returns after the thread has tried to install its hook, so keys sent from
    // then on are recorded from the first one.
    WaitForSingleObject(ready_, static_cast<DWORD>(ScaledMs(5000)));
  }
  ~KeyRecorder() { Stop(); }
  KeyRecorder(const KeyRecorder&) = delete;
  KeyRecorder& operator=(const KeyRecorder&) = delete;
  // Ends the recording; only then are the events read.
  const std::vector<Event>& Stop() {
    // A second call, such as the destructor's after a scenario has already stopped the recording,
    // finds thread_ null and just returns the events.
    if (thread_) {
      // WM_QUIT makes GetMessageW return 0 and so ends the loop in Run. Waiting for the thread
      // before the events are read is what lets events_ do without a lock.
      PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
      WaitForSingleObject(thread_, 5000);
      CloseHandle(thread_);
      CloseHandle(ready_);
      thread_ = nullptr;
    }
    return events_;
  }

 private:
  // A hook procedure gets no user pointer, so it finds its recorder through this static. It has
  // room for a single recorder, so two must not exist at the same time.
  static inline KeyRecorder* active_ = nullptr;
  static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && active_) {
      const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp);
      // Keys pressed while Alt is down arrive as the WM_SYS messages, so both kinds of release
      // count as up.
      active_->events_.push_back(Event{k->vkCode, wp == WM_KEYUP || wp == WM_SYSKEYUP});
    }
    // The event is passed on unchanged; a hook that swallowed it would keep the keys from the menu
    // and from Notepad.
    return CallNextHookEx(nullptr, code, wp, lp);
  }
  static DWORD WINAPI Run(void* self) {
    active_ = static_cast<KeyRecorder*>(self);
    // Windows calls a low-level keyboard hook on the thread that installed it, and needs that
    // thread to fetch messages. That is why the recorder has its own thread with a loop, while the
    // scenario's thread sleeps and waits.
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyRecorder::Hook, GetModuleHandleW(nullptr), 0);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before the quit is posted
    SetEvent(active_->ready_);
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    if (hook) UnhookWindowsHookEx(hook);
    active_ = nullptr;
    return 0;
  }
  HANDLE ready_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  std::vector<Event> events_;
};

std::string Today() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  char buffer[16];
  // Zero-padded, so 7 March 2024 gives 2024/03/07, the form the date scenario expects from its
  // macros. The ten characters and the terminator fit the buffer.
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", t.wYear, t.wMonth, t.wDay);
  return buffer;
}

// Alt+C in Notepad, then the second item of the text history chosen with the keyboard.
void ChooseSecondHistoryText(App& app, Notepad& notepad, bool holdShift) {
  notepad.Front();
  // Read before the hot key is sent, while Notepad still has the focus and its caret is sure to be
  // in the edit.
  const POINT caret = notepad.Caret();
  Step("Alt+C opens the history menu at Notepad's caret");
  SendKeys({VK_MENU, 'C'});
  const HWND menu = app.WaitForMenu();
  RECT r{};
  GetWindowRect(menu, &r);
  // A difference of up to two pixels either way passes: with the caret at 100,80 a menu at 102,78
  // is accepted and one at 103,80 is not.
  Check(std::abs(r.left - caret.x) <= 2 && std::abs(r.top - caret.y) <= 2,
        "the menu opened at " + std::to_string(r.left) + "," + std::to_string(r.top) + ", the caret is at " +
            std::to_string(caret.x) + "," + std::to_string(caret.y));
  Step(holdShift ? "Shift+Enter on the second item of the text history"
                 : "Enter on the second item of the text history");
  // Down marks the first line of the menu, Right opens its submenu with the first entry marked,
  // and the second Down moves to the next one. With alpha copied before beta, that entry is alpha.
  Press(VK_DOWN);
  Press(VK_RIGHT);
  Press(VK_DOWN);
  // Shift goes down after the arrow keys, just before Enter, and is still down on return. The
  // caller releases it once the text has arrived, so the program finds it held while it pastes.
  if (holdShift) KeyEvent(VK_SHIFT, false);
  Press(VK_RETURN);
}

void PrepareCustomFile(const std::wstring& programPath, std::string_view cp932) {
  // Clears all stored settings first, so a scenario's own WriteSetting calls must come after this,
  // and both must come before App starts the program.
  DeleteSettingsKey();
  WriteSetting("HotKey", "PopupS", "ALT+S");
  WriteStandardCustomFile(programPath, cp932);
}

// The first entry of the first group of the custom menu, chosen with the keyboard.
void ChooseFirstCustomEntry(App& app, Notepad& notepad) {
  notepad.Front();
  SendKeys({VK_MENU, 'S'});
  app.WaitForMenu();
  // Unlike the history helper there is no Down after Right: opening the submenu already marks its
  // first entry.
  Press(VK_DOWN);
  Press(VK_RIGHT);
  Press(VK_RETURN);
}

// The search window of the process, once it shows.
HWND WaitForSearchWindow(DWORD pid) {
  return WaitForTopWindow(L"TfrmCaretSearch", pid, 5000, "the search window");
}

std::string SearchRows(HWND window) {
  return Joined(ListBoxRows(FindWindowExW(window, nullptr, L"ListBox", nullptr)));
}

// The row count must match exactly, so entries that should have been filtered out fail the wait as
// well. With zero rows expected, firstRow is not compared.
void TypeIntoSearch(HWND window, const wchar_t* query, std::string_view firstRow, int rows) {
  const HWND field = FindWindowExW(window, nullptr, L"Edit", nullptr);
  const HWND list = FindWindowExW(window, nullptr, L"ListBox", nullptr);
  // Setting the text directly works whether or not the window is in front yet. The Enter or Esc
  // that follows is a real keystroke, so the scenarios wait for the foreground before sending it.
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(query));
  WaitFor(
      [&] {
        return SendMessageW(list, LB_GETCOUNT, 0, 0) == rows &&
               (rows == 0 || ListBoxRow(list, 0) == firstRow);
      },
      5000, std::string("the first row ") + std::string(firstRow) + ", saw " + SearchRows(window));
}

}  // namespace

// The history menu's last item and the search window's own hot key open the window at the caret; the
// entry found is pasted as the menu pastes it, and Esc pastes nothing.
MIRVANE_SCENARIO(search_window_at_the_caret_pastes_the_entry_found) {
  DeleteSettingsKey();
  // The search window's key is stored by the scenario itself, before the start, so that Alt+Q is
  // registered when the later steps press it.
  WriteSetting("HotKey", "PopupF", "ALT+Q");
  WriteStandardCustomFile(programPath);
  App app(programPath);
  Notepad notepad;
  app.CopyAndWait("alpha");
  app.CopyAndWait("ガンマ");
  app.CopyAndWait("beta");

  notepad.Front();
  const POINT caret = notepad.Caret();
  Step("Alt+C, then F: the menu's last item opens the search window where the menu was");
  SendKeys({VK_MENU, 'C'});
  app.WaitForMenu();
  // The letter picks the menu item by its access key, so this step does not depend on how many
  // items stand above it.
  Press('F');
  HWND window = WaitForSearchWindow(app.Pid());
  RECT r{};
  GetWindowRect(window, &r);
  Check(std::abs(r.left - caret.x) <= 2 && std::abs(r.top - caret.y) <= 2,
        "the window opened at " + std::to_string(r.left) + "," + std::to_string(r.top) +
            ", the caret is at " + std::to_string(caret.x) + "," + std::to_string(caret.y));
  // Nothing has been typed yet, so the phrase from the custom file has to be in the unfiltered
  // list.
  Check(SearchRows(window).find("よろしくお願いします。") != std::string::npos,
        "the phrase is not offered: " + SearchRows(window));

  Step("hiragana find the katakana text; Enter pastes it into Notepad");
  // One row is expected: the hiragana query must match the katakana entry and leave out alpha,
  // beta and the phrase.
  TypeIntoSearch(window, L"がんま", "[履歴] ガンマ", 1);  // がんま
  WaitFor([&] { return GetForegroundWindow() == window; }, 3000, "the search window in front");
  Press(VK_RETURN);
  notepad.WaitForText("ガンマ");
  Check(!IsWindowVisible(window), "the search window stays after Enter");
  Check(notepad.InFront(), "Notepad is not in front after the paste");

  Step("the hot key opens it directly; Esc goes back to Notepad with nothing pasted");
  SendKeys({VK_MENU, 'Q'});
  // The handle is fetched again for each opening, so the steps hold whether the program reuses its
  // window or creates a new one.
  window = WaitForSearchWindow(app.Pid());
  TypeIntoSearch(window, L"よろしく", "[定型文] よろしくお願いします。", 1);  // よろしく
  WaitFor([&] { return GetForegroundWindow() == window; }, 3000, "the search window in front");
  Press(VK_ESCAPE);
  WaitFor([&] { return notepad.InFront() && !IsWindowVisible(window); }, 3000, "Notepad back in front");
  // An unwanted paste cannot be waited for; the pause gives a late one time to arrive before the
  // text is compared.
  Sleep(300);
  Check(notepad.Text() == "ガンマ", "Esc pasted: Notepad holds " + Shown(notepad.Text()));

  Step("a phrase found is pasted as the custom menu pastes it");
  SendKeys({VK_MENU, 'Q'});
  window = WaitForSearchWindow(app.Pid());
  TypeIntoSearch(window, L"よろしく", "[定型文] よろしくお願いします。", 1);
  WaitFor([&] { return GetForegroundWindow() == window; }, 3000, "the search window in front");
  Press(VK_RETURN);
  // The text pasted first is still in Notepad and the phrase follows it directly, which shows once
  // more that Esc had added nothing in between.
  notepad.WaitForText("ガンマよろしくお願いします。");
  app.Exit();
}

MIRVANE_SCENARIO(history_menu_pastes_into_notepad) {
  DeleteSettingsKey();
  WriteStandardCustomFile(programPath);
  App app(programPath);
  Notepad notepad;
  Step("capture alpha and beta");
  app.CopyAndWait("alpha");
  app.CopyAndWait("beta");

  ChooseSecondHistoryText(app, notepad, false);
  Step("alpha arrives in Notepad exactly, and stays on the clipboard");
  notepad.WaitForText("alpha");
  Check(notepad.InFront(), "Notepad is not in front after the paste");
  Check(PopupMenuWindow(app.Pid()) == nullptr, "the menu is still open");
  // The paste goes through the clipboard and the pasted text is left there; the earlier content,
  // beta, is not put back.
  Check(ClipboardText() == "alpha", "the clipboard holds " + Shown(ClipboardText()));
  Step("the paste is not captured: alpha keeps its place");
  const auto lines = ListBoxRows(app.List(kLstClip));
  // Pasting put alpha on the clipboard, which looks like a new copy. Had the program captured it,
  // alpha would stand above beta or appear twice.
  Check(lines == std::vector<std::string>{"beta", "alpha"}, "the text history is " + Joined(lines));

  Step("Esc closes the menu and changes nothing");
  // Notepad already holds alpha and the clipboard does too, so both comparisons at the end of this
  // step show any change Esc might make.
  notepad.Front();
  SendKeys({VK_MENU, 'C'});
  app.WaitForMenu();
  Press(VK_ESCAPE);
  WaitFor([&] { return PopupMenuWindow(app.Pid()) == nullptr; }, 3000, "the menu to close");
  WaitFor([&] { return notepad.InFront(); }, 3000, "Notepad back in front");
  Sleep(300);
  Check(notepad.Text() == "alpha", "Notepad holds " + Shown(notepad.Text()));
  Check(ClipboardText() == "alpha", "the clipboard holds " + Shown(ClipboardText()));
  app.Exit();
}

// A formatted table chosen from the history menu goes into Notepad as its plain text; with
// "書式を保って貼り付ける" on, its HTML goes along on the clipboard, and Shift (the quote
// marks) makes it a plain text again.
MIRVANE_SCENARIO(menu_paste_keeps_the_formats_only_when_asked) {
  const std::string html = HtmlClipboardBlock("<b>table</b>", "https://example.com/t");
  // Each pass has its own settings, program and Notepad; both objects are destroyed at the end of
  // the loop body, so nothing of the first pass reaches the second.
  for (const char* option : {"0", "1"}) {
    DeleteSettingsKey();
    WriteSetting("Option", "PasteFormats", option);
    WriteStandardCustomFile(programPath);
    App app(programPath);
    Notepad notepad;
    Step(std::string("a table copied with its HTML, then beta; PasteFormats ") + option);
    PutClipboardWithFormats(L"table", {{L"HTML Format", html}});
    // The table is put on the clipboard together with its HTML, so CopyAndWait, which puts a plain
    // text there, cannot be used; this is the same wait written out.
    WaitFor([&] { return ListBoxRow(app.List(kLstClip), 0) == "table"; }, 5000, "the table's entry");
    app.CopyAndWait("beta");
    ChooseSecondHistoryText(app, notepad, false);
    notepad.WaitForText("table");
    const bool on = option[0] == '1';
    // With the option on, the HTML must come back byte for byte, header included; with it off, the
    // format must be absent, which reads as an empty string.
    Check(ClipboardFormatBytes(L"HTML Format") == (on ? html : std::string()),
          std::string("the clipboard's HTML after the menu paste: ") + ClipboardFormatBytes(L"HTML Format"));
    if (on) {
      Step("Shift quotes the text, which then goes alone");
      ChooseSecondHistoryText(app, notepad, true);
      // The first paste left "table" with the caret behind it, so the quoted text, a > before it
      // and a line break after it, continues on the same line.
      notepad.WaitForText("table>table\r\n");
      // Shift is released after the text has arrived; released sooner, it might be up when the
      // program looks at it and the paste would go unquoted.
      KeyEvent(VK_SHIFT, true);
      Check(ClipboardFormatBytes(L"HTML Format").empty(), "the quoted paste kept the HTML");
    }
    app.Exit();
  }
}

MIRVANE_SCENARIO(shift_quotes_the_pasted_text) {
  DeleteSettingsKey();
  WriteStandardCustomFile(programPath);
  App app(programPath);
  Notepad notepad;
  app.CopyAndWait("alpha");
  app.CopyAndWait("beta");
  ChooseSecondHistoryText(app, notepad, true);
  Step("the text arrives with the quote mark and a line break, Shift still held");
  // The program has to get its own paste keystroke through while the user's Shift is physically
  // down, so the arrival of the text is a test in itself.
  notepad.WaitForText(">alpha\r\n");
  KeyEvent(VK_SHIFT, true);
  Check(ClipboardText() == ">alpha\r\n", "the clipboard holds " + Shown(ClipboardText()));
  const auto lines = ListBoxRows(app.List(kLstClip));
  // The quote marks belong to this one paste: the history keeps the plain alpha in its place, and
  // the quoted form on the clipboard is not captured.
  Check(lines == std::vector<std::string>{"beta", "alpha"}, "the text history is " + Joined(lines));
  app.Exit();
}

MIRVANE_SCENARIO(paste_mode_1_types_shift_insert) {
  DeleteSettingsKey();
  WriteSetting("Option", "PasteMode", "1");
  WriteStandardCustomFile(programPath);
  App app(programPath);
  Notepad notepad;
  app.CopyAndWait("alpha");
  app.CopyAndWait("beta");
  // Created after the copies and just before the choice, so the record holds Alt+C, the menu keys
  // and what the program types.
  KeyRecorder recorder;
  ChooseSecondHistoryText(app, notepad, false);
  notepad.WaitForText("alpha");
  Step("the keystroke was Shift+Insert, four events, no V");
  const std::vector<KeyRecorder::Event>& events = recorder.Stop();
  // The release of Enter is the last key the driver sends, so what follows it is the program's own
  // typing. The release is sought rather than the press, since the press is followed by that
  // release.
  const auto enterUp =
      std::find_if(events.begin(), events.end(), [](const auto& e) { return e.vk == VK_RETURN && e.up; });
  Check(enterUp != events.end(), "the Enter key was not seen by the hook");
  std::string seen;
  std::vector<std::pair<DWORD, bool>> after;
  for (auto it = enterUp + 1; it != events.end(); ++it) {
    after.emplace_back(it->vk, it->up);
    seen += std::to_string(it->vk) + (it->up ? "^ " : "v ");
  }
  const std::vector<std::pair<DWORD, bool>> expected = {
      {VK_SHIFT, false}, {VK_INSERT, false}, {VK_INSERT, true}, {VK_SHIFT, true}};
  // The hook may report Shift as its left-hand key.
  for (auto& [vk, up] : after) {
    // Only the left-hand code is folded into VK_SHIFT, so a right-hand Shift would still fail the
    // comparison.
    if (vk == VK_LSHIFT) vk = VK_SHIFT;
  }
  // The whole sequence must match, so an extra key, a missing release or a Ctrl+V fails, and the
  // message lists the codes with v for down and ^ for up.
  Check(after == expected, "key events after the choice: " + seen);
  app.Exit();
}

// A stored "MaxMCnt" above 32: the last of forty items is the one pasted.
MIRVANE_SCENARIO(large_history_menu_pastes_the_item_chosen) {
  DeleteSettingsKey();
  // Stored before the start; the history files below must be in place by then too, since the
  // program loads them as it starts.
  WriteSetting("Option", "MaxMCnt", "40");
  WriteStandardCustomFile(programPath);
  const std::wstring folder = FolderOf(programPath);
  // The result is not checked because a folder that already exists is fine.
  CreateDirectoryW((folder + L"History").c_str(), nullptr);
  char name[32];
  for (int i = 1; i <= 40; ++i) {
    std::snprintf(name, sizeof name, "%03d", i);
    // Writing files named 001 to 040 fills the history without forty captures; each holds its own
    // number, such as "item 007", so a wrong choice is recognisable.
    WriteWholeFile(folder + L"History\\HsTxt" + win::Wide(name) + L".dat", "item " + std::string(name));
  }
  App app(programPath);
  const std::vector<std::string> rows = ListBoxRows(app.List(kLstClip));
  Check(rows.size() == 40, "the text history holds " + std::to_string(rows.size()) + " entries, not 40");
  Notepad notepad;
  notepad.Front();
  Step("Alt+C, the text history, Up to its last item (the 40th), Enter");
  SendKeys({VK_MENU, 'C'});
  app.WaitForMenu();
  Press(VK_DOWN);
  Press(VK_RIGHT);
  // Up from the first entry wraps round to the last, so one key reaches the fortieth.
  Press(VK_UP);
  Press(VK_RETURN);
  // The expected text comes from the list itself, so the scenario does not depend on the order in
  // which the files are loaded.
  notepad.WaitForText(rows.back());
  app.Exit();
}

// The history hot key pressed again while the Ctrl-paste asks for its quote marks.
MIRVANE_SCENARIO(second_paste_leaves_the_quote_dialog_alone) {
  // Ids of the quote dialog's prompt, field and OK button. One dialog asks both questions in turn,
  // so the prompt text tells which is showing.
  constexpr int kLblPrompt = 400, kEdtValue = 401, kBoxOK = 402;
  DeleteSettingsKey();
  WriteStandardCustomFile(programPath);
  App app(programPath);
  Notepad notepad;
  app.CopyAndWait("alpha");
  app.CopyAndWait("beta");
  notepad.Front();
  // Wine's menus choose on the characters Enter and Space make; Ctrl+Enter makes another, Ctrl+Space not.
  Step("Ctrl+Space on the second item of the text history opens the quote dialog");
  SendKeys({VK_MENU, 'C'});
  app.WaitForMenu();
  Press(VK_DOWN);
  Press(VK_RIGHT);
  Press(VK_DOWN);
  // Ctrl is held until the paste has looked at it.
  KeyEvent(VK_CONTROL, false);
  Press(VK_SPACE);
  HWND box = nullptr;
  const ULONGLONG end = GetTickCount64() + 5000;
  // Polled by hand so that Ctrl can be released before Fail is called; otherwise a failed run
  // would leave the key down for whatever runs next.
  while (!(box = FindCaptioned(app.Pid(), L"TInputBox", "引用符入力ダイアログ"))) {
    if (GetTickCount64() >= end) {
      KeyEvent(VK_CONTROL, true);
      Fail("no quote dialog; the program shows: " + VisibleWindows(app.Pid()) + "Notepad holds " +
           Shown(notepad.Text()));
    }
    Sleep(50);
  }
  KeyEvent(VK_CONTROL, true);
  const std::string headPrompt = "行頭に付加する引用符を入力して下さい。";
  // The caption can be there before the prompt is, so the text is waited for before an answer goes
  // into the field.
  WaitFor([&] { return WindowText(GetDlgItem(box, kLblPrompt)) == headPrompt; }, 3000, "the head prompt");
  // The half-finished answer serves as a marker: if the second hot key restarted or replaced the
  // dialog, the field would no longer hold it.
  SendMessageW(GetDlgItem(box, kEdtValue), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"["));

  Step("Alt+C again opens no menu and leaves the dialog as it was");
  SendKeys({VK_MENU, 'C'});
  // That no menu opens can only be shown by giving it time to open.
  Sleep(1000);
  Check(PopupMenuWindow(app.Pid()) == nullptr, "a menu opened over the quote dialog");
  Check(WindowText(GetDlgItem(box, kLblPrompt)) == headPrompt,
        "the dialog asks " + WindowText(GetDlgItem(box, kLblPrompt)));
  Check(WindowText(GetDlgItem(box, kEdtValue)) == "[",
        "the field holds " + WindowText(GetDlgItem(box, kEdtValue)));

  Step("the two answers quote the one paste");
  PostMessageW(GetDlgItem(box, kBoxOK), BM_CLICK, 0, 0);
  // The same dialog now asks for the tail mark. Without this wait the second answer could
  // overwrite the first before it is taken.
  WaitFor([&] { return WindowText(GetDlgItem(box, kLblPrompt)) == "行末に付加する引用符を入力して下さい。"; },
          3000, "the tail prompt");
  SendMessageW(GetDlgItem(box, kEdtValue), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"]"));
  PostMessageW(GetDlgItem(box, kBoxOK), BM_CLICK, 0, 0);
  // rfind with position 0 tests the start of the text, so whatever the paste adds after [alpha],
  // such as a line break, does not matter.
  WaitFor([&] { return notepad.Text().rfind("[alpha]", 0) == 0; }, 5000,
          "[alpha] in Notepad, saw " + Shown(notepad.Text()));
  Sleep(500);
  // Had the second Alt+C started another paste, its text would arrive around now; beta is the
  // newest entry and would betray it.
  Check(notepad.Text().find("beta") == std::string::npos, "a second paste arrived: " + Shown(notepad.Text()));
  app.Exit();
}

MIRVANE_SCENARIO(custom_menu_pastes_todays_date) {
  PrepareCustomFile(programPath,
                    ";日付の定型文\r\n[日付]\r\n今日||<\\Y1>/<\\M1>/"
                    "<\\D1>\r\n[挨拶]\r\nよろしく||よろしくお願いします。\r\n");
  App app(programPath);
  Notepad notepad;
  Step("Alt+S, the first entry of the first group");
  // The day is taken before the paste and again in the check, so a run over midnight passes with
  // either date: started on 2024/05/31, a pasted 2024/06/01 is accepted.
  const std::string before = Today();
  ChooseFirstCustomEntry(app, notepad);
  WaitFor([&] { return !notepad.Text().empty(); }, 5000, "the date in Notepad");
  Sleep(300);
  const std::string text = notepad.Text();
  Check(text == before || text == Today(), "Notepad holds " + Shown(text) + ", today is " + Today());
  Check(notepad.InFront(), "Notepad is not in front after the paste");
  // This scenario copies nothing itself, so any entry in the text history could come only from the
  // program's own paste.
  Check(SendMessageW(app.List(kLstClip), LB_GETCOUNT, 0, 0) == 0,
        "the paste was captured: " + Joined(ListBoxRows(app.List(kLstClip))));
  app.Exit();
}

MIRVANE_SCENARIO(tray_switches_the_custom_file) {
  PrepareCustomFile(programPath, "[標準]\r\n標準の定型文\r\n");
  const std::wstring userFile = FolderOf(programPath) + L"ユーザー.txt";
  WriteWholeFile(userFile, "[ユーザー]\r\nユーザーの定型文\r\n");
  // Must follow PrepareCustomFile, which deletes the settings key. The path is stored in code page
  // 932, the form WriteSetting takes here.
  WriteSetting("Option", "GetUserFile2", win::Narrow(userFile));
  App app(programPath);
  Notepad notepad;
  Step("the tray's file submenu: the standard file, then user file 2 alone");
  RightPressOnTrayIcon(app.Pid(), WaitForTrayIcon());
  app.WaitForMenu();
  // Three Downs reach the file submenu in the tray menu. Right opens it on the standard file and
  // one more Down marks user file 2, so a new item above either place changes these counts.
  for (int i = 0; i < 3; ++i) Press(VK_DOWN);
  Press(VK_RIGHT);
  Press(VK_DOWN);
  Press(VK_RETURN);
  WaitFor([&] { return PopupMenuWindow(app.Pid()) == nullptr; }, 5000, "the tray menu to close");
  Step("the next custom menu pastes the user file's text");
  // The two files have different first entries, so the same keystrokes show which file the menu
  // was built from.
  ChooseFirstCustomEntry(app, notepad);
  notepad.WaitForText("ユーザーの定型文");
  app.Exit();
  std::string number;
  // The number chosen in the tray must outlast the program: 2 for user file 2, written by the time
  // Exit returns.
  Check(ReadSetting("Option", "GetCusNo", number) && number == "2", "GetCusNo after the exit: " + number);
}

MIRVANE_SCENARIO(input_wizard_fills_the_custom_text) {
  // The question line holds two prompts parted by a bar; <@1> and <@2> in the body stand for the
  // answers in that order.
  PrepareCustomFile(programPath,
                    "[依頼]\r\n二つの質問|\r\n<@=お名前は？|場所は？>\r\n<@1>様、<@2>にて。/E\r\n");
  App app(programPath);
  Notepad notepad;
  ChooseFirstCustomEntry(app, notepad);
  const struct {
    const char* caption;
    const char* answer;
  } steps[] = {{"ミルベイン - (1/2)", "山田"}, {"ミルベイン - (2/2)", "東京"}};
  for (const auto& s : steps) {
    Step(std::string("the wizard asks: ") + s.caption);
    HWND wizard = nullptr;
    // The caption carries the page number, so waiting for (2/2) also proves that the click on the
    // first page was taken before the second answer is typed.
    WaitFor([&] { return (wizard = FindCaptioned(app.Pid(), L"TfrmTag", s.caption)) != nullptr; }, 5000,
            std::string("the wizard captioned ") + s.caption);
    // The text must go out in one piece after the last answer, so Notepad has to be empty on both
    // pages.
    Check(notepad.Text().empty(), "Notepad got " + Shown(notepad.Text()) + " before the wizard ended");
    SendMessageW(GetDlgItem(wizard, kEdtItem), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(win::Wide(s.answer).c_str()));
    PostMessageW(GetDlgItem(wizard, kButNext), BM_CLICK, 0, 0);
  }
  Step("the filled-in body arrives in Notepad");
  // 山田 replaces <@1> and 東京 replaces <@2>; the /E and the line break behind it do not arrive.
  notepad.WaitForText("山田様、東京にて。");
  Check(notepad.InFront(), "Notepad is not in front after the paste");
  app.Exit();
}

MIRVANE_SCENARIO(missing_custom_file_keeps_the_history_menu_shut) {
  DeleteSettingsKey();
  App app(programPath, true);
  Notepad notepad;
  notepad.Front();
  Step("Alt+C shows the missing-file message and no menu");
  SendKeys({VK_MENU, 'C'});
  const std::string message = MissingFileMessage(programPath);
  HWND box = nullptr;
  // The expected message is built from the program's path, and the exact match keeps any other
  // message box from passing for it.
  WaitFor([&] { return (box = FindMessageBoxSaying(app.Pid(), message)) != nullptr; }, 5000,
          "the message " + message);
  Check(PopupMenuWindow(app.Pid()) == nullptr, "a menu opened");
  Step("closing the message gives the front back to Notepad");
  PressMessageBoxButton(box, IDOK);
  WaitFor([&] { return notepad.InFront(); }, 5000, "Notepad back in front");
  Sleep(300);
  // Checked a second time because the menu could have been merely held back by the message and
  // open once it was closed.
  Check(PopupMenuWindow(app.Pid()) == nullptr, "a menu opened after the message");
  Check(notepad.Text().empty(), "Notepad got " + Shown(notepad.Text()));
  app.Exit();
}

MIRVANE_SCENARIO(hot_key_dialog_refuses_a_collision) {
  PrepareCustomFile(programPath, "[定型文]\r\nよろしく||よろしくお願いします。\r\n");
  // Written in lower case on purpose of comparison: the last step expects exactly this spelling,
  // so a rewrite of the key by a cancelled dialog would show.
  WriteSetting("HotKey", "Active", "alt+a");
  App app(programPath);
  Step("the dialog opens from the 設定 menu command");
  PostMessageW(app.main, WM_COMMAND, MAKEWPARAM(kMnuOptHotKey, 0), 0);
  HWND dialog = nullptr;
  WaitFor([&] { return (dialog = FindCaptioned(app.Pid(), L"TfrmHotKey", "ﾎｯﾄｷｰの設定")) != nullptr; }, 5000,
          "the hot key dialog");

  Step("the custom menu key set to the history key is refused");
  // The hot key control packs the key code into the low byte and the modifiers into the high byte:
  // Alt+C is 0x43 with 0x04 above it, 0x0443.
  SendMessageW(GetDlgItem(dialog, kPopupSKey), HKM_SETHOTKEY, MAKEWORD('C', HOTKEYF_ALT), 0);
  PostMessageW(GetDlgItem(dialog, kButOK), BM_CLICK, 0, 0);
  const std::string collision = "ホットキーが衝突しているため、登録できません。";
  HWND box = nullptr;
  WaitFor([&] { return (box = FindMessageBoxSaying(app.Pid(), collision)) != nullptr; }, 5000,
          "the message " + collision);
  PressMessageBoxButton(box, IDOK);
  WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000, "the message to close");
  Sleep(200);
  Check(IsWindowVisible(dialog), "the dialog closed after the refusal");
  // The control gives the key back in the same packing, so the refusal must leave the user's
  // choice in place to be corrected.
  Check(SendMessageW(GetDlgItem(dialog, kPopupSKey), HKM_GETHOTKEY, 0, 0) == MAKEWORD('C', HOTKEYF_ALT),
        "the refused key was not kept in the control");

  Step("Cancel closes the dialog and the old hot keys work again");
  PostMessageW(GetDlgItem(dialog, kButCan), BM_CLICK, 0, 0);
  WaitFor([&] { return !IsWindowVisible(dialog); }, 5000, "the dialog to close");
  // The keys are registered again only once the dialog's modal loop has
  // returned, which under Wine can be a while after the window is hidden. A
  // combination another program holds cannot be registered here: that shows
  // when the program has taken Alt+S back.
  WaitFor(
      [] {
        // Success means that nobody holds Alt+S yet. The probe gives the combination back at once,
        // or it would itself keep the program from registering it.
        if (RegisterHotKey(nullptr, 0x5A5A, MOD_ALT, 'S')) {
          UnregisterHotKey(nullptr, 0x5A5A);
          return false;
        }
        return true;
      },
      10000, "the program to register Alt+S again");
  // Started after the keys are back, so Alt+S below is pressed with a fresh Notepad in front and
  // the program ready for it.
  Notepad notepad;
  notepad.Front();
  SendKeys({VK_MENU, 'S'});
  app.WaitForMenu();
  Press(VK_ESCAPE);
  WaitFor([&] { return PopupMenuWindow(app.Pid()) == nullptr && notepad.InFront(); }, 3000,
          "the custom menu to close and Notepad in front");
  app.Exit();

  Step("the registry holds the hot keys as they were");
  const struct {
    const char* name;
    const char* value;
  } kept[] = {{"Active", "alt+a"}, {"PopupR", "ALT+C"}, {"PopupS", "ALT+S"}};
  // PopupR was not written by this scenario, so its ALT+C is the program's own value; the other
  // two must read exactly as they were stored.
  for (const auto& k : kept) {
    std::string value;
    Check(ReadSetting("HotKey", k.name, value) && value == k.value,
          std::string("HotKey\\") + k.name + " is \"" + value + "\", expected \"" + k.value + "\"");
  }
}

// Not a test: how long the hot key takes to show the menu with full histories and a
// full custom file, and the choice to reach Notepad. Run by hand:
//   run-scenario mirvane_e2e.exe Mirvane.exe WORKDIR bench_popup
MIRVANE_SCENARIO(bench_popup) {
  DeleteSettingsKey();
  WriteSetting("Option", "SaveGraphic", "1");
  WriteSetting("Option", "MaxMCnt", "30");
  WriteSetting("HotKey", "PopupS", "ALT+S");
  const std::wstring folder = FolderOf(programPath);
  CreateDirectoryW((folder + L"History").c_str(), nullptr);
  CreateDirectoryW((folder + L"Text").c_str(), nullptr);
  char name[32];
  for (int i = 1; i <= 50; ++i) {
    std::snprintf(name, sizeof name, "%03d", i);
    // Sixty extra characters give each entry a realistic width to measure and draw; the number at
    // the front keeps the entries distinct.
    WriteWholeFile(folder + L"History\\HsTxt" + win::Wide(name) + L".dat",
                   "履歴のテキスト " + std::string(name) + std::string(60, 'x'));
  }
  std::string index;
  // A 24-bit 16x16 bitmap file, grey.
  std::string bmp = "BM";
  // Writes the lowest byte first, as bitmap files require, whatever the byte order of the machine:
  // 822 becomes 36 03 00 00.
  auto u32 = [](std::string& s, unsigned v) {
    for (int b = 0; b < 4; ++b) s += static_cast<char>((v >> (8 * b)) & 0xFF);
  };
  auto u16 = [](std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
  };
  // File size: 14 bytes of file header and 40 of info header make 54, and 16 rows of 16 three-byte
  // pixels add 768, in all 822. A row of 48 bytes is a multiple of four, so it needs no padding.
  u32(bmp, 54 + 16 * 48);
  u32(bmp, 0);
  u32(bmp, 54);
  u32(bmp, 40);
  u32(bmp, 16);
  u32(bmp, 16);
  u16(bmp, 1);
  u16(bmp, 24);
  // The six remaining fields of the info header, from the compression to the important colours,
  // are zero for an uncompressed bitmap without a palette.
  for (int i = 0; i < 6; ++i) u32(bmp, 0);
  bmp += std::string(16 * 48, '\x80');
  for (int i = 1; i <= 30; ++i) {
    std::snprintf(name, sizeof name, "%03d", i);
    WriteWholeFile(folder + L"Text\\Mrvn" + win::Wide(name) + L".txt", "保存テキスト " + std::string(name));
    WriteWholeFile(folder + L"History\\HsGrh" + win::Wide(name) + L".bmp", bmp);
    // One index line for each picture, such as 001,ビットマップ,"画像 001"; the number matches that of the
    // bitmap file.
    index += std::string(name) + ",ビットマップ,\"画像 " + name + "\"\r\n";
  }
  WriteWholeFile(folder + L"History\\HsGrh.dat", index);
  // The first group asks one question in the input wizard before it pastes.
  std::string custom = "[依頼]\r\n名前|\r\n<@=お名前は？>\r\n<@1>様/E\r\n";
  // Together with the question group this makes thirty groups. Group and entry give each body its
  // own number: the first entry of group 2 is 201, the last of group 30 is 3030.
  for (int g = 2; g <= 30; ++g) {
    custom += "[グループ" + std::to_string(g) + "]\r\n";
    for (int e = 1; e <= 30; ++e)
      custom += "定型文" + std::to_string(e) + "||本文 " + std::to_string(g * 100 + e) + "\r\n";
  }
  WriteStandardCustomFile(programPath, custom);

  App app(programPath);
  // Without the full history the times would be for a smaller menu, so the run stops here if the
  // files were not loaded.
  Check(SendMessageW(app.List(kLstClip), LB_GETCOUNT, 0, 0) == 50,
        "the text history did not load 50 entries");
  Notepad notepad;
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  auto ms = [&](const LARGE_INTEGER& a, const LARGE_INTEGER& b) {
    return static_cast<double>(b.QuadPart - a.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
  };
  std::vector<double> opens, pastes;
  for (int round = 0; round < 10; ++round) {
    notepad.Front();
    LARGE_INTEGER t0, t1, t2, t3;
    QueryPerformanceCounter(&t0);
    SendKeys({VK_MENU, 'C'});
    // Polled about every millisecond, because the longer pauses used in the scenarios would be
    // coarser than the times measured. The count bounds the wait, and the check after the clock
    // has stopped tells a menu from a timeout.
    for (int i = 0; i < 10000 && !PopupMenuWindow(app.Pid()); ++i) ::Sleep(1);
    QueryPerformanceCounter(&t1);
    Check(PopupMenuWindow(app.Pid()) != nullptr, "the menu did not open");
    opens.push_back(ms(t0, t1));
    // Outside both measured spans, since Press sleeps after each key and would swamp the times.
    Press(VK_DOWN);
    Press(VK_RIGHT);
    // Notepad's text grows from round to round, so the arrival is seen as a change from this copy
    // and not as a fixed text.
    const std::string before = notepad.Text();
    QueryPerformanceCounter(&t2);
    SendKeys({VK_RETURN});
    for (int i = 0; i < 10000 && notepad.Text() == before; ++i) ::Sleep(1);
    QueryPerformanceCounter(&t3);
    Check(notepad.Text() != before, "nothing arrived in Notepad");
    pastes.push_back(ms(t2, t3));
  }
  // Takes the times by value, so sorting leaves the caller's vector in its order. The vector must
  // not be empty. For ten rounds the median shown is the sixth smallest, not the mean of the
  // middle two.
  auto report = [](const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    char line[160];
    std::snprintf(line, sizeof line, "%s: min %.1f ms, median %.1f ms, max %.1f ms (%zu rounds)", what,
                  v.front(), v[v.size() / 2], v.back(), v.size());
    Log(line);
  };
  report("hot key to history menu shown", opens);
  report("Enter to text in Notepad", pastes);

  // The same paste through the input wizard: from the key that finishes it to the text.
  std::vector<double> wizardPastes;
  for (int round = 0; round < 10; ++round) {
    notepad.Front();
    SendKeys({VK_MENU, 'S'});
    app.WaitForMenu();
    Press(VK_DOWN);
    Press(VK_RIGHT);
    Press(VK_RETURN);
    HWND wizard = nullptr;
    WaitFor([&] { return (wizard = FindCaptioned(app.Pid(), L"TfrmTag", "ミルベイン - (1/1)")) != nullptr; },
            5000, "the wizard");
    // The answer is filled in and the wizard brought to the front before the clock starts, so the
    // time covers only the finishing Enter and the paste.
    SendMessageW(GetDlgItem(wizard, kEdtItem), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"R"));
    WaitFor([&] { return GetForegroundWindow() == wizard; }, 5000, "the wizard in front");
    const std::string before = notepad.Text();
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    SendKeys({VK_RETURN});
    for (int i = 0; i < 10000 && notepad.Text() == before; ++i) ::Sleep(1);
    QueryPerformanceCounter(&t1);
    Check(notepad.Text() != before, "nothing arrived in Notepad after the wizard");
    wizardPastes.push_back(ms(t0, t1));
  }
  report("wizard's Enter to text in Notepad", wizardPastes);
  app.Exit();
}

}  // namespace mirvane::e2e

namespace mirvane::e2e {
namespace {

constexpr int kMemo = 109;

// UTF-16 made visible for failure messages: code page 932 where it can, \uXXXX elsewhere.
std::string ShownWide(const std::wstring& text) {
  std::string out = "\"";
  for (wchar_t c : text) {
    const std::wstring one(1, c);
    if (c >= 0x20 && win::Wide(win::Narrow(one)) == one) {
      out += win::Narrow(one);
    } else {
      char code[8];
      // Six characters and the terminator make seven, within the eight of the buffer, as a UTF-16
      // unit has at most four hex digits.
      std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
      out += code;
    }
  }
  return out + "\"";
}

// The wide counterpart of the wait in CopyAndWait: a comparison in code page 932 would see the
// characters it lacks replaced and could pass for a damaged text.
void WaitForTopRow(const App& app, const std::wstring& text) {
  WaitFor(
      [&] {
        return SendMessageW(app.List(kLstClip), LB_GETCOUNT, 0, 0) > 0 &&
               ListBoxWideRow(app.List(kLstClip), 0) == text;
      },
      5000,
      ShownWide(text) + " at the top of the text history, saw " +
          ShownWide(ListBoxWideRow(app.List(kLstClip), 0)));
}

// A copy made by an X11 program: run-scenario hands the request file to xclip as UTF-8.
void CopyOnX11Side(const std::wstring& programPath, const std::wstring& text) {
  // The first call only measures. With the length passed explicitly no terminator is counted, so
  // the string gets exactly the bytes of the text.
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), n, nullptr,
                      nullptr);
  const std::wstring appFolder = FolderOf(programPath);
  const std::wstring request = FolderOf(appFolder.substr(0, appFolder.size() - 1)) + L"x11-copy.txt";
  WriteWholeFile(request, utf8);
  // The helper removes the file once it has taken the request, so its disappearance is the signal
  // to go on.
  WaitFor([&] { return !FileExists(request); }, 5000,
          "xclip to take the copy (is run-scenario's helper running?)");
}

}  // namespace

// Characters code page 932 has no place for: copied from a Windows program and from the X11
// side, kept through an exit and a start, and given back exactly by a copy back and a paste.
MIRVANE_SCENARIO(texts_outside_code_page_932_come_back_exactly) {
  DeleteSettingsKey();
  WriteStandardCustomFile(programPath);
  const std::wstring fromWindows = L"絵文字😀と한국어と简体字们";
  const std::wstring fromX11 = L"X11から 😀한국어简体字们";
  const std::wstring historyFolder = FolderOf(programPath) + L"History\\";
  {
    // This block ends the first run, so the files are complete before they are read and before the
    // second program starts on the same folder.
    App app(programPath);
    Step("a Windows program's CF_UNICODETEXT: the list shows the very characters");
    PutClipboardWideText(fromWindows);
    WaitForTopRow(app, fromWindows);
    Step("an X11 program's UTF-8 copy through Wine's clipboard bridge");
    CopyOnX11Side(programPath, fromX11);
    WaitForTopRow(app, fromX11);
    app.Exit();
  }
  Step("the history files: Shift-JIS forms as ever, the originals beside them");
  // Number 001 is the newest entry, the X11 text, so the Windows text is in 002. The .dat file
  // holds the lossy code page 932 form; the exact text has to come from the .utf8 companion.
  Check(ReadWholeFile(historyFolder + L"HsTxt002.dat") == win::Narrow(fromWindows),
        "HsTxt002.dat holds " + ReadWholeFile(historyFolder + L"HsTxt002.dat"));
  Check(FileExists(historyFolder + L"HsTxt001.utf8") && FileExists(historyFolder + L"HsTxt002.utf8"),
        "the companions of 001 and 002 are missing");

  {
    App app(programPath);
    const HWND list = app.List(kLstClip);
    Step("after the restart the list shows both texts as they were copied");
    Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == 2, "the text history holds " + Joined(ListBoxRows(list)));
    // The order is kept over the restart: the X11 text, copied last, is row 0 and the Windows text
    // row 1.
    Check(ListBoxWideRow(list, 1) == fromWindows, "the second row is " + ShownWide(ListBoxWideRow(list, 1)));

    Step("a click shows the text in the preview, Enter puts exactly it on the clipboard");
    ClickListBoxRow(list, 1);
    WaitFor([&] { return WindowWideText(app.Control(kMemo)) == fromWindows; }, 3000,
            "the text in the preview, saw " + ShownWide(WindowWideText(app.Control(kMemo))));
    // Needs the focus that the click gave to the list, since the key goes to whichever control has
    // it.
    SendKeys({VK_RETURN});
    WaitFor([&] { return ClipboardWideText() == fromWindows; }, 3000,
            "the text on the clipboard, saw " + ShownWide(ClipboardWideText()));
    Sleep(400);
    // Still two entries: a captured copy back could have added a third, for instance if the exact
    // text were compared with its code page 932 form.
    Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == 2, "the copy back was captured");

    Step("the history menu pastes exactly it into Notepad");
    // The new copy pushes the X11 text from the first place to the second, the one the helper
    // chooses, and takes the Windows text off the clipboard so that the final check proves a fresh
    // paste.
    PutClipboardText("something else");
    WaitFor([&] { return ListBoxRow(list, 0) == "something else"; }, 5000, "the new copy at the top");
    Notepad notepad;
    ChooseSecondHistoryText(app, notepad, false);
    // The edit is looked up here because Notepad's Text gives a narrow string, in which these
    // characters could not be compared exactly.
    const HWND edit = FindWindowExW(notepad.Frame(), nullptr, L"Edit", nullptr);
    WaitFor([&] { return WindowWideText(edit) == fromX11; }, 5000,
            "the X11 text in Notepad, saw " + ShownWide(WindowWideText(edit)));
    Sleep(300);
    Check(WindowWideText(edit) == fromX11, "Notepad holds " + ShownWide(WindowWideText(edit)));
    Check(ClipboardWideText() == fromX11, "the clipboard holds " + ShownWide(ClipboardWideText()));
    app.Exit();
  }
}

}  // namespace mirvane::e2e
