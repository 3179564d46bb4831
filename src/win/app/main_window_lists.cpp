// The main window's views and list commands: refreshes, command states, copy back, delete, move, tabs, keys.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <string>

#include "app/application.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/preview_pane.h"
#include "core/quote_lines.h"
#include "platform/win32_clipboard.h"
#include "ui/dpi.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

// Raises a flag for the life of the object, and lowers it also when a write fails.
class FlagGuard {
 public:
  // The flag is held by reference and must outlive the guard. It ends as false whatever it was
  // before, so two guards on one flag cannot be nested.
  explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagGuard() { flag_ = false; }
  // A copy's destructor would lower the flag while the first guard is still at work.
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
};

// Shortcuts as the menus store them: the virtual key plus 0x4000 for Ctrl and 0x2000 for Shift.
constexpr int kCtrl = 0x4000;
// Both bits lie above the virtual-key codes, which fit in one byte, so they can be joined with |:
// Ctrl+E is 0x4000 | 0x45 = 0x4045.
constexpr int kShift = 0x2000;

// An id of -1 stands for the submenu that BuildMenu fills itself. FindShortcut matches only
// shortcut, while shortcutText is merely shown, so the two have to be changed together.
struct MenuItemSpec {
  int id;  // 0 for a separator
  const char* caption;
  int shortcut;
  const char* shortcutText;
};

// Serves both text lists and is used twice: BuildMenu makes the popup from it in this order, and
// PreTranslateMessage looks up the keys in it while one of those lists has the focus.
constexpr MenuItemSpec kPopMnuList[] = {
    {kMnuClipCopy, "クリップボードにコピー", VK_RETURN, "Enter"},
    {kMnuTextCopy, "保存テキストへコピーする", kCtrl | 'E', "Ctrl+E"},
    {kMnuSelFileOut, "選択された内容をファイルに保存...", kCtrl | 'S', "Ctrl+S"},
    {kMnuAllSelFileOut, "すべてをまとめて保存...", 0, nullptr},
    {kMnuContiFileOut, "連続保存", kCtrl | 'R', "Ctrl+R"},
    {0, nullptr, 0, nullptr},
    {kMnuNewEdit, "新規テキストの編集...", 0, nullptr},
    {kMnuLstEdit, "内容の編集...", VK_F2, "F2"},
    {kMnuLstExUp, "エディタの起動...", VK_F5, "F5"},
    {0, nullptr, 0, nullptr},
    {kMnuLstDel, "行の削除", VK_DELETE, "Del"},
    {kMnuLstClear, "すべてをクリア", kShift | VK_DELETE, "Shift+Del"},
    {0, nullptr, 0, nullptr},
    {kMnuLstUp, "上に移動する", kCtrl | VK_UP, "Ctrl+Up"},
    {kMnuLstDown, "下に移動する", kCtrl | VK_DOWN, "Ctrl+Down"},
    {0, nullptr, 0, nullptr},
    {kMnuLstTaskIn, "タスクトレイに入れる", VK_ESCAPE, "Esc"},
};

// Uses the same keys as the text menu where the commands correspond, but with ids of its own, so
// that each menu's items can be enabled and looked up separately.
constexpr MenuItemSpec kPopMnuGraList[] = {
    {kMnuGraClipCopy, "クリップボードにコピー", VK_RETURN, "Enter"},
    {kMnuGraSelFOut, "選択された内容をファイルに保存...", kCtrl | 'S', "Ctrl+S"},
    {-1, "連続保存", 0, nullptr},  // the submenu of the two list forms
    {0, nullptr, 0, nullptr},
    {kMnuGraLstEdit, "グラフィックの全体表示...", VK_F2, "F2"},
    {kMnuGraLstExUp, "エディタの起動...", VK_F5, "F5"},
    {0, nullptr, 0, nullptr},
    {kMnuGraLstDel, "行の削除", VK_DELETE, "Del"},
    {kMnuGraLstClear, "すべてをクリア", kShift | VK_DELETE, "Shift+Del"},
    {0, nullptr, 0, nullptr},
    {kMnuGraLstUp, "上に移動する", kCtrl | VK_UP, "Ctrl+Up"},
    {kMnuGraLstDown, "下に移動する", kCtrl | VK_DOWN, "Ctrl+Down"},
    {0, nullptr, 0, nullptr},
    {kMnuGraLstTaskIn, "タスクトレイに入れる", VK_ESCAPE, "Esc"},
};

// The hidden main menu "ｼｮｰﾄｶｯﾄ対応" only carries window-wide shortcuts.
constexpr MenuItemSpec kMainShortcuts[] = {
    {kMnuOptFont, "ﾌｫﾝﾄの設定", kCtrl | 'F', "Ctrl+F"},
    {kMnuHpHelp, "ﾍﾙﾌﾟ", VK_F1, "F1"},
    {kMnuLstTaskIn, "ﾀｽｸﾄﾚｲに入れる", VK_ESCAPE, "Esc"},
};

// The caller owns the returned menu. The submenu belongs to it once appended and is destroyed with
// it.
HMENU BuildMenu(const MenuItemSpec* items, std::size_t count) {
  HMENU menu = CreatePopupMenu();
  for (std::size_t i = 0; i < count; ++i) {
    const MenuItemSpec& item = items[i];
    if (item.id == 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (item.id == -1) {
      HMENU sub = CreatePopupMenu();
      AppendMenuW(sub, MF_STRING, kMnuGFOutBmp, Wide("ビットマップ形式のリスト").c_str());
      AppendMenuW(sub, MF_STRING, kMnuGFOutEmf, Wide("メタファイル形式のリスト").c_str());
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), Wide(item.caption).c_str());
    } else {
      std::string caption = item.caption;
      // Windows sets what follows the tab character in a column of its own; the text does not make
      // the key work.
      if (item.shortcutText) caption += std::string("\t") + item.shortcutText;
      AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.id), Wide(caption).c_str());
    }
  }
  return menu;
}

// The array's length is deduced, so a table can grow without a count to update. Separators and the
// submenu are skipped by their ids, and 0 means that no entry has the shortcut.
template <std::size_t N>
int FindShortcut(const MenuItemSpec (&items)[N], int shortcut) {
  for (const MenuItemSpec& item : items) {
    if (item.id > 0 && item.shortcut == shortcut) return item.id;
  }
  return 0;
}

// Alt makes no menu shortcut here.
int ShortcutOfKey(WPARAM vk) {
  // A negative key state means the key is down. The caller skips the tables on a negative code.
  if (GetKeyState(VK_MENU) < 0) return -1;
  int code = static_cast<int>(vk);
  // Modifiers must match exactly: Ctrl+Shift+Up becomes 0x6026 and does not match Ctrl+Up, which
  // is 0x4026.
  if (GetKeyState(VK_CONTROL) < 0) code |= kCtrl;
  if (GetKeyState(VK_SHIFT) < 0) code |= kShift;
  return code;
}

}  // namespace

void TfrmMirva::CreateMenus() {
  popList_.reset(BuildMenu(kPopMnuList, std::size(kPopMnuList)));
  popGraList_.reset(BuildMenu(kPopMnuGraList, std::size(kPopMnuGraList)));
  optMenu_.reset(CreatePopupMenu());
  // The key shown here is only a caption; kMainShortcuts is what makes it work, and the same goes
  // for F1 below.
  AppendMenuW(optMenu_.get(), MF_STRING, kMnuOptFont, Wide("フォントの設定...\tCtrl+F").c_str());
  AppendMenuW(optMenu_.get(), MF_STRING, kMnuOptHotKey, Wide("ホットキーの設定....").c_str());
  AppendMenuW(optMenu_.get(), MF_STRING, kMnuOptOption, Wide("オプション...").c_str());
  helpMenu_.reset(CreatePopupMenu());
  AppendMenuW(helpMenu_.get(), MF_STRING, kMnuHpHelp, Wide("ヘルプの目次\tF1").c_str());
  AppendMenuW(helpMenu_.get(), MF_STRING, kMnuHpAbout, Wide("バージョン情報...").c_str());
  // Until the tray menu offers it, the exit command is in the window's own menu.
  HMENU system = GetSystemMenu(hwnd(), FALSE);
  AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(system, MF_STRING, kCmdExit, Wide("常駐しないで終了").c_str());
}

// Any tab but Text yields the clip list, Graphic included, so callers branch on Graphic before
// they use the result.
TextList& TfrmMirva::TextListOf(Tab tab) { return tab == Tab::Text ? textItems_ : clipItems_; }

int TfrmMirva::CurrentCount() const {
  switch (activeTab_) {
    case Tab::Clip:
      return clipItems_.Count();
    case Tab::Text:
      return textItems_.Count();
    case Tab::Graphic:
      return graphicItems_.Count();
  }
  return 0;
}

// The list box mirrors its list: lines, selection and current item are re-read after every change.
void TfrmMirva::SyncListBox(Tab tab) {
  // Rebuilds the box from the list, never the other way round; SyncSelectionFromListBox is the
  // opposite direction. Line i of the box has to be record i, which both methods rely on. Setting
  // the selection by message sends no LBN_SELCHANGE, so this does not run lstClipClick.
  HWND box = ListBoxOf(tab);
  // Read before the reset, which scrolls the box back to its start.
  const int top = ListBox_GetTopIndex(box);
  // Painting stays off until all lines are in, which avoids flicker; the box is invalidated at the
  // end to show the result.
  SendMessageW(box, WM_SETREDRAW, FALSE, 0);
  ListBox_ResetContent(box);
  int widest = 0;
  HDC dc = GetDC(box);
  // A new device context holds the system font, and the widths are only right when measured with
  // the font the list uses.
  HGDIOBJ old = SelectObject(dc, listFont_.get());
  auto add = [&](const std::string& line) {
    const std::wstring text = Wide(line);
    ListBox_AddString(box, text.c_str());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  };
  if (tab == Tab::Graphic) {
    for (int i = 0; i < graphicItems_.Count(); ++i) add(graphicItems_.Line(i));
    // An index of -1 clears the selection, so a list with no current entry needs no case of its
    // own.
    ListBox_SetCurSel(box, graphicItems_.Current());
  } else {
    const TextList& list = TextListOf(tab);
    for (int i = 0; i < list.Count(); ++i) {
      add(list.Line(i));
      if (list.IsSelected(i)) ListBox_SetSel(box, TRUE, i);
    }
    if (list.Current() >= 0) ListBox_SetCaretIndex(box, list.Current());
  }
  SelectObject(dc, old);
  ReleaseDC(box, dc);
  // A list box does not work out its horizontal scroll range from its strings; without this, long
  // lines could not be scrolled.
  ListBox_SetHorizontalExtent(box, widest + Scale(8));
  // Restores the scroll position as far as the new length allows: a top of 40 with 10 lines left
  // becomes 9, and an empty box gives 0.
  ListBox_SetTopIndex(box, std::min(top, std::max(ListBox_GetCount(box) - 1, 0)));
  SendMessageW(box, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(box, nullptr, TRUE);
}

void TfrmMirva::SyncSelectionFromListBox(Tab tab) {
  HWND box = ListBoxOf(tab);
  if (tab == Tab::Graphic) {
    // With nothing selected the box returns LB_ERR, which is -1 and so the list's own mark for no
    // current entry.
    graphicItems_.SetCurrent(ListBox_GetCurSel(box));
    return;
  }
  TextList& list = TextListOf(tab);
  // The box answers -1 on an error, so only a positive value counts as selected.
  for (int i = 0; i < list.Count(); ++i) list.Select(i, ListBox_GetSel(box, i) > 0);
  const int caret = ListBox_GetCaretIndex(box);
  // An empty box may still report caret 0. As 0 is not below a count of 0, the list then gets -1.
  list.SetCurrent(caret < list.Count() ? caret : -1);
}

void TfrmMirva::SetCountCaption() {
  int current = -1;
  switch (activeTab_) {
    case Tab::Clip:
      current = clipItems_.Current();
      break;
    case Tab::Text:
      current = textItems_.Current();
      break;
    case Tab::Graphic:
      current = graphicItems_.Current();
      break;
  }
  // The index is shown counted from one: the third of 12 entries reads (3/12), and no current
  // entry gives 0.
  SetText(hwnd(), std::string("ミルベイン-(") + std::to_string(current + 1) + "/" +
                      std::to_string(CurrentCount()) + ")");
}

// The memo is invalidated because a change of the flag alone would not repaint it.
void TfrmMirva::SetPreviewBlue(bool blue) {
  previewBlue_ = blue;
  InvalidateRect(memo_, nullptr, TRUE);
}

void TfrmMirva::ShowTextItems() {
  SetCountCaption();
  const TextList& list = TextListOf(activeTab_);
  const std::string preview = JoinSelectedTexts(list, CurrentListSettings());
  SetText(memo_, preview);
  UpdateListCommands(list.Count() > 0);
  // Blue marks the text a paste would insert now. The clipboard is read again only after it
  // changed: a large text would otherwise cost a full read on every click.
  const DWORD sequence = GetClipboardSequenceNumber();
  // Windows returns 0 when it cannot give the sequence number, so 0 never counts as unchanged.
  if (sequence == 0 || sequence != clipSequence_) {
    clipText_.clear();
    // Reset before the attempt: if the read throws, the number stays 0 and the next call tries
    // again.
    clipSequence_ = 0;
    try {
      Win32Clipboard clipboard(hwnd());
      if (clipboard.HasText()) clipText_ = clipboard.ReadText();
      // Reached also when the clipboard holds no text, so that state is remembered with an empty
      // clipText_ and is not looked up again on every click.
      clipSequence_ = sequence;
    } catch (const std::exception&) {
      // A clipboard held by another program only loses the colour hint.
    }
  }
  SetPreviewBlue(preview == clipText_);
}

void TfrmMirva::ShowGraphicItem() {
  SetCountCaption();
  const int current = graphicItems_.Current();
  // Without a current picture UpdateListCommands hides the image and disables the commands.
  if (current < 0) {
    UpdateListCommands(false);
    return;
  }
  UpdateListCommands(true);
  const TGrhClipRec& rec = graphicItems_.Record(current);
  // SendMessageW returns only after the bar has handled the text, so the temporary wide string
  // lives long enough.
  SendMessageW(sbar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(Wide(rec.TypeName).c_str()));
  const std::string size = std::to_string(rec.Width) + "×" + std::to_string(rec.Height);
  SendMessageW(sbar_, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(Wide(size).c_str()));
  // Real size uses the picture's own dimensions. The fitted size depends on the pane's area at
  // this moment, so it has to be worked out again after each resize.
  if (realSize_) {
    preview_->ShowPicture(&rec.Picture, rec.Width, rec.Height);
  } else {
    const SIZE area = preview_->FitArea();
    const SIZE fitted = FittedImageSize(rec.Width, rec.Height, area.cx, area.cy);
    preview_->ShowPicture(&rec.Picture, fitted.cx, fitted.cy);
  }
}

// The tool button holds the answer to whether a move is allowed now; PreTranslateMessage asks it
// before it runs Ctrl+Up or Ctrl+Down.
bool TfrmMirva::ToolButtonEnabled(int id) const {
  return SendMessageW(toolBar_, TB_ISBUTTONENABLED, static_cast<WPARAM>(id), 0) != 0;
}

// Sets every state that depends on the active list: the graphic popup, the image, the tool
// buttons, the strip under the list and the moves. Callers run it after a change of list,
// selection or tab, since nothing here updates by itself.
void TfrmMirva::UpdateListCommands(bool hasItems) {
  graPopupEnabled_ = hasItems;
  if (hasItems) {
    preview_->ShowImage();
  } else {
    preview_->HideImage();
  }
  for (int id : {kToMainSave, kToMainDel, kToMainEdit, kToMainExUp}) {
    SendMessageW(toolBar_, TB_ENABLEBUTTON, id, MAKELPARAM(hasItems, 0));
  }
  // The quote check box and the status bar take turns on the same strip: the first belongs to
  // texts, the second to pictures.
  const bool graphic = activeTab_ == Tab::Graphic;
  ShowWindow(chkInyo_, graphic ? SW_HIDE : SW_SHOW);
  ShowWindow(sbar_, graphic ? SW_SHOW : SW_HIDE);
  bool up = false;
  bool down = false;
  const int count = CurrentCount();
  const int selected = graphic ? graphicItems_.SelectedCount() : TextListOf(activeTab_).SelectedCount();
  // A move needs at least two entries and no multiple selection. Of 5 entries, index 0 can only go
  // down, index 4 only up and index 2 both ways.
  if (hasItems && count >= 2 && selected <= 1) {
    const int current = graphic ? graphicItems_.Current() : TextListOf(activeTab_).Current();
    up = true;
    down = true;
    if (current == 0) {
      up = false;
    } else if (current == count - 1) {
      down = false;
    }
  }
  SendMessageW(toolBar_, TB_ENABLEBUTTON, kToMainUp, MAKELPARAM(up, 0));
  SendMessageW(toolBar_, TB_ENABLEBUTTON, kToMainDown, MAKELPARAM(down, 0));
  // Both menus get the same states, so whichever list opens its popup next shows them.
  for (HMENU menu : {popList_.get(), popGraList_.get()}) {
    const bool isGraphicMenu = menu == popGraList_.get();
    EnableMenuItem(menu, isGraphicMenu ? kMnuGraLstUp : kMnuLstUp,
                   MF_BYCOMMAND | (up ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, isGraphicMenu ? kMnuGraLstDown : kMnuLstDown,
                   MF_BYCOMMAND | (down ? MF_ENABLED : MF_GRAYED));
  }
}

void TfrmMirva::lstClipClick() {
  // The selection goes from the box into the list first, because the caption, the preview and the
  // commands are all read from the list.
  SyncSelectionFromListBox(activeTab_);
  if (activeTab_ == Tab::Graphic) {
    ShowGraphicItem();
  } else {
    ShowTextItems();
  }
}

// Runs on a double click and also for Enter and the menus' copy commands. The clipboard is filled
// before the target window comes forward, and the paste keys go last, as keyboard input goes to
// the window in front.
void TfrmMirva::lstClipDblClick() {
  if (CurrentCount() == 0) return;
  if (activeTab_ == Tab::Graphic) {
    CopyGraphicToClipboard();
  } else {
    CopyTextToClipboard();
  }
  FindPasteTarget();
  if (TargetWindow) SetForegroundWindow(TargetWindow);
  if (settings_.AutoPaste) SendPasteKeys();
}

void TfrmMirva::CopyTextToClipboard() {
  std::string text = JoinSelectedTexts(TextListOf(activeTab_), CurrentListSettings());
  // Quoting applies to the copy only; the preview shows the joined text without it.
  if (FQuote) text = QuoteLines(text, settings_.Infu, settings_.InfuE);
  {
    // The inner block lowers the flag as soon as the write is over, before the window is updated,
    // and also when the write throws.
    FlagGuard writing(FClipWriting);
    WriteClipboardText(hwnd(), text);
  }
  UpdateListCommands(true);
  // The previewed entries have just been copied, so the colour is set without reading the
  // clipboard back.
  SetPreviewBlue(true);
}

void TfrmMirva::CopyGraphicToClipboard() {
  const int current = graphicItems_.Current();
  // With no current picture the clipboard keeps its content.
  if (current < 0) return;
  {
    FlagGuard writing(FClipWriting);
    WriteClipboardPicture(hwnd(), graphicItems_.Record(current).Picture);
  }
  UpdateListCommands(true);
}

void TfrmMirva::mnuLstDelClick() {
  if (CurrentCount() == 0) return;
  if (activeTab_ == Tab::Graphic) {
    DeleteSelectedItems(graphicItems_);
  } else {
    DeleteSelectedItems(TextListOf(activeTab_));
  }
  // The box still shows the deleted lines until it is rebuilt; the refresh at the end reads the
  // list, not the box.
  SyncListBox(activeTab_);
  SetText(memo_, "");
  SendMessageW(sbar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L""));
  SendMessageW(sbar_, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(L""));
  // Everything is switched off first, and the refresh below turns it on again if entries are left.
  UpdateListCommands(false);
  if (activeTab_ == Tab::Graphic) {
    ShowGraphicItem();
  } else {
    ShowTextItems();
  }
}

void TfrmMirva::mnuLstClearClick() {
  if (CurrentCount() == 0) return;
  if (MessageBoxText(hwnd(), "履歴リストの内容をすべてクリアします。よろしいですか？", Application::Title(),
                     MB_YESNO | MB_ICONWARNING) == IDNO) {
    return;
  }
  // Only the active tab's list is emptied; the other two keep their entries.
  if (activeTab_ == Tab::Graphic) {
    ClearList(graphicItems_);
  } else {
    ClearList(TextListOf(activeTab_));
  }
  SyncListBox(activeTab_);
  SetText(memo_, "");
  SendMessageW(sbar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L""));
  SendMessageW(sbar_, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(L""));
  UpdateListCommands(false);
}

void TfrmMirva::mnuTextCopyClick() {
  // The source is always the clip list, so the command does nothing on the other tabs.
  if (CurrentCount() == 0 || activeTab_ != Tab::Clip) return;
  CopyToSavedTexts(clipItems_, textItems_, CurrentListSettings());
  // The Text tab's box is rebuilt while hidden, because MainPageChange shows a box without
  // refilling it.
  SyncListBox(Tab::Text);
  UpdateListCommands(true);
}

void TfrmMirva::ToMainUPClick() {
  if (CurrentCount() == 0) return;
  if (activeTab_ == Tab::Graphic) {
    MoveItem(graphicItems_, MoveMode::Entry, Direction::Up);
  } else {
    MoveItem(TextListOf(activeTab_), MoveMode::Entry, Direction::Up);
  }
  SyncListBox(activeTab_);
  // The move buttons depend on the position: when the moved entry reaches index 0, Up has to go
  // off.
  UpdateListCommands(true);
}

void TfrmMirva::ToMainDownClick() {
  if (CurrentCount() == 0) return;
  if (activeTab_ == Tab::Graphic) {
    MoveItem(graphicItems_, MoveMode::Entry, Direction::Down);
  } else {
    MoveItem(TextListOf(activeTab_), MoveMode::Entry, Direction::Down);
  }
  SyncListBox(activeTab_);
  // In the same way Down goes off once the entry is the last one.
  UpdateListCommands(true);
}

void TfrmMirva::SelectTab(Tab tab) {
  TabCtrl_SetCurSel(tab_, static_cast<int>(tab));
  // TabCtrl_SetCurSel sends no TCN_SELCHANGE, so the page change has to be run by hand.
  MainPageChange();
}

void TfrmMirva::MainPageChange() {
  const HWND focus = GetFocus();
  // Noted before the lists are shown and hidden, since hiding the focused one could change the
  // answer.
  const bool listHadFocus = focus == lists_[0] || focus == lists_[1] || focus == lists_[2];
  // The control returns -1 when no tab is selected; the clamp turns that into the first tab.
  activeTab_ = static_cast<Tab>(std::clamp(TabCtrl_GetCurSel(tab_), 0, 2));
  for (int i = 0; i < 3; ++i) ShowWindow(lists_[i], i == static_cast<int>(activeTab_) ? SW_SHOW : SW_HIDE);
  // The keys go on to the new tab's list: a hidden list keeping the focus would swallow them.
  if (listHadFocus) SetFocus(CurrentListBox());
  const bool graphic = activeTab_ == Tab::Graphic;
  ShowWindow(memo_, graphic ? SW_HIDE : SW_SHOW);
  ShowWindow(preview_->hwnd(), graphic ? SW_SHOW : SW_HIDE);
  if (graphic) {
    ShowGraphicItem();
  } else {
    ShowTextItems();
  }
}

void TfrmMirva::SBarClick() {
  realSize_ = !realSize_;
  SendMessageW(sbar_, SB_SETTEXTW, 0 | SBT_NOBORDERS,
               reinterpret_cast<LPARAM>(Wide(realSize_ ? "実寸" : "拡縮").c_str()));
  // Draws the current picture again, now with the other size mode.
  lstClipClick();
}

// Here the box decides and FQuote follows. The key in ChildKey works the other way and sets the
// box from FQuote.
void TfrmMirva::ChkInyoClick() { FQuote = Button_GetCheck(chkInyo_) == BST_CHECKED; }

void TfrmMirva::mnuAppTaskInClick() { ShowWindow(hwnd(), SW_HIDE); }

void TfrmMirva::mnuOptFontClick() {
  LOGFONTW lf{};
  GetObjectW(listFont_.get(), sizeof lf, &lf);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = hwnd();
  cf.lpLogFont = &lf;
  cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS;
  // Cancelling returns FALSE, and neither the stored font nor the lists have been touched by then.
  if (!ChooseFontW(&cf)) return;
  ListFont& f = windowState_.font;
  f.Name = Narrow(lf.lfFaceName);
  // iPointSize counts tenths of a point and is rounded: 105 gives 11, and 90 gives 9. Without it
  // the size comes from the height: -12 at 96 DPI is 12 * 72 / 96 = 9.
  f.Size = cf.iPointSize > 0
               ? (cf.iPointSize + 5) / 10
               : MulDiv(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, 72, static_cast<int>(DpiOf(hwnd())));
  // Any weight from bold upwards is stored as plain bold.
  f.Bold = lf.lfWeight >= FW_BOLD;
  f.Latalic = lf.lfItalic != 0;
  // The new font has to be in place before the boxes are rebuilt, because SyncListBox measures the
  // lines with listFont_.
  ApplyListFont();
  for (Tab tab : {Tab::Clip, Tab::Text, Tab::Graphic}) SyncListBox(tab);
}

void TfrmMirva::ShowListPopup(HWND list, POINT at) {
  const bool graphic = list == lists_[2];
  if (graphic && !graPopupEnabled_) return;
  // A context menu asked for by keyboard comes with the position -1, -1; it then opens just inside
  // the list's top left corner.
  if (at.x == -1 && at.y == -1) {
    RECT r;
    GetWindowRect(list, &r);
    at = POINT{r.left + Scale(8), r.top + Scale(8)};
  }
  HMENU menu = graphic ? popGraList_.get() : popList_.get();
  // The choice is not returned here: it reaches the window as WM_COMMAND and so ends in OnCommand.
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd(), nullptr);
}

void TfrmMirva::OnCommand(int id, int code, HWND control) {
  // A control handle marks a notification, whose code says what happened. Menu choices and the
  // shortcuts from PreTranslateMessage have none and go on to the switch, as do the tool buttons,
  // whose ids match no case above it.
  if (control && (id == kIdLstClip || id == kIdLstText || id == kIdLstGraphic)) {
    if (code == LBN_SELCHANGE) lstClipClick();
    if (code == LBN_DBLCLK) lstClipDblClick();
    if (code == LBN_SETFOCUS) SetImeForFocus(control);
    return;
  }
  if (control && id == kIdMemo) {
    if (code == EN_SETFOCUS) SetImeForFocus(control);
    return;
  }
  if (control && id == kIdChkInyo) {
    if (code == BN_CLICKED) ChkInyoClick();
    return;
  }
  switch (id) {
    // Text and graphic ids share one method, which looks at the active tab to choose the list.
    case kMnuClipCopy:
    case kMnuGraClipCopy:
      lstClipDblClick();
      break;
    case kMnuTextCopy:
      mnuTextCopyClick();
      break;
    case kToMainDel:
    case kMnuLstDel:
    case kMnuGraLstDel:
      mnuLstDelClick();
      break;
    case kMnuLstClear:
    case kMnuGraLstClear:
      mnuLstClearClick();
      break;
    case kToMainUp:
    case kMnuLstUp:
    case kMnuGraLstUp:
      ToMainUPClick();
      break;
    case kToMainDown:
    case kMnuLstDown:
    case kMnuGraLstDown:
      ToMainDownClick();
      break;
    case kMnuLstTaskIn:
    case kMnuGraLstTaskIn:
      mnuAppTaskInClick();
      break;
    case kToMainTop:
      // The button has changed its checked state by the time the command arrives, so the state
      // read here is the new one.
      SetTopMost(hwnd(), SendMessageW(toolBar_, TB_ISBUTTONCHECKED, kToMainTop, 0) != 0);
      break;
    case kMnuOptFont:
      mnuOptFontClick();
      break;
    case kMnuOptHotKey:
      mnuOptHotKeyClick();
      break;
    case kToMainOpt:
    case kToMainHelp: {
      // A press on the button itself opens its menu too.
      NMTOOLBARW nm{};
      nm.hdr.hwndFrom = toolBar_;
      nm.hdr.code = TBN_DROPDOWN;
      nm.iItem = id;
      // The header is the first member of NMTOOLBARW, so OnNotify can cast the pointer back and
      // read iItem.
      OnNotify(&nm.hdr);
      break;
    }
    default:
      // Saving, edit mode, the editor, options, help: their commands come with their features.
      break;
  }
}

LRESULT TfrmMirva::OnNotify(NMHDR* hdr) {
  if (hdr->hwndFrom == tab_ && hdr->code == TCN_SELCHANGE) {
    MainPageChange();
    return 0;
  }
  if (hdr->hwndFrom == sbar_ && hdr->code == NM_CLICK) {
    SBarClick();
    return 0;
  }
  if (hdr->hwndFrom == rebar_ && hdr->code == RBN_HEIGHTCHANGE) {
    FormResize();
    return 0;
  }
  // Matched by code alone, because the sender is a tooltip window and not one of the controls
  // compared above.
  if (hdr->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(hdr);
    static const std::pair<int, const char*> hints[] = {{kToMainTop, "常に手前に表示する"},
                                                        {kToMainSave, "名前を付けてﾌｧｲﾙに保存(Ctrl+S)"},
                                                        {kToMainDel, "行の削除(Del)"},
                                                        {kToMainEdit, "編集/全体表示(F2)"},
                                                        {kToMainExUp, "エディタの起動(F5)"},
                                                        {kToMainUp, "上に移動する(Ctrl+Up)"},
                                                        {kToMainDown, "下に移動する(Ctrl+Down)"},
                                                        {kToMainOpt, "設定"},
                                                        {kToMainHelp, "ヘルプ情報"}};
    for (const auto& [id, hint] : hints) {
      if (static_cast<UINT_PTR>(id) == hdr->idFrom) {
        // The tooltip only gets a pointer, so the text has to live on after the return; it is
        // replaced by the next request.
        static std::wstring text;
        text = Wide(hint);
        info->lpszText = text.data();
      }
    }
    return 0;
  }
  if (hdr->hwndFrom == toolBar_ && hdr->code == TBN_DROPDOWN) {
    auto* nm = reinterpret_cast<NMTOOLBARW*>(hdr);
    RECT r;
    SendMessageW(toolBar_, TB_GETRECT, static_cast<WPARAM>(nm->iItem), reinterpret_cast<LPARAM>(&r));
    // TrackPopupMenu expects screen coordinates, while the button's rectangle is relative to the
    // tool bar. The menu opens at the button's lower left corner.
    MapWindowPoints(toolBar_, nullptr, reinterpret_cast<POINT*>(&r), 2);
    HMENU menu = nm->iItem == kToMainOpt ? optMenu_.get() : helpMenu_.get();
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN, r.left, r.bottom, 0, hwnd(), nullptr);
    return TBDDRET_DEFAULT;
  }
  return 0;
}

// The keys the window sees before its controls, in the order the window matches them:
// the focused list's menu shortcuts, the window-wide shortcuts, then the child keys.
bool TfrmMirva::PreTranslateMessage(MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  // Keys meant for other windows, such as a dialog's, are left alone.
  if (msg.hwnd != hwnd() && !IsChild(hwnd(), msg.hwnd)) return false;
  const HWND focus = GetFocus();
  const bool inList = focus == lists_[0] || focus == lists_[1] || focus == lists_[2];
  const int shortcut = ShortcutOfKey(msg.wParam);
  if (shortcut >= 0) {
    int id = 0;
    if (inList) {
      id = focus == lists_[2] ? FindShortcut(kPopMnuGraList, shortcut) : FindShortcut(kPopMnuList, shortcut);
      // The shortcuts obey the same limits as the buttons. With the id back at 0 the key goes on
      // to the steps below.
      if ((id == kMnuLstUp || id == kMnuGraLstUp) && !ToolButtonEnabled(kToMainUp)) id = 0;
      if ((id == kMnuLstDown || id == kMnuGraLstDown) && !ToolButtonEnabled(kToMainDown)) id = 0;
      // While the graphic list has no menu, its shortcuts are off with it.
      if (focus == lists_[2] && !graPopupEnabled_) id = 0;
    }
    // Also tried when the list's own match was dropped: with the graphic menu off, Esc still hides
    // the window through this table.
    if (!id) id = FindShortcut(kMainShortcuts, shortcut);
    if (id) {
      OnCommand(id, 0, nullptr);
      return true;
    }
  }
  // Has to follow the shortcuts, because ChildKey ignores Ctrl and Shift: asked first, it would
  // take Ctrl+E as a plain E.
  if (inList && ChildKey(msg.wParam)) return true;
  // The window is no dialog, so IsDialogMessageW is borrowed to move the focus between its
  // controls on Tab.
  if (msg.wParam == VK_TAB && IsDialogMessageW(hwnd(), &msg)) return true;
  return false;
}

bool TfrmMirva::ChildKey(WPARAM key) {
  const int vk = static_cast<int>(key);
  // The low byte of VkKeyScanA is the virtual key and the high byte the shift state, which is
  // masked off: 0x0145 becomes 0x45.
  if (vk == (VkKeyScanA('E') & 0xFF)) {
    // Edit mode comes with its feature; the key is the list's no more.
    return true;
  }
  switch (vk) {
    case 0x1D:  // 無変換
      if (activeTab_ == Tab::Graphic) {
        SBarClick();
      } else {
        FQuote = !FQuote;
        // Setting the check by message sends no BN_CLICKED, so flag and box are both changed here.
        Button_SetCheck(chkInyo_, FQuote ? BST_CHECKED : BST_UNCHECKED);
      }
      return true;
    case VK_LEFT:
      // Adding 2 modulo 3 steps back by one without going negative: tab 0 goes to 2, and 2 goes to
      // 1.
      SelectTab(static_cast<Tab>((static_cast<int>(activeTab_) + 2) % 3));
      return true;
    case VK_RIGHT:
      // Steps forward and wraps round, so tab 2 goes to 0.
      SelectTab(static_cast<Tab>((static_cast<int>(activeTab_) + 1) % 3));
      return true;
    default:
      // Other keys stay with the list box, which handles them itself.
      return false;
  }
}

}  // namespace mirvane::win
