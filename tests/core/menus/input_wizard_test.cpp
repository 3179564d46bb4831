// The input wizard: header recognition, steps, and filling in the answers.
#include "core/menus/input_wizard.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mirvane {
namespace {

// The cases pin how a header is cut out: leading blanks and line breaks are skipped, the lines of
// the header are trimmed and joined without a separator, and the rest is the body. In the second
// case "a|" and "  b " become "a|b", while "<@= a | b >" keeps the blanks around its inner bar. A
// lone \r also ends the header, and just one line break is taken from the body, so "<@=>\r\n\r\n"
// leaves "\r\n".
TEST(InputHeader, Recognition) {
  struct Case {
    const char* text;
    std::optional<std::pair<std::string, std::string>> expected;  // header, body
  };
  const Case cases[] = {
      {"<@=名前|年齢>\r\n<@1>は<@2>歳", {{"名前|年齢", "<@1>は<@2>歳"}}},
      {" \r\n\t<@=a|\r\n  b >\r\nx\ny\r\n", {{"a|b", "x\r\ny\r\n"}}},
      {"<@= a | b >\rz", {{"a | b", "z"}}},
      {"<@=a>\r\n", {{"a", ""}}},
      {"<@=>\r\n\r\n", {{"", "\r\n"}}},
      {"<@=a> \r\nb>\r\nc", {{"a>b", "c"}}},  // a ">" followed by a blank ends no header
      {"<@=a>", std::nullopt},                // one line only
      {"<@=a> \r\nb", std::nullopt},
      {"x<@=a>\r\nb", std::nullopt},
      {"<@a>\r\nb", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<InputHeader> h = ParseInputHeader(c.text);
    // Comparing presence first, with a fatal check, means both optionals hold a value once the
    // loop gets past the continue below.
    ASSERT_EQ(h.has_value(), c.expected.has_value()) << c.text;
    if (!h) continue;
    EXPECT_EQ(h->HeaderText, c.expected->first) << c.text;
    EXPECT_EQ(h->BodyText, c.expected->second) << c.text;
  }
}

// Presses buttons in order, each with the text then in the edit, and records what the view showed.
class ScriptedDialog : public WizardDialog {
 public:
  std::vector<std::pair<WizardButton, std::string>> presses;
  std::vector<WizardView> shown;
  bool runningWhileShown = false;

  // Plays the user's part. The view is recorded before the first press and after each press that
  // does not close, so five presses of which the last closes leave five views.
  void RunModal(InputWizard& wizard) override {
    // Sampled here because the run is over, and Running() false again, by the time RunInputWizard
    // returns to the test.
    runningWhileShown = wizard.Running();
    shown.push_back(wizard.View());
    for (const auto& [button, edit] : presses) {
      if (wizard.ButNextClick(button, edit) == WizardAction::Close) return;
      shown.push_back(wizard.View());
    }
    // Reached when the script runs out of presses before the wizard answers Close, so a wizard
    // with too many steps fails here.
    ADD_FAILURE() << "the dialog was not closed";
  }
};

constexpr WizardButton kNext = WizardButton::Next;
constexpr WizardButton kBack = WizardButton::Back;

TEST(InputWizard, StepsBackAndForthKeepingAnswers) {
  InputWizard wizard;
  ScriptedDialog dialog;
  // Back stores the edit as well: "B" is typed at step 2 before going back, and step 2 shows it
  // again later. At step 1 "A" is shown and then replaced by "A2", which gives "A2-B-C".
  dialog.presses = {{kNext, "A"}, {kBack, "B"}, {kNext, "A2"}, {kNext, "B"}, {kNext, "C"}};
  EXPECT_EQ(wizard.RunInputWizard("<@=一|二|三>\r\n<@1>-<@2>-<@3>", dialog), "A2-B-C");
  EXPECT_FALSE(wizard.Running());
  EXPECT_TRUE(dialog.runningWhileShown);

  struct Shown {
    const char* caption;
    const char* prompt;
    const char* answer;
    bool last;
    bool back;
  };
  const Shown expected[] = {
      {"ミルベイン - (1/3)", "一", "", false, false},  {"ミルベイン - (2/3)", "二", "", false, true},
      {"ミルベイン - (1/3)", "一", "A", false, false}, {"ミルベイン - (2/3)", "二", "B", false, true},
      {"ミルベイン - (3/3)", "三", "", true, true},
  };
  ASSERT_EQ(dialog.shown.size(), std::size(expected));
  for (std::size_t i = 0; i < dialog.shown.size(); ++i) {
    const WizardView& v = dialog.shown[i];
    EXPECT_EQ(v.caption, expected[i].caption) << i;
    EXPECT_EQ(v.prompt, expected[i].prompt) << i;
    EXPECT_EQ(v.answer, expected[i].answer) << i;
    EXPECT_EQ(v.nextCaption, expected[i].last ? "完了(&S)" : "次へ(&N) >>") << i;
    EXPECT_EQ(v.backEnabled, expected[i].back) << i;
  }
}

TEST(InputWizard, MarkersFilledFromOneUpward) {
  InputWizard wizard;
  ScriptedDialog dialog;
  dialog.presses = {{kNext, "x<@2>"}, {kNext, "y"}};
  // Answers go in one number at a time over the whole body. Filling <@1> inserts "x<@2>" twice,
  // and filling <@2> then also reaches those two, so they end as "xy". Numbers without a step stay
  // as text, and <@12> is not taken for <@1>.
  EXPECT_EQ(wizard.RunInputWizard("<@=a|b>\r\n<@1>,<@1>,<@2>,<@3>,<@0>,<@12>", dialog),
            "xy,xy,y,<@3>,<@0>,<@12>");
}

TEST(InputWizard, CancelGivesEmptyTextAndNoHeaderGivesTextUnchanged) {
  InputWizard wizard;
  ScriptedDialog dialog;
  dialog.presses = {{kNext, "A"}, {WizardButton::Cancel, "B"}};
  // One answer was already given, yet cancelling at the second step drops the whole text instead
  // of returning a half-filled body.
  EXPECT_EQ(wizard.RunInputWizard("<@=a|b>\r\nbody<@1>", dialog), "");
  EXPECT_FALSE(wizard.Done());
  EXPECT_FALSE(wizard.Running());

  ScriptedDialog unused;
  // Without a line break after it, "<@=a>" is no header, so the text comes back with its leading
  // blanks and the dialog is never shown.
  EXPECT_EQ(wizard.RunInputWizard("  <@=a>", unused), "  <@=a>");
  EXPECT_TRUE(unused.shown.empty());
  EXPECT_FALSE(wizard.Running());

  // Answers from an earlier run do not carry over.
  dialog.presses = {{kNext, ""}, {kNext, "2"}};
  dialog.shown.clear();
  // An empty answer still replaces its marker, and "2" is accepted although the body has no <@2>.
  EXPECT_EQ(wizard.RunInputWizard("<@=a|b>\r\n[<@1>]", dialog), "[]");
  EXPECT_EQ(dialog.shown.at(0).answer, "");
}

TEST(InputWizard, PromptsSplitAtBarsOnCharacterBoundaries) {
  InputWizard wizard;
  // A split by bytes would cut inside "ポ" and give four prompts. The empty prompt between two bars
  // still counts as a step.
  ASSERT_TRUE(wizard.Start("<@=ポート||名前>\r\nbody"));  // the trail byte of "ポ" is 0x7C
  ASSERT_EQ(wizard.StepCount(), 3);
  EXPECT_EQ(wizard.Prompt(1), "ポート");
  EXPECT_EQ(wizard.Prompt(2), "");
  EXPECT_EQ(wizard.Prompt(3), "名前");

  ASSERT_TRUE(wizard.Start("<@=>\r\nbody"));
  EXPECT_EQ(wizard.StepCount(), 1);
}

TEST(InputWizard, MoreThanTenPromptsKeepsTheFirstTen) {
  InputWizard wizard;
  ScriptedDialog dialog;
  // Ten presses are enough for twelve prompts because the last two are dropped; the tenth Next
  // closes, and <@11> stays in the body.
  for (int i = 1; i <= 10; ++i) dialog.presses.emplace_back(kNext, "a" + std::to_string(i));
  const std::string text = "<@=p1|p2|p3|p4|p5|p6|p7|p8|p9|p10|p11|p12>\r\n<@1><@10><@11>";
  EXPECT_EQ(wizard.RunInputWizard(text, dialog), "a1a10<@11>");
  EXPECT_EQ(wizard.StepCount(), 10);
  EXPECT_EQ(wizard.Prompt(10), "p10");
  EXPECT_EQ(dialog.shown.back().caption, "ミルベイン - (10/10)");
}

TEST(InputWizard, BackAtTheFirstStepStaysThere) {
  InputWizard wizard;
  ASSERT_TRUE(wizard.Start("<@=a|b>\r\n<@1>"));
  // The step cannot go below 1, but the edit text is still stored, as the view shows afterwards.
  EXPECT_EQ(wizard.ButNextClick(kBack, "x"), WizardAction::ShowStep);
  EXPECT_EQ(wizard.Step(), 1);
  EXPECT_EQ(wizard.View().answer, "x");
}

}  // namespace
}  // namespace mirvane

namespace mirvane {
namespace {

// Presses after the last step, or with no run, change nothing: no answer is
// written past the steps and the filled-in body stays as it was.
TEST(InputWizard, PressesOutsideTheStepsAreIgnored) {
  InputWizard wizard;
  // No run has been started here, so each of the three buttons answers Close.
  for (WizardButton button : {kNext, kBack, WizardButton::Cancel}) {
    EXPECT_EQ(wizard.ButNextClick(button, "x"), WizardAction::Close);
  }
  ScriptedDialog dialog;
  for (int i = 1; i <= 10; ++i) dialog.presses.emplace_back(kNext, "a" + std::to_string(i));
  const std::string text = "<@=p1|p2|p3|p4|p5|p6|p7|p8|p9|p10>\r\n<@1>-<@10>";
  ASSERT_EQ(wizard.RunInputWizard(text, dialog), "a1-a10");
  // After the last answer the step stands one past the ten steps, which is the state the stray
  // presses start from.
  ASSERT_EQ(wizard.Step(), 11);
  // Back does not reopen step 10 once the run is complete, and Cancel does not clear Done or the
  // filled-in body.
  for (WizardButton button : {kNext, kNext, kBack, WizardButton::Cancel}) {
    EXPECT_EQ(wizard.ButNextClick(button, "stray"), WizardAction::Close);
  }
  EXPECT_EQ(wizard.Step(), 11);
  EXPECT_EQ(wizard.Answer(10), "a10");
  EXPECT_EQ(wizard.BodyText(), "a1-a10");
  EXPECT_TRUE(wizard.Done());
}

}  // namespace
}  // namespace mirvane
