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
#include "harness.h"

namespace mirvane::e2e {

namespace {

using namespace win;

constexpr int kWidth = 3840, kHeight = 2160, kShots = 30;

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

// The same screenshot for the same seed: a coloured desktop, four windows with title bars and
// lines of text, and one photo of noise-like detail that no compressor gains much on.
HBITMAP DesktopShot(std::uint32_t seed) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&] { return state = state * 1664525u + 1013904223u; };
  for (int band = 0; band < 64; ++band) {
    const RECT r{0, band * kHeight / 64, kWidth, (band + 1) * kHeight / 64};
    HBRUSH brush = CreateSolidBrush(RGB(20 + band, 60 + band, 110 + (seed * 13) % 80));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  HFONT font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (int w = 0; w < 4; ++w) {
    const int x = static_cast<int>(next() % 1800), y = static_cast<int>(next() % 900);
    const RECT frame{x, y, x + 1500 + w * 100, y + 1000};
    HBRUSH white = CreateSolidBrush(RGB(250, 250, 250));
    FillRect(dc, &frame, white);
    DeleteObject(white);
    const RECT title{frame.left, frame.top, frame.right, frame.top + 32};
    HBRUSH blue = CreateSolidBrush(RGB(40, 90, 200 - w * 20));
    FillRect(dc, &title, blue);
    DeleteObject(blue);
    for (int line = 0; line < 55; ++line) {
      wchar_t text[160];
      std::swprintf(text, 160, L"Line %d of window %d: the quick brown fox %08x jumps over the lazy dog %u",
                    line, w, next(), next() % 100000);
      TextOutW(dc, frame.left + 12, frame.top + 44 + line * 17, text, static_cast<int>(wcslen(text)));
    }
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  GdiFlush();
  // The photo: 900 × 600 of smooth gradients with per-pixel grain.
  auto* pixels = static_cast<std::uint8_t*>(bits);
  const int px = 2700, py = 1300;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 900; ++x) {
      std::uint8_t* p = pixels + (static_cast<std::size_t>(py + y) * kWidth + px + x) * 4;
      const std::uint32_t grain = next() >> 27;
      p[0] = static_cast<std::uint8_t>(x / 4 + grain);
      p[1] = static_cast<std::uint8_t>(y / 3 + grain);
      p[2] = static_cast<std::uint8_t>((x + y) / 6 + grain);
    }
  }
  // The clipboard takes a device-dependent bitmap across processes, as a screenshot tool puts it.
  HDC screen = GetDC(nullptr);
  HBITMAP shot = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HDC target = CreateCompatibleDC(screen);
  HGDIOBJ oldTarget = SelectObject(target, shot);
  BitBlt(target, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
  SelectObject(target, oldTarget);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return shot;
}

}  // namespace

MIRVANE_SCENARIO(bench_screenshots) {
  DeleteSettingsKey();
  WriteSetting("Option", "AutoPaste", "0");
  if (!FileExists(FolderOf(programPath) + L"Mirvane.txt")) WriteStandardCustomFile(programPath);
  Program program(programPath);
  program.Start();
  const HWND main = WaitForTopWindow(L"TfrmMirva", program.ProcessId(), 20000, "the main window");
  WaitFor([&] { return WindowText(main) == "ミルベイン"; }, 10000, "the start to complete");
  SetWindowPos(main, nullptr, 20, 20, 800, 600, SWP_NOZORDER);
  SetForegroundWindow(main);
  const HWND graphic = GetDlgItem(main, kIdLstGraphic);
  Settle(main);
  const Memory empty = MemoryOf(program.ProcessId());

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
  const Memory full = MemoryOf(program.ProcessId());

  Step("the preview of a screenshot, fitted");
  RECT clip{};
  GetWindowRect(GetDlgItem(main, kIdLstClip), &clip);
  ClickAt(POINT{(clip.left + clip.right) / 2, (clip.top + clip.bottom) / 2});
  SendKeys({VK_LEFT});
  WaitFor([&] { return SendMessageW(GetDlgItem(main, kIdTab), TCM_GETCURSEL, 0, 0) == 2; }, 5000,
          "the graphic tab");
  Settle(main);
  std::vector<double> preview;
  for (int row = 1; row < 12; ++row) {
    const double start = ClockMs();
    SendMessageW(graphic, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(kIdLstGraphic, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(graphic));
    Settle(main);
    preview.push_back(ClockMs() - start);
  }
  const Memory shown = MemoryOf(program.ProcessId());

  const double raw32 = double{kWidth} * kHeight * 4 * kShots / (1024 * 1024);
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
                grown(full), grown(full) / raw32, raw32, grown(shown) / raw32);
  Log(line);
  ReportTimes("capture of one 3840x2160 screenshot", capture);
  ReportTimes("select a screenshot: preview repainted", preview);
  PostTrayExit(main);
  program.WaitForExit(60000);
}

}  // namespace mirvane::e2e
