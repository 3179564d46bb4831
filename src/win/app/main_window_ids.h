// Control, command and timer identifiers of the main window.
#pragma once

#include <windows.h>

namespace mirvane::win {

// Timers.
inline constexpr UINT_PTR kTimerClip = 1;
inline constexpr UINT_PTR kTimerHideDialogs = 2;
inline constexpr UINT_PTR kTimerSearch = 3;  // the search's next slice
inline constexpr UINT_PTR kTimerJournal = 4;  // the journal's next write

// Controls.
enum : int {
  kIdRebar = 100,
  kIdToolBar,
  kIdToolBarEdit,
  kIdTab,
  kIdLstClip,
  kIdLstText,
  kIdLstGraphic,
  kIdChkInyo,
  kIdSBar,
  kIdMemo,
  kIdGraPreview,
  kIdSearch,
  kIdFormats,
};

// Tool buttons of TBarMain.
enum : int {
  kToMainTop = 200,
  kToMainSave,
  kToMainDel,
  kToMainEdit,
  kToMainExUp,
  kToMainUp,
  kToMainDown,
  kToMainOpt,
  kToMainHelp,
  kToMainSearch,
};

// Menu commands.
enum : int {
  kMnuClipCopy = 300,
  kMnuTextCopy,
  kMnuSelFileOut,
  kMnuAllSelFileOut,
  kMnuContiFileOut,
  kMnuNewEdit,
  kMnuLstEdit,
  kMnuLstExUp,
  kMnuLstDel,
  kMnuLstClear,
  kMnuLstUp,
  kMnuLstDown,
  kMnuLstTaskIn,
  kMnuGraClipCopy,
  kMnuGraSelFOut,
  kMnuGFOutBmp,
  kMnuGFOutEmf,
  kMnuGraLstEdit,
  kMnuGraLstExUp,
  kMnuGraLstDel,
  kMnuGraLstClear,
  kMnuGraLstUp,
  kMnuGraLstDown,
  kMnuGraLstTaskIn,
  kMnuOptFont,
  kMnuOptHotKey,
  kMnuOptOption,
  kMnuHpHelp,
  kMnuHpAbout,
  kMnuLstUndo,
  kMnuGraLstUndo,
  kMnuOptExclude,
};

// Items added to the window menu (Alt+Space): the keyboard's way to the options, the hot
// keys and the version dialog, the tool bar taking no focus. WM_SYSCOMMAND keeps the low
// four bits of its command for the system, so these are multiples of 16.
struct WindowMenuItem {
  UINT sysCommand;
  int command;  // the main window's command it runs
  const char* caption;
};
inline constexpr WindowMenuItem kWindowMenuItems[] = {
    {0x1000, kMnuOptOption, "オプション(&O)..."},
    {0x1010, kMnuOptHotKey, "ホットキーの設定(&K)..."},
    {0x1030, kMnuOptExclude, "除外するアプリケーション(&E)..."},
    {0x1020, kMnuHpAbout, "バージョン情報(&A)..."},
};

// Hot key identifiers: activation, history menu, custom menu.
inline constexpr int kHotKeyActive = 101;
inline constexpr int kHotKeyPopupR = 102;
inline constexpr int kHotKeyPopupS = 103;
inline constexpr int kHotKeyPopupF = 104;  // the search window at the caret

// The command numbers of the popup menu items that paste (PasteCommands hands them out).
inline constexpr int kPasteCommandBase = 0x1000;
inline constexpr int kPasteCommandLast = 0xFFFF;

// Runs the chosen item's paste after the menu has closed, through the queue: wParam the tag,
// with kPasteFromTray when the menu was the tray's, lParam the index.
inline constexpr UINT kWmPasteItem = WM_APP + 1;
inline constexpr WPARAM kPasteFromTray = 0x10000;
// How many history files the start set aside (wParam).
inline constexpr UINT kWmSetAsideNotice = WM_APP + 2;
// The picture packer has packed a bitmap of the graphic history.
inline constexpr UINT kWmPicturePacked = WM_APP + 3;

// Asks, once the start has run to its end, about a Run value that names another copy.
inline constexpr UINT kWmRunEntryCheck = WM_APP + 4;
// The files of a drop have been read on the drop's worker thread.
inline constexpr UINT kWmDropRead = WM_APP + 5;
// The journal's thread could not write (wParam 0), or writes again after that (1).
inline constexpr UINT kWmJournalFailed = WM_APP + 6;

// The hidden main menu's exit item "常駐しないで終了"; the tray's exit item has a number of the tray menu.
// The setup and the uninstaller end a running copy by sending this command to the window of
// class "TfrmMirva" (installer/mirvane.nsi): its number must not change.
inline constexpr int kMnuAppExit = 0x0100;

}  // namespace mirvane::win
