// A stand-in for another program that copies a picture: puts a bitmap on the clipboard as
// CF_BITMAP from a process of its own, then ends (the clipboard keeps it).
//   put_bitmap section|screen WIDTH HEIGHT BITS SEED
// "section" puts a DIB section of BITS bits a pixel, as drawing programs and browsers do, its
// bytes PatternByte's (a grey table for 8 bits or fewer); "screen" a bitmap of the screen's kind
// made from a 24-bit image of those bytes.
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "bitmap_pattern.h"

namespace {

using mirvane::test::PatternByte;

int Stride(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

struct Info {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

HBITMAP MakeBitmap(bool section, int width, int height, int bits, int seed) {
  Info info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(section ? bits : 24);
  const int used = info.header.biBitCount <= 8 ? 1 << info.header.biBitCount : 0;
  for (int i = 0; i < used; ++i) {
    const auto grey = static_cast<BYTE>(i * 255 / (used - 1));
    info.colors[i] = RGBQUAD{grey, grey, grey, 0};
  }
  const int stride = Stride(width, info.header.biBitCount);
  std::vector<BYTE> rows(static_cast<std::size_t>(stride) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < stride; ++x)
      rows[static_cast<std::size_t>(height - 1 - y) * stride + x] = PatternByte(x, y, seed);
  }
  const HDC screen = GetDC(nullptr);
  HBITMAP bitmap = nullptr;
  if (section) {
    void* bitsOut = nullptr;
    bitmap =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bitsOut, nullptr, 0);
    if (bitmap) memcpy(bitsOut, rows.data(), rows.size());
  } else {
    bitmap = CreateDIBitmap(screen, &info.header, CBM_INIT, rows.data(), reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS);
  }
  ReleaseDC(nullptr, screen);
  return bitmap;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 6) return 2;
  const bool section = wcscmp(argv[1], L"section") == 0;
  const HBITMAP bitmap = MakeBitmap(section, _wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5]));
  if (!bitmap) return 3;
  const HWND owner =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  for (int attempt = 0; !OpenClipboard(owner); ++attempt) {
    if (attempt == 200) return 4;
    Sleep(10);
  }
  EmptyClipboard();
  const bool put = SetClipboardData(CF_BITMAP, bitmap) != nullptr;
  CloseClipboard();
  return put ? 0 : 5;
}
