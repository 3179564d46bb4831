// The program's help through the HTML Help API of hhctrl.ocx, loaded at run time.
#include "platform/html_help.h"

#include "platform/win32_file_system.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

// Commands of the HTML Help API.
constexpr UINT kDisplayTopic = 0x0000;
constexpr UINT kCloseAll = 0x0012;

struct HelpTopic {
  int context;
  const wchar_t* page;
};
constexpr HelpTopic kHelpTopics[] = {
#include "help_topics.inc"
};

}  // namespace

const wchar_t* HelpTopicOf(int context) {
  for (const HelpTopic& topic : kHelpTopics) {
    if (topic.context == context) return topic.page;
  }
  return nullptr;
}

HtmlHelp::~HtmlHelp() {
  if (htmlHelp_) htmlHelp_(nullptr, nullptr, kCloseAll, 0);
  if (viewer_) FreeLibrary(viewer_);
}

void HtmlHelp::ShowContents(HWND owner) {
  if (Ready()) Open(owner, FullPath(path_));
}

void HtmlHelp::ShowContext(HWND owner, int context) {
  if (!Ready()) return;
  // A topic is opened by its page: the context map that chmcmd writes into a
  // compiled file holds the build folder's absolute paths, which the viewer
  // cannot find inside the file.
  const wchar_t* page = HelpTopicOf(context);
  Open(owner, page ? FullPath(path_) + L"::/" + page : FullPath(path_));
}

bool HtmlHelp::Ready() {
  if (GetFileAttributesW(FullPath(path_).c_str()) == INVALID_FILE_ATTRIBUTES) {
    ShowMessage("ヘルプファイル[" + path_ + "]がありません。");
    return false;
  }
  if (!htmlHelp_) {
    if (!viewer_) viewer_ = LoadLibraryW(L"hhctrl.ocx");
    if (viewer_) {
      htmlHelp_ =
          reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void (*)()>(GetProcAddress(viewer_, "HtmlHelpW")));
    }
  }
  if (!htmlHelp_) {
    ShowMessage("ヘルプを表示できません。HTML ヘルプ（hhctrl.ocx）が見つかりません。");
    return false;
  }
  return true;
}

void HtmlHelp::Open(HWND owner, const std::wstring& target) {
  if (HWND window = htmlHelp_(owner, target.c_str(), kDisplayTopic, 0)) window_ = window;
}

HtmlHelp& ProgramHelp() {
  static HtmlHelp help(Application::ProgramFolder() + "Mirvane.chm");
  return help;
}

void ShowHelpContext(HWND owner, int context) { ProgramHelp().ShowContext(owner, context); }

}  // namespace mirvane::win
