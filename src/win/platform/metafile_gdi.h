// Metafiles between their kept bytes and GDI handles.
#pragma once

#include <windows.h>

#include "core/pictures/picture.h"
#include "ui/handles.h"

namespace mirvane::win {

// An enhanced metafile handle for either form; a placeable Windows metafile is
// converted with SetWinMetaFileBits at the size of its bounding box. Throws
// PlatformError when the bytes are not a metafile GDI accepts.
UniqueEnhMetafile CreateEnhMetafile(const Metafile& metafile);

// The bytes of an enhanced metafile, sized from its frame. Throws
// PlatformError.
Metafile MetafileFromHandle(HENHMETAFILE handle);

// A Windows metafile as the clipboard holds it, converted to an enhanced one.
// Throws PlatformError.
Metafile MetafileFromPict(const METAFILEPICT& pict);

// The metafile played at its own size onto white, as a 24-bit bitmap, for
// programs that read bitmaps only. Throws PlatformError.
DibImage RenderMetafile(const Metafile& metafile);

}  // namespace mirvane::win
