// The capture rectangle's corners and limits, and the zoomed view's source square.
#include "core/editing/capture_selection.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

TEST(CaptureSelection, CornersAreOrderedWhicheverWayTheDragWent) {
  EXPECT_EQ(OrderCorners({120, 80, 20, 30}), (SelRect{20, 30, 120, 80}));
  EXPECT_EQ(OrderCorners({20, 80, 120, 30}), (SelRect{20, 30, 120, 80}));
  EXPECT_EQ(OrderCorners({120, 30, 20, 80}), (SelRect{20, 30, 120, 80}));
  EXPECT_EQ(OrderCorners({20, 30, 120, 80}), (SelRect{20, 30, 120, 80}));
}

TEST(CaptureSelection, DraggedCornerStopsAtTheEdges) {
  const struct {
    int x, y, width, height, clampedX, clampedY;
  } cases[] = {
      {700, 500, 640, 480, 640, 480},              // beyond right and bottom: the edge itself
      {-5, -1, 640, 480, 0, 0},                    // above and left of the picture
      {320, 240, 640, 480, 320, 240},              // inside
      {50000, 40000, 60000, 40000, 32767, 32767},  // the dialog's 16-bit positions
      {40000, 10, 40000, 100, 32767, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
    std::int32_t x = c.x, y = c.y;
    ClampCorner(x, y, c.width, c.height);
    EXPECT_EQ(x, c.clampedX);
    EXPECT_EQ(y, c.clampedY);
  }
  EXPECT_EQ(CaptureLimit(640), 640);
  EXPECT_EQ(CaptureLimit(70000), 32767);
}

TEST(CaptureSelection, ZoomHalfSideByFactor) {
  const int expected[] = {75, 37, 25, 18, 15, 12, 10, 9, 8, 7};
  for (int zoom = 1; zoom <= 10; ++zoom) EXPECT_EQ(ZoomHalfSide(zoom), expected[zoom - 1]) << zoom;
}

TEST(CaptureSelection, ZoomSourceSquareStaysInsideThePicture) {
  const struct {
    int x, y, zoom, width, height;
    SourceSquare square;
  } cases[] = {
      {10, 10, 3, 640, 480, {0, 0, 50, 50}},
      {630, 470, 3, 640, 480, {590, 430, 640, 480}},
      {320, 240, 3, 640, 480, {295, 215, 345, 265}},
      {320, 240, 1, 640, 480, {245, 165, 395, 315}},
      {0, 479, 10, 640, 480, {0, 466, 14, 480}},
      // A picture narrower than the square: the right edge wins, so the square starts left of it.
      {5, 5, 1, 100, 100, {-50, -50, 100, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << "," << c.y << ") zoom " << c.zoom);
    EXPECT_EQ(ZoomSourceSquare(c.x, c.y, c.zoom, c.width, c.height), c.square);
  }
}

}  // namespace
}  // namespace mirvane
