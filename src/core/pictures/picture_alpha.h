// Pictures with alpha: telling a bitmap's alpha in use from an unused fourth byte, and the
// opaque copy for programs and files that know no alpha.
#pragma once

#include "core/pictures/picture.h"

namespace mirvane {

// True for a 32-bit bitmap whose fourth byte holds an alpha channel in use: some pixel is
// not fully opaque, and not every pixel is 0 there (as in every bitmap the system makes
// itself, which leaves the byte unused). Only the layouts that keep blue, green, red,
// alpha in that order count: BI_RGB, or bit fields with the standard masks.
bool HasTranslucentAlpha(const DibImage& image);

// The bitmap drawn over white, as a 24-bit bottom-up bitmap. A bitmap without an alpha
// in use (see above) keeps its colours. Throws PictureFileError for a bitmap whose
// fields do not agree with its pixels.
DibImage FlattenOnWhite(const DibImage& image);

// The opaque bitmap a picture gives programs and files that know no alpha: a PNG decoded
// and flattened on white. Throws PngError. Not for metafiles or empty pictures.
DibImage OpaqueBitmap(const PngImage& png);

}  // namespace mirvane
