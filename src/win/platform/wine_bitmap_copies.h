// Wine's copies of a bitmap read from another program's clipboard: read where Wine hands over no
// bitmap, and given back once read.
//
// Under Wine, a bitmap another process put as CF_BITMAP reaches this process as one block of the
// process heap: the owner's BITMAP, then the rows as GetBitmapBits gives them (top down, each
// padded to two bytes). For a device-dependent bitmap GetClipboardData makes a bitmap from the
// block, keeps that bitmap until this process empties the clipboard itself, and never frees the
// block: a screenshot of 3840×2160 left 63 MB behind for each capture. For a DIB section it makes
// nothing: the block itself comes back in place of a bitmap, no CF_DIB or CF_DIBV5 can be made
// from it, and it is never freed either. On Windows the bitmap is the owner's own handle and
// none of this applies, so everything here does nothing there. The blocks are freed only under
// the Wine versions where these leaks were measured (a Windows-side test checks that the version
// running it still leaks), since a Wine that frees or keeps them itself must not see them freed.
#pragma once

#include <windows.h>

#include <optional>

#include "core/pictures/picture.h"

namespace mirvane::win {

// Whether this program runs under Wine.
bool RunsUnderWine();

// Whether the Wine this program runs under is one of the versions where the leaks above were
// measured; false on Windows.
bool WineLeavesClipboardCopies();

// The pixels of another program's DIB section of 24 or 32 bits from the block Wine handed over
// for it as CF_BITMAP. Nothing when handle is not such a block (a bitmap, or any other program's
// clipboard than another's under Wine), or holds a depth whose colours the block does not carry
// (a colour table, 16-bit masks).
std::optional<DibImage> DibFromReceivedSection(HANDLE handle);

// Frees Wine's copies of what GetClipboardData(CF_BITMAP) just gave for a clipboard another
// process owns, once it has been read. A bitmap is deleted and no longer valid afterwards; a
// received DIB section's block is freed as soon as Wine no longer hands it out (a later bitmap
// read, or this process emptying the clipboard). Does nothing on Windows, under a Wine version
// where the leaks were not measured, or when this process owns the clipboard.
void ReleaseForeignClipboardBitmap(HANDLE handle);

// Called after this process has emptied the clipboard (EmptyOpenClipboard does): Wine has then
// dropped its cache, and what this file still held on its account is let go.
void ClipboardCacheDropped();

}  // namespace mirvane::win
