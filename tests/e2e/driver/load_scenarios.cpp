// Scenarios under load and faults: a storm of clipboard changes, a hung viewer in the chain.
#include <process.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "harness.h"

#include "app/main_window_ids.h"
#include "platform/win32_clipboard.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {
using win::kIdLstClip;

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t;
}

// Asks the window for a no-op answer again and again from a thread of its own and keeps the
// longest wait: how long a user's click would have waited.
class ResponseProbe {
 public:
  explicit ResponseProbe(HWND window) : window_(window) {
    thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ResponseProbe::Run, this, 0, nullptr));
  }
  ~ResponseProbe() { Stop(); }
  void Stop() {
    if (!thread_) return;
    stop_ = true;
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }
  double LongestMs() const { return longest_; }
  int Answers() const { return answers_; }
  int Unanswered() const { return unanswered_; }

 private:
  static unsigned __stdcall Run(void* self) {
    static_cast<ResponseProbe*>(self)->Loop();
    return 0;
  }
  void Loop() {
    while (!stop_) {
      const LARGE_INTEGER t0 = Now();
      DWORD_PTR result = 0;
      if (SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result)) {
        ++answers_;
      } else {
        ++unanswered_;
      }
      longest_ = std::max(longest_, Milliseconds(t0, Now()));
      ::Sleep(5);
    }
  }
  HWND window_;
  HANDLE thread_ = nullptr;
  std::atomic<bool> stop_{false};
  double longest_ = 0;
  int answers_ = 0, unanswered_ = 0;
};

std::string StormText(int i) { return "storm " + std::to_string(i); }
}  // namespace

// Another program sets 1,000 different texts back to back into a full history; the program keeps
// answering, keeps its limit and ends the session with the history saved.
MIRVANE_SCENARIO(clipboard_storm_of_1000_texts) {
  DeleteSettingsKey();
  const std::wstring folder = FolderOf(programPath);
  constexpr int kChanges = 1000;
  constexpr int kLimit = 50;  // "MaxTCnt" by default
  CreateDirectoryW((folder + L"History").c_str(), nullptr);
  for (int i = 1; i <= kLimit; ++i) {
    wchar_t name[16];
    swprintf(name, 16, L"HsTxt%03d.dat", i);
    WriteWholeFile(folder + L"History\\" + name, "kept " + std::to_string(i));
  }
  RunningProgram app(programPath);
  const HWND list = app.List(kIdLstClip);
  Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == kLimit, "the history did not load full");

  Step("1,000 texts as fast as they can be set");
  ResponseProbe probe(app.main);
  const LARGE_INTEGER t0 = Now();
  for (int i = 1; i <= kChanges; ++i) PutClipboardText(StormText(i));
  const double stormMs = Milliseconds(t0, Now());
  const std::string last = StormText(kChanges);
  WaitFor([&] { return ListBoxRow(list, 0) == last; }, 10000,
          "the last text at the top, saw " + Joined(ListBoxRows(list)));
  const double settledMs = Milliseconds(t0, Now());
  probe.Stop();
  const std::vector<std::string> rows = ListBoxRows(list);
  const auto captured = std::count_if(rows.begin(), rows.end(),
                                      [](const std::string& row) { return row.starts_with("storm "); });
  Log("storm: " + std::to_string(kChanges) + " changes in " + std::to_string(stormMs) + " ms (" +
      std::to_string(kChanges * 1000.0 / stormMs) + " a second); " + std::to_string(captured) +
      " of them captured; last text at the top " + std::to_string(settledMs) +
      " ms after the first change; the window answered " + std::to_string(probe.Answers()) +
      " times, longest wait " + std::to_string(probe.LongestMs()) + " ms");
  Check(probe.Unanswered() == 0, "the window did not answer within 5 s during the storm");
  Check(rows.size() == kLimit, "the text history holds " + std::to_string(rows.size()) + " entries");

  Step("a text after the storm is captured");
  PutClipboardText("after the storm");
  WaitFor([&] { return ListBoxRow(list, 0) == "after the storm"; }, 5000,
          "the text after the storm at the top, saw " + Joined(ListBoxRows(list)));

  Step("the end of the session saves the history");
  DWORD_PTR answer = 0;
  Check(SendMessageTimeoutW(app.main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &answer) !=
            0,
        "no answer to the end of the session");
  Check(answer == TRUE, "the program refused the end of the session");
  SendMessageTimeoutW(app.main, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_BLOCK, 10000, &answer);
  Check(app.program.WaitForExit(20000) == 0, "the program ended with an error");
  Check(ReadWholeFile(folder + L"History\\HsTxt001.dat") == "after the storm", "HsTxt001.dat");
  Check(ReadWholeFile(folder + L"History\\HsTxt002.dat") == last, "HsTxt002.dat does not hold " + last);
  Check(FileExists(folder + L"History\\HsTxt050.dat") && !FileExists(folder + L"History\\HsTxt051.dat"),
        "the saved history does not hold 50 entries");
}

namespace {
// A clipboard viewer on a thread of its own, joined before the program (so it is the program's next
// viewer), that can be told to stop answering: its thread then waits and pumps nothing.
class HangingViewer {
 public:
  HangingViewer() {
    thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &HangingViewer::Run, this, 0, nullptr));
    WaitFor([&] { return joined_.load(); }, 5000, "the test viewer to join the chain");
  }
  ~HangingViewer() {
    SetEvent(release_);
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
    CloseHandle(release_);
  }
  void Hang() {
    PostMessageW(hwnd_, kWmHang, 0, 0);
    WaitFor([&] { return hanging_.load(); }, 5000, "the test viewer to hang");
  }
  void Answer() { SetEvent(release_); }
  int Changes() const { return changes_.load(); }

 private:
  static constexpr UINT kWmHang = WM_APP + 1;

  static unsigned __stdcall Run(void* self) {
    static_cast<HangingViewer*>(self)->Loop();
    return 0;
  }
  void Loop() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HangingViewer::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MirvaneE2EHangingViewer";
    RegisterClassW(&wc);
    hwnd_ =
        CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    next_ = SetClipboardViewer(hwnd_);
    joined_ = true;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<HangingViewer*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!self) return DefWindowProcW(h, m, w, l);
    switch (m) {
      case kWmHang:
        self->hanging_ = true;
        WaitForSingleObject(self->release_, INFINITE);
        self->hanging_ = false;
        return 0;
      case WM_DRAWCLIPBOARD:
        ++self->changes_;
        if (self->next_) SendMessageW(self->next_, m, w, l);
        return 0;
      case WM_CHANGECBCHAIN:
        if (reinterpret_cast<HWND>(w) == self->next_) {
          self->next_ = reinterpret_cast<HWND>(l);
        } else if (self->next_) {
          SendMessageW(self->next_, m, w, l);
        }
        return 0;
      case WM_CLOSE:
        ChangeClipboardChain(h, self->next_);
        DestroyWindow(h);
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(h, m, w, l);
    }
  }

  HANDLE thread_ = nullptr;
  HANDLE release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HWND hwnd_ = nullptr;
  HWND next_ = nullptr;
  std::atomic<bool> joined_{false}, hanging_{false};
  std::atomic<int> changes_{0};
};
}  // namespace

// A viewer that joined the chain before the program and stopped answering holds up neither the
// capture nor the chain.
MIRVANE_SCENARIO(hung_next_viewer_does_not_hold_up_the_capture) {
  DeleteSettingsKey();
  HangingViewer viewer;
  RunningProgram app(programPath);
  const HWND list = app.List(kIdLstClip);

  Step("the viewer before us stops answering; a copy is captured all the same");
  viewer.Hang();
  const LARGE_INTEGER t0 = Now();
  PutClipboardText("while the viewer hangs");
  // Polled closely for the figure; a forward that waits for the hung viewer would never get here.
  while (ListBoxRow(list, 0) != "while the viewer hangs") {
    if (Milliseconds(t0, Now()) > 2000)
      Fail("not captured within 2 s while the viewer hangs, saw " + Joined(ListBoxRows(list)));
    ::Sleep(1);
  }
  Log("capture while the next viewer hangs: " + std::to_string(Milliseconds(t0, Now())) +
      " ms from the change to the list");

  // The notice the viewer missed while it hung is withdrawn when the wait ends; the chain stays.
  Step("the viewer answers again: the next copy reaches it through the program");
  viewer.Answer();
  const int heard = viewer.Changes();
  PutClipboardText("after the hang");
  WaitFor([&] { return ListBoxRow(list, 0) == "after the hang"; }, 5000, "the next copy captured");
  WaitFor([&] { return viewer.Changes() > heard; }, 5000, "the viewer to hear of the next copy");
  app.Exit();
}

}  // namespace mirvane::e2e

namespace mirvane::e2e {

namespace {
// Another clipboard reader, as a second history program or a remote desktop is: at each change
// it opens the clipboard, reads the text and holds the clipboard a while, as a big read does.
class SlowReader {
 public:
  explicit SlowReader(DWORD holdMs) : holdMs_(holdMs) {
    thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &SlowReader::Run, this, 0, nullptr));
    WaitFor([&] { return listening_.load(); }, 5000, "the second reader to listen");
  }
  ~SlowReader() {
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
  }
  int Reads() const { return reads_.load(); }

 private:
  static unsigned __stdcall Run(void* self) {
    static_cast<SlowReader*>(self)->Loop();
    return 0;
  }
  void Loop() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &SlowReader::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MirvaneE2ESlowReader";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance,
                            nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    AddClipboardFormatListener(hwnd_);
    listening_ = true;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<SlowReader*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (!self) return DefWindowProcW(h, m, w, l);
    switch (m) {
      case WM_CLIPBOARDUPDATE:
        if (OpenClipboard(h)) {
          GetClipboardData(CF_UNICODETEXT);
          ++self->reads_;
          ::Sleep(self->holdMs_);
          CloseClipboard();
        }
        return 0;
      case WM_CLOSE:
        RemoveClipboardFormatListener(h);
        DestroyWindow(h);
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(h, m, w, l);
    }
  }

  DWORD holdMs_;
  HANDLE thread_ = nullptr;
  HWND hwnd_ = nullptr;
  std::atomic<bool> listening_{false};
  std::atomic<int> reads_{0};
};

// A text put as a password manager puts it, marked for no history program to keep.
void PutPrivateText(const std::wstring& text) {
  static const UINT exclude = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
  OpenClipboardOrFail();
  win::EmptyOpenClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  SetClipboardData(exclude, GlobalAlloc(GMEM_MOVEABLE, 1));
  CloseClipboard();
}
}  // namespace

// A second reader holds the clipboard for a second at every change: every copy is captured all the
// same, in order, and nothing is said about a busy clipboard. Then private and public copies
// alternate as fast as they can be set: no private one is ever kept, in the list or on disk.
MIRVANE_SCENARIO(busy_clipboard_loses_no_copy_and_private_copies_stay_out) {
  DeleteSettingsKey();
  WriteSetting("Option", "MaxTCnt", "1000");
  const std::wstring folder = FolderOf(programPath);
  RunningProgram app(programPath);
  const HWND list = app.List(kIdLstClip);
  {
    SlowReader reader(1000);
    Step("eight copies while the second reader holds the clipboard a second at each");
    std::vector<std::string> copied;
    for (int i = 1; i <= 8; ++i) {
      copied.insert(copied.begin(), "busy " + std::to_string(i));
      PutClipboardText(copied.front());
      WaitFor([&] { return ListBoxRow(list, 0) == copied.front(); }, 10000,
              "\"" + copied.front() + "\" at the top, saw " + Joined(ListBoxRows(list)));
      Check(FindMessageBox(app.Pid()) == nullptr,
            "a message box came up: " + MessageBoxMessage(FindMessageBox(app.Pid())));
    }
    Check(ListBoxRows(list) == copied, "the text history is " + Joined(ListBoxRows(list)));
    Check(reader.Reads() >= 8, "the second reader read " + std::to_string(reader.Reads()) + " times");
  }

  Step("private and public copies alternate 400 times");
  for (int i = 0; i < 400; ++i) {
    PutClipboardText("public " + std::to_string(i));
    PutPrivateText(L"\u79D8\u5BC6 " + std::to_wstring(i));  // 秘密
  }
  PutClipboardText("the last public one");
  WaitFor([&] { return ListBoxRow(list, 0) == "the last public one"; }, 10000,
          "the last public copy at the top, saw " + Joined(ListBoxRows(list)));
  for (const std::string& row : ListBoxRows(list)) {
    Check(row.find("\x94\xE9\x96\xA7") == std::string::npos, "a private copy was kept: " + row);
  }
  app.Exit();
  const std::wstring history = folder + L"History\\";
  for (const std::wstring& name : ListFolder(history)) {
    Check(ReadWholeFile(history + name).find("\x94\xE9\x96\xA7") == std::string::npos,
          "a private copy was written to " + win::Narrow(name));
  }
}

}  // namespace mirvane::e2e
