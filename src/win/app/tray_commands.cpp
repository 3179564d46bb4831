// The tray icon of the main window, its menu and the window-level commands it shares with the tool bar.
#include "app/tray_commands.h"

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/tray_popup.h"
#include "core/files/editor_launch.h"
#include "core/menus/tray_menu.h"
#include "dialogs/about_dialog.h"
#include "platform/external_editor.h"
#include "platform/html_help.h"
#include "platform/win32_file_system.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/text.h"
#include "ui/tray_icon.h"
#include "ui/window.h"

namespace mirvane::win {

namespace {
// The history menu opens at the mouse cursor.
constexpr int kAtMouseCursor = 1;

SettingsContext ProgramContext() {
  SettingsContext context;
  context.programFolder = Application::ProgramFolder();
  return context;
}
}  // namespace

TrayCommands::TrayCommands(TfrmMirva& form) : form_(form) {}
TrayCommands::~TrayCommands() = default;

void TrayCommands::Create(HWND owner) {
  owner_ = owner;
  IconTrayClip = std::make_unique<TrayIcon>(owner);
  IconTrayClip->SetTipHelp(Application::Title());
  IconTrayClip->OnClick = [this] { IconTrayClipClick(); };
  IconTrayClip->OnDblClick = [this] { IconTrayClipDblClick(); };
  frmAbout_ = std::make_unique<TfrmAbout>();
  frmAbout_->Create(owner);
}

void TrayCommands::UpdateTrayIcon() {
  if (!IconTrayClip) return;
  const Settings& settings = form_.settings();
  // The menu is made anew from the settings: the file items' captions, visibility and
  // checks, and the pause check, always match what the settings say.
  UniqueMenu menu = CreateTrayMenu(TrayMenu(settings));
  IconTrayClip->SetRBPopupMenu(menu.get());
  PopMnuTray = std::move(menu);
  UniqueIcon image = LoadTrayImage(TrayImageFor(settings), DpiOf(owner_));
  IconTrayClip->SetIcon(image.get());
  IconTrayClip->SetVisible(true);
}

void TrayCommands::RemoveTrayIcon() { IconTrayClip.reset(); }

bool TrayCommands::OnCommand(int id) {
  switch (id) {
    case kMnuHpHelp:
      mnuHpHelpClick();
      return true;
    case kMnuHpAbout:
      mnuHpAboutClick();
      return true;
    case kToMainExUp:
    case kMnuLstExUp:
    case kMnuGraLstExUp:
      mnuLstExUpClick();
      return true;
    case kMnuAppExit:
      form_.mnuTrayExitClick();
      return true;
    default:
      break;
  }
  const TrayChoice choice = TrayCommandOf(id);
  switch (choice.command) {
    case TrayCommand::mnuTrayOpen:
      mnuTrayOpenClick();
      return true;
    case TrayCommand::mnuTrayCusEdit:
      mnuTrayCusEditClick();
      return true;
    case TrayCommand::mnuTrayChFile:
      mnuTrayChFile1Click(choice.tag);
      return true;
    case TrayCommand::mnuTrayHotKey:
      form_.Keys().mnuOptHotKeyClick();
      return true;
    case TrayCommand::mnuTrayOption:
      // The same command as the tool bar's "オプション..." item, wherever the dialog is wired.
      SendMessageW(owner_, WM_COMMAND, kMnuOptOption, 0);
      return true;
    case TrayCommand::mnuTrayExclude:
      SendMessageW(owner_, WM_COMMAND, kMnuOptExclude, 0);
      return true;
    case TrayCommand::mnuTrayClipView:
      mnuTrayClipViewClick();
      return true;
    case TrayCommand::mnuTrayStartup:
      mnuTrayStartupClick();
      return true;
    case TrayCommand::mnuTrayHelp:
      mnuHpHelpClick();
      return true;
    case TrayCommand::mnuTrayExit:
      form_.mnuTrayExitClick();
      return true;
    case TrayCommand::mnuTrayCancel:
      return true;
    case TrayCommand::None:
      return false;
  }
  return false;
}

void TrayCommands::IconTrayClipClick() { RunAction(form_.settings().ActClick); }
void TrayCommands::IconTrayClipDblClick() { RunAction(form_.settings().ActDblClick); }

void TrayCommands::RunAction(int code) {
  switch (TrayActionFor(code)) {
    case TrayAction::OpenWindow:
      mnuTrayOpenClick();
      break;
    case TrayAction::HistoryMenu:
      // A click in the notification area put the taskbar in front: the window to paste
      // into is searched for in the window order.
      form_.Popups().ShowPopupMenu(PopupKind::History, kAtMouseCursor, true, form_.ToolBar().OnTop());
      break;
    case TrayAction::EditCustomText:
      mnuTrayCusEditClick();
      break;
    case TrayAction::ToggleMonitoring:
      mnuTrayClipViewClick();
      break;
    case TrayAction::None:
      break;
  }
}

void TrayCommands::mnuTrayOpenClick() { form_.ShowMainWindow(); }

void TrayCommands::mnuTrayCusEditClick() {
  const Settings& settings = form_.settings();
  RunEditor(settings.EditExText, settings.GetCusFile);
}

void TrayCommands::mnuTrayChFile1Click(int tag) {
  Settings& settings = form_.settings();
  settings.GetCusNo = tag;
  // The popup menu reads the file when it next needs it: its path is not the one read last.
  settings.GetCusFile = CustomFileOfItem(settings, tag, ProgramContext());
  UpdateTrayIcon();
}

void TrayCommands::mnuTrayClipViewClick() {
  Settings& settings = form_.settings();
  settings.ClipViewStop = !settings.ClipViewStop;
  UpdateTrayIcon();
}

void TrayCommands::mnuTrayStartupClick() {
  StartWithWindows& startup = form_.Startup();
  startup.Set(!startup.On());
}

void TrayCommands::OnInitMenuPopup(HMENU menu) {
  if (!menu || menu != PopMnuTray.get()) return;
  bool on = false;
  try {
    on = form_.Startup().On();
  } catch (const std::exception&) {
    // A registry that cannot be read leaves the item unchecked; choosing it tells why.
  }
  CheckMenuItem(menu, static_cast<UINT>(TrayCommandId(TrayCommand::mnuTrayStartup)),
                MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void TrayCommands::mnuHpHelpClick() { ProgramHelp().ShowContents(owner_); }

void TrayCommands::mnuHpAboutClick() {
  if (frmAbout_) frmAbout_->ShowModal();
}

namespace {

// The stored default names Paint by the name it had in the Windows folder; current Windows
// keeps it as mspaint.exe on the system path instead. Any other setting is run as it is, and
// a missing program gives its clear error.
std::string PictureEditorToRun(const std::string& configured) {
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  SettingsContext context;
  context.windowsFolder = Narrow(windows);
  if (!IsDefaultPictureEditor(configured, context) ||
      GetFileAttributesW(Wide(configured).c_str()) != INVALID_FILE_ATTRIBUTES)
    return configured;
  wchar_t found[MAX_PATH] = {};
  const DWORD n = SearchPathW(nullptr, L"mspaint.exe", nullptr, MAX_PATH, found, nullptr);
  return n > 0 && n < MAX_PATH ? Narrow(found) : configured;
}

}  // namespace

void TrayCommands::mnuLstExUpClick() {
  const Settings& settings = form_.settings();
  Win32FileSystem files;
  if (form_.ActiveTab() == Tab::Graphic) {
    GraphicList& list = form_.GraphicItems();
    const int current = list.Current();
    if (list.Count() == 0 || current < 0) return;
    EditPictureExternally(files, Application::ProgramFolder(), list.Record(current).Picture,
                          PictureEditorToRun(settings.EditExGraphic));
    return;
  }
  if (form_.Views().TextListOf(form_.ActiveTab()).Count() == 0) return;
  EditTextExternally(files, Application::ProgramFolder(),
                     TextFileBytes(CaptureWide(GetWideText(form_.Views().Memo()))), settings.EditExText);
}

}  // namespace mirvane::win
