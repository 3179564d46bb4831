// The hot key dialog driven through window messages inside its own modal loop.
#include "dialogs/hot_key_dialog.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "dialog_test_support.h"
#include "ui/application.h"
#include "ui/window.h"

namespace mirvane::win {
namespace {

// The layout's own names are not needed for letters, digits and F keys.
class NoLayoutNames : public KeyNames {
 public:
  std::string LayoutKeyName(std::uint8_t) const override { return {}; }
};

// A visible message box of this thread and the text it shows.
class HotKeyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Initialize(GetModuleHandleW(nullptr));
    dialog_.Create(nullptr);
    settings_.Active = "ALT+A";
    settings_.PopupR = "ALT+C";
  }

  HWND Control(int id) const { return GetDlgItem(dialog_.hwnd(), id); }
  LRESULT KeyOf(int id) const { return SendMessageW(Control(id), HKM_GETHOTKEY, 0, 0); }
  std::function<void()> SetKey(int id, WORD value) {
    return [this, id, value] { SendMessageW(Control(id), HKM_SETHOTKEY, value, 0); };
  }
  std::function<void()> Click(int id) {
    return [this, id] { SendMessageW(Control(id), BM_CLICK, 0, 0); };
  }

  // Shows the dialog through HotKeyShow, counting the calls to release and
  // register the hot keys and keeping the texts each registration saw.
  bool Show(std::vector<std::function<void()>> steps) {
    ModalScript script(dialog_.hwnd(), std::move(steps));
    const bool result = dialog_.HotKeyShow(
        [this] { ++unregistered_; },
        [this] {
          registeredWith_.push_back({settings_.Active, settings_.PopupR, settings_.PopupS});
        });
    EXPECT_TRUE(script.Finished());
    EXPECT_FALSE(IsWindowVisible(dialog_.hwnd()));
    return result;
  }

  Settings settings_;
  NoLayoutNames names_;
  TfrmHotKey dialog_{settings_, names_};
  int unregistered_ = 0;
  std::vector<std::vector<std::string>> registeredWith_;
};

TEST_F(HotKeyDialogTest, ShowsTheStoredKeysAndOkWritesTheirCanonicalText) {
  settings_.Active = "alt+a";
  settings_.PopupS = "shift+^home";
  LRESULT shown[3]{};
  bool releasedBeforeShowing = false;
  EXPECT_TRUE(Show({[&] {
                      releasedBeforeShowing = unregistered_ == 1 && registeredWith_.empty();
                      shown[0] = KeyOf(TfrmHotKey::ActiveKey);
                      shown[1] = KeyOf(TfrmHotKey::PopupRKey);
                      shown[2] = KeyOf(TfrmHotKey::PopupSKey);
                    },
                    Click(TfrmHotKey::ButOK)}));

  EXPECT_TRUE(releasedBeforeShowing);
  EXPECT_EQ(shown[0], MAKEWORD('A', HOTKEYF_ALT));
  EXPECT_EQ(shown[1], MAKEWORD('C', HOTKEYF_ALT));
  // Home shares its scan code with keypad 7; the extended flag makes the control name it right.
  EXPECT_EQ(shown[2], MAKEWORD(VK_HOME, HOTKEYF_SHIFT | HOTKEYF_CONTROL | HOTKEYF_EXT));
  EXPECT_EQ(settings_.Active, "Alt+A");
  EXPECT_EQ(settings_.PopupR, "Alt+C");
  EXPECT_EQ(settings_.PopupS, "Shift+Ctrl+Home");
  EXPECT_EQ(unregistered_, 1);
  EXPECT_EQ(registeredWith_, (std::vector<std::vector<std::string>>{{"Alt+A", "Alt+C", "Shift+Ctrl+Home"}}));
}

TEST_F(HotKeyDialogTest, StoresWhatTheControlHolds) {
  const struct {
    WORD value;
    const char* text;
  } cases[] = {
      {MAKEWORD(VK_F5, HOTKEYF_CONTROL | HOTKEYF_SHIFT), "Shift+Ctrl+F5"},
      {MAKEWORD(VK_HOME, HOTKEYF_ALT | HOTKEYF_EXT), "Alt+Home"},
      {MAKEWORD(VK_NUMPAD3, HOTKEYF_CONTROL), "Ctrl+3"},
      {MAKEWORD(0, HOTKEYF_ALT), ""},  // a modifier alone
      {0, ""},                         // a cleared control
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    settings_.PopupS = "Ctrl+Q";
    EXPECT_TRUE(Show({SetKey(TfrmHotKey::PopupSKey, c.value), Click(TfrmHotKey::ButOK)}));
    EXPECT_EQ(settings_.PopupS, c.text);
  }
}

// The search window's key: none until set, stored like the others, refused when it takes another's key.
TEST_F(HotKeyDialogTest, SearchWindowKeyIsNoneUntilSetAndCollidesLikeTheOthers) {
  LRESULT shown = -1;
  EXPECT_TRUE(Show({[&] { shown = KeyOf(TfrmHotKey::PopupFKey); },
                    SetKey(TfrmHotKey::PopupFKey, MAKEWORD('F', HOTKEYF_ALT | HOTKEYF_SHIFT)),
                    Click(TfrmHotKey::ButOK)}));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(settings_.PopupF, "Shift+Alt+F");

  MessageBoxFound box;
  EXPECT_FALSE(Show({SetKey(TfrmHotKey::PopupFKey, MAKEWORD('C', HOTKEYF_ALT)), Click(TfrmHotKey::ButOK),
                     [&] {
                       box = FindMessageBox();
                       if (box.box) PostMessageW(box.box, WM_COMMAND, IDOK, 0);
                     },
                     Click(TfrmHotKey::ButCan)}));
  EXPECT_EQ(box.text, "ホットキーが衝突しているため、登録できません。");
  EXPECT_EQ(settings_.PopupF, "Shift+Alt+F");
}

TEST_F(HotKeyDialogTest, CollisionIsRefusedAndCancelKeepsAndReRegistersTheOldKeys) {
  MessageBoxFound box;
  LRESULT afterRefusal = 0;
  bool stillOpen = false;
  EXPECT_FALSE(Show({SetKey(TfrmHotKey::PopupSKey, MAKEWORD('C', HOTKEYF_ALT)), Click(TfrmHotKey::ButOK),
                     // Runs inside the message box that the click opened.
                     [&] {
                       box = FindMessageBox();
                       if (box.box) PostMessageW(box.box, WM_COMMAND, IDOK, 0);
                     },
                     [&] {
                       stillOpen = IsWindowVisible(dialog_.hwnd()) != FALSE;
                       afterRefusal = KeyOf(TfrmHotKey::PopupSKey);
                     },
                     Click(TfrmHotKey::ButCan)}));

  EXPECT_EQ(box.text, "ホットキーが衝突しているため、登録できません。");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(afterRefusal, MAKEWORD('C', HOTKEYF_ALT));
  EXPECT_EQ(settings_.Active, "ALT+A");
  EXPECT_EQ(settings_.PopupR, "ALT+C");
  EXPECT_EQ(settings_.PopupS, "");
  EXPECT_EQ(unregistered_, 1);
  EXPECT_EQ(registeredWith_, (std::vector<std::vector<std::string>>{{"ALT+A", "ALT+C", ""}}));
}

// The check compares the controls' keys: a keypad digit is not its digit key, though both read "1".
TEST_F(HotKeyDialogTest, KeypadDigitBesideItsDigitKeyIsNoCollision) {
  MessageBoxFound box;
  // The last two steps run only when a refusal holds the dialog open.
  ModalScript script(dialog_.hwnd(),
                     {SetKey(TfrmHotKey::ActiveKey, MAKEWORD(VK_NUMPAD1, HOTKEYF_ALT)),
                      SetKey(TfrmHotKey::PopupRKey, MAKEWORD('1', HOTKEYF_ALT)), Click(TfrmHotKey::ButOK),
                      [&] {
                        box = FindMessageBox();
                        if (box.box) PostMessageW(box.box, WM_COMMAND, IDOK, 0);
                      },
                      Click(TfrmHotKey::ButCan)});
  EXPECT_TRUE(dialog_.HotKeyShow([] {}, [] {}));
  EXPECT_EQ(box.text, "");
}

TEST_F(HotKeyDialogTest, KeysTypedIntoAControlAreRecordedNotTakenByTheDialog) {
  LRESULT plain = 0;
  LRESULT mnemonic = 0;
  bool stillOpen = false;
  const HWND control = Control(TfrmHotKey::PopupSKey);
  EXPECT_TRUE(Show({[&] {
                      SetFocus(control);
                      // A letter without modifier gets Alt added by the control's rules.
                      SendMessageW(control, WM_KEYDOWN, 'Q', 0);
                      SendMessageW(control, WM_KEYUP, 'Q', 0xC0000000);
                      plain = KeyOf(TfrmHotKey::PopupSKey);
                      // Alt+O through the queue, as typed: must not press "&OK".
                      PostMessageW(control, WM_SYSKEYDOWN, 'O', 0x20000000);
                      PostMessageW(control, WM_SYSKEYUP, 'O', 0xE0000000);
                    },
                    [&] {
                      stillOpen = IsWindowVisible(dialog_.hwnd()) != FALSE;
                      mnemonic = KeyOf(TfrmHotKey::PopupSKey);
                    },
                    [&] { PostMessageW(control, WM_KEYDOWN, VK_RETURN, 1); }}));

  EXPECT_EQ(plain, MAKEWORD('Q', HOTKEYF_ALT));
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(LOBYTE(mnemonic), 'O');
  EXPECT_EQ(settings_.PopupS, "Alt+O");
}

TEST_F(HotKeyDialogTest, LayoutFitsItsTextsAt96And144Dpi) { ExpectTextsFitAt96And144Dpi(dialog_); }

}  // namespace
}  // namespace mirvane::win
