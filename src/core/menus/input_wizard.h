// The input wizard's logic: the "<@=" input header, the steps and the filling-in of "<@n>" markers.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace mirvane {

struct InputHeader {
  std::string HeaderText;  // the prompt list, before splitting at "|"
  std::string BodyText;    // the text below the header, line breaks as CR LF
};

// Recognises an input header at the start of text (leading blanks aside).
std::optional<InputHeader> ParseInputHeader(std::string_view text);

// The buttons of the wizard, by their tags.
enum class WizardButton { Cancel = 0, Back = 1, Next = 2 };

// What a button leaves the dialog to do.
enum class WizardAction { ShowStep, Close };

// What the dialog shows at the current step.
struct WizardView {
  std::string caption;       // "ミルベイン - (s/n)"
  std::string prompt;        // lblMes
  std::string answer;        // EdtItem
  std::string nextCaption;   // ButNext
  bool backEnabled = false;  // ButBack
};

class InputWizard;

// The modal dialog: shows the wizard's current step, feeds every button press
// to ButNextClick and returns once that answers Close. Esc and closing the
// window count as Cancel.
class WizardDialog {
 public:
  virtual ~WizardDialog() = default;
  virtual void RunModal(InputWizard& wizard) = 0;
};

class InputWizard {
 public:
  // A header with more prompts than this keeps the first ten; the parts after
  // the tenth are not asked for and their markers stay as written.
  static constexpr int kMaxPrompts = 10;

  // Without an input header the text comes back unchanged; with one, the
  // dialog runs and the result is the filled-in body, or the empty text when
  // cancelled. Running() is true throughout, also without a header.
  std::string RunInputWizard(std::string_view text, WizardDialog& dialog);

  // Starts a run on text; false when it has no input header (nothing to show).
  bool Start(std::string_view text);
  WizardAction ButNextClick(WizardButton button, std::string_view editText);
  WizardView View() const;

  int Step() const { return step_; }
  int StepCount() const { return stepCount_; }
  const std::string& Prompt(int n) const { return prompts_.at(n - 1); }  // n from 1
  const std::string& Answer(int n) const { return answers_.at(n - 1); }  // n from 1
  const std::string& HeaderText() const { return header_.HeaderText; }
  const std::string& BodyText() const { return header_.BodyText; }
  bool Done() const { return done_; }
  bool Running() const { return running_; }

 private:
  int step_ = 1;
  int stepCount_ = 0;
  InputHeader header_;
  std::array<std::string, kMaxPrompts> prompts_;
  std::array<std::string, kMaxPrompts> answers_;
  bool done_ = false;
  bool running_ = false;
};

}  // namespace mirvane
