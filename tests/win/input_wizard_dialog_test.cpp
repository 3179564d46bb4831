// The input wizard dialog driven through window messages inside its own modal loop.
#include "dialogs/input_wizard_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialog_test_support.h"
#include "ui/application.h"
#include "ui/window.h"

namespace mirvane::win {
namespace {

// These tests queue small steps, let ModalScript run one per timer tick while RunInputWizard
// blocks in its modal loop, then check the returned text and the page snapshots. The step makers
// only build closures; controls are looked up and messages go out when a tick runs the step.
// Clicks are sent, so a page change is complete before the next step, while keys are posted and
// take effect once the loop fetches them.
struct StepView {
  std::string caption;
  std::string prompt;
  std::string answer;
  std::string next;
  bool backEnabled;
  bool focusInEdit;
};

class InputWizardDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Initialize(GetModuleHandleW(nullptr));
    dialog_.Create(nullptr);
  }

  HWND Control(int id) const { return GetDlgItem(dialog_.hwnd(), id); }
  std::function<void()> Type(std::string text) {
    // The text is captured by value because the step runs long after Type has returned.
    return [this, text] { SetText(Control(TfrmTag::EdtItem), text); };
  }
  std::function<void()> Click(int id) {
    return [this, id] { SendMessageW(Control(id), BM_CLICK, 0, 0); };
  }
  // Keys come through the queue, where the dialog's keyboard handling sees them.
  std::function<void()> Press(WPARAM key) {
    return [this, key] { PostMessageW(Control(TfrmTag::EdtItem), WM_KEYDOWN, key, 1); };
  }
  std::function<void()> Record(std::vector<StepView>& views) {
    // The list is held by reference, so it must outlive the Run call that executes this step.
    return [this, &views] {
      views.push_back({GetText(dialog_.hwnd()), GetText(Control(TfrmTag::lblMes)),
                       GetText(Control(TfrmTag::EdtItem)), GetText(Control(TfrmTag::ButNext)),
                       IsWindowEnabled(Control(TfrmTag::ButBack)) != FALSE,
                       GetFocus() == Control(TfrmTag::EdtItem)});
    };
  }

  std::string Run(std::string_view text, std::vector<std::function<void()>> steps) {
    // The script must exist before the blocking call, since its timer is what drives the dialog
    // from inside.
    ModalScript script(dialog_.hwnd(), std::move(steps));
    std::string result = dialog_.RunInputWizard(text);
    EXPECT_TRUE(script.Finished());
    return result;
  }

  TfrmTag dialog_;
};

TEST_F(InputWizardDialogTest, WalksThePromptsBackAndForthAndFillsTheBody) {
  std::vector<StepView> views;
  bool runningInside = false;
  // 東京 is typed before going back and must reappear on the second visit to page 2, just as 山田 does
  // on page 1. Return on the last page finishes the wizard like its button.
  const std::string result =
      Run("<@=名前|住所|電話>\r\n<@1>様\r\n住所:<@2> 電話:<@3>",
          {Record(views), [&] { runningInside = dialog_.Running(); }, Type("山田"), Click(TfrmTag::ButNext),
           Record(views), Type("東京"), Click(TfrmTag::ButBack), Record(views), Click(TfrmTag::ButNext),
           Record(views), Click(TfrmTag::ButNext), Record(views), Type("03"), Press(VK_RETURN)});

  EXPECT_EQ(result, "山田様\r\n住所:東京 電話:03");
  EXPECT_TRUE(runningInside);
  EXPECT_FALSE(dialog_.Running());
  EXPECT_FALSE(IsWindowVisible(dialog_.hwnd()));

  const StepView expected[] = {
      {"ミルベイン - (1/3)", "名前", "", "次へ(&N) >>", false, true},
      {"ミルベイン - (2/3)", "住所", "", "次へ(&N) >>", true, true},
      {"ミルベイン - (1/3)", "名前", "山田", "次へ(&N) >>", false, true},
      {"ミルベイン - (2/3)", "住所", "東京", "次へ(&N) >>", true, true},
      {"ミルベイン - (3/3)", "電話", "", "完了(&S)", true, true},
  };
  // Stops on a count mismatch, because the loop indexes both arrays by the same number.
  ASSERT_EQ(views.size(), std::size(expected));
  for (std::size_t i = 0; i < views.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(views[i].caption, expected[i].caption);
    EXPECT_EQ(views[i].prompt, expected[i].prompt);
    EXPECT_EQ(views[i].answer, expected[i].answer);
    EXPECT_EQ(views[i].next, expected[i].next);
    EXPECT_EQ(views[i].backEnabled, expected[i].backEnabled);
    EXPECT_EQ(views[i].focusInEdit, expected[i].focusInEdit);
  }
}

TEST_F(InputWizardDialogTest, EveryWayOfCancellingGivesTheEmptyTextAndTheNextRunStartsEmpty) {
  // Kept to show that three cancelled runs reuse one window instead of creating a new one.
  const HWND created = dialog_.hwnd();
  const struct {
    const char* way;
    std::function<void()> cancel;
  } ways[] = {{"button", Click(TfrmTag::ButCan)},
              {"Esc", Press(VK_ESCAPE)},
              {"close box", [this] { PostMessageW(dialog_.hwnd(), WM_CLOSE, 0, 0); }}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    std::vector<StepView> views;
    EXPECT_EQ(
        Run("<@=名前|住所>\n<@1><@2>", {Record(views), Type("山田"), Click(TfrmTag::ButNext), way.cancel}),
        "");
    // The single snapshot is taken before typing, so from the second way on it proves that the 山田
    // of the cancelled run is gone.
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].answer, "");
    EXPECT_FALSE(dialog_.Running());
    EXPECT_EQ(dialog_.hwnd(), created);
  }
}

TEST_F(InputWizardDialogTest, TextWithoutInputHeaderComesBackWithoutShowingTheDialog) {
  // The blanks before the tag must come back too. An empty script counts as finished at once.
  EXPECT_EQ(Run("  <@=名前>", {}), "  <@=名前>");
  EXPECT_FALSE(dialog_.Running());
}

TEST_F(InputWizardDialogTest, LayoutFitsItsTextsAt96And144Dpi) {
  // No run fills the page here, so the last page's caption and a long prompt are set by hand.
  SetText(GetDlgItem(dialog_.hwnd(), TfrmTag::ButNext), "完了(&S)");
  SetText(GetDlgItem(dialog_.hwnd(), TfrmTag::lblMes),
          "お名前をご入力ください。名字と名前の間には空白を入れてください。");
  ExpectTextsFitAt96And144Dpi(dialog_);
}

}  // namespace
}  // namespace mirvane::win
