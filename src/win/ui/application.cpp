// The application object.
#include "ui/application.h"

#include "platform/win32_file_system.h"

namespace mirvane::win {

namespace {
// Keeps the process-wide instance, main window and program folder, and pumps the thread's
// messages. Initialize must run before the instance or folder is read; until then they are null
// and empty. The main window stays null until SetMainWindow.
HINSTANCE g_instance = nullptr;
HWND g_mainWindow = nullptr;
std::string g_programFolder;
}  // namespace

void Application::Initialize(HINSTANCE instance) {
  g_instance = instance;
  g_programFolder = CoreProgramFolder();
}

HINSTANCE Application::Instance() { return g_instance; }
const char* Application::Title() { return "ミルベイン"; }
const std::string& Application::ProgramFolder() { return g_programFolder; }
void Application::SetMainWindow(HWND hwnd) { g_mainWindow = hwnd; }
HWND Application::MainWindow() { return g_mainWindow; }

HWND Application::DialogOwner() {
  HWND active = GetActiveWindow();
  return active ? active : g_mainWindow;
}

int Application::RunMessageLoop(const std::function<bool(MSG&)>& filter) {
  MSG msg;
  // GetMessageW gives 0 for WM_QUIT and -1 on an error; comparing with 0 ends the loop on both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (filter && filter(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

void Application::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PM_REMOVE has already taken the quit request off the queue, so it is posted again with its
      // exit code; otherwise the enclosing message loop would never end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace mirvane::win
