// Window rectangles in screen coordinates: the workspace offset and a hidden window's normal rectangle.
#include "ui/window_position.h"

#include <gtest/gtest.h>

namespace mirvane::win {
namespace {

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(WindowPosition, WorkspaceCoordinatesMoveByTheTaskbarAtTheTopOrLeft) {
  const RECT monitor{0, 0, 1280, 1024};
  const struct {
    const char* taskbar;
    RECT work;
    RECT expected;
  } cases[] = {
      {"bottom", {0, 0, 1280, 984}, {100, 50, 400, 350}},
      {"top", {0, 40, 1280, 1024}, {100, 90, 400, 390}},
      {"left", {60, 0, 1280, 1024}, {160, 50, 460, 350}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(SameRect(WorkspaceToScreen(RECT{100, 50, 400, 350}, monitor, c.work), c.expected))
        << c.taskbar;
  }
  // A second monitor to the right: the offset is that of its own work area.
  EXPECT_TRUE(SameRect(
      WorkspaceToScreen(RECT{10, 10, 110, 110}, RECT{1280, 0, 2560, 1024}, RECT{1280, 30, 2560, 1024}),
      RECT{10, 40, 110, 140}));
}

TEST(WindowPosition, HiddenWindowKeepsItsScreenRectangle) {
  HWND w = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 123, 77, 300, 200, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(w, nullptr);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ASSERT_TRUE(GetWindowPlacement(w, &wp));
  const RECT r = NormalRectOnScreen(wp.rcNormalPosition, w);
  EXPECT_TRUE(SameRect(r, RECT{123, 77, 423, 277}))
      << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  DestroyWindow(w);
}

}  // namespace
}  // namespace mirvane::win
