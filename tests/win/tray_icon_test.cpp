// The tray icon component, driven by posting the shell's callback message to its window.
#include "ui/tray_icon.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "core/platform_error.h"
#include "ui/application.h"

namespace mirvane::win {
namespace {

// Runs this thread's messages for the given time.
void Pump(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(5);
  } while (GetTickCount() - start < ms);
}

// Whether the shell holds an icon with this id for the callback window: only
// an icon it holds can be modified.
bool ShellHolds(const TrayIcon& tray) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = TrayIcon::CallbackWindow();
  data.uID = tray.IconId();
  data.uFlags = NIF_TIP;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

// The menu's own loop runs this timer, which closes it. A named callback: on
// 32-bit Windows a lambda lacks the system's calling convention.
bool menuSeen = false;
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) {
  if (FindWindowW(L"#32768", nullptr)) menuSeen = true;
  EndMenu();
}

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Application::Initialize(GetModuleHandleW(nullptr));
    tray_ = std::make_unique<TrayIcon>(nullptr);
    tray_->OnClick = [this] { events_.push_back("click@" + std::to_string(GetTickCount() - start_)); };
    tray_->OnDblClick = [this] { events_.push_back("dblclick"); };
    tray_->OnMouseDown = [this](TrayButton b, POINT) { events_.push_back("down" + Name(b)); };
    tray_->OnMouseMove = [this](POINT) { events_.push_back("move"); };
  }

  static std::string Name(TrayButton b) {
    return b == TrayButton::Left ? "L" : b == TrayButton::Right ? "R" : "M";
  }
  void Post(UINT mouseMessage, UINT id = 0) {
    PostMessageW(TrayIcon::CallbackWindow(), TrayIcon::kCallbackMessage, id ? id : tray_->IconId(),
                 mouseMessage);
  }
  // The events after the messages have run and the single-click wait has passed.
  std::vector<std::string> Settle() {
    Pump(GetDoubleClickTime() + 250);
    return events_;
  }
  // Click times are coarse: only whether one came, and never early.
  void ExpectOneClickNotBefore(DWORD ms) {
    ASSERT_EQ(events_.size(), 1u);
    ASSERT_EQ(events_[0].rfind("click@", 0), 0u) << events_[0];
    EXPECT_GE(std::stoul(events_[0].substr(6)), ms);
  }

  std::unique_ptr<TrayIcon> tray_;
  std::vector<std::string> events_;
  DWORD start_ = GetTickCount();
};

TEST_F(TrayIconTest, SingleClickFiresOnceAfterTheDoubleClickTime) {
  tray_->OnMouseDown = nullptr;
  Post(WM_LBUTTONDOWN);
  Post(WM_LBUTTONUP);
  start_ = GetTickCount();
  Pump(GetDoubleClickTime() / 2);
  EXPECT_TRUE(events_.empty()) << "the click came before the double-click time had passed";
  Settle();
  ExpectOneClickNotBefore(GetDoubleClickTime() + 50 - 20);  // the tick count is coarse
}

TEST_F(TrayIconTest, DoubleClickFiresOnlyOnDblClick) {
  tray_->OnMouseDown = nullptr;
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) Post(m);
  EXPECT_EQ(Settle(), std::vector<std::string>{"dblclick"});
}

TEST_F(TrayIconTest, WithOnMouseUpNoClickIsReported) {
  tray_->OnMouseUp = [this](TrayButton b, POINT) { events_.push_back("up" + Name(b)); };
  for (UINT m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP}) Post(m);
  EXPECT_EQ(Settle(), (std::vector<std::string>{"downL", "upL", "upR", "downM", "upM"}));
}

TEST_F(TrayIconTest, DisabledOrUnknownIdProducesNothing) {
  const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN};
  for (UINT m : messages) Post(m, tray_->IconId() + 7);
  EXPECT_TRUE(Settle().empty());

  tray_->SetEnabled(false);
  for (UINT m : messages) Post(m);
  EXPECT_TRUE(Settle().empty());

  // Disabling drops a click that waits for its decision.
  tray_->SetEnabled(true);
  Post(WM_LBUTTONUP);
  Pump(50);
  tray_->SetEnabled(false);
  tray_->SetEnabled(true);
  EXPECT_TRUE(Settle().empty());
}

TEST_F(TrayIconTest, RightPressOpensTheMenuInsteadOfOnMouseDown) {
  struct Menu {
    HMENU h = CreatePopupMenu();
    ~Menu() { DestroyMenu(h); }
  } menu;
  AppendMenuW(menu.h, MF_STRING, 1, L"item");
  tray_->SetRBPopupMenu(menu.h);
  menuSeen = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, &CloseMenu);
  Post(WM_RBUTTONDOWN);
  Pump(400);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(menuSeen);
  EXPECT_TRUE(events_.empty());

  tray_->SetAutoPopup(false);
  Post(WM_RBUTTONDOWN);
  EXPECT_EQ(Settle(), std::vector<std::string>{"downR"});
}

TEST_F(TrayIconTest, AddsModifiesInPlaceAndDeletes) {
  tray_->SetVisible(true);
  EXPECT_FALSE(tray_->Visible()) << "an icon without an image cannot be shown";
  EXPECT_FALSE(tray_->Added());

  tray_->SetIcon(LoadIconW(nullptr, IDI_APPLICATION));
  tray_->SetTipHelp("ミルベイン");
  tray_->SetVisible(true);
  ASSERT_TRUE(tray_->Added());
  EXPECT_TRUE(ShellHolds(*tray_));
  tray_->SetIcon(LoadIconW(nullptr, IDI_INFORMATION));
  EXPECT_TRUE(tray_->Added());

  // A restarted shell has forgotten the icon; its broadcast brings it back.
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = TrayIcon::CallbackWindow();
  data.uID = tray_->IconId();
  Shell_NotifyIconW(NIM_DELETE, &data);
  ASSERT_FALSE(ShellHolds(*tray_));
  SendMessageW(TrayIcon::CallbackWindow(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_TRUE(ShellHolds(*tray_));

  tray_->SetIcon(nullptr);
  EXPECT_FALSE(tray_->Visible());
  EXPECT_FALSE(tray_->Added());
  EXPECT_FALSE(ShellHolds(*tray_));
}

TEST_F(TrayIconTest, TipIsCutTo62BytesWithoutHalfACharacter) {
  tray_->SetTipHelp(std::string(61, 'a') + "あい");
  EXPECT_EQ(tray_->TipHelp(), std::string(61, 'a'));
  tray_->SetTipHelp(std::string(70, 'b'));
  EXPECT_EQ(tray_->TipHelp(), std::string(62, 'b'));
}

TEST_F(TrayIconTest, AHundredIconsAtMost) {
  std::vector<std::unique_ptr<TrayIcon>> more;
  while (more.size() < 99) more.push_back(std::make_unique<TrayIcon>(nullptr));
  try {
    TrayIcon oneTooMany(nullptr);
    ADD_FAILURE() << "the 101st icon was made";
  } catch (const PlatformError& e) {
    EXPECT_STREQ(e.what(), "タスクトレイにアイコンを登録できません。");
  }
}

}  // namespace
}  // namespace mirvane::win
