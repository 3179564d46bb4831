// Message boxes that take code page 932 text.
#include "ui/message_box.h"

#include "ui/application.h"
#include "ui/text.h"

namespace mirvane::win {

// Turns code page 932 text and caption into UTF-16 temporaries that live until MessageBoxW
// returns; the other two functions supply the application's owner window and title.
int MessageBoxText(HWND owner, std::string_view text, std::string_view caption, UINT type) {
  return MessageBoxW(owner, Wide(text).c_str(), Wide(caption).c_str(), type);
}

void ShowMessage(std::string_view text) {
  MessageBoxText(Application::DialogOwner(), text, Application::Title(), MB_OK);
}

void ShowErrorBox(const std::exception& e) {
  MessageBoxText(Application::DialogOwner(), e.what(), Application::Title(), MB_OK | MB_ICONERROR);
}

}  // namespace mirvane::win
