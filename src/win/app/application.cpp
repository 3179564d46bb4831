// The application object.
#include "app/application.h"

#include "ui/text.h"

namespace mirvane::win {

namespace {
// Keeps the program's instance, main window and folder for the whole process, and pumps its
// messages. Initialize and SetMainWindow fill these variables; before that the getters return null
// or an empty text.
HINSTANCE g_instance = nullptr;
HWND g_mainWindow = nullptr;
std::string g_programFolder;
}  // namespace

void Application::Initialize(HINSTANCE instance) {
  g_instance = instance;
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result as large as the buffer means the path was cut, so the buffer doubles and the call
    // is repeated.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Keeps the last separator, so a file name can be appended directly.
  path.resize(path.find_last_of(L"\\/") + 1);
  g_programFolder = Narrow(path);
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
  // Ends on WM_QUIT (0) and on an error (-1) alike.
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
      // PeekMessageW has removed WM_QUIT; posting it again lets the outer loop see it and end.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace mirvane::win
