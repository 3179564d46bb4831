// Metafiles drawn into bitmaps by GDI, for saving a metafile as a JPEG.
#pragma once

#include "core/pictures/picture_save.h"

namespace mirvane::win {

class GdiMetafileRenderer : public MetafileRenderer {
 public:
  // A 24-bit bitmap of the metafile's size, white where the metafile draws nothing.
  // Throws PlatformError when GDI refuses the metafile or the bitmap.
  DibImage Render(const Metafile& metafile) const override;
};

}  // namespace mirvane::win
