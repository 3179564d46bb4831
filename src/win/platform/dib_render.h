// Pictures as GDI objects: a DibImage made into a bitmap and a palette, and any Picture drawn into a
// rectangle.
#pragma once

#include <windows.h>

#include <vector>

#include "core/pictures/picture.h"
#include "ui/handles.h"

namespace mirvane::win {

// The BITMAPINFO that describes a DibImage: the header, then the three masks
// of a BI_BITFIELDS image or the colour table of an image of 8 bits or fewer.
class BitmapInfo {
 public:
  explicit BitmapInfo(const DibImage& dib);
  const BITMAPINFO* get() const { return reinterpret_cast<const BITMAPINFO*>(bytes_.data()); }

 private:
  std::vector<DWORD> bytes_;  // DWORDs keep the header aligned
};

// True when the image's pixel bytes cover every row its size asks for, so GDI
// never reads past them.
bool HasAllRows(const DibImage& dib);

// A DIB section of the image's own bit depth, colour table and pixels. Throws
// PlatformError when GDI refuses it.
UniqueBitmap CreateBitmapFromDib(const DibImage& dib);

// A bitmap of the screen's kind holding the image, as the clipboard hands a CF_BITMAP to
// other programs: Wine cannot pass a DIB section to another process. Throws PlatformError.
UniqueBitmap CreateScreenBitmapFromDib(const DibImage& dib);

// A logical palette of the image's colour table; empty when it has none.
UniquePalette CreatePaletteFromDib(const DibImage& dib);

// Stretches a bitmap (halftoned) or plays a metafile into r; a picture with alpha is
// blended over a light checkerboard. Draws nothing for
// an empty picture or one that GDI cannot take; never throws, since it runs
// inside WM_PAINT.
void DrawPicture(HDC dc, const Picture& picture, const RECT& r);

}  // namespace mirvane::win
