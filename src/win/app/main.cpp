// Program entry: single instance, the windows in their order, the message loop.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <exception>

#include "app/main_window.h"
#include "ui/application.h"
#include "ui/message_box.h"

namespace {

// Creating the mutex and asking whether it already existed is one step, so two
// programs started at the same moment cannot both pass. A mutex we may not
// open (another user's) also means an instance runs.
bool AnotherInstanceRuns() {
  HANDLE mutex = CreateMutexW(nullptr, FALSE, L"MirvanePassWord");
  const DWORD error = GetLastError();
  if (mutex && error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return true;
  }
  // The handle stays open for the life of the process.
  return !mutex && error == ERROR_ACCESS_DENIED;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  using namespace mirvane::win;
  Application::Initialize(instance);
  if (AnotherInstanceRuns()) {
    MessageBoxText(nullptr, "「ミルベイン」は既に起動しています。", Application::Title(), MB_OK);
    return 0;
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_COOL_CLASSES | ICC_BAR_CLASSES |
                                           ICC_TAB_CLASSES | ICC_HOTKEY_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  // For files dragged in with OLE and for the shell's folder picker.
  const HRESULT ole = OleInitialize(nullptr);
  try {
    TfrmMirva mainWindow;
    mainWindow.Create();
    mainWindow.ShowAtStart();
    Application::RunMessageLoop([&](MSG& msg) { return mainWindow.PreTranslateMessage(msg); });
  } catch (const std::exception& e) {
    ShowErrorBox(e);
  }
  if (SUCCEEDED(ole)) OleUninitialize();
  return 0;
}
