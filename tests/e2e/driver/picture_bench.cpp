// A measuring run, not a test: thirty 3840×2160 desktop-like screenshots captured, the process's
// memory read from outside before and after, the capture of each and the preview of a few timed.
// Run by hand: mirvane_e2e bench_screenshots.
#include <windows.h>

#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "desktop_shot.h"
#include "harness.h"

namespace mirvane::e2e {

namespace {

using namespace win;

constexpr int kShots = 30;
// The raw 32-bit pixels of the thirty, in MB.
constexpr double kRawMb = double{kShotWidth} * kShotHeight * 4 * kShots / (1024 * 1024);

struct Memory {
  double privateMb = 0, workingSetMb = 0;
};

Memory MemoryOf(DWORD pid) {
  Memory m;
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return m;
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  if (K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters)) {
    m.privateMb = static_cast<double>(counters.PrivateUsage) / (1024 * 1024);
    m.workingSetMb = static_cast<double>(counters.WorkingSetSize) / (1024 * 1024);
  }
  CloseHandle(process);
  return m;
}

// The time from the program's start until its caption shows the start complete, and its memory
// then and once the pictures read from the history files are packed (at most a minute later).
// emptyMb: the working set of an empty start, when known.
void TimeTheStart(const std::wstring& programPath, double emptyMb) {
  Step("the start with the pictures in the history files, and the memory once they are packed");
  Program program(programPath);
  const double started = ClockMs();
  program.Start();
  const HWND main = WaitForTopWindow(L"TfrmMirva", program.ProcessId(), 60000, "the main window");
  WaitFor([&] { return WindowText(main) == "ミルベイン"; }, 60000, "the start to complete");
  const double startMs = ClockMs() - started;
  const Memory atStart = MemoryOf(program.ProcessId());
  const double goal = emptyMb + kRawMb / 4;
  // Below the goal, and then no lower for a second: the packing is done.
  double settledMs = 0;
  Memory settled = atStart;
  double lowest = atStart.workingSetMb;
  int steady = 0;
  while ((settled.workingSetMb > goal || steady < 4) && settledMs < 60000) {
    Sleep(250);
    settled = MemoryOf(program.ProcessId());
    settledMs = ClockMs() - started - startMs;
    steady = settled.workingSetMb < lowest - 1 ? 0 : steady + 1;
    lowest = std::min(lowest, settled.workingSetMb);
  }
  char line[300];
  std::snprintf(line, sizeof line,
                "start: %.0f ms to the caption; %.0f MB working set then, %.0f MB %.0f ms later", startMs,
                atStart.workingSetMb, settled.workingSetMb, settledMs);
  Log(line);
  if (emptyMb > 0) {
    std::snprintf(line, sizeof line, "%.3f of the raw pixels of %d screenshots beyond the empty start",
                  (settled.workingSetMb - emptyMb) / kRawMb, kShots);
    Log(line);
  }
  PostTrayExit(main);
  program.WaitForExit(60000);
}

}  // namespace

MIRVANE_SCENARIO(bench_screenshots) {
  DeleteSettingsKey();
  WriteSetting("Option", "AutoPaste", "0");
  WriteSetting("Option", "SaveGraphic", "1");
  RunningProgram app(programPath);
  const HWND main = app.main;
  SetWindowPos(main, nullptr, 20, 20, 800, 600, SWP_NOZORDER);
  SetForegroundWindow(main);
  const HWND graphic = app.List(kIdLstGraphic);
  Settle(main);
  const Memory empty = MemoryOf(app.Pid());

  std::vector<double> capture;
  for (int i = 0; i < kShots; ++i) {
    HBITMAP shot = DesktopShot(static_cast<std::uint32_t>(i));
    const double start = ClockMs();
    PutClipboardBitmapHandle(shot);
    WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == i + 1; }, 60000,
            "the screenshot captured");
    Settle(main);
    capture.push_back(ClockMs() - start);
  }
  Sleep(500);
  const Memory full = MemoryOf(app.Pid());

  Step("the preview of a screenshot, fitted");
  app.ToGraphicTabByLeftKey();
  Settle(main);
  std::vector<double> preview;
  for (int row = 1; row < 12; ++row) {
    const double start = ClockMs();
    app.SelectGraphicRow(row);
    Settle(main);
    preview.push_back(ClockMs() - start);
  }
  const Memory shown = MemoryOf(app.Pid());

  Step("copy back of a screenshot");
  std::vector<double> copyBack;
  for (int row = 1; row < 8; ++row) {
    app.SelectGraphicRow(row);
    Settle(main);
    const double start = ClockMs();
    app.CopyGraphicBack();
    copyBack.push_back(ClockMs() - start);
  }
  const Memory copied = MemoryOf(app.Pid());

  char line[300];
  std::snprintf(line, sizeof line,
                "memory: empty %.0f MB private (%.0f MB working set); after %d shots %.0f MB (%.0f MB); "
                "after previews %.0f MB (%.0f MB)",
                empty.privateMb, empty.workingSetMb, kShots, full.privateMb, full.workingSetMb,
                shown.privateMb, shown.workingSetMb);
  Log(line);
  // Wine reports no private bytes; the working set is what can be read from outside there.
  const auto grown = [&](const Memory& m) {
    return m.privateMb > 0 ? m.privateMb - empty.privateMb : m.workingSetMb - empty.workingSetMb;
  };
  std::snprintf(line, sizeof line,
                "growth %.0f MB = %.3f of the %.0f MB of raw 32-bit pixels (%.3f after previews)",
                grown(full), grown(full) / kRawMb, kRawMb, grown(shown) / kRawMb);
  Log(line);
  ReportTimes("capture of one 3840x2160 screenshot", capture);
  ReportTimes("select a screenshot: preview repainted", preview);
  ReportTimes("copy back of a screenshot", copyBack);
  std::snprintf(line, sizeof line, "after copying back: %.0f MB working set", copied.workingSetMb);
  Log(line);
  const double exitStart = ClockMs();
  app.Exit();
  std::snprintf(line, sizeof line, "exit, saving the %d screenshots: %.0f ms", kShots, ClockMs() - exitStart);
  Log(line);

  TimeTheStart(programPath, empty.workingSetMb);
}

// The start with the pictures of the history files alone: also run by hand on a folder whose
// History an older build wrote, to compare.
MIRVANE_SCENARIO(bench_start_with_pictures) { TimeTheStart(programPath, 0); }

}  // namespace mirvane::e2e
