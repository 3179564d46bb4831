// The icon the shell associates with a file, as a bitmap.
#pragma once

#include <windows.h>

#include <string>

#include "ui/handles.h"

namespace mirvane::win {

// The file's associated icon (its first icon, for a file that holds icons
// itself) drawn at the top left of a white bitmap of the system icon size.
// The caller owns the bitmap. Throws PlatformError.
UniqueBitmap FileIconBitmap(const std::wstring& path);

}  // namespace mirvane::win
