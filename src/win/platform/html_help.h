// The program's help: a compiled HTML Help file opened through hhctrl.ocx.
#pragma once

#include <windows.h>

#include <string>

namespace mirvane::win {

// hhctrl.ocx is loaded at the first request, so a system without it still
// starts. A help file that is missing, or a viewer that cannot be loaded, is
// told in a message box; the command then stops.
class HtmlHelp {
 public:
  explicit HtmlHelp(std::string path) : path_(std::move(path)) {}
  HtmlHelp(const HtmlHelp&) = delete;
  HtmlHelp& operator=(const HtmlHelp&) = delete;
  // Closes the help windows this program opened before the viewer is unloaded.
  ~HtmlHelp();

  // The contents: the start page with the table of contents beside it.
  void ShowContents(HWND owner);
  // The topic a context number names; an unknown number opens the contents.
  void ShowContext(HWND owner, int context);

  const std::string& Path() const { return path_; }
  // The help window opened last, while it exists.
  HWND Window() const { return IsWindow(window_) ? window_ : nullptr; }

 private:
  using HtmlHelpFn = HWND(WINAPI*)(HWND, const wchar_t*, UINT, DWORD_PTR);
  bool Ready();
  void Open(HWND owner, const std::wstring& target);

  std::string path_;
  HMODULE viewer_ = nullptr;
  HtmlHelpFn htmlHelp_ = nullptr;
  HWND window_ = nullptr;
};

// The page of each context number the help project maps (generated from the project file).
const wchar_t* HelpTopicOf(int context);

// The program's help file beside it, "Mirvane.chm", shared by every window.
HtmlHelp& ProgramHelp();
void ShowHelpContext(HWND owner, int context);

}  // namespace mirvane::win
