// The main window TfrmMirva: owner of the settings, the three lists and the parts that work on them, which it
// creates, wires together and lays out; the resident life of the program.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>

#include "app/caret_search.h"
#include "app/clipboard_watcher.h"
#include "app/edit_mode.h"
#include "app/file_drop.h"
#include "app/hot_keys.h"
#include "app/item_saving.h"
#include "app/journal_writer.h"
#include "app/list_menus.h"
#include "app/list_search.h"
#include "app/list_undo.h"
#include "app/list_views.h"
#include "app/main_tool_bar.h"
#include "app/paste_target.h"
#include "app/picture_packer.h"
#include "app/popup_menus.h"
#include "app/start_with_windows.h"
#include "app/tray_commands.h"
#include "core/history/clip_list.h"
#include "core/history/clipboard_capture.h"
#include "core/history/history_files.h"
#include "core/settings/settings.h"
#include "dialogs/capture_dialog.h"
#include "dialogs/exclude_apps_dialog.h"
#include "dialogs/option_dialog.h"
#include "ui/application.h"
#include "ui/handles.h"
#include "ui/window.h"

namespace mirvane::win {

class PreviewPane;

class TfrmMirva : public Window, public CaptureSink, private EditModeHost {
 public:
  TfrmMirva();
  ~TfrmMirva() override;

  // Creates the window; FormCreate runs inside.
  void Create();
  // Shows the window as the message loop starts, unless it is to start in the tray.
  void ShowAtStart();
  // Shows the window and brings it to the front (the "Active" hot key, the tray).
  void ShowMainWindow();
  // Menu shortcuts and the child-key handling, before a message is dispatched.
  bool PreTranslateMessage(MSG& msg);

  // The exit sequence: save, release, close.
  void mnuTrayExitClick();

  // What the parts of the window, and the features that plug into it, work with.
  Settings& settings() { return settings_; }
  TextList& ClipItems() { return clipItems_; }
  TextList& TextItems() { return textItems_; }
  GraphicList& GraphicItems() override { return graphicItems_; }
  ListSettings CurrentListSettings() const override;
  ListViews& Views() { return views_; }
  PreviewPane& Preview() override { return views_.Preview(); }
  Tab ActiveTab() const { return views_.ActiveTab(); }
  ClipboardWatcher& ClipWatcher() { return watcher_; }
  PasteTarget& Target() { return target_; }
  PopupMenus& Popups() { return popups_; }
  HotKeys& Keys() { return hotKeys_; }
  MainToolBar& ToolBar() { return toolBar_; }
  TrayCommands& Tray() { return tray_; }
  StartWithWindows& Startup() { return startup_; }
  // Edit mode: nothing is captured while it is on, and the preview is the editor or the viewer.
  bool InEditMode() const { return FEditMode; }
  EditMode& Editing() { return editMode_; }

  // A capture, or any new item: added at the top of its list and shown there.
  void AddText(CapturedText text, std::shared_ptr<const ClipFormats> formats) override;
  void AddPicture(const Picture& picture, std::string title) override;
  // After a list changed: the list box, then the preview, caption and commands of the active tab.
  void SyncListBox(Tab tab) { views_.SyncListBox(tab); }
  void lstClipClick();
  // The tool buttons and menu items that need items, and the move commands at the ends.
  void UpdateListCommands(bool hasItems) override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // Life (main_window.cpp).
  void FormCreate();
  bool FormCloseQuery();
  LRESULT EndSessionQuery();
  // Leaves the viewer chain, removes the tray icon, releases the hot keys and ends the process.
  [[noreturn]] void EndProcess();
  void LoadSettings();
  void SaveSettings();
  // Keeps what the start did with the files it could not take in, for the notice and the save.
  void LoadHistories();
  void SaveHistories();
  void SwitchToListView();
  SettingsContext MakeSettingsContext() const;
  void WMHotKey(WPARAM id);
  // The control that had the focus when the window was left gets it back on activation.
  void SaveFocus();
  void RestoreFocus();

  // Layout (main_window_layout.cpp).
  void CreateControls();
  // The first start's size: the tool bar and the three tabs whole at the current DPI, the
  // list and the preview with room for a few lines each.
  void FitFirstWindow();
  void FormResize();
  int Scale(int px) const;
  bool OnSplitterMouse(UINT msg, LPARAM lp);
  bool OnSetCursor(LPARAM lp);

  // Commands and keys (main_window_commands.cpp).
  void ShowTextItems();
  void ShowGraphicItem() override;
  void SetCountCaption();
  void lstClipDblClick();
  void CopyTextToClipboard();
  void CopyGraphicToClipboard();
  void mnuLstDelClick();
  void mnuLstClearClick();
  // Ctrl+Z and "元に戻す": the active list's last delete or clear comes back.
  void mnuLstUndoClick();
  void mnuTextCopyClick();
  void ToMainUPClick();
  void ToMainDownClick();
  void MainPageChange();
  void SelectTab(Tab tab);
  void SBarClick();
  // Down or Enter in the search field: the first entry found, selected, with the focus.
  void FocusFirstMatch();
  void mnuAppTaskInClick();
  void mnuOptFontClick();
  void mnuOptOptionClick();
  void OnCommand(int id, int code, HWND control);
  LRESULT OnNotify(NMHDR* hdr);
  bool ChildKey(WPARAM key);

  // Dropped files go to the top of the list on show, pictures always to the graphic history.
  // Texts go to the text list that was current when the files were dropped.
  class DropInto : public DropTarget {
   public:
    DropInto(TfrmMirva& window, Tab textTab) : window_(window), textTab_(textTab) {}
    void AddText(CapturedText text) override;
    void AddPicture(Picture picture, std::string title) override;

   private:
    TfrmMirva& window_;
    Tab textTab_;
  };
  FileDrop::Host MakeDropHost();
  CaretSearch::Host MakeCaretSearchHost();

  // What edit mode borrows from the window.
  HWND MainWindow() const override { return hwnd(); }
  void SetEditModeFlag(bool on) override { FEditMode = on; }
  bool GraphicTabActive() const override { return ActiveTab() == Tab::Graphic; }
  TextList& CurrentTextList() override { return views_.TextListOf(ActiveTab()); }
  TextView& Memo() override { return views_.MemoView(); }
  void ShowEditLayout(bool on) override;
  bool RealSize() const override { return views_.RealSize(); }
  void SwitchToRealSize() override { SBarClick(); }
  void SyncCurrentList() override;
  void FocusCurrentList() override;
  void SetCaption(const std::string& caption) override;
  TfrmOption::Services OptionServices();

  // Members: camelCase with a trailing underscore, except the names the program's own
  // vocabulary gives (FEditMode, FClosing, ...).
  Settings settings_;
  WindowSettings windowState_;  // "Window", "Font" and "Postin" as loaded, kept for the save
  TextList clipItems_;
  TextList textItems_;
  GraphicList graphicItems_;
  // Until the start has read the histories, none of their files is the exit save's to clear.
  HistoryLoad historyLoad_ = NothingRead();
  bool FClosing = false;
  bool FEditMode = false;
  bool showAtStart_ = true;
  bool startMaximized_ = false;  // "WinState" until the window first shows
  HWND lastFocus_ = nullptr;
  int hspl_ = 150;
  bool draggingSplitter_ = false;
  int dragOffset_ = 0;
  UniqueFont uiFont_;

  // The parts, in the order they are made.
  MainToolBar toolBar_;
  ListViews views_{clipItems_, textItems_, graphicItems_};
  ListSearch search_{views_, clipItems_, textItems_, graphicItems_};
  ListMenus listMenus_;
  ListUndo undo_;
  ClipboardWatcher watcher_{settings_, *this, [this] { return FEditMode; }};
  PasteTarget target_;
  HotKeys hotKeys_{settings_};
  PopupMenus popups_{settings_, PopupLists{clipItems_, textItems_, graphicItems_}, target_, watcher_};
  CaretSearch caretSearch_{PopupLists{clipItems_, textItems_, graphicItems_}, MakeCaretSearchHost()};
  TrayCommands tray_{*this};
  StartWithWindows startup_;
  ItemSaving saving_{*this};
  FileDrop fileDrop_{MakeDropHost()};
  TfrmOption frmOption_{settings_, Application::ProgramFolder(), OptionServices()};
  TfrmCap frmCap_;
  TfrmExclude frmExclude_{settings_};
  EditMode editMode_{*this, frmCap_};
  PicturePacker packer_{graphicItems_};
  JournalWriter journal_{settings_, clipItems_, textItems_, graphicItems_};
};

}  // namespace mirvane::win
