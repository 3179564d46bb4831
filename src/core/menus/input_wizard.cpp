// The input wizard's logic.
#include "core/menus/input_wizard.h"

#include <vector>

#include "core/text/sjis.h"

namespace mirvane {

std::optional<InputHeader> ParseInputHeader(std::string_view text) {
  const std::string_view t = sjis::TrimLeftBlanks(text);
  if (t.substr(0, 3) != "<@=") return std::nullopt;
  std::string rest(t.substr(3));
  rest += "\r\n";
  std::vector<std::string_view> lines;
  sjis::ForEachLine(rest, [&](std::string_view line) { lines.push_back(line); });
  // The header alone on a single line, with nothing below it, is pasted as written.
  if (lines.size() == 1) return std::nullopt;

  std::size_t last = 0;
  while (last < lines.size() && !sjis::EndsWithChar(lines[last], '>')) ++last;
  if (last == lines.size()) return std::nullopt;

  InputHeader header;
  for (std::size_t i = 0; i < last; ++i) header.HeaderText += sjis::TrimBlanks(lines[i]);
  header.HeaderText += sjis::TrimBlanks(lines[last].substr(0, lines[last].size() - 1));
  for (std::size_t i = last + 1; i < lines.size(); ++i) {
    header.BodyText += lines[i];
    header.BodyText += "\r\n";
  }
  if (!header.BodyText.empty()) header.BodyText.resize(header.BodyText.size() - 2);
  return header;
}

std::string InputWizard::RunInputWizard(std::string_view text, WizardDialog& dialog) {
  struct RunningFlag {
    bool& flag;
    explicit RunningFlag(bool& f) : flag(f) { flag = true; }
    ~RunningFlag() { flag = false; }
  } running(running_);
  if (!Start(text)) return std::string(text);
  dialog.RunModal(*this);
  return done_ ? header_.BodyText : std::string();
}

bool InputWizard::Start(std::string_view text) {
  step_ = 1;
  stepCount_ = 0;
  done_ = false;
  prompts_.fill(std::string());
  answers_.fill(std::string());
  std::optional<InputHeader> header = ParseInputHeader(text);
  if (!header) {
    header_ = InputHeader();
    return false;
  }
  header_ = std::move(*header);

  const std::string_view list = header_.HeaderText;
  std::size_t from = 0;
  while (stepCount_ < kMaxPrompts) {
    const std::size_t bar = sjis::Find(list, "|", from);
    prompts_[stepCount_++] = std::string(list.substr(from, bar == std::string_view::npos ? bar : bar - from));
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  return true;
}

WizardAction InputWizard::ButNextClick(WizardButton button, std::string_view editText) {
  // A press that arrives after the run completed (the second click of a double
  // click on the last step) or before one started has no step to write to.
  if (stepCount_ == 0 || done_ || step_ < 1 || step_ > stepCount_) return WizardAction::Close;
  answers_[step_ - 1] = std::string(editText);
  switch (button) {
    case WizardButton::Cancel:
      return WizardAction::Close;
    case WizardButton::Back:
      // The view disables Back at step 1; a press that slips through stays put.
      if (step_ > 1) --step_;
      return WizardAction::ShowStep;
    case WizardButton::Next:
      ++step_;
      break;
  }
  if (step_ <= stepCount_) return WizardAction::ShowStep;
  // From 1 upward, so an answer holding "<@2>" typed at step 1 is itself filled in by answer 2.
  for (int n = 1; n <= stepCount_; ++n) {
    header_.BodyText = sjis::ReplaceAll(header_.BodyText, "<@" + std::to_string(n) + ">", answers_[n - 1]);
  }
  done_ = true;
  return WizardAction::Close;
}

WizardView InputWizard::View() const {
  WizardView view;
  view.caption = "ミルベイン - (" + std::to_string(step_) + "/" + std::to_string(stepCount_) + ")";
  if (step_ >= 1 && step_ <= stepCount_) {
    view.prompt = prompts_[step_ - 1];
    view.answer = answers_[step_ - 1];
  }
  view.nextCaption = step_ == stepCount_ ? "完了(&S)" : "次へ(&N) >>";
  view.backEnabled = step_ > 1;
  return view;
}

}  // namespace mirvane
