// A timing run, not a test: how long multi-line text controls take to show, empty and hand back a 1 MB and a
// 10 MB text, and to switch from read-only to editable. Run by hand under Wine:
// text_view_bench.exe [runs] [candidate] [characters a line].
#include <windows.h>
#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32_clock.h"
#include "ui/application.h"
#include "ui/text.h"
#include "ui/text_view.h"

namespace {

using mirvane::win::SteadyClockMs;

// Times each candidate control on the same generated text, at 1 MB and then 10 MB, and prints the
// median, least and greatest time of each step. For each control wmain creates the window, then in
// every run sets the text, makes it editable, reads it back, makes it read-only again and empties
// it. The controls differ only through the functions held in Candidate. The program's own view is
// a single object reached through textView, so it is hidden after use where the others are
// destroyed.
std::wstring BigText(std::size_t units, std::size_t lineUnits) {
  std::wstring text;
  text.reserve(units);
  while (text.size() + 2 <= units) {
    // The last line is cut to fit: with 78 letters a line, 1 << 20 units hold 13107 full lines and
    // leave 16 units, for 14 letters and the line end.
    const std::size_t line = std::min<std::size_t>(lineUnits, units - text.size() - 2);
    for (std::size_t i = 0; i < line; ++i)
      text.push_back(static_cast<wchar_t>(L'a' + (text.size() + i) % 26));
    text += L"\r\n";
  }
  return text;
}

// Empties the message queue without waiting, so that work left by creating or filling a window is
// not counted in the next timed step.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

struct Candidate {
  const char* name;
  std::function<HWND(HWND)> create;
  std::function<void(HWND, const std::wstring&)> set;
  std::function<void(HWND, bool)> setReadOnly;
};

void SetPlain(HWND h, const std::wstring& t) { SetWindowTextW(h, t.c_str()); }

// Turning redraw back on paints nothing by itself, so the whole control is invalidated and the
// paint falls in the caller's forced redraw, still inside the timing.
void SetWithoutRedraw(HWND h, const std::wstring& t) {
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  SetWindowTextW(h, t.c_str());
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

void ReadOnly(HWND h, bool on) {
  SendMessageW(h, EM_SETREADONLY, on, 0);
  InvalidateRect(h, nullptr, TRUE);
}

HWND MakeEdit(HWND parent) {
  HWND h = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                               ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                           0, 0, 760, 540, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(h, EM_SETLIMITTEXT, 0, 0);
  return h;
}

HWND MakeRich(HWND parent, const wchar_t* cls) {
  HWND h = CreateWindowExW(WS_EX_CLIENTEDGE, cls, L"",
                           WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                               ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                           0, 0, 760, 540, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!h) return nullptr;
  // The text mode can only be changed while the control is empty, so this comes before any text is
  // set.
  SendMessageW(h, EM_SETTEXTMODE, TM_PLAINTEXT | TM_SINGLELEVELUNDO | TM_MULTICODEPAGE, 0);
  SendMessageW(h, EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
  return h;
}

void SetRich(HWND h, const std::wstring& t) {
  // 1200 is the code page number of UTF-16, matching the wide string passed; ST_DEFAULT replaces
  // all the text and drops the undo history.
  SETTEXTEX st{ST_DEFAULT, 1200};
  SendMessageW(h, WM_SETREDRAW, FALSE, 0);
  SendMessageW(h, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&st), reinterpret_cast<LPARAM>(t.c_str()));
  SendMessageW(h, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(h, nullptr, TRUE);
}

// The program's own view; the text comes in code page 932, as the lists keep it.
mirvane::win::TextView* textView = nullptr;
// One view serves both text sizes: it is created on the first call and only placed and shown again
// on the next. Setting textView here must come before the candidate's set and setReadOnly
// functions run, as they go through that pointer.
HWND MakeTextView(HWND parent) {
  static mirvane::win::TextView view;
  if (!view.hwnd()) view.Create(parent, 1);
  SetWindowPos(view.hwnd(), nullptr, 0, 0, 760, 540, SWP_NOZORDER);
  ShowWindow(view.hwnd(), SW_SHOW);
  textView = &view;
  return view.hwnd();
}

// Sorts its own copy, which must hold at least one time. The median is the element at n / 2: of 3
// runs the second, of 4 the third.
void Report(const char* candidate, const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-34s %-26s median %8.1f ms  min %8.1f  max %8.1f  (n=%zu)\n", candidate, what,
              ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? _wtoi(argv[1]) : 3;
  const std::wstring only = argc > 2 ? argv[2] : L"";
  // Characters a line: the edit control's cost follows the number of lines it measures.
  const std::size_t lineUnits = argc > 3 ? static_cast<std::size_t>(_wtoi(argv[3])) : 78;
  mirvane::win::Application::Initialize(GetModuleHandleW(nullptr));
  // Loading these libraries registers the rich edit window classes; without its class MakeRich
  // returns null and the candidate is reported as not available.
  LoadLibraryW(L"msftedit.dll");
  LoadLibraryW(L"riched20.dll");
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TextViewBench";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClassW(&wc);
  HWND main = CreateWindowW(L"TextViewBench", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 800, 600,
                            nullptr, nullptr, wc.hInstance, nullptr);
  Pump();

  const Candidate candidates[] = {
      {"edit", MakeEdit, SetPlain, ReadOnly},
      {"edit, redraw held off", MakeEdit, SetWithoutRedraw, ReadOnly},
      {"own view (TextView)", MakeTextView,
       [](HWND, const std::wstring& t) { textView->SetText(mirvane::win::Narrow(t)); },
       [](HWND, bool on) { textView->SetEditable(!on); }},
      {"RICHEDIT50W plain text", [](HWND p) { return MakeRich(p, MSFTEDIT_CLASS); }, SetRich, ReadOnly},
      {"RichEdit20W plain text", [](HWND p) { return MakeRich(p, RICHEDIT_CLASSW); }, SetRich, ReadOnly},
  };
  for (const std::size_t units : {std::size_t{1} << 20, std::size_t{10} << 20}) {
    const std::wstring text = BigText(units, lineUnits);
    for (const Candidate& c : candidates) {
      // Whole names are compared, so "edit" does not also run "edit, redraw held off".
      if (!only.empty() && only != std::wstring(c.name, c.name + std::strlen(c.name))) continue;
      HWND h = c.create(main);
      if (!h) {
        std::printf("%s: not available\n", c.name);
        continue;
      }
      Pump();
      std::vector<double> show, edit, get, clear;
      for (int i = 0; i < runs; ++i) {
        double t = SteadyClockMs();
        c.set(h, text);
        UpdateWindow(main);
        // RDW_ALLCHILDREN reaches the control inside the main window and RDW_UPDATENOW paints
        // before returning, so the time includes the drawing.
        RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        show.push_back(SteadyClockMs() - t);
        t = SteadyClockMs();
        c.setReadOnly(h, false);
        RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        edit.push_back(SteadyClockMs() - t);
        t = SteadyClockMs();
        std::wstring back;
        if (textView && h == textView->hwnd()) {
          back = mirvane::win::Wide(textView->Text());
        } else {
          const int length = GetWindowTextLengthW(h);
          // One more unit is needed for the closing null, which the count returned by
          // GetWindowTextW leaves out, so the resize drops it.
          back.assign(static_cast<std::size_t>(length) + 1, L'\0');
          back.resize(static_cast<std::size_t>(GetWindowTextW(h, back.data(), length + 1)));
        }
        get.push_back(SteadyClockMs() - t);
        if (back.size() != text.size())
          std::printf("%s: read back %zu of %zu\n", c.name, back.size(), text.size());
        c.setReadOnly(h, true);
        t = SteadyClockMs();
        c.set(h, L"");
        RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        clear.push_back(SteadyClockMs() - t);
        Pump();
      }
      char what[64];
      std::snprintf(what, sizeof what, "%zu MB show", units >> 20);
      Report(c.name, what, show);
      std::snprintf(what, sizeof what, "%zu MB to editable", units >> 20);
      Report(c.name, what, edit);
      std::snprintf(what, sizeof what, "%zu MB read back", units >> 20);
      Report(c.name, what, get);
      std::snprintf(what, sizeof what, "%zu MB emptied", units >> 20);
      Report(c.name, what, clear);
      if (h != (textView ? textView->hwnd() : nullptr))
        DestroyWindow(h);
      else
        ShowWindow(h, SW_HIDE);
      Pump();
    }
  }
  DestroyWindow(main);
  return 0;
}
