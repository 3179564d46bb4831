// Screenshot-like pictures, made the same for the same seed.
#include "desktop_shot.h"

#include <cstdio>
#include <cwchar>

namespace mirvane::e2e {

// Draws into a 32-bit DIB section in memory, where GDI calls and direct byte writes can both reach
// the pixels, then copies the result into a bitmap compatible with the screen and returns that.
// One generator, started from the seed, supplies window positions, text and grain in turn, so an
// added or removed draw changes everything after it. The caller owns the returned bitmap.
HBITMAP DesktopShot(std::uint32_t seed) {
  constexpr int kWidth = kShotWidth, kHeight = kShotHeight;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = kWidth;
  // Negative height puts the top row first in memory, which the photo's offset arithmetic relies
  // on.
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
    // Multiplying before dividing makes neighbouring bands share an edge: band 0 covers rows 0 to
    // 33, band 1 starts at 33.
    const RECT r{0, band * kHeight / 64, kWidth, (band + 1) * kHeight / 64};
    HBRUSH brush = CreateSolidBrush(RGB(20 + band, 60 + band, 110 + (seed * 13) % 80));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  HFONT font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  for (int w = 0; w < 4; ++w) {
    // The limits keep windows inside the picture: the widest ends by 1799 + 1800 = 3599, the
    // lowest by 899 + 1000 = 1899.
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
  // GDI may batch drawing, so it must finish before the bytes are written directly.
  GdiFlush();
  // The photo: 900 × 600 of smooth gradients with per-pixel grain.
  auto* pixels = static_cast<std::uint8_t*>(bits);
  const int px = 2700, py = 1300;
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 900; ++x) {
      std::uint8_t* p = pixels + (static_cast<std::size_t>(py + y) * kWidth + px + x) * 4;
      // The top five bits give grain from 0 to 31; the low bits of such a generator repeat
      // quickly.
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
  // Deselected so that the caller gets a bitmap no device context holds.
  SelectObject(target, oldTarget);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return shot;
}

}  // namespace mirvane::e2e
