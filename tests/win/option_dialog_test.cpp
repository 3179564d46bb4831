// The options dialog driven through window messages inside its own modal loop.
#include "dialogs/option_dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform_error.h"
#include "dialog_test_support.h"
#include "ui/application.h"
#include "ui/text.h"
#include "ui/window.h"

namespace mirvane::win {
namespace {

// The text of the message box open now, which is then closed.
std::string AnswerMessageBox() {
  // The close is posted, not sent, so this step returns before the box handles it. With no box
  // open nothing is posted and the found text goes back as it is, so the caller's comparison is
  // what fails.
  const MessageBoxFound found = FindMessageBox();
  if (found.box) PostMessageW(found.box, WM_COMMAND, IDOK, 0);
  return found.text;
}

// Each test hands Show a list of closures that act on the controls while ShowOptions blocks in its
// modal loop, then checks settings_ and the records left by the services. Those services are
// lambdas over the fields below, so start-up writes, editor runs and file choices end in plain
// lists the tests can read.
class OptionDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Initialize(GetModuleHandleW(nullptr));
    // Assigned into the object dialog_ was built with, so the dialog sees these values. The tests
    // also change settings_ directly between showings.
    settings_ = DefaultSettings(SettingsContext{"C:\\Mirvane\\", "C:\\WINDOWS"}).settings;
    // Created once for each test. Every Show reuses this window, which is how a test can see what
    // one showing leaves for the next.
    dialog_.Create(nullptr);
  }

  HWND Control(int id) const { return GetDlgItem(dialog_.hwnd(), id); }
  bool Checked(int id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  std::function<void()> Click(int id) {
    // The control is looked up and clicked when the step runs, not when the list is built.
    // BM_CLICK is sent, so the dialog's handler has finished before the step ends, even when that
    // handler opens a message box.
    return [this, id] { SendMessageW(Control(id), BM_CLICK, 0, 0); };
  }
  std::function<void()> Type(int id, std::string text) {
    // The text is captured by value because the parameter is gone by the time the step runs.
    return [this, id, text] { SetText(Control(id), text); };
  }
  // A spinner step the way the arrows make it: the notification first, then the new position.
  std::function<void()> Spin(int upDown, int delta) {
    return [this, upDown, delta] {
      NMUPDOWN change{};
      change.hdr = {Control(upDown), static_cast<UINT_PTR>(upDown), static_cast<UINT>(UDN_DELTAPOS)};
      change.iPos = static_cast<int>(SendMessageW(Control(upDown), UDM_GETPOS32, 0, 0));
      change.iDelta = delta;
      // The handler sees the old position with the change beside it, as with 100 and -1, and the
      // spinner moves to 99 only afterwards. A handler that reads the spinner instead of the
      // message would still find 100.
      SendMessageW(dialog_.hwnd(), WM_NOTIFY, upDown, reinterpret_cast<LPARAM>(&change));
      SendMessageW(Control(upDown), UDM_SETPOS32, 0, change.iPos + delta);
    };
  }

  // The last step has to close the dialog, by a button, Esc or WM_CLOSE, because ShowOptions
  // returns only then. The result is true after an accepted OK and false after a cancel.
  bool Show(std::vector<std::function<void()>> steps) {
    // The script must exist before ShowOptions is called, since that call does not return until
    // the dialog closes.
    ModalScript script(dialog_.hwnd(), std::move(steps));
    const bool result = dialog_.ShowOptions();
    // Catches a dialog that closed early, which would leave later steps unrun and their variables
    // at their starting values.
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(IsWindowVisible(dialog_.hwnd()));
    return result;
  }

  Settings settings_;
  int trayUpdates_ = 0;
  bool startsWithWindows_ = false;
  std::vector<bool> startupWrites_;
  bool startupRefused_ = false;
  std::vector<std::string> chosenFiles_;
  std::vector<std::pair<std::string, std::string>> editorRuns_;
  // Declared last so that it is built after the fields its lambdas use and destroyed before them.
  TfrmOption dialog_{
      settings_, "C:\\Mirvane\\",
      TfrmOption::Services{[this] { ++trayUpdates_; },
                           [this](std::string_view p, std::string_view f) { editorRuns_.emplace_back(p, f); },
                           [this](HWND, std::string_view, std::string_view) -> std::optional<std::string> {
                             // Choices are handed out from the front, one a call. An empty list
                             // answers as a chooser closed without a file.
                             if (chosenFiles_.empty()) return std::nullopt;
                             std::string file = chosenFiles_.front();
                             chosenFiles_.erase(chosenFiles_.begin());
                             return file;
                           },
                           [](HWND, std::string_view) -> std::optional<std::string> { return std::nullopt; },
                           [this] { return startsWithWindows_; },
                           [this](bool on) {
                             // Thrown before anything is recorded, so a refused write leaves both
                             // startupWrites_ and startsWithWindows_ as they were.
                             if (startupRefused_) throw PlatformError("アクセスが拒否されました。");
                             startupWrites_.push_back(on);
                             startsWithWindows_ = on;
                           }}};
};

TEST_F(OptionDialogTest, OkStoresChangesOnEveryTabAndUpdatesTheTray) {
  settings_.MaxTCnt = 500;  // shown as 100, and the user moves it down from there
  std::string shownTCnt, examples;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the choice in cboExct has to be picked up from the box
  // itself. The example label is read before OK, which shows that it follows the typing.
  EXPECT_TRUE(
      Show({[&] { shownTCnt = GetText(Control(TfrmOption::edtTCnt)); }, Spin(TfrmOption::UpDownTCnt, -1),
            Type(TfrmOption::edtGCnt, "12"), Click(TfrmOption::chkAppIcon), Click(TfrmOption::optPIns),
            Type(TfrmOption::edtFile, "Snap"), [&] { examples = GetText(Control(TfrmOption::lblDspFileT)); },
            Type(TfrmOption::edtDropFile, "<F>"),
            [this] { SendMessageW(Control(TfrmOption::cboExct), CB_SETCURSEL, 5, 0); },
            Click(TfrmOption::ButOK)}));
  EXPECT_EQ(shownTCnt, "100");
  EXPECT_EQ(examples, "Snap001.txt");
  EXPECT_EQ(settings_.MaxTCnt, 99);
  EXPECT_EQ(settings_.MaxGCnt, 12);  // typed, not spun
  EXPECT_TRUE(settings_.AppIcon);
  EXPECT_EQ(settings_.PasteMode, 1);
  EXPECT_EQ(settings_.AutoFile, "Snap");
  EXPECT_EQ(settings_.DropFile, "<F>");
  // The record counts from one: list index 5 is stored as 6.
  EXPECT_EQ(settings_.AutoBmpex, 6);
  // One update for the whole OK, however many settings changed.
  EXPECT_EQ(trayUpdates_, 1);
}

TEST_F(OptionDialogTest, OkWithoutChangesKeepsTheRecordAndStoresWhatASpinnerShows) {
  settings_.ActClick = 9;
  // Copied after the 9 is set, so the comparison also proves that an OK with nothing clicked
  // leaves that value alone.
  const Settings before = settings_;
  EXPECT_TRUE(Show({Click(TfrmOption::ButOK)}));
  EXPECT_EQ(settings_, before);

  // Unlike ActClick, a spinner's value is taken from what it shows: 1000 appears as 100, and OK
  // stores 100 though nobody touched it.
  settings_.JPG = 1000;
  std::string shownJpg;
  EXPECT_TRUE(Show({[&] { shownJpg = GetText(Control(TfrmOption::edtJpg)); }, Click(TfrmOption::ButOK)}));
  EXPECT_EQ(shownJpg, "100");
  EXPECT_EQ(settings_.JPG, 100);
}

TEST_F(OptionDialogTest, TheStartUpCheckShowsTheRegistryAndOkWritesOnlyAChange) {
  // Starts as true so that the false expected below can only come from the step.
  bool shown = true;
  EXPECT_TRUE(Show({[&] { shown = Checked(TfrmOption::chkStartup); }, Click(TfrmOption::ButOK)}));
  EXPECT_FALSE(shown);
  EXPECT_TRUE(startupWrites_.empty());

  EXPECT_FALSE(Show({Click(TfrmOption::chkStartup), Click(TfrmOption::ButCan)}));
  EXPECT_TRUE(startupWrites_.empty());

  // The box must start from the service's answer again. Had the cancelled tick stayed, this click
  // would clear it and no true would be written.
  EXPECT_TRUE(Show({Click(TfrmOption::chkStartup), Click(TfrmOption::ButOK)}));
  EXPECT_EQ(startupWrites_, std::vector<bool>{true});

  // Turned off elsewhere (Task Manager) while the program ran: the next showing says so.
  startsWithWindows_ = false;
  EXPECT_TRUE(Show({[&] { shown = Checked(TfrmOption::chkStartup); }, Click(TfrmOption::ButOK)}));
  EXPECT_FALSE(shown);
  // Still the single write from before: the box showed off, the service says off, so OK had
  // nothing to write.
  EXPECT_EQ(startupWrites_, std::vector<bool>{true});
}

TEST_F(OptionDialogTest, ARefusedStartUpWriteStoresNothingAndKeepsTheDialogOpen) {
  startupRefused_ = true;
  const Settings before = settings_;
  std::string message;
  bool stillOpen = false;
  // The click on OK does not return while the message box is open, so the next step runs inside
  // the box's own loop and closes it. Only then can the dialog be looked at and cancelled.
  EXPECT_FALSE(
      Show({Click(TfrmOption::chkAppIcon), Click(TfrmOption::chkStartup), Click(TfrmOption::ButOK),
            [&] { message = AnswerMessageBox(); },
            [&] { stillOpen = IsWindowVisible(dialog_.hwnd()) != FALSE; }, Click(TfrmOption::ButCan)}));
  EXPECT_EQ(message, "アクセスが拒否されました。");
  EXPECT_TRUE(stillOpen);
  // The icon check was already changed when OK was pressed, so this shows the refusal held back
  // the whole record, not just the start-up choice.
  EXPECT_EQ(settings_, before);
}

// A key as the dialog's loop gets it, with Ctrl and Shift held as given.
void PressKey(UINT message, WPARAM key, bool ctrl = false, bool shift = false) {
  BYTE state[256] = {};
  // Starts from the thread's present state so that only Ctrl and Shift differ. The high bit, 0x80,
  // means the key is down.
  GetKeyboardState(state);
  state[VK_CONTROL] = ctrl ? 0x80 : 0;
  state[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(state);
  // Posted so that the key passes through the dialog's message loop, where Tab, Ctrl+Tab and Alt
  // letters are turned into moves. A sent message would go straight to the control and skip that.
  PostMessageW(GetFocus(), message, key, 1);
}

TEST_F(OptionDialogTest, PagesAndTheirControlsAreReachedByKeys) {
  std::vector<int> pages;
  std::vector<HWND> focus;
  // Runs as a step of its own after each key, because a posted key has not been handled yet when
  // PressKey returns.
  auto note = [&] {
    pages.push_back(dialog_.ActivePage());
    focus.push_back(GetFocus());
  };
  // From page 0 the keys lead to pages 1, 1, 0, 6 and 0. Alt+K moves only the focus, within page
  // 1.
  EXPECT_FALSE(Show(
      {[&] { SetFocus(Control(TfrmOption::chkAppIcon)); }, [] { PressKey(WM_KEYDOWN, VK_TAB, false, true); },
       note, [] { PressKey(WM_KEYDOWN, VK_TAB, true); }, note, [] { PressKey(WM_SYSCHAR, 'k'); }, note,
       [] { PressKey(WM_KEYDOWN, VK_TAB, true, true); }, note, [] { PressKey(WM_KEYDOWN, VK_PRIOR, true); },
       note, [] { PressKey(WM_KEYDOWN, VK_NEXT, true); }, note,
       [&] { SetFocus(Control(TfrmOption::ButCan)); }, [] { PressKey(WM_KEYDOWN, VK_TAB); }, note,
       [] { PressKey(WM_KEYDOWN, VK_SHIFT, false, false); }, Click(TfrmOption::ButCan)}));
  const HWND strip = Control(TfrmOption::PageOption);
  // An assertion that ends the test, since the lines below index up to 6.
  ASSERT_EQ(pages.size(), 7u);
  EXPECT_EQ(focus[0], strip);                         // Shift+Tab from the first control of the first page
  EXPECT_EQ(pages[1], 1);                             // Ctrl+Tab
  EXPECT_EQ(focus[2], Control(TfrmOption::edtTCnt));  // Alt+K on the text history page
  EXPECT_EQ(pages[2], 1);
  EXPECT_EQ(pages[3], 0);      // Ctrl+Shift+Tab
  EXPECT_EQ(pages[4], 6);      // Ctrl+Page Up from the first page goes round to the last
  EXPECT_EQ(pages[5], 0);      // Ctrl+Page Down
  EXPECT_EQ(focus[6], strip);  // Tab from the last button goes round to the tab strip
}

TEST_F(OptionDialogTest, UserFileCheckKeepsTheDialogOpenAndCancelStoresNothing) {
  const Settings before = settings_;
  std::string message;
  bool stillOpen = false;
  // The user file choice is made with no file listed, which OK refuses. Three other controls are
  // changed first, so a partial store would show in the comparison.
  EXPECT_FALSE(
      Show({Click(TfrmOption::chkWordSkip), Type(TfrmOption::EdtInyoS, "# "), Spin(TfrmOption::UpDownJpg, 5),
            Click(TfrmOption::optUserFile), Click(TfrmOption::ButOK), [&] { message = AnswerMessageBox(); },
            [&] { stillOpen = IsWindowVisible(dialog_.hwnd()) != FALSE; }, Click(TfrmOption::ButCan)}));
  EXPECT_EQ(message, "ｶｽﾀﾑﾃｷｽﾄのﾕｰｻﾞｰ指定ﾌｧｲﾙが選択されていません。");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(settings_, before);
  EXPECT_EQ(trayUpdates_, 0);

  // Esc and the close box store nothing either; the next showing shows the record again.
  std::string shownInyo;
  EXPECT_FALSE(Show({Type(TfrmOption::EdtInyoS, "% "),
                     [this] { PostMessageW(Control(TfrmOption::EdtInyoS), WM_KEYDOWN, VK_ESCAPE, 1); }}));
  EXPECT_FALSE(
      Show({[&] { shownInyo = GetText(Control(TfrmOption::EdtInyoS)); }, Click(TfrmOption::chkAppIcon),
            [this] { PostMessageW(dialog_.hwnd(), WM_CLOSE, 0, 0); }}));
  // The "% " typed in the cancelled showing is gone.
  EXPECT_EQ(shownInyo, ">");
  EXPECT_EQ(settings_, before);
}

TEST_F(OptionDialogTest, UserFilesAreAddedUpToThreeAndTheSelectedOneBecomesCurrent) {
  // The second path differs from the first only in case and is not added, so four choices give
  // three entries. The fifth click finds this queue empty, so its message is about the full list
  // and not about a chosen file.
  chosenFiles_ = {"C:\\a.txt", "c:\\A.TXT", "C:\\b.txt", "C:\\c.txt"};
  std::string message;
  int listed = 0;
  EXPECT_TRUE(Show(
      {Click(TfrmOption::ButCusAdd), Click(TfrmOption::ButCusAdd), Click(TfrmOption::ButCusAdd),
       Click(TfrmOption::ButCusAdd),
       [&] { listed = static_cast<int>(SendMessageW(Control(TfrmOption::lstUserFile), LB_GETCOUNT, 0, 0)); },
       Click(TfrmOption::ButCusAdd), [&] { message = AnswerMessageBox(); },
       [this] {
         // LB_SETCURSEL sends no LBN_SELCHANGE, so the notification a real click would cause is
         // sent by hand.
         SendMessageW(Control(TfrmOption::lstUserFile), LB_SETCURSEL, 1, 0);
         SendMessageW(dialog_.hwnd(), WM_COMMAND, MAKEWPARAM(TfrmOption::lstUserFile, LBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(Control(TfrmOption::lstUserFile)));
       },
       Click(TfrmOption::ButEdit), Click(TfrmOption::ButOK)}));
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(message, "これ以上ﾕｰｻﾞｰﾌｧｲﾙを指定できません");
  EXPECT_EQ(settings_.GetUserFile, (std::array<std::string, 3>{"C:\\a.txt", "C:\\b.txt", "C:\\c.txt"}));
  // Counted from one: list index 1 is stored as 2.
  EXPECT_EQ(settings_.GetCusNo, 2);
  EXPECT_EQ(settings_.GetCusFile, "C:\\b.txt");
  ASSERT_EQ(editorRuns_.size(), 1u);
  EXPECT_EQ(editorRuns_[0], (std::pair<std::string, std::string>{settings_.EditExText, "C:\\b.txt"}));
}

// Paths typed or chosen outside code page 932 are stored whole, not bent to "?" or a look-alike.
TEST_F(OptionDialogTest, PathsCodePage932CannotSpellAreStoredAsTyped) {
  const std::wstring editor = L"C:\\Users\\Jos\u00E9\\\U0001F600.exe";
  const std::wstring folder = L"D:\\\u00E9t\u00E9";
  // Set through the wide API instead of Type, so the characters reach the edits as UTF-16.
  EXPECT_TRUE(Show({[&] { SetWindowTextW(Control(TfrmOption::edtExText), editor.c_str()); },
                    [&] { SetWindowTextW(Control(TfrmOption::edtFold), folder.c_str()); },
                    Click(TfrmOption::ButOK)}));
  EXPECT_EQ(Wide(settings_.EditExText), editor);
  EXPECT_EQ(Wide(settings_.AutoDir), folder);
  // Shown again as stored.
  std::wstring shown;
  EXPECT_TRUE(Show({[&] { shown = GetWideText(Control(TfrmOption::edtExText)); }, Click(TfrmOption::ButOK)}));
  EXPECT_EQ(shown, editor);
}

TEST_F(OptionDialogTest, TheParagraphEditFollowsItsCheckAndTheTabIsKept) {
  settings_.MultiEnter = false;
  // Both start as the opposite of what is expected, so a step that did not run fails the test.
  bool enabledAtShow = true, enabledAfterClick = false;
  int pageAtSecondShow = -1;
  EXPECT_FALSE(Show({[&] { enabledAtShow = IsWindowEnabled(Control(TfrmOption::edtMultiLine)) != FALSE; },
                     Click(TfrmOption::chkMultiEnt),
                     [&] { enabledAfterClick = IsWindowEnabled(Control(TfrmOption::edtMultiLine)) != FALSE; },
                     [this] { dialog_.SelectPage(5); }, Click(TfrmOption::ButCan)}));
  // Cancel drops the changes but not the page: the second showing opens on 5.
  EXPECT_FALSE(Show({[&] { pageAtSecondShow = dialog_.ActivePage(); }, Click(TfrmOption::ButCan)}));
  EXPECT_FALSE(enabledAtShow);
  EXPECT_TRUE(enabledAfterClick);
  EXPECT_EQ(pageAtSecondShow, 5);
  EXPECT_TRUE(IsWindowVisible(Control(TfrmOption::edtFile)) || !IsWindowVisible(dialog_.hwnd()));
}

TEST_F(OptionDialogTest, LayoutFitsItsTextsAt96And144Dpi) {
  // With the texts a showing puts in, the longest file name included.
  settings_.AutoFile = "WWWWWWWW";
  // A showing is needed to put the settings' texts into the controls; Cancel is enough, as they
  // stay in the hidden window.
  EXPECT_FALSE(Show({Click(TfrmOption::ButCan)}));
  ExpectTextsFitAt96And144Dpi(dialog_);
}

}  // namespace
}  // namespace mirvane::win
