// Wine's copies of a bitmap read from another program's clipboard, given back once read.
//
// Under Wine, GetClipboardData(CF_BITMAP) for a bitmap another process put rebuilds it in
// this process twice over: the pixels as received, in a block of the process heap that
// nothing frees, and the bitmap made from them, which stays cached until this process
// empties the clipboard itself. A screenshot of 3840×2160 leaves 63 MB behind for each
// capture; thirty of them do not fit in a 32-bit process. On Windows the bitmap is the
// owner's own handle and none of this applies, so everything here does nothing there.
#pragma once

#include <windows.h>

namespace mirvane::win {

// Whether this program runs under Wine.
bool RunsUnderWine();

// Frees Wine's two copies of a bitmap just read with GetClipboardData(CF_BITMAP) from a
// clipboard another process owns. The handle is no longer valid afterwards. Does nothing
// on Windows, or when this process owns the clipboard.
void ReleaseForeignClipboardBitmap(HBITMAP bitmap);

// Called after this process has emptied the clipboard: Wine has then dropped its cache,
// and the handles kept to hold the released bitmaps' places are let go.
void ClipboardCacheDropped();

}  // namespace mirvane::win
