// The capture selection dialog driven through its controls inside its own modal loop.
#include "dialogs/capture_dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialog_test_support.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/handles.h"
#include "ui/window.h"

namespace mirvane::win {
namespace {

// The picture behind the dialog, and every rectangle the dialog drew on it.
class FakeView : public CaptureView {
 public:
  // The bitmap is made against the screen's context to get a colour format; a new memory context
  // would give a monochrome one. The context is needed only for that call and is released at once.
  FakeView() {
    HDC screen = GetDC(nullptr);
    bitmap_.reset(CreateCompatibleBitmap(screen, 640, 480));
    ReleaseDC(nullptr, screen);
  }
  void DrawSelection(const SelRect& rect) override { drawn.push_back(rect); }
  HBITMAP DisplayedPicture() const override { return bitmap_.get(); }
  std::vector<SelRect> drawn;

 private:
  UniqueBitmap bitmap_;
};

class CaptureDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Initialize(GetModuleHandleW(nullptr));
    dialog_.Create(nullptr);
    // Same size as the bitmap in FakeView. The corners are limited by these two fields, so a test
    // that needs other limits overwrites them before calling Show.
    dialog_.FPicWidth = 640;
    dialog_.FPicHeight = 480;
  }

  HWND Control(int id) const { return GetDlgItem(dialog_.hwnd(), id); }
  std::string Text(int id) const { return GetText(Control(id)); }
  std::function<void()> Key(int id, WORD key) {
    return [this, id, key] {
      SetFocus(Control(id));
      // Sent, not posted: the box has handled the key before the step ends, and the message loop
      // gets no chance to treat the key itself.
      SendMessageW(Control(id), WM_KEYDOWN, key, 1);
      // Bits 30 and 31 mark a key that was down and is now released; the low word is a repeat
      // count of 1.
      SendMessageW(Control(id), WM_KEYUP, key, 0xC0000001);
    };
  }
  std::function<void()> Click(int id) {
    return [this, id] { SendMessageW(Control(id), BM_CLICK, 0, 0); };
  }

  // Returns ShowCapture's answer: true after ButYes, false after ButNo or Esc. ShowCapture blocks
  // until the dialog closes, so the script has to exist first; its timer then runs the steps
  // inside the dialog's loop. Steps may refer to locals of the test, because they run before Show
  // returns.
  bool Show(SelRect rect, std::vector<std::function<void()>> steps) {
    ModalScript script(dialog_.hwnd(), std::move(steps));
    const bool accepted = dialog_.ShowCapture(rect, view_);
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(IsWindowVisible(dialog_.hwnd()));
    return accepted;
  }

  TfrmCap dialog_;
  FakeView view_;
};

TEST_F(CaptureDialogTest, ShowsTheRectangleAndItsSize) {
  std::vector<std::string> shown;
  EXPECT_TRUE(Show({20, 30, 120, 80}, {[&] {
                                         for (int id : {TfrmCap::edtStaX, TfrmCap::edtStaY, TfrmCap::edtEndX,
                                                        TfrmCap::edtEndY, TfrmCap::lblHaba, TfrmCap::lblTaka,
                                                        TfrmCap::lblZoom})
                                           shown.push_back(Text(id));
                                       },
                                       Click(TfrmCap::ButYes)}));
  // The size is end minus start: 120 − 20 = 100 wide and 80 − 30 = 50 high. The last text is the
  // zoom factor before anyone has moved the bar.
  EXPECT_EQ(shown, (std::vector<std::string>{"20", "30", "120", "80", "100", "50", "3倍"}));
  EXPECT_EQ(GetText(dialog_.hwnd()), "キャプチャの選択");
  EXPECT_EQ(Text(TfrmCap::ButYes), "はい(&Y)");
  EXPECT_EQ(Text(TfrmCap::ButNo), "いいえ(&N)");
  // Only showing the rectangle draws nothing: the caller drew it already.
  EXPECT_TRUE(view_.drawn.empty());
  for (int id : {TfrmCap::edtStaX, TfrmCap::edtStaY, TfrmCap::edtEndX, TfrmCap::edtEndY}) {
    EXPECT_TRUE(GetWindowLongPtrW(Control(id), GWL_STYLE) & ES_READONLY);
    // This limit holds for typing only; text set by code may be longer.
    EXPECT_EQ(SendMessageW(Control(id), EM_GETLIMITTEXT, 0, 0), 4);
  }
}

TEST_F(CaptureDialogTest, RightThreeTimesInStartXMovesTheLeftEdgeOnThePicture) {
  std::string width;
  EXPECT_TRUE(Show({20, 30, 120, 80}, {Key(TfrmCap::edtStaX, VK_RIGHT), Key(TfrmCap::edtStaX, VK_RIGHT),
                                       Key(TfrmCap::edtStaX, VK_RIGHT),
                                       [&] { width = Text(TfrmCap::lblHaba); }, Click(TfrmCap::ButYes)}));
  // Each press adds 1 to the left edge, 20 to 23, and the right edge stays, so the width is 120 −
  // 23 = 97.
  EXPECT_EQ(width, "97");
  EXPECT_EQ(dialog_.Selection(), (SelRect{23, 30, 120, 80}));
  // One drawing for each key press, the last with the final rectangle.
  ASSERT_EQ(view_.drawn.size(), 3u);
  EXPECT_EQ(view_.drawn.back(), (SelRect{23, 30, 120, 80}));
  // The zoom centre follows the corner that was moved.
  EXPECT_EQ(dialog_.ZoomCentre().x, 23);
}

TEST_F(CaptureDialogTest, ArrowKeysInTheBoxes) {
  HWND focusAfterDown = nullptr;
  HWND focusAfterLeft = nullptr;
  EXPECT_FALSE(Show({20, 30, 120, 80}, {Key(TfrmCap::edtEndX, VK_LEFT),
                                        // Up in a Y box lowers Y: the range runs from the height down to 0.
                                        Key(TfrmCap::edtStaY, VK_UP), Key(TfrmCap::edtStaY, VK_UP),
                                        Key(TfrmCap::edtEndY, VK_DOWN), Key(TfrmCap::edtStaX, VK_DOWN),
                                        [&] { focusAfterDown = GetFocus(); }, Key(TfrmCap::edtEndY, VK_RIGHT),
                                        [&] { focusAfterLeft = GetFocus(); }, Click(TfrmCap::ButNo)}));
  // Left takes the right edge from 120 to 119, Up twice takes the top from 30 to 28, and Down
  // takes the bottom from 80 to 81. The left edge stays at 20, since Down in an X box changes no
  // number.
  EXPECT_EQ(dialog_.Selection(), (SelRect{20, 28, 119, 81}));
  // Keys across a box's own direction move the focus instead: Down goes from edtStaX to edtStaY,
  // and VK_RIGHT goes from edtEndY to edtEndX.
  EXPECT_EQ(focusAfterDown, Control(TfrmCap::edtStaY));
  EXPECT_EQ(focusAfterLeft, Control(TfrmCap::edtEndX));
  ASSERT_FALSE(view_.drawn.empty());
  EXPECT_EQ(view_.drawn.back(), (SelRect{20, 28, 119, 81}));
}

TEST_F(CaptureDialogTest, CornersStayInsideThePicture) {
  dialog_.FPicWidth = 100;
  dialog_.FPicHeight = 60;
  // The rectangle already covers the whole 100 x 60 picture, so each of the four keys pushes an
  // edge outwards and must leave it where it is.
  EXPECT_TRUE(Show({0, 0, 100, 60},
                   {Key(TfrmCap::edtStaX, VK_LEFT), Key(TfrmCap::edtEndX, VK_RIGHT),
                    Key(TfrmCap::edtStaY, VK_UP), Key(TfrmCap::edtEndY, VK_DOWN), Click(TfrmCap::ButYes)}));
  EXPECT_EQ(dialog_.Selection(), (SelRect{0, 0, 100, 60}));
}

TEST_F(CaptureDialogTest, PicturesBeyondTheUpDownsAreCutAtTheirLimit) {
  dialog_.FPicWidth = 40000;
  dialog_.FPicHeight = 40000;
  EXPECT_TRUE(Show({32760, 32760, 50000, 50000}, {Key(TfrmCap::edtEndX, VK_RIGHT),
                                                  Key(TfrmCap::edtStaX, VK_RIGHT), Click(TfrmCap::ButYes)}));
  // The end corner is cut from 50000 to 32767, the largest signed 16-bit number, and not to the
  // picture's 40000. Right cannot move it further, while the left edge still has room and goes
  // from 32760 to 32761.
  EXPECT_EQ(dialog_.Selection(), (SelRect{32761, 32760, 32767, 32767}));
}

TEST_F(CaptureDialogTest, ZoomFactorAndClickAreasMoveOnlyTheZoomCentre) {
  std::string label;
  POINT afterZoom{}, afterRight{}, afterUp{};
  dialog_.ApplyDpi(DpiOf(dialog_.hwnd()));  // as showing it does, so the view has its size
  // Measured, not fixed, so that the clicks below hit the same areas at whatever DPI the screen
  // has. The width serves for both axes.
  const int size = [&] {
    RECT r;
    GetClientRect(Control(TfrmCap::ImaZoom), &r);
    return static_cast<int>(r.right);
  }();
  // Makes a step for later, so x and y are copied into it: they are parameters of clickAt and gone
  // when the timer runs the step.
  auto clickAt = [&](int x, int y) {
    return [&, x, y] {
      SendMessageW(Control(TfrmCap::ImaZoom), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      SendMessageW(Control(TfrmCap::ImaZoom), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
  };
  EXPECT_FALSE(
      Show({20, 30, 120, 80},
           {[&] {
              // TBM_SETPOS moves the thumb without telling the parent, so the WM_HSCROLL that a
              // user's drag would cause is sent by hand.
              SendMessageW(Control(TfrmCap::TrkZoomBar), TBM_SETPOS, TRUE, 5);
              SendMessageW(dialog_.hwnd(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 5),
                           reinterpret_cast<LPARAM>(Control(TfrmCap::TrkZoomBar)));
              label = Text(TfrmCap::lblZoom);
              afterZoom = dialog_.ZoomCentre();
            },
            clickAt(size - 2, size / 2), [&] { afterRight = dialog_.ZoomCentre(); }, clickAt(size / 2, 1),
            clickAt(size / 2, 1), clickAt(size / 2, 1), clickAt(size / 2, 1),
            [&] { afterUp = dialog_.ZoomCentre(); },
            // The centre of the view is no click area.
            clickAt(size / 2, size / 2), [&] { PostMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1); }}));
  EXPECT_EQ(label, "5倍");
  EXPECT_EQ(dialog_.ZoomFactor(), 5);
  // The centre starts at the rectangle's start corner, and a new factor leaves it there.
  EXPECT_EQ(afterZoom.x, 20);
  EXPECT_EQ(afterZoom.y, 30);
  // A click at the right edge moves the centre by 10 pixels of the picture, 20 to 30, and leaves y
  // alone.
  EXPECT_EQ(afterRight.x, 30);
  EXPECT_EQ(afterRight.y, 30);
  EXPECT_EQ(afterUp.y, 0);  // 30 − 40, stopped at the top
  EXPECT_EQ(dialog_.ZoomCentre().y, 0);
  // Zooming is only a way of looking: it neither draws on the picture nor changes the selection.
  EXPECT_TRUE(view_.drawn.empty());
  EXPECT_EQ(dialog_.Selection(), (SelRect{20, 30, 120, 80}));
  EXPECT_EQ(dialog_.ZoomAreaAt(POINT{size / 2, size - 1}), TfrmCap::lblUnder);
  EXPECT_EQ(dialog_.ZoomAreaAt(POINT{0, size / 2}), TfrmCap::lblLeft);
}

TEST_F(CaptureDialogTest, LayoutFitsItsTextsAt96And144Dpi) { ExpectTextsFitAt96And144Dpi(dialog_); }

}  // namespace
}  // namespace mirvane::win
