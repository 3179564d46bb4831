// The exclusion list's dialog driven through window messages inside its own modal loop.
#include "dialogs/exclude_apps_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "ui/application.h"
#include "ui/text.h"
#include "ui/window.h"

namespace mirvane::win {
namespace {

// Edits the exclusion list through the dialog's own controls and checks what reaches the settings.
// Each test fills settings_ first and then calls Show, which runs the steps inside the modal loop.
// Listed reads the rows back from the list box, so the list can be checked while the dialog is
// still open.
class ExcludeDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Initialize(GetModuleHandleW(nullptr));
    dialog_.Create(nullptr);
  }

  HWND Control(int id) const { return GetDlgItem(dialog_.hwnd(), id); }
  std::function<void()> Click(int id) {
    return [this, id] { SendMessageW(Control(id), BM_CLICK, 0, 0); };
  }
  std::function<void()> Add(std::string text) {
    return [this, text] {
      SetText(Control(TfrmExclude::cboNew), text);
      SendMessageW(Control(TfrmExclude::ButAdd), BM_CLICK, 0, 0);
    };
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> rows;
    const int n = static_cast<int>(SendMessageW(Control(TfrmExclude::lstApps), LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      wchar_t text[260]{};
      // The message takes no buffer size, so names used in these tests must stay shorter than the
      // 260 characters above.
      SendMessageW(Control(TfrmExclude::lstApps), LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      rows.push_back(Narrow(text));
    }
    return rows;
  }
  bool Show(std::vector<std::function<void()>> steps) {
    ModalScript script(dialog_.hwnd(), std::move(steps));
    const bool result = dialog_.ShowExclude();
    EXPECT_TRUE(script.Finished());
    return result;
  }

  // Declared before dialog_, which is constructed with it, so it is built first and destroyed
  // last.
  Settings settings_;
  TfrmExclude dialog_{settings_, [] { return std::vector<std::string>{"notepad.exe", "KeePass.exe"}; }};
};

TEST_F(ExcludeDialogTest, AddAndRemoveCleanTheNamesAndOkStoresThem) {
  // The window already exists at this point, so the list has to be filled when the dialog is
  // shown, not when it is created.
  settings_.ExcludeApps = "KeePass.exe;Bitwarden.exe";
  std::vector<std::string> shown, offered;
  int running = 0;
  EXPECT_TRUE(
      Show({[&] {
              shown = Listed();
              running = static_cast<int>(SendMessageW(Control(TfrmExclude::cboNew), CB_GETCOUNT, 0, 0));
            },
            Add("C:\\Program Files\\Tool\\pw.exe"), Add("KEEPASS.EXE"), Add("   "), Add("a.exe; b.exe"),
            [this] { SendMessageW(Control(TfrmExclude::lstApps), LB_SETCURSEL, 1, 0); },
            Click(TfrmExclude::ButRemove), [&] { offered = Listed(); }, Click(TfrmExclude::ButOK)}));
  EXPECT_EQ(shown, (std::vector<std::string>{"KeePass.exe", "Bitwarden.exe"}));
  // These are the two names that the function given to the constructor supplies.
  EXPECT_EQ(running, 2);
  // A path keeps its file name; a name already there (in any case) and blanks add nothing.
  EXPECT_EQ(offered, (std::vector<std::string>{"KeePass.exe", "pw.exe", "a.exe", "b.exe"}));
  // Row 1, Bitwarden.exe, was selected and removed; the text "a.exe; b.exe" became two rows
  // without the blank.
  EXPECT_EQ(settings_.ExcludeApps, "KeePass.exe;pw.exe;a.exe;b.exe");
}

TEST_F(ExcludeDialogTest, CancelStoresNothingAndTheDialogFitsItsTexts) {
  settings_.ExcludeApps = "KeePass.exe";
  EXPECT_FALSE(
      Show({Add("other.exe"), [this] { ExpectTextsFit(dialog_.hwnd()); }, Click(TfrmExclude::ButCan)}));
  EXPECT_EQ(settings_.ExcludeApps, "KeePass.exe");
  // The first check ran while the dialog was open; this one measures the closed window, whose
  // controls keep their places.
  dialog_.ApplyDpi(144);
  ExpectTextsFit(dialog_.hwnd());
}

}  // namespace
}  // namespace mirvane::win
