// A one-line input dialog: a caption, a prompt, an empty field, OK and Cancel.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/dialog.h"

namespace mirvane::win {

class InputBox : public Dialog {
 public:
  enum Control : int { lblPrompt = 400, edtValue, ButOK, ButCan };

  void Create(HWND owner);
  // The text typed; the empty text when cancelled.
  std::string Ask(std::string_view caption, std::string_view prompt);

 protected:
  SIZE Layout() override;
  void OnShow() override;
  void OnCommand(int id, int code, HWND control) override;

 private:
  std::string prompt_;
  std::string answer_;
};

}  // namespace mirvane::win
