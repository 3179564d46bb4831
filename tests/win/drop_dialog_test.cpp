// The drop method dialog: the method of the chosen radio button, Yes and No, the choice kept for the next
// drop.
#include "dialogs/drop_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dialog_test_support.h"
#include "ui/application.h"

namespace mirvane::win {
namespace {

// Answers the dialog with scripted clicks and keys and checks the method it reports and the choice
// it keeps. Show runs the steps inside the dialog's modal loop and returns whether the drop was
// accepted; Method is read after that. One window serves every Show of a test, which lets a choice
// carry over to the next.
class DropDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Initialize(GetModuleHandleW(nullptr));
    dialog_.Create(nullptr);
  }
  HWND Control(int id) const { return GetDlgItem(dialog_.hwnd(), id); }
  std::function<void()> Click(int id) {
    return [this, id] { SendMessageW(Control(id), BM_CLICK, 0, 0); };
  }
  std::function<void()> Key(WPARAM key) {
    // Posted, not sent, so that the key passes through the modal loop, where Return and Esc can
    // become answers. A sent key would go straight to the radio button.
    return [this, key] { PostMessageW(Control(TfrmDrop::optText), WM_KEYDOWN, key, 1); };
  }
  bool Show(std::vector<std::function<void()>> steps) {
    ModalScript script(dialog_.hwnd(), std::move(steps));
    const bool accepted = dialog_.ShowDropDialog();
    EXPECT_TRUE(script.Finished());
    return accepted;
  }
  TfrmDrop dialog_;
};

TEST_F(DropDialogTest, AnswersWithTheChosenMethodAndOffersItAgain) {
  const struct {
    int radio;
    DropMethod method;
  } cases[] = {{TfrmDrop::optGraphic, DropMethod::Icon},
               {TfrmDrop::optFile, DropMethod::EachPath},
               {TfrmDrop::optFileDlag, DropMethod::AllPaths},
               {TfrmDrop::optText, DropMethod::Content}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radio);
    EXPECT_TRUE(Show({Click(c.radio), Click(TfrmDrop::ButYes)}));
    EXPECT_EQ(dialog_.Method(), c.method);
  }
  // The first is chosen at the start of a run; the last choice is offered next time.
  EXPECT_TRUE(Show({Click(TfrmDrop::optFile), Key(VK_RETURN)}));
  bool kept = false;
  // The button is read while the dialog is open again, before Esc closes it.
  EXPECT_FALSE(Show({[&] { kept = IsDlgButtonChecked(dialog_.hwnd(), TfrmDrop::optFile) == BST_CHECKED; },
                     Key(VK_ESCAPE)}));
  EXPECT_TRUE(kept);
  EXPECT_FALSE(Show({Click(TfrmDrop::ButNo)}));
  EXPECT_FALSE(Show({[this] { PostMessageW(dialog_.hwnd(), WM_CLOSE, 0, 0); }}));
}

TEST_F(DropDialogTest, ClientAreaAndLayout) {
  // The bounds below belong to 96 DPI, so the layout is set to it whatever the screen uses.
  dialog_.ApplyDpi(96);
  RECT client{};
  GetClientRect(dialog_.hwnd(), &client);
  EXPECT_GE(client.right, 384);
  EXPECT_GE(client.bottom, 176);
  ExpectTextsFitAt96And144Dpi(dialog_);
}

}  // namespace
}  // namespace mirvane::win
