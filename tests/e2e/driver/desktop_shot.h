// Screenshot-like pictures, made the same for the same seed.
#pragma once

#include <windows.h>

#include <cstdint>

namespace mirvane::e2e {

constexpr int kShotWidth = 3840, kShotHeight = 2160;

// A 3840×2160 device-dependent bitmap, as a screenshot tool puts one on the clipboard: a
// coloured desktop, four windows with title bars and lines of text, and one photo of
// noise-like detail that no compressor gains much on. The same for the same seed.
HBITMAP DesktopShot(std::uint32_t seed);

}  // namespace mirvane::e2e
