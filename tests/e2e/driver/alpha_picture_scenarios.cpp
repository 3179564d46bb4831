// Scenarios of pictures with alpha: a "PNG" and a CF_DIBV5 with alpha survive a restart and go
// back to the clipboard with their alpha.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "core/pictures/bmp_file.h"
#include "core/pictures/picture_file.h"
#include "core/pictures/png_codec.h"
#include "harness.h"
#include "platform/dib_read.h"
#include "platform/win32_clipboard.h"

namespace mirvane::e2e {
namespace {

using namespace win;  // the control identifiers

// 8 x 6, blue, green, red, alpha: the top-left 3 x 3 corner transparent, the rest opaque.
DibImage CornerPicture(std::uint8_t red) {
  DibImage d;
  d.width = 8;
  d.height = 6;
  d.bitCount = 32;
  d.pixels.resize(d.Stride() * 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Rows are stored bottom up, so y = 0 goes to stored row 5. That is the layout AlphaAt reads
      // when topDown is false.
      std::uint8_t* p = d.pixels.data() + (5 - y) * d.Stride() + 4 * x;
      p[0] = 0x20;
      p[1] = 0x40;
      p[2] = red;
      p[3] = (x < 3 && y < 3) ? 0 : 0xFF;
    }
  }
  return d;
}

// The alpha at x, y counted from the top, of a 32-bit bitmap.
int AlphaAt(const DibImage& d, int x, int y) {
  const int row = d.topDown ? y : d.height - 1 - y;
  return d.pixels[row * d.Stride() + 4 * x + 3];
}

void Put(UINT format, const std::vector<std::uint8_t>& bytes) {
  // SetClipboardData wants a movable block and owns it once it has succeeded, so nothing here
  // frees it afterwards.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  if (!SetClipboardData(format, block)) throw StepFailure("SetClipboardData failed");
}

// What a browser puts: a plain bitmap first for the programs that know nothing else, then "PNG".
void PutBrowserPicture(const DibImage& d) {
  // Its fourth bytes hold nothing, as a browser's CF_DIB does.
  std::vector<std::uint8_t> dib = WritePackedDib(d);
  // The pixels follow the 40-byte header directly, so the first alpha byte is at 43 and the next
  // ones come every 4 bytes. An entry that shows the alpha again must therefore have come from the
  // "PNG" block.
  for (std::size_t i = sizeof(BITMAPINFOHEADER) + 3; i < dib.size(); i += 4) dib[i] = 0;
  if (!OpenClipboard(nullptr)) throw StepFailure("OpenClipboard failed");
  win::EmptyOpenClipboard();
  Put(CF_DIB, dib);
  Put(RegisterClipboardFormatW(L"PNG"), EncodePng(d));
  CloseClipboard();
}

void PutDibV5(const DibImage& d) {
  if (!OpenClipboard(nullptr)) throw StepFailure("OpenClipboard failed");
  win::EmptyOpenClipboard();
  // This is the one format put here, so the alpha of this entry can come from nowhere else.
  Put(CF_DIBV5, WritePackedDibV5(d));
  CloseClipboard();
}

std::vector<std::uint8_t> ClipboardBytes(UINT format) {
  std::vector<std::uint8_t> bytes;
  if (!OpenClipboard(nullptr)) return bytes;
  if (HANDLE data = GetClipboardData(format)) {
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(data));
    // The handle stays the clipboard's, so the bytes are copied out before CloseClipboard.
    // GlobalSize may report more than was asked for at allocation, so a reader must accept spare
    // bytes at the end.
    if (p) bytes.assign(p, p + GlobalSize(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return bytes;
}

void EmptyTheClipboard() {
  if (!OpenClipboard(nullptr)) throw StepFailure("OpenClipboard failed");
  win::EmptyOpenClipboard();
  CloseClipboard();
}

std::wstring History(const std::wstring& programPath, const wchar_t* name) {
  // The + 1 keeps the backslash, so the folder can be joined to the name as it is.
  return programPath.substr(0, programPath.find_last_of(L'\\') + 1) + L"History\\" + name;
}

}  // namespace

MIRVANE_SCENARIO(alpha_pictures_survive_restart_and_go_back_with_alpha) {
  DeleteSettingsKey();
  // Saving of pictures is off by default and would leave nothing to find after the restart.
  WriteSetting("Option", "SaveGraphic", "1");
  {
    RunningProgram app(programPath);
    const HWND graphic = app.List(kIdLstGraphic);
    Step("a browser's bitmap and \"PNG\", then a DIBV5 with alpha");
    // The two pictures differ in their red value alone, 0x10 here and 0x90 for the second, which
    // later tells the rows apart.
    PutBrowserPicture(CornerPicture(0x10));
    // The entry must be in the list before the next copy replaces the clipboard, or the first
    // picture could be missed.
    WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == 1; }, 5000, "the PNG's entry");
    PutDibV5(CornerPicture(0x90));
    WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == 2; }, 5000, "the DIBV5's entry");
    app.Exit();
  }
  Step("both kept as PNG files of their own kind");
  const std::string index = ReadWholeFile(History(programPath, L"HsGrh.dat"));
  // Both lines carry the kind PNG, so the picture that came as a CF_DIBV5 is filed as a PNG too.
  Check(index.find("001,PNG,") == 0 && index.find("\r\n002,PNG,") != std::string::npos,
        "HsGrh.dat holds: " + index);
  Check(DecodePng(AsBytes(ReadWholeFile(History(programPath, L"HsGrh002.png")))).width == 8,
        "HsGrh002.png is not the 8x6 PNG");

  RunningProgram app(programPath);
  SetWindowPos(app.main, nullptr, 40, 40, 420, 460, SWP_NOZORDER);
  SetForegroundWindow(app.main);
  const HWND graphic = app.List(kIdLstGraphic);
  WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == 2; }, 5000,
          "two entries after the restart");
  Step("to the graphic tab by the Left key in the empty text history");
  app.ToGraphicTabByLeftKey();

  for (int row : {0, 1}) {
    Step("copy back of row " + std::to_string(row) + " gives \"PNG\" and CF_DIBV5 with the alpha");
    // Without this, the "PNG" left by the row before would satisfy the wait below at once, and an
    // old picture would be checked.
    EmptyTheClipboard();
    ClickListBoxRow(graphic, row);
    WaitFor([&] { return SendMessageW(graphic, LB_GETCURSEL, 0, 0) == row; }, 3000, "the row selected");
    // Keystrokes go to the window in front, so the keys below must not be sent before the click
    // has brought the main window there.
    WaitFor([&] { return GetForegroundWindow() == app.main; }, 3000, "the main window in front");
    Check(StatusPanelText(app.Control(kIdSBar), 1) == "PNG",
          "panel 1 reads " + StatusPanelText(app.Control(kIdSBar), 1));
    Check(StatusPanelText(app.Control(kIdSBar), 2) == "8×6",
          "panel 2 reads " + StatusPanelText(app.Control(kIdSBar), 2));
    SendKeys({VK_SHIFT, VK_RETURN});
    const UINT png = RegisterClipboardFormatW(L"PNG");
    WaitFor([&] { return IsClipboardFormatAvailable(png) != 0; }, 3000, "\"PNG\" on the clipboard");
    const DibImage fromPng = DecodePng(ClipboardBytes(png));
    // The two points are opposite corners, so a picture turned upside down fails too: its top-left
    // corner would be opaque.
    Check(AlphaAt(fromPng, 0, 0) == 0 && AlphaAt(fromPng, 7, 5) == 0xFF, "the PNG lost its alpha");
    const std::optional<DibImage> v5 = win::DibFromPackedDib(ClipboardBytes(CF_DIBV5));
    Check(v5 && v5->bitCount == 32, "no 32-bit CF_DIBV5");
    // 1, 1 lies inside the transparent 3 x 3 corner and 4, 4 outside it.
    Check(AlphaAt(*v5, 1, 1) == 0 && AlphaAt(*v5, 4, 4) == 0xFF, "the CF_DIBV5 lost its alpha");
    const std::uint8_t red = row == 0 ? 0x90 : 0x10;  // the newest on top
    // The index is the red byte of pixel 7 in the first stored row. Every row has the same red
    // there and x = 7 is opaque, so the check holds whether the rows run down or up.
    Check(fromPng.pixels[4 * 7 + 2] == red, "the picture of another row came back");
  }
}

}  // namespace mirvane::e2e
