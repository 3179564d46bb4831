// The main window's life: creation in its order, settings and histories, hiding instead of closing, the exit.
#include "app/main_window.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <exception>
#include <string>
#include <string_view>

#include "app/main_window_ids.h"
#include "app/preview_pane.h"
#include "core/history/history_files.h"
#include "platform/registry_settings_store.h"
#include "platform/win32_file_system.h"
#include "res/resource.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/window_position.h"

namespace mirvane::win {

namespace {
constexpr wchar_t kMainWindowClass[] = L"TfrmMirva";

std::string SessionEndRefusal(std::string_view error) {
  return "設定と履歴を保存できないため、Windows の終了を中止しました。\r\n\r\n" + std::string(error);
}

// Shows the busy cursor for the life of the object, also when an error leaves early.
class BusyCursor {
 public:
  BusyCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~BusyCursor() { SetCursor(old_); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  HCURSOR old_;
};
}  // namespace

TfrmMirva::TfrmMirva() = default;
TfrmMirva::~TfrmMirva() = default;

void TfrmMirva::Create() {
  WindowClass cls{kMainWindowClass};
  cls.icon = LoadIconW(Application::Instance(), MAKEINTRESOURCEW(IDI_MIRVANE));
  cls.smallIcon =
      static_cast<HICON>(LoadImageW(Application::Instance(), MAKEINTRESOURCEW(IDI_MIRVANE), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  // A system menu and a maximize box, but no minimize box: the program hides instead.
  const DWORD style =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
  CreateWindowObject(cls, style, WS_EX_ACCEPTFILES, Application::Title(), nullptr, 0, 0, 250, 300);
}

void TfrmMirva::ShowAtStart() {
  if (!showAtStart_) return;
  ShowWindow(hwnd(), startMaximized_ ? SW_SHOWMAXIMIZED : SW_SHOW);
  startMaximized_ = false;
  UpdateWindow(hwnd());
}

void TfrmMirva::ShowMainWindow() {
  // A window that starts in the tray was never maximized: the stored state is taken up
  // the first time it shows.
  ShowWindow(hwnd(), startMaximized_ ? SW_SHOWMAXIMIZED : SW_SHOW);
  startMaximized_ = false;
  SetForegroundWindow(hwnd());
}

void TfrmMirva::SaveFocus() {
  const HWND focus = GetFocus();
  if (focus && IsChild(hwnd(), focus)) lastFocus_ = focus;
}

void TfrmMirva::RestoreFocus() {
  // A control hidden meanwhile (the list of a tab left) cannot take it: then the active tab's list.
  HWND focus = lastFocus_;
  if (!focus || !IsChild(hwnd(), focus) || !IsWindowVisible(focus) || !IsWindowEnabled(focus)) {
    // In edit mode the lists are hidden: the editor, or the picture's pane for the paging keys.
    focus = !FEditMode                    ? views_.CurrentListBox()
            : ActiveTab() == Tab::Graphic ? views_.Preview().hwnd()
                                          : views_.Memo();
  }
  if (focus) SetFocus(focus);
}

LRESULT TfrmMirva::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      Application::SetMainWindow(hwnd());
      CreateControls();
      hotKeys_.Create(hwnd());
      popups_.Create(hwnd());
      caretSearch_.Create(uiFont_.get());
      popups_.onSearch = [this](POINT at) { caretSearch_.Open(at); };
      tray_.Create(hwnd());
      fileDrop_.Create(hwnd(), kWmDropRead);
      frmOption_.Create(hwnd());
      frmCap_.Create(hwnd());
      frmExclude_.Create(hwnd());
      editMode_.Create(toolBar_.ToolBarEdit());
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
        EndProcess();
      } else {
        // Another program called the end off: the program stays, and so do its hot keys,
        // which the query had released, its packing and its journal.
        hotKeys_.RegisterHotKeys();
        packer_.Resume();
        journal_.Resume();
      }
      return 0;
    case WM_ACTIVATE:
      // As a dialog does, the window gives the focus back to the control that had it.
      if (LOWORD(wp) == WA_INACTIVE) {
        SaveFocus();
      } else {
        RestoreFocus();
      }
      return 0;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_DESTROY:
      // The window goes only at the exit, once the settings and histories are saved.
      EndProcess();
      return 0;
    case WM_DRAWCLIPBOARD:
      watcher_.WMDrawClipboard();
      return 0;
    case WM_CHANGECBCHAIN:
      return watcher_.WMChangeCBChain(wp, lp);
    case WM_TIMER:
      if (wp == kTimerClip) watcher_.TimerClipTimer();
      if (wp == kTimerHideDialogs) popups_.HideAskedDialogs();
      if (wp == kTimerSearch) search_.OnTimer();
      if (wp == kTimerJournal) journal_.OnTimer();
      return 0;
    case WM_HOTKEY:
      WMHotKey(wp);
      return 0;
    case kWmPicturePacked:
      packer_.OnPacked();
      journal_.Changed();  // the packed form is the one to write
      return 0;
    case kWmJournalFailed:
      journal_.OnFailed(wp != 0);
      return 0;
    case kWmSetAsideNotice:
      ShowMessage(LoadMessage(historyLoad_));
      return 0;
    case kWmRunEntryCheck:
      try {
        startup_.CheckAtStart(hwnd());
      } catch (const std::exception& e) {
        ShowErrorBox(e);
      }
      return 0;
    case WM_INITMENUPOPUP:
      // The start-up item shows what the registry holds as the menu opens: Task Manager or
      // a setup may have changed it since.
      tray_.OnInitMenuPopup(reinterpret_cast<HMENU>(wp));
      return Default(msg, wp, lp);
    case kWmPasteItem:
      popups_.PasteMenuItemClick(static_cast<int>(wp & 0xFFFF), static_cast<int>(lp),
                                 (wp & kPasteFromTray) != 0);
      return 0;
    case WM_SIZE:
      FormResize();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lp);
      info->ptMinTrackSize.x = Scale(200);
      info->ptMinTrackSize.y = Scale(160);
      return 0;
    }
    case WM_DPICHANGED: {
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd(), nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      views_.ApplyListFont(windowState_.font);
      FormResize();
      return 0;
    }
    case WM_COMMAND:
      OnCommand(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
      return 0;
    case WM_SYSCOMMAND:
      for (const WindowMenuItem& item : kWindowMenuItems) {
        if ((wp & 0xFFF0) == item.sysCommand) {
          OnCommand(item.command, 0, nullptr);
          return 0;
        }
      }
      return Default(msg, wp, lp);
    case WM_DROPFILES:
      try {
        fileDrop_.WMDropFiles(reinterpret_cast<HDROP>(wp));
      } catch (const std::exception& e) {
        ShowErrorBox(e);
      }
      return 0;
    case kWmDropRead:
      try {
        fileDrop_.OnRead();
      } catch (const std::exception& e) {
        ShowErrorBox(e);
      }
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lp));
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
      if (item->CtlType != ODT_LISTBOX) return Default(msg, wp, lp);
      views_.MeasureItem(item);
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (!views_.IsListBox(item->hwndItem)) return Default(msg, wp, lp);
      views_.DrawItem(item);
      return TRUE;
    }
    case WM_CONTEXTMENU: {
      const HWND target = reinterpret_cast<HWND>(wp);
      if (!views_.IsListBox(target)) return Default(msg, wp, lp);
      const POINT at{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      const bool graphic = target == views_.ListBoxOf(Tab::Graphic);
      listMenus_.EnableUndo(graphic, undo_.CanUndo(ActiveTab()));
      listMenus_.ShowListPopup(hwnd(), target, graphic, at, Scale(8));
      return 0;
    }
    case WM_SETCURSOR:
      if (OnSetCursor(lp)) return TRUE;
      return Default(msg, wp, lp);
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (OnSplitterMouse(msg, lp)) return 0;
      return Default(msg, wp, lp);
    default:
      return Default(msg, wp, lp);
  }
}

void TfrmMirva::FormCreate() {
  // Nothing present on the clipboard at the start is captured: the capture
  // stays off until the list view is switched on at the end.
  editMode_.RaiseFlag();
  watcher_.JoinClipboardChain(hwnd());
  DragAcceptFiles(hwnd(), TRUE);
  SetText(views_.Memo(), "");
  LoadSettings();
  views_.ApplyListFont(windowState_.font);
  showAtStart_ = !settings_.AppIcon;
  LoadHistories();
  hotKeys_.RegisterHotKeys();
  try {
    tray_.UpdateTrayIcon();
  } catch (const std::exception&) {
    // A shell that is not up yet (an early start) refuses the icon. The icon stays wanted
    // and comes in with the shell's taskbar-created broadcast; the start must not stop here,
    // or nothing would be captured for the whole run.
  }
  SwitchToListView();
  popups_.LoadCustomFile();
  // Said once, after the start has run to its end and the window shows: the files are kept,
  // and the user may want to look at them.
  if (historyLoad_.setAside > 0 || !historyLoad_.leftInPlace.empty() || !historyLoad_.journalNote.empty()) {
    PostMessageW(hwnd(), kWmSetAsideNotice, 0, 0);
  }
  PostMessageW(hwnd(), kWmRunEntryCheck, 0, 0);
}

void TfrmMirva::SwitchToListView() { editMode_.SetEditMode(false); }

bool TfrmMirva::FormCloseQuery() {
  const bool canClose = FClosing;
  if (!canClose) ShowWindow(hwnd(), SW_HIDE);
  FClosing = false;
  return canClose;
}

LRESULT TfrmMirva::EndSessionQuery() {
  FClosing = true;
  try {
    mnuTrayExitClick();
  } catch (const std::exception& e) {
    // What could not be written is reported, and the session is asked to
    // wait rather than end with the histories lost. The program goes on, with its hot keys.
    // The refusal always says why: a silent "no" leaves the user nothing to act on.
    FClosing = false;
    MessageBoxText(Application::DialogOwner(), SessionEndRefusal(e.what()), Application::Title(),
                   MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
    return FALSE;
  }
  FormCloseQuery();
  return TRUE;
}

void TfrmMirva::mnuTrayExitClick() {
  SaveSettings();
  hotKeys_.UnregisterHotKeys();
  packer_.Stop();
  try {
    SaveHistories();
  } catch (...) {
    // The exit is abandoned and the program stays: as it was, with its hot keys and its packing.
    hotKeys_.RegisterHotKeys();
    packer_.Resume();
    throw;
  }
  // The files hold everything now: the journal is emptied, so the next start reads them.
  journal_.Finish();
  // At the end of the session the answer to the query comes first; the end follows it.
  // Otherwise the program ends here: taking the window down first would only add the wait
  // for it to be hidden.
  if (!FClosing) EndProcess();
}

namespace {
DWORD WINAPI RemoveTrayIconThread(void* tray) {
  static_cast<TrayCommands*>(tray)->RemoveTrayIcon();
  return 0;
}
}  // namespace

void TfrmMirva::EndProcess() {
  hotKeys_.UnregisterHotKeys();
  fileDrop_.Revoke();
  watcher_.LeaveClipboardChain();
  // The shell takes the removal of the icon at once but may answer late (a tray that hides
  // its own window with it waits for that); past a moment the answer is not waited for.
  const HANDLE removal = CreateThread(nullptr, 0, RemoveTrayIconThread, &tray_, 0, nullptr);
  if (removal) {
    WaitForSingleObject(removal, 30);
  } else {
    tray_.RemoveTrayIcon();
  }
  // Nothing else is left to do: freeing the histories one block at a time and taking down
  // the windows would only keep a user who logs off waiting. The system closes the rest.
  ExitProcess(0);
}

void TfrmMirva::WMHotKey(WPARAM id) {
  switch (id) {
    case kHotKeyActive:
      ShowMainWindow();
      break;
    case kHotKeyPopupR:
      popups_.ShowPopupMenu(PopupKind::History, settings_.PopupDspMode, false, toolBar_.OnTop());
      break;
    case kHotKeyPopupS:
      popups_.ShowPopupMenu(PopupKind::Custom, settings_.PopupDspMode, false, toolBar_.OnTop());
      break;
    case kHotKeyPopupF:
      popups_.ShowSearchWindow(settings_.PopupDspMode);
      break;
    default:
      break;
  }
}

SettingsContext TfrmMirva::MakeSettingsContext() const {
  SettingsContext context;
  context.programFolder = Application::ProgramFolder();
  wchar_t folder[MAX_PATH] = {};
  GetWindowsDirectoryW(folder, MAX_PATH);
  context.windowsFolder = Narrow(folder);
  return context;
}

ListSettings TfrmMirva::CurrentListSettings() const {
  ListSettings s;
  s.MaxTCnt = settings_.MaxTCnt;
  s.MaxGCnt = settings_.MaxGCnt;
  s.MultiEnter = settings_.MultiEnter;
  s.MultiLine = settings_.MultiLine;
  return s;
}

void TfrmMirva::LoadSettings() {
  RegistrySettingsStore store;
  // No stored width: the first start on this machine, which sizes the window to what it shows.
  const bool firstStart = !store.ReadString("Postin", "Width");
  const StoredSettings stored = mirvane::LoadSettings(store, MakeSettingsContext());
  windowState_ = stored.window;

  toolBar_.SetOnTop(windowState_.WinTop);
  views_.SetQuote(windowState_.Inyo);
  views_.SetRealSize(windowState_.Preview);
  lstClipClick();
  SetTopMost(hwnd(), windowState_.WinTop);

  settings_ = stored.settings;

  const WindowPlacement& p = windowState_.placement;
  SetWindowPos(hwnd(), nullptr, p.Left, p.Top, p.Width, p.Height, SWP_NOZORDER | SWP_NOACTIVATE);
  startMaximized_ = p.WinState;
  hspl_ = p.HSpl;
  if (firstStart) FitFirstWindow();
  FormResize();
}

void TfrmMirva::SaveSettings() {
  WindowSettings window = windowState_;
  window.WinTop = toolBar_.OnTop();
  window.Inyo = Button_GetCheck(views_.ChkInyo()) == BST_CHECKED;
  window.Preview = views_.RealSize();
  window.placement.HSpl = hspl_;
  // A window that started in the tray and was never shown keeps the stored state.
  window.placement.WinState = IsZoomed(hwnd()) != FALSE || startMaximized_;
  if (!window.placement.WinState) {
    RECT r;
    if (IsWindowVisible(hwnd()) && !IsIconic(hwnd())) {
      GetWindowRect(hwnd(), &r);
    } else {
      // A hidden or minimised window still has its normal rectangle, in workspace coordinates.
      WINDOWPLACEMENT wp{};
      wp.length = sizeof wp;
      GetWindowPlacement(hwnd(), &wp);
      r = NormalRectOnScreen(wp.rcNormalPosition, hwnd());
    }
    window.placement.Left = r.left;
    window.placement.Top = r.top;
    window.placement.Width = r.right - r.left;
    window.placement.Height = r.bottom - r.top;
  }
  RegistrySettingsStore store;
  mirvane::SaveSettings(store, settings_, window);
  windowState_ = window;
}

namespace {
HistorySettings MakeHistorySettings(const Settings& s) {
  HistorySettings h;
  h.SaveText = s.SaveText;
  h.SaveGraphic = s.SaveGraphic;
  h.MaxTCnt = s.MaxTCnt;
  h.MaxGCnt = s.MaxGCnt;
  h.OverFg = s.OverFg;
  h.ProgramFolder = Application::ProgramFolder();
  return h;
}
}  // namespace

// A capture shows at the top of its list; the preview, caption and commands
// are refreshed only when the user acts.
void TfrmMirva::AddText(CapturedText text, std::shared_ptr<const ClipFormats> formats) {
  AddTextItem(clipItems_, std::move(text), Position::Top, CurrentListSettings(), std::move(formats));
  views_.SyncListBox(Tab::Clip);
}

void TfrmMirva::AddPicture(const Picture& picture, std::string title) {
  AddGraphicItem(graphicItems_, picture, title, Position::Top, CurrentListSettings());
  views_.SyncListBox(Tab::Graphic);
}

void TfrmMirva::DropInto::AddText(CapturedText text) {
  AddTextItem(window_.views_.TextListOf(textTab_), std::move(text), Position::Top,
              window_.CurrentListSettings());
  window_.views_.SyncListBox(textTab_);
}

// Handed over, not copied: a dropped bitmap may be hundreds of megabytes.
void TfrmMirva::DropInto::AddPicture(Picture picture, std::string title) {
  AddGraphicItem(window_.graphicItems_, std::move(picture), title, Position::Top,
                 window_.CurrentListSettings());
  window_.views_.SyncListBox(Tab::Graphic);
}

FileDrop::Host TfrmMirva::MakeDropHost() {
  FileDrop::Host host;
  // The window is not made yet; Create gives the drop its owner.
  host.graphicTabActive = [this] { return ActiveTab() == Tab::Graphic; };
  host.headings = [this] { return DropHeadings{settings_.DropFile, settings_.DropFold}; };
  host.heldLists = [this] {
    return std::vector<HWND>{views_.CurrentListBox(), views_.ListBoxOf(Tab::Graphic)};
  };
  host.target = [this]() -> std::unique_ptr<DropTarget> {
    return std::make_unique<DropInto>(*this, ActiveTab() == Tab::Text ? Tab::Text : Tab::Clip);
  };
  return host;
}

CaretSearch::Host TfrmMirva::MakeCaretSearchHost() {
  CaretSearch::Host host;
  host.customTables = [this]() -> const CustomTables& { return popups_.CustomTexts(); };
  host.restoreTarget = [this] {
    if (target_.TargetWindow()) SetForegroundWindow(target_.TargetWindow());
  };
  // Exactly what choosing the entry in the history menu posts.
  host.paste = [this](int tag, int index) {
    PostMessageW(hwnd(), kWmPasteItem, static_cast<WPARAM>(tag), static_cast<LPARAM>(index));
  };
  return host;
}

TfrmOption::Services TfrmMirva::OptionServices() {
  TfrmOption::Services services;
  services.updateTrayIcon = [this] { tray_.UpdateTrayIcon(); };
  services.startsWithWindows = [this] {
    try {
      return startup_.On();
    } catch (const std::exception&) {
      return false;  // a registry that cannot be read shows the switch off
    }
  };
  services.setStartsWithWindows = [this](bool on) { startup_.Set(on); };
  return services;  // the editor launch and the platform's choosers are the dialog's defaults
}

void TfrmMirva::LoadHistories() {
  BusyCursor busy;
  Win32FileSystem fs;
  historyLoad_ =
      mirvane::LoadHistories(fs, MakeHistorySettings(settings_), clipItems_, textItems_, graphicItems_);
  // What the last run had when it ended without its save is newer than the files.
  journal_.later = [this](const TGrhClipRec& rec) { return packer_.WillPack(rec); };
  historyLoad_.journalNote =
      journal_.Open(hwnd(), kTimerJournal, kWmJournalFailed, Application::ProgramFolder());
  for (Tab tab : {Tab::Clip, Tab::Text, Tab::Graphic}) views_.SyncListBox(tab);
}

void TfrmMirva::SaveHistories() {
  BusyCursor busy;
  Win32FileSystem fs;
  mirvane::SaveHistories(fs, MakeHistorySettings(settings_), clipItems_, textItems_, graphicItems_,
                         historyLoad_);
}

}  // namespace mirvane::win
