// The options dialog opened from the running program: OK stores, the user-file check and Cancel do not.
#include <windows.h>

#include <string>

#include "app/main_window_ids.h"
#include "dialogs/option_dialog.h"
#include "harness.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {

using win::TfrmOption;

// The command is posted, not sent: the dialog runs a modal loop, so a sent message would not
// return before the dialog closed and the wait below could not start.
HWND OpenOptions(const RunningProgram& app) {
  PostMessageW(app.main, WM_COMMAND, MAKEWPARAM(win::kMnuOptOption, 0), 0);
  return WaitForTopWindow(L"TfrmOption", app.Pid(), 5000, "the options dialog");
}

// Sent, so the text is in the control before the next step, and the temporary wide string outlives
// the call that reads it.
void Type(HWND dialog, int control, std::string_view cp932) {
  SendMessageW(GetDlgItem(dialog, control), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(win::Wide(cp932).c_str()));
}

// Posted because a click can open a message box, as OK does in the user-file step; a sent click
// would hold the driver until somebody closed that box.
void Click(HWND dialog, int control) { PostMessageW(GetDlgItem(dialog, control), BM_CLICK, 0, 0); }

void WaitHidden(HWND dialog, DWORD pid) {
  // A message box ends the wait too, so an unexpected refusal fails at once with its own text
  // instead of as a five-second timeout.
  WaitFor([&] { return !IsWindowVisible(dialog) || FindMessageBox(pid) != nullptr; }, 5000,
          "the options dialog to close");
  if (HWND box = FindMessageBox(pid)) Check(false, "a message instead of closing: " + MessageBoxMessage(box));
  // The modal loop returns a moment after the window is hidden.
  Sleep(300);
}

}  // namespace

MIRVANE_SCENARIO(options_dialog_stores_only_on_ok) {
  DeleteSettingsKey();
  RunningProgram app(programPath);

  Step("Cancel after changes on several tabs leaves the record as it was");
  HWND dialog = OpenOptions(app);
  Type(dialog, TfrmOption::edtTCnt, "33");
  Type(dialog, TfrmOption::edtFile, "Nope");
  Click(dialog, TfrmOption::ChkPaste);
  Click(dialog, TfrmOption::ButCan);
  WaitHidden(dialog, app.Pid());
  dialog = OpenOptions(app);
  // The settings key was deleted before the start, so "50" and "AtCp" are the values used without
  // a stored one; a leak from Cancel would show 33 and Nope.
  Check(WindowText(GetDlgItem(dialog, TfrmOption::edtTCnt)) == "50", "the count kept after Cancel");
  Check(WindowText(GetDlgItem(dialog, TfrmOption::edtFile)) == "AtCp", "the file name kept after Cancel");

  Step("OK with the user file chosen and none selected keeps the dialog open");
  Click(dialog, TfrmOption::optUserFile);
  Click(dialog, TfrmOption::ButOK);
  const std::string message = "ｶｽﾀﾑﾃｷｽﾄのﾕｰｻﾞｰ指定ﾌｧｲﾙが選択されていません。";
  HWND box = nullptr;
  WaitFor([&] { return (box = FindMessageBox(app.Pid())) != nullptr && MessageBoxMessage(box) == message; },
          5000, "the message " + message);
  PressMessageBoxButton(box, IDOK);
  WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000, "the message to close");
  Sleep(200);
  Check(IsWindowVisible(dialog), "the dialog closed after the user-file check");

  Step("OK stores the count and the file name, and the exit writes them");
  // A posted click on a radio button is not always taken once the message has had the focus.
  SendMessageW(GetDlgItem(dialog, TfrmOption::optUserFile), BM_SETCHECK, BST_UNCHECKED, 0);
  // BM_SETCHECK does not clear the other buttons of a group as a click does, so both radio buttons
  // are set by hand.
  SendMessageW(GetDlgItem(dialog, TfrmOption::optCusFile), BM_SETCHECK, BST_CHECKED, 0);
  Type(dialog, TfrmOption::edtTCnt, "77");
  Type(dialog, TfrmOption::edtFile, "Clip");
  Click(dialog, TfrmOption::ButOK);
  WaitHidden(dialog, app.Pid());
  // The registry is read after the exit, because the values are written then.
  app.Exit();
  std::string count, file;
  ReadSetting("Option", "MaxTCnt", count);
  ReadSetting("Option", "AutoFile", file);
  Check(count == "77", "MaxTCnt in the registry is \"" + count + "\"");
  Check(file == "Clip", "AutoFile in the registry is \"" + file + "\"");
}

}  // namespace mirvane::e2e
