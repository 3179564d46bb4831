// The application object: instance, title, program folder and the message loop.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace mirvane::win {

class Application {
 public:
  static void Initialize(HINSTANCE instance);
  static HINSTANCE Instance();
  static const char* Title();
  // The folder of the executable, with its trailing "\"; empty when code page 932
  // cannot spell its name, and the program's own files then go by relative names
  // that the Win32 file system joins to the folder in UTF-16.
  static const std::string& ProgramFolder();

  static void SetMainWindow(HWND hwnd);
  static HWND MainWindow();
  // The window a message box should belong to: the active window of this
  // thread when there is one, else the main window.
  static HWND DialogOwner();

  // Runs until WM_QUIT. The filter sees every message first (dialog keys,
  // shortcuts) and returns true when it consumed it.
  static int RunMessageLoop(const std::function<bool(MSG&)>& filter = {});
  // Lets the messages already waiting for this thread run.
  static void ProcessMessages();
};

}  // namespace mirvane::win
