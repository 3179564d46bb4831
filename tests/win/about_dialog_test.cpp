// The version dialog: its texts fit at both DPIs, and OK, Esc and the close box close it.
#include "dialogs/about_dialog.h"

#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "ui/application.h"
#include "ui/window.h"

namespace mirvane::win {
namespace {

// Drives a real dialog window through messages and checks its texts, its layout and the ways of
// closing it. SetUp initialises the application and creates the window anew for each test. The
// closing test then shows that one window modally once per closer.
class AboutDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Initialize(GetModuleHandleW(nullptr));
    dialog_.Create(nullptr);
  }
  HWND Control(int id) const { return GetDlgItem(dialog_.hwnd(), id); }

  TfrmAbout dialog_;
};

TEST_F(AboutDialogTest, ShowsNameAndVersionAndFitsAt96And144Dpi) {
  EXPECT_EQ(GetText(dialog_.hwnd()), "バージョン情報");
  EXPECT_EQ(GetText(Control(TfrmAbout::lblName)), "ミルベイン");
  EXPECT_EQ(GetText(Control(TfrmAbout::lblVersion)).rfind("バージョン 1.", 0), 0u);
  ExpectTextsFitAt96And144Dpi(dialog_);
}

TEST_F(AboutDialogTest, OkEscAndTheCloseBoxEachCloseIt) {
  const std::function<void()> closers[] = {
      [this] { SendMessageW(Control(TfrmAbout::ButOK), BM_CLICK, 0, 0); },
      [this] { SendMessageW(dialog_.hwnd(), WM_COMMAND, IDCANCEL, 0); },
      [this] { PostMessageW(dialog_.hwnd(), WM_CLOSE, 0, 0); },
  };
  // The same window is shown three times, so closing has to hide it and leave it usable for the
  // next ShowModal.
  for (const auto& close : closers) {
    ModalScript script(dialog_.hwnd(), {close});
    dialog_.ShowModal();
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(IsWindowVisible(dialog_.hwnd()));
  }
}

}  // namespace
}  // namespace mirvane::win
