// Plays a metafile into a DIB section and takes its pixels.
#include "platform/gdi_metafile_renderer.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "platform/metafile_gdi.h"
#include "ui/handles.h"
#include "ui/win_error.h"

namespace mirvane::win {

namespace {

class MemoryDc {
 public:
  MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {
    if (!dc_) ThrowLastError();
  }
  ~MemoryDc() { DeleteDC(dc_); }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

}  // namespace

DibImage GdiMetafileRenderer::Render(const Metafile& metafile) const {
  const UniqueEnhMetafile handle = CreateEnhMetafile(metafile);
  DibImage image;
  image.width = std::max(metafile.width, 1);
  image.height = std::max(metafile.height, 1);
  image.bitCount = 24;

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = image.height;  // bottom-up, as the DibImage keeps it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const UniqueBitmap section(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!section || !bits) ThrowLastError();

  MemoryDc dc;
  const HGDIOBJ old = SelectObject(dc.get(), section.get());
  const RECT r{0, 0, image.width, image.height};
  FillRect(dc.get(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const BOOL played = PlayEnhMetaFile(dc.get(), handle.get(), &r);
  GdiFlush();
  SelectObject(dc.get(), old);
  if (!played) ThrowLastError();

  image.pixels.resize(image.Stride() * static_cast<std::size_t>(image.height));
  std::memcpy(image.pixels.data(), bits, image.pixels.size());
  return image;
}

}  // namespace mirvane::win
