// Scroll bars: the range and page set on a window's bar, and where each scroll request moves it.
#include "ui/scroll_bar.h"

#include <gtest/gtest.h>

namespace mirvane::win {
namespace {

class ScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VSCROLL | WS_HSCROLL, 0, 0, 200, 200, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }

  HWND window_ = nullptr;
};

TEST_F(ScrollBarTest, TheBarCoversTheCountAndStopsAtTheLastFullPage) {
  EXPECT_EQ(SetScrollBar(window_, SB_VERT, 100, 10, 50), 50);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(window_, SB_VERT, &si));
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 99);
  EXPECT_EQ(si.nPage, 10u);
  EXPECT_EQ(si.nPos, 50);

  EXPECT_EQ(SetScrollBar(window_, SB_VERT, 100, 10, 95), 90);
  EXPECT_EQ(SetScrollBar(window_, SB_VERT, 100, 10, -3), 0);
  // All of it in sight: nothing to scroll.
  EXPECT_EQ(SetScrollBar(window_, SB_VERT, 5, 10, 3), 0);
}

TEST_F(ScrollBarTest, EveryRequestMovesWithinTheRange) {
  const struct {
    const char* name;
    int from;
    WORD request;
    int expected;
  } cases[] = {
      {"line up", 50, SB_LINEUP, 47},
      {"line down", 50, SB_LINEDOWN, 53},
      {"page up", 50, SB_PAGEUP, 40},
      {"page down", 50, SB_PAGEDOWN, 60},
      {"top", 50, SB_TOP, 0},
      {"bottom", 50, SB_BOTTOM, 90},
      {"line up at the top", 2, SB_LINEUP, 0},
      {"page down near the end", 88, SB_PAGEDOWN, 90},
      {"page up near the top", 4, SB_PAGEUP, 0},
      {"end of scroll", 50, SB_ENDSCROLL, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetScrollBar(window_, SB_HORZ, 100, 10, c.from);
    EXPECT_EQ(ScrollRequestPos(window_, SB_HORZ, MAKEWPARAM(c.request, 0), 3), c.expected);
  }
}

// The message carries the thumb's place in 16 bits; a bar longer than that is read from the bar.
TEST_F(ScrollBarTest, TheThumbIsReadFromTheBarBeyondSixteenBits) {
  SetScrollBar(window_, SB_VERT, 200000, 100, 70000);
  EXPECT_EQ(ScrollRequestPos(window_, SB_VERT, MAKEWPARAM(SB_THUMBPOSITION, 70000 & 0xFFFF), 1), 70000);
}

}  // namespace
}  // namespace mirvane::win
