// Corner ordering and clamping of the capture rectangle, and the zoomed view's source square.
#include "core/editing/capture_selection.h"

#include <algorithm>
#include <utility>

namespace mirvane {

// Selection corners are limited and ordered separately, while the zoom square is derived from a
// centre point and shifted at the picture's edges. A negative picture size gives limit 0, which
// keeps the bounds ClampCorner passes to std::clamp in order.
std::int32_t CaptureLimit(std::int32_t pictureSize) {
  return std::clamp<std::int32_t>(pictureSize, 0, kMaxCaptureCoordinate);
}

void ClampCorner(std::int32_t& x, std::int32_t& y, std::int32_t pictureWidth, std::int32_t pictureHeight) {
  x = std::clamp<std::int32_t>(x, 0, CaptureLimit(pictureWidth));
  y = std::clamp<std::int32_t>(y, 0, CaptureLimit(pictureHeight));
}

// Each axis swaps independently, so a drag from top right to bottom left exchanges only the X
// values.
SelRect OrderCorners(SelRect rect) {
  if (rect.X1 > rect.X2) std::swap(rect.X1, rect.X2);
  if (rect.Y1 > rect.Y2) std::swap(rect.Y1, rect.Y2);
  return rect;
}

// Clamping the zoom first rules out division by zero; the cast truncates, so zoom 4 gives 18, not
// 18.75.
std::int32_t ZoomHalfSide(int zoom) { return static_cast<std::int32_t>(75.0 / std::clamp(zoom, 1, 10)); }

SourceSquare ZoomSourceSquare(std::int32_t x, std::int32_t y, int zoom, std::int32_t pictureWidth,
                              std::int32_t pictureHeight) {
  const std::int32_t d = ZoomHalfSide(zoom);
  SourceSquare s{x - d, y - d, x + d, y + d};
  // Both edges move, keeping the side at 2 * d: x = 10 at zoom 1 turns -65..85 into 0..150.
  if (s.left < 0) {
    s.left = 0;
    s.right = 2 * d;
  }
  if (s.top < 0) {
    s.top = 0;
    s.bottom = 2 * d;
  }
  if (s.right > pictureWidth) {
    s.right = pictureWidth;
    s.left = pictureWidth - 2 * d;
  }
  if (s.bottom > pictureHeight) {
    s.bottom = pictureHeight;
    s.top = pictureHeight - 2 * d;
  }
  return s;
}

}  // namespace mirvane
