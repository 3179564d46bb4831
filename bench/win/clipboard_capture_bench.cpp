// A timing run, not a test: what reading a 10 MB text off the clipboard costs inside our open clipboard
// session, against a bare code page 932 conversion of the same text. Run by hand under Wine:
// clipboard_capture_bench.exe [runs].
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/text/unicode_text.h"
#include "platform/win32_clipboard.h"
#include "platform/win32_clock.h"
#include "ui/text.h"

namespace {

using mirvane::win::SteadyClockMs;

// Lines of Japanese and ASCII, as a log or a document copied whole gives them.
std::wstring BigText(std::size_t units) {
  const std::wstring line =
      L"\u65e5\u672c\u8a9e\u306e\u884c 2026-12-16 ASCII text, \u30ab\u30bf\u30ab\u30ca \uff76\uff85\r\n";
  std::wstring text;
  text.reserve(units + line.size());
  while (text.size() < units) text += line;
  return text;
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-44s median %7.1f ms  min %7.1f  max %7.1f  (n=%zu)\n", what, ms[ms.size() / 2], ms.front(),
              ms.back(), ms.size());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? _wtoi(argv[1]) : 7;
  const std::wstring text = BigText(std::size_t{10} << 20 >> 1);  // 10 MB of UTF-16
  HWND owner = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  {
    if (!OpenClipboard(owner)) return 1;
    mirvane::win::EmptyOpenClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
  }
  std::vector<double> bare, roundTrip, read, oneP, fetch;
  std::size_t sink = 0;
  for (int i = 0; i < runs; ++i) {
    double t = SteadyClockMs();
    sink += mirvane::win::Narrow(text).size();
    bare.push_back(SteadyClockMs() - t);
    t = SteadyClockMs();
    sink += mirvane::CaptureUnicode(mirvane::win::U16Of(text), mirvane::win::Cp932Codec()).Text.size();
    roundTrip.push_back(SteadyClockMs() - t);
    t = SteadyClockMs();
    sink += mirvane::win::Win32Clipboard(owner).ReadText().Text.size();
    read.push_back(SteadyClockMs() - t);
    t = SteadyClockMs();
    sink += mirvane::win::CaptureWide(text).Text.size();
    oneP.push_back(SteadyClockMs() - t);
    t = SteadyClockMs();
    OpenClipboard(owner);
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    sink += GlobalSize(h) * 0;
    GlobalLock(h);
    GlobalUnlock(h);
    CloseClipboard();
    fetch.push_back(SteadyClockMs() - t);
  }
  std::printf("%zu UTF-16 units, %zu bytes kept\n", text.size(), sink / (3 * static_cast<std::size_t>(runs)));
  Report("bare code page 932 conversion (Narrow)", bare);
  Report("conversion, way back and comparison", roundTrip);
  Report("clipboard session: open, read, capture, close", read);
  Report("capture alone", oneP);
  Report("session, data handed over, no conversion", fetch);
  DestroyWindow(owner);
  return 0;
}
