// The main window's life: creation, hiding instead of closing, the end of the session and the exit.
#include "app/main_window.h"

#include <exception>

#include "app/application.h"
#include "res/resource.h"
#include "ui/message_box.h"

namespace mirvane::win {

namespace {
constexpr wchar_t kMainWindowClass[] = L"TfrmMirva";
}

TfrmMirva::TfrmMirva() = default;
TfrmMirva::~TfrmMirva() = default;

void TfrmMirva::Create() {
  WindowClass cls{kMainWindowClass};
  cls.icon = LoadIconW(Application::Instance(), MAKEINTRESOURCEW(IDI_MIRVANE));
  cls.smallIcon = static_cast<HICON>(LoadImageW(Application::Instance(), MAKEINTRESOURCEW(IDI_MIRVANE), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  // A system menu and a maximize box, but no minimize box: the program hides instead.
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
  CreateWindowObject(cls, style, 0, Application::Title(), nullptr, 0, 0, 250, 300);
  Application::SetMainWindow(hwnd());
}

void TfrmMirva::ShowAtStart() {
  if (showAtStart_) {
    ShowWindow(hwnd(), SW_SHOW);
    UpdateWindow(hwnd());
  }
}

bool TfrmMirva::PreTranslateMessage(MSG&) { return false; }

LRESULT TfrmMirva::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      // A failing creation step is shown; the remaining steps are skipped and
      // the program goes on with what was set up.
      try {
        FormCreate();
      } catch (const std::exception& e) {
        ShowErrorBox(e);
      }
      return 0;
    case WM_CLOSE:
      if (FormCloseQuery()) DestroyWindow(hwnd());
      return 0;
    case WM_QUERYENDSESSION:
      return EndSessionQuery();
    case WM_ENDSESSION:
      // Everything was saved when the query was answered; the session ends now.
      if (wp) {
        FClosing = true;
        DestroyWindow(hwnd());
      }
      return 0;
    case WM_DESTROY:
      Teardown();
      PostQuitMessage(0);
      return 0;
    default:
      return Default(msg, wp, lp);
  }
}

void TfrmMirva::FormCreate() {
  // Nothing is captured until the start is complete.
  FEditMode = true;
  FEditMode = false;
}

bool TfrmMirva::FormCloseQuery() {
  const bool canClose = FClosing;
  if (!canClose) ShowWindow(hwnd(), SW_HIDE);
  FClosing = false;
  return canClose;
}

LRESULT TfrmMirva::EndSessionQuery() {
  FClosing = true;
  mnuTrayExitClick();
  FormCloseQuery();
  return TRUE;
}

void TfrmMirva::mnuTrayExitClick() {
  if (!FClosing) {
    FClosing = true;
    SendMessageW(hwnd(), WM_CLOSE, 0, 0);
  }
}

void TfrmMirva::Teardown() {}

}  // namespace mirvane::win
