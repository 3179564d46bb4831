// DIB sections another program puts as CF_BITMAP, among bitmaps of the screen's kind: each is
// captured with its pixels and given back readable, as a bitmap and as the CF_DIB made from it.
#include <windows.h>

#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "harness.h"
#include "platform/dib_read.h"
#include "platform/win32_clipboard.h"
#include "platform/wine_bitmap_copies.h"

namespace mirvane::e2e {
namespace {

using namespace win;  // the control identifiers

struct Copy {
  bool section;  // a DIB section, or a bitmap of the screen's kind
  int width, height, bits;
};

std::uint8_t ByteAt(int x, int y, int seed) {
  return static_cast<std::uint8_t>(x * 29 + y * 83 + seed * 41 + 7);
}

// The picture's colours: blue, green, red for each pixel, rows from the top.
std::vector<std::uint8_t> Colours(const Copy& copy, int seed) {
  std::vector<std::uint8_t> out;
  const int bytes = copy.bits / 8;
  for (int y = 0; y < copy.height; ++y) {
    for (int x = 0; x < copy.width; ++x) {
      for (int c = 0; c < 3; ++c) out.push_back(ByteAt(x * bytes + c, y, seed));
    }
  }
  return out;
}

std::vector<std::uint8_t> Colours(const DibImage& dib) {
  std::vector<std::uint8_t> out;
  if (dib.bitCount != 24 && dib.bitCount != 32) return out;
  const int bytes = dib.bitCount / 8;
  for (int y = 0; y < dib.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(dib.topDown ? y : dib.height - 1 - y) * dib.Stride();
    for (int x = 0; x < dib.width; ++x) {
      for (int c = 0; c < 3; ++c) out.push_back(dib.pixels[row + x * bytes + c]);
    }
  }
  return out;
}

// A 24- or 32-bit DIB section, or a bitmap of the screen's kind made from its bytes.
HBITMAP MakeBitmap(const Copy& copy, int seed) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = copy.width;
  info.bmiHeader.biHeight = -copy.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(copy.bits);
  const int stride = ((copy.width * copy.bits + 31) / 32) * 4;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(stride) * copy.height);
  for (int y = 0; y < copy.height; ++y) {
    for (int x = 0; x < stride; ++x) rows[static_cast<std::size_t>(y) * stride + x] = ByteAt(x, y, seed);
  }
  const HDC screen = GetDC(nullptr);
  HBITMAP bitmap = nullptr;
  if (copy.section) {
    void* bits = nullptr;
    bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) std::memcpy(bits, rows.data(), rows.size());
  } else {
    bitmap = CreateDIBitmap(screen, &info.bmiHeader, CBM_INIT, rows.data(), &info, DIB_RGB_COLORS);
  }
  ReleaseDC(nullptr, screen);
  if (!bitmap) Fail("could not make the bitmap");
  return bitmap;
}

// What another program reads back: the bitmap's size and colours, and the CF_DIB's colours.
struct ReadBack {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bitmap, dib;
};

// CF_DIB first: Wine makes it from the bitmap, which the release deletes.
ReadBack ReadClipboard() {
  ReadBack back;
  OpenClipboardOrFail();
  if (HANDLE data = GetClipboardData(CF_DIB)) {
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(data));
    if (bytes) {
      if (const auto dib = DibFromPackedDib({bytes, GlobalSize(data)})) back.dib = Colours(*dib);
    }
    GlobalUnlock(data);
  }
  if (const auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP))) {
    BITMAP shape{};
    if (GetObjectW(bitmap, sizeof shape, &shape)) {
      back.width = shape.bmWidth;
      back.height = shape.bmHeight;
      back.bitmap = Colours(DibFromBitmap(bitmap));
    }
    ReleaseForeignClipboardBitmap(bitmap);
  }
  CloseClipboard();
  return back;
}

double WorkingSetMb(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!process) return 0;
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  const BOOL got = K32GetProcessMemoryInfo(process, &counters, sizeof counters);
  CloseHandle(process);
  return got ? static_cast<double>(counters.WorkingSetSize) / (1024 * 1024) : 0;
}

}  // namespace

MIRVANE_SCENARIO(dib_sections_from_another_program_are_captured_and_given_back) {
  DeleteSettingsKey();
  WriteSetting("Option", "AutoPaste", "0");
  RunningProgram app(programPath);
  const HWND graphic = app.List(kIdLstGraphic);
  const Copy copies[] = {
      {true, 500, 400, 32},   // 0.8 MB, as a drawing program's copy
      {false, 320, 200, 24},  // a screen bitmap between them
      {true, 299, 101, 24},   // rows of 897 bytes, padded differently in each form
      {true, 500, 400, 32},   // the same size again, other pixels
  };
  const int count = static_cast<int>(std::size(copies));
  for (int i = 0; i < count; ++i) {
    const Copy& copy = copies[i];
    Step("copy " + std::to_string(i + 1) + (copy.section ? ": a DIB section of " : ": a screen bitmap of ") +
         std::to_string(copy.width) + "x" + std::to_string(copy.height) + " captured");
    PutClipboardBitmapHandle(MakeBitmap(copy, i));
    WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == i + 1; }, 10000, "its entry");
    Check(FindMessageBox(app.Pid()) == nullptr, "a message box came up");
  }

  Step("to the graphic tab");
  SetForegroundWindow(app.main);
  app.ToGraphicTabByLeftKey();
  // Twice round, so that every copy back follows one of each kind.
  for (int round = 0; round < 2; ++round) {
    for (int row = 0; row < count; ++row) {
      const int i = count - 1 - row;  // the newest is on top
      const Copy& copy = copies[i];
      Step("round " + std::to_string(round + 1) + ", row " + std::to_string(row) + " given back readable");
      app.SelectGraphicRow(row);
      const std::string size = std::to_string(copy.width) + "×" + std::to_string(copy.height);
      Check(StatusPanelText(app.Control(kIdSBar), 2) == size,
            "panel 2 reads " + StatusPanelText(app.Control(kIdSBar), 2));
      app.CopyGraphicBack();
      const ReadBack back = ReadClipboard();
      Check(back.width == copy.width && back.height == copy.height, "another program reads the bitmap as " +
                                                                        std::to_string(back.width) + "x" +
                                                                        std::to_string(back.height));
      const std::vector<std::uint8_t> want = Colours(copy, i);
      Check(back.bitmap == want, "the bitmap's colours are not the ones copied");
      Check(back.dib == want, "the CF_DIB's colours are not the ones copied");
    }
  }
  Check(FindMessageBox(app.Pid()) == nullptr, "a message box came up");

  // A second clipboard reader holds the clipboard as the copy back begins, as one reading a
  // big item does: the copy back waits for it. Refused, it left the clipboard as it was, and
  // under Wine another program then read a DIB section put there before as a 0x0 bitmap.
  Step("a copy back while another program holds the clipboard for 600 ms");
  app.SelectGraphicRow(1);
  const HWND reader =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  const DWORD before = GetClipboardSequenceNumber();
  OpenClipboardOrFail(reader);
  PostMessageW(app.main, WM_COMMAND, kMnuGraClipCopy, 0);
  Sleep(600);
  CloseClipboard();
  DestroyWindow(reader);
  WaitFor([&] { return GetClipboardSequenceNumber() != before || FindMessageBox(app.Pid()) != nullptr; },
          10000, "the copy back");
  Check(FindMessageBox(app.Pid()) == nullptr,
        "the copy back was refused: " + MessageBoxMessage(FindMessageBox(app.Pid())));
  WaitFor([&] { return IsClipboardFormatAvailable(CF_BITMAP) != FALSE; }, 10000, "the copy back's bitmap");
  Check(ReadClipboard().bitmap == Colours(copies[count - 2], count - 2), "another picture came back");
  app.Exit();
}

}  // namespace mirvane::e2e

namespace mirvane::e2e {

// A measuring run, not a test: a 500x400 DIB section of 32 bits (0.8 MB) copied forty times once
// the graphic list is full, so that each new entry pushes the oldest out: what the program's
// working set grows by is what the reads leave behind. Run by hand: mirvane_e2e bench_dib_sections.
MIRVANE_SCENARIO(bench_dib_sections) {
  constexpr int kFill = 40, kCopies = 40;
  DeleteSettingsKey();
  WriteSetting("Option", "AutoPaste", "0");
  RunningProgram app(programPath);
  const HWND graphic = app.List(kIdLstGraphic);
  const Copy copy{true, 500, 400, 32};
  int seed = 0;
  const auto putOne = [&] {
    const DWORD before = GetClipboardSequenceNumber();
    PutClipboardBitmapHandle(MakeBitmap(copy, ++seed));
    // The capture runs 10 ms after the change; its end shows in nothing outside, so a pause.
    WaitFor([&] { return GetClipboardSequenceNumber() != before; }, 5000, "the change");
    Sleep(150);
    Settle(app.main);
  };
  for (int i = 0; i < kFill; ++i) putOne();
  Sleep(500);
  const double full = WorkingSetMb(app.Pid());
  for (int i = 0; i < kCopies; ++i) putOne();
  Sleep(500);
  const double after = WorkingSetMb(app.Pid());
  char line[240];
  std::snprintf(line, sizeof line,
                "%d copies of a 0.8 MB DIB section into a full list (%d kept): working set %.1f MB before, "
                "%.1f MB after: %.2f MB a copy",
                kCopies, static_cast<int>(SendMessageW(graphic, LB_GETCOUNT, 0, 0)), full, after,
                (after - full) / kCopies);
  Log(line);
  app.Exit();
}

}  // namespace mirvane::e2e
