// Thirty 3840×2160 screenshots, the default number of pictures kept: each captured, shown,
// given back the same and saved, in a 32-bit process as in a 64-bit one.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "desktop_shot.h"
#include "harness.h"
#include "platform/dib_read.h"
#include "platform/wine_bitmap_copies.h"

namespace mirvane::e2e {
namespace {

using namespace win;  // the control identifiers

constexpr int kShots = 30;

// Multiplying after each byte makes the order of the pixels count, not just their values. The size
// is mixed in last, so equal bytes in another shape give another hash. The height is cast to 32
// bits so that a negative one cannot spill into the width's half.
std::uint64_t PixelHash(const DibImage& dib) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const std::uint8_t b : dib.pixels) hash = (hash ^ b) * 1099511628211ull;
  return hash ^ (static_cast<std::uint64_t>(dib.width) << 32 | static_cast<std::uint32_t>(dib.height));
}

// The pixels as the program reads a bitmap handle, without keeping Wine's copies of it here.
std::uint64_t ClipboardBitmapHash() {
  // The handle belongs to the clipboard: it is hashed while the clipboard is open and not deleted
  // here. Without a bitmap the result is 0.
  OpenClipboardOrFail();
  const auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  std::uint64_t hash = 0;
  if (bitmap) {
    hash = PixelHash(DibFromBitmap(bitmap));
    ReleaseForeignClipboardBitmap(bitmap);
  }
  CloseClipboard();
  return hash;
}

// A missing file counts as 0 bytes, so the final check needs no separate test for existence.
std::uint64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
}

}  // namespace

MIRVANE_SCENARIO(thirty_screenshots_are_kept_shown_given_back_and_saved) {
  DeleteSettingsKey();
  WriteSetting("Option", "SaveGraphic", "1");
  WriteSetting("Option", "AutoPaste", "0");
  RunningProgram app(programPath);
  const HWND graphic = app.List(kIdLstGraphic);

  std::vector<std::uint64_t> hashes;
  for (int i = 0; i < kShots; ++i) {
    Step("screenshot " + std::to_string(i + 1) + " captured");
    HBITMAP shot = DesktopShot(static_cast<std::uint32_t>(i));
    // Hashed before the handle is passed on in the next line. Both hashes come from DibFromBitmap,
    // so they compare pixels in the same form.
    hashes.push_back(PixelHash(DibFromBitmap(shot)));
    PutClipboardBitmapHandle(shot);
    // Each screenshot must have its entry before the next replaces it on the clipboard; otherwise
    // one could be lost and the hashes would no longer match the rows.
    WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == i + 1; }, 60000, "the screenshot's entry");
    Check(FindMessageBox(app.Pid()) == nullptr, "a message box came up");
  }

  Step("to the graphic tab");
  SetForegroundWindow(app.main);
  app.ToGraphicTabByLeftKey();

  // The list runs against the order of capture: row 0 is compared with hashes[29] and row 29 with
  // hashes[0].
  for (int row = 0; row < kShots; ++row) {
    Step("row " + std::to_string(row) + " shown and given back as it was captured");
    app.SelectGraphicRow(row);
    Check(StatusPanelText(app.Control(kIdSBar), 2) == "3840×2160",
          "panel 2 reads " + StatusPanelText(app.Control(kIdSBar), 2));
    app.CopyGraphicBack();
    // The newest is on top.
    Check(ClipboardBitmapHash() == hashes[kShots - 1 - row], "another picture came back");
    Check(FindMessageBox(app.Pid()) == nullptr, "a message box came up");
  }

  Step("all thirty saved at the end");
  // The files are looked at only after the program has ended, since they are expected from its
  // exit.
  app.Exit();
  const std::wstring history = FolderOf(programPath) + L"History\\";
  for (int n = 1; n <= kShots; ++n) {
    wchar_t name[32];
    swprintf(name, 32, L"HsGrh%03d.bmp", n);
    // Three bytes a pixel make 24883200 for 3840×2160, a lower bound that headers or a fourth byte
    // may exceed. The first factor is 64 bits wide, so the product is too.
    Check(FileSize(history + name) >= std::uint64_t{kShotWidth} * kShotHeight * 3,
          "History\\HsGrh" + std::to_string(n) + ".bmp is missing or short");
  }
}

}  // namespace mirvane::e2e
