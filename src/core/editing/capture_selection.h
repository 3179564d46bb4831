// The rules of cutting a rectangle out of a picture: the rubber band's corners, the coordinates the
// selection dialog can hold, and the square its zoomed view is copied from.
#pragma once

#include <cstdint>

namespace mirvane {

// Two corners in picture pixels, as dragged: X1, Y1 where the drag began.
struct SelRect {
  std::int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  friend bool operator==(const SelRect&, const SelRect&) = default;
};

// The up-downs of the selection dialog keep 16-bit signed positions, so a coordinate
// beyond this cannot be shown or changed there: larger pictures are cut within it.
inline constexpr std::int32_t kMaxCaptureCoordinate = 32767;

// The largest coordinate a selection may take on a side of this many pixels: the picture's
// edge itself (the rectangle's far side is exclusive), or the dialog's limit.
std::int32_t CaptureLimit(std::int32_t pictureSize);

// Where a dragged corner stops: inside 0 … the limit of either side.
void ClampCorner(std::int32_t& x, std::int32_t& y, std::int32_t pictureWidth, std::int32_t pictureHeight);

// Top-left first, bottom-right second.
SelRect OrderCorners(SelRect rect);

// Half the side of the picture square the zoomed view shows at a zoom factor (1 to 10):
// the view is 150 pixels wide, 75 from its centre.
std::int32_t ZoomHalfSide(int zoom);

struct SourceSquare {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const SourceSquare&, const SourceSquare&) = default;
};

// The square around (x, y) the zoomed view is copied from, pushed back inside the picture
// where it would cross an edge: first the left and top, then the right and bottom.
SourceSquare ZoomSourceSquare(std::int32_t x, std::int32_t y, int zoom, std::int32_t pictureWidth,
                              std::int32_t pictureHeight);

}  // namespace mirvane
