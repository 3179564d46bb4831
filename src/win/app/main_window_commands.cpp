// The main window's commands and keys: list commands (copy back, delete, clear, move), tabs, the
// tool bar's and menus' commands, and the keys a list sees before its box.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/preview_pane.h"
#include "core/text/quote_lines.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace mirvane::win {

void TfrmMirva::SetCountCaption() { SetText(hwnd(), views_.CountCaption()); }

namespace {
// The record of the one selected entry; null when none or several are selected.
const TClipRec* OnlySelected(const TextList& list) {
  if (list.SelectedCount() != 1) return nullptr;
  for (int i = 0; i < list.Count(); ++i) {
    if (list.IsSelected(i)) return &list.Record(i);
  }
  return nullptr;
}
}  // namespace

void TfrmMirva::ShowTextItems() {
  SetCountCaption();
  const TextList& list = views_.TextListOf(ActiveTab());
  const CapturedText preview = JoinSelected(list, CurrentListSettings(), Cp932Codec());
  UpdateListCommands(list.Count() > 0);
  views_.ShowTextPreview(preview);
  const TClipRec* only = OnlySelected(list);
  views_.ShowTextFormats(only && only->Formats ? only->Formats.get() : nullptr);
}

void TfrmMirva::ShowGraphicItem() {
  SetCountCaption();
  const int current = graphicItems_.Current();
  if (current < 0) {
    UpdateListCommands(false);
    return;
  }
  UpdateListCommands(true);
  views_.ShowGraphicPreview(graphicItems_.Record(current));
}

void TfrmMirva::UpdateListCommands(bool hasItems) {
  listMenus_.SetGraphicMenuEnabled(hasItems);
  views_.ShowStripFor(hasItems);
  for (int id : {kToMainSave, kToMainDel, kToMainEdit, kToMainExUp}) toolBar_.EnableButton(id, hasItems);
  bool up = false;
  bool down = false;
  const int count = views_.CurrentCount();
  if (hasItems && count >= 2 && views_.SelectedCount() <= 1) {
    const int current = views_.CurrentIndex();
    up = true;
    down = true;
    if (current == 0) {
      up = false;
    } else if (current == count - 1) {
      down = false;
    }
  }
  // While a search filters the list, its neighbours on screen are not its neighbours in the list.
  if (search_.FilteringActive()) {
    up = false;
    down = false;
  }
  toolBar_.EnableButton(kToMainUp, up);
  toolBar_.EnableButton(kToMainDown, down);
  listMenus_.EnableMoves(up, down);
}

void TfrmMirva::lstClipClick() {
  views_.SyncSelectionFromListBox(ActiveTab());
  if (ActiveTab() == Tab::Graphic) {
    ShowGraphicItem();
  } else {
    ShowTextItems();
  }
}

void TfrmMirva::SyncCurrentList() {
  views_.SyncListBox(ActiveTab());
  if (ActiveTab() == Tab::Graphic) {
    ShowGraphicItem();
  } else {
    ShowTextItems();
  }
}

void TfrmMirva::FocusCurrentList() {
  const HWND list = views_.CurrentListBox();
  if (list && IsWindowVisible(list)) SetFocus(list);
}

void TfrmMirva::SetCaption(const std::string& caption) { SetText(hwnd(), caption); }

void TfrmMirva::lstClipDblClick() {
  if (views_.CurrentCount() == 0) return;
  if (ActiveTab() == Tab::Graphic) {
    CopyGraphicToClipboard();
  } else {
    CopyTextToClipboard();
  }
  target_.FindPasteTarget(hwnd(), toolBar_.OnTop());
  if (target_.TargetWindow()) SetForegroundWindow(target_.TargetWindow());
  if (settings_.AutoPaste) PasteTarget::SendPasteKeys(settings_.PasteMode);
}

void TfrmMirva::CopyTextToClipboard() {
  const TextList& list = views_.TextListOf(ActiveTab());
  CapturedText text = JoinSelected(list, CurrentListSettings(), Cp932Codec());
  // One entry given back as it was copied goes with its formats; a joined or quoted text is
  // a text of its own.
  const TClipRec* only = OnlySelected(list);
  if (only && only->Formats && !views_.Quote()) {
    const std::shared_ptr<const ClipFormats> formats = only->Formats;
    watcher_.WriteText(text.Original.empty() ? Wide(text.Text) : WideOf(text.Original), formats.get());
  } else if (!text.Original.empty()) {
    // What was copied goes back, quoted the same way.
    if (views_.Quote()) {
      text.Original = QuoteLines(text.Original, U16Of(Wide(settings_.Infu)), U16Of(Wide(settings_.InfuE)));
    }
    watcher_.WriteText(WideOf(text.Original));
  } else {
    if (views_.Quote()) text.Text = QuoteLines(text.Text, settings_.Infu, settings_.InfuE);
    watcher_.WriteText(text.Text);
  }
  UpdateListCommands(true);
  views_.SetPreviewBlue(true);
}

void TfrmMirva::CopyGraphicToClipboard() {
  const int current = graphicItems_.Current();
  if (current < 0) return;
  watcher_.WritePicture(graphicItems_.Record(current).Picture);
  UpdateListCommands(true);
}

void TfrmMirva::mnuLstDelClick() {
  if (views_.CurrentCount() == 0) return;
  if (ActiveTab() == Tab::Graphic) {
    undo_.Remember(DeleteSelectedItems(graphicItems_));
  } else {
    undo_.Remember(ActiveTab(), DeleteSelectedItems(views_.TextListOf(ActiveTab())));
  }
  views_.SyncListBox(ActiveTab());
  views_.ClearPreview();
  UpdateListCommands(false);
  if (ActiveTab() == Tab::Graphic) {
    ShowGraphicItem();
  } else {
    ShowTextItems();
  }
}

void TfrmMirva::mnuLstClearClick() {
  if (views_.CurrentCount() == 0) return;
  if (MessageBoxText(hwnd(), "履歴リストの内容をすべてクリアします。よろしいですか？", Application::Title(),
                     MB_YESNO | MB_ICONWARNING) == IDNO) {
    return;
  }
  if (ActiveTab() == Tab::Graphic) {
    undo_.Remember(ClearList(graphicItems_));
  } else {
    undo_.Remember(ActiveTab(), ClearList(views_.TextListOf(ActiveTab())));
  }
  views_.SyncListBox(ActiveTab());
  views_.ClearPreview();
  UpdateListCommands(false);
}

void TfrmMirva::mnuLstUndoClick() {
  const Tab tab = ActiveTab();
  const bool undone = tab == Tab::Graphic ? undo_.Undo(graphicItems_, settings_.MaxGCnt)
                                          : undo_.Undo(tab, views_.TextListOf(tab), settings_.MaxTCnt);
  if (!undone) return;
  SyncCurrentList();
  UpdateListCommands(true);
}

void TfrmMirva::mnuTextCopyClick() {
  if (views_.CurrentCount() == 0 || ActiveTab() != Tab::Clip) return;
  CopyToSavedTexts(clipItems_, textItems_, CurrentListSettings(), Cp932Codec());
  views_.SyncListBox(Tab::Text);
  UpdateListCommands(true);
}

void TfrmMirva::ToMainUPClick() {
  if (views_.CurrentCount() == 0) return;
  if (ActiveTab() == Tab::Graphic) {
    MoveItem(graphicItems_, MoveMode::Entry, Direction::Up);
  } else {
    MoveItem(views_.TextListOf(ActiveTab()), MoveMode::Entry, Direction::Up);
  }
  views_.SyncListBox(ActiveTab());
  UpdateListCommands(true);
}

void TfrmMirva::ToMainDownClick() {
  if (views_.CurrentCount() == 0) return;
  if (ActiveTab() == Tab::Graphic) {
    MoveItem(graphicItems_, MoveMode::Entry, Direction::Down);
  } else {
    MoveItem(views_.TextListOf(ActiveTab()), MoveMode::Entry, Direction::Down);
  }
  views_.SyncListBox(ActiveTab());
  UpdateListCommands(true);
}

void TfrmMirva::SelectTab(Tab tab) {
  TabCtrl_SetCurSel(views_.TabControl(), static_cast<int>(tab));
  MainPageChange();
}

void TfrmMirva::MainPageChange() {
  views_.MainPageChange();
  search_.OnTabChanged();
  if (ActiveTab() == Tab::Graphic) {
    ShowGraphicItem();
  } else {
    ShowTextItems();
  }
}

void TfrmMirva::FocusFirstMatch() {
  const HWND box = views_.CurrentListBox();
  if (ListBox_GetCount(box) == 0) return;
  SetFocus(box);
  if ((GetWindowLongW(box, GWL_STYLE) & LBS_EXTENDEDSEL) != 0) {
    ListBox_SetSel(box, FALSE, -1);
    ListBox_SetSel(box, TRUE, 0);
    ListBox_SetCaretIndex(box, 0);
  } else {
    ListBox_SetCurSel(box, 0);
  }
  ListBox_SetTopIndex(box, 0);
  lstClipClick();
}

void TfrmMirva::SBarClick() {
  views_.SetRealSize(!views_.RealSize());
  lstClipClick();
}

void TfrmMirva::mnuAppTaskInClick() { ShowWindow(hwnd(), SW_HIDE); }

void TfrmMirva::mnuOptOptionClick() {
  frmOption_.ShowOptions();
  journal_.Changed();  // the lists kept may have changed with the settings
}

void TfrmMirva::mnuOptFontClick() {
  LOGFONTW lf{};
  // The font the lists show now, as the dialog's start.
  HFONT current = reinterpret_cast<HFONT>(SendMessageW(views_.ListBoxOf(Tab::Clip), WM_GETFONT, 0, 0));
  GetObjectW(current, sizeof lf, &lf);
  // The face the system drew with, which is the one the dialog can find in its list when the
  // stored name was replaced by another font; vertical ("@") faces are no list font.
  HDC dc = GetDC(hwnd());
  HGDIOBJ old = SelectObject(dc, current);
  wchar_t face[LF_FACESIZE] = {};
  if (GetTextFaceW(dc, LF_FACESIZE, face) > 0 && face[0] != L'@') lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  SelectObject(dc, old);
  ReleaseDC(hwnd(), dc);
  CHOOSEFONTW cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = hwnd();
  cf.lpLogFont = &lf;
  cf.Flags = CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_NOVERTFONTS;
  if (!ChooseFontW(&cf)) return;
  ListFont& f = windowState_.font;
  f.Name = Narrow(lf.lfFaceName);
  f.Size = cf.iPointSize > 0
               ? (cf.iPointSize + 5) / 10
               : MulDiv(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight, 72, static_cast<int>(DpiOf(hwnd())));
  f.Bold = lf.lfWeight >= FW_BOLD;
  f.Latalic = lf.lfItalic != 0;
  views_.ApplyListFont(f);
  for (Tab tab : {Tab::Clip, Tab::Text, Tab::Graphic}) views_.SyncListBox(tab);
}

void TfrmMirva::OnCommand(int id, int code, HWND control) {
  if (control && (id == kIdLstClip || id == kIdLstText || id == kIdLstGraphic)) {
    if (code == LBN_SELCHANGE) lstClipClick();
    if (code == LBN_DBLCLK) lstClipDblClick();
    if (code == LBN_SETFOCUS) views_.SetImeForFocus(control);
    return;
  }
  if (control && id == kIdMemo) {
    if (code == EN_SETFOCUS) views_.SetImeForFocus(control);
    return;
  }
  if (control && id == kIdSearch) {
    if (code == EN_CHANGE) search_.OnFieldChange();
    return;
  }
  if (control && id == kIdChkInyo) {
    if (code == BN_CLICKED) views_.ChkInyoClick();
    return;
  }
  if (saving_.OnCommand(id)) return;
  if (editMode_.OnCommand(id)) return;
  switch (id) {
    case kToMainEdit:
    case kMnuLstEdit:
    case kMnuGraLstEdit:
      editMode_.mnuLstEditClick(views_.CurrentCount() == 0);
      break;
    case kMnuNewEdit:
      editMode_.mnuNewEditClick();
      break;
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
    case kMnuLstUndo:
    case kMnuGraLstUndo:
      mnuLstUndoClick();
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
    case kToMainSearch:
      if (!FEditMode) search_.Open();
      break;
    case kToMainTop:
      SetTopMost(hwnd(), toolBar_.OnTop());
      break;
    case kMnuOptFont:
      mnuOptFontClick();
      break;
    case kMnuOptHotKey:
      hotKeys_.mnuOptHotKeyClick();
      break;
    case kMnuOptOption:  // also what the tray's "オプション..." item sends
      mnuOptOptionClick();
      break;
    case kMnuOptExclude:  // also what the tray's "除外するアプリケーション..." item sends
      frmExclude_.ShowExclude();
      break;
    case kToMainOpt:  // the button's body; its arrow opens the settings drop-down
      mnuOptOptionClick();
      break;
    case kToMainHelp:  // the button's body; its arrow opens the help drop-down
      tray_.OnCommand(kMnuHpHelp);
      break;
    default:
      // The tray's commands, help, the version dialog and the external editor.
      if (tray_.OnCommand(id)) break;
      // Saving, edit mode and options: their commands come with their features.
      break;
  }
}

LRESULT TfrmMirva::OnNotify(NMHDR* hdr) {
  if (hdr->hwndFrom == views_.TabControl() && hdr->code == TCN_SELCHANGE) {
    MainPageChange();
    return 0;
  }
  if (hdr->hwndFrom == views_.SBar() && hdr->code == NM_CLICK) {
    SBarClick();
    return 0;
  }
  if (hdr->hwndFrom == toolBar_.Rebar() && hdr->code == RBN_HEIGHTCHANGE) {
    FormResize();
    return 0;
  }
  if (hdr->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(hdr);
    if (!toolBar_.GetHint(info)) editMode_.ToolBar().GetHint(info);
    return 0;
  }
  if (hdr->hwndFrom == editMode_.ToolBar().hwnd() && hdr->code == TBN_DROPDOWN) {
    editMode_.ToolBar().ShowPrintMenu();
    return TBDDRET_DEFAULT;
  }
  if (hdr->hwndFrom == toolBar_.ToolBar() && hdr->code == TBN_DROPDOWN) {
    toolBar_.ShowDropDown(reinterpret_cast<NMTOOLBARW*>(hdr)->iItem);
    return TBDDRET_DEFAULT;
  }
  return 0;
}

// The keys the window sees before its controls, in the order the window matches them:
// the focused list's menu shortcuts, the window-wide shortcuts, then the child keys.
bool TfrmMirva::PreTranslateMessage(MSG& msg) {
  if (caretSearch_.PreTranslateMessage(msg)) return true;
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN && msg.message != WM_CHAR) return false;
  if (msg.hwnd != hwnd() && !IsChild(hwnd(), msg.hwnd)) return false;
  // In edit mode Esc leaves it and the paging keys page; every other key belongs to the editor.
  if (FEditMode && msg.message == WM_KEYDOWN) {
    if (msg.wParam == VK_ESCAPE) {
      editMode_.ToEditExitClick();
      return true;
    }
    if (editMode_.PageKey(msg.wParam)) return true;
  }
  // Ctrl+Tab and Ctrl+Page Down go to the next tab, Ctrl+Shift+Tab and Ctrl+Page Up to the one
  // before, as in every tabbed window.
  if (!FEditMode && msg.message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0 &&
      (msg.wParam == VK_TAB || msg.wParam == VK_NEXT || msg.wParam == VK_PRIOR)) {
    const bool back = msg.wParam == VK_PRIOR || (msg.wParam == VK_TAB && GetKeyState(VK_SHIFT) < 0);
    SelectTab(static_cast<Tab>((static_cast<int>(ActiveTab()) + (back ? 2 : 1)) % 3));
    return true;
  }
  const HWND focus = GetFocus();
  if (!FEditMode && msg.message == WM_KEYDOWN && msg.wParam == VK_F3 && GetKeyState(VK_CONTROL) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
    search_.Open();
    return true;
  }
  // The search field's own keys: Esc ends the search, Down and Enter go to what it found.
  if (focus && focus == search_.Field()) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      search_.Close();
      return true;
    }
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_DOWN || msg.wParam == VK_RETURN)) {
      FocusFirstMatch();
      return true;
    }
    if (msg.message == WM_CHAR && (msg.wParam == '\r' || msg.wParam == 0x1B)) return true;
    if (msg.message == WM_KEYDOWN && msg.wParam != VK_TAB && GetKeyState(VK_CONTROL) >= 0) return false;
  }
  const bool inList = views_.IsListBox(focus);
  const bool graphic = focus == views_.ListBoxOf(Tab::Graphic);
  if (msg.message == WM_CHAR) {
    // Character 13 copies back, whichever key typed it (Shift+Enter, Ctrl+M); plain Enter
    // was taken as the menu's shortcut before it became a character.
    if (!inList || msg.wParam != '\r') return false;
    const int id = listMenus_.ListShortcut(VK_RETURN, graphic, false);
    if (!id || (graphic && !listMenus_.GraphicMenuEnabled())) return false;
    OnCommand(id, 0, nullptr);
    return true;
  }
  // The window is no dialog, so its check box's mnemonic is matched here.
  if (msg.message == WM_SYSKEYDOWN && msg.wParam == 'I' && IsWindowVisible(views_.ChkInyo()) &&
      IsWindowEnabled(views_.ChkInyo())) {
    views_.SetQuote(!views_.Quote());
    return true;
  }
  int id = 0;
  if (inList) {
    id = listMenus_.ListShortcut(msg.wParam, graphic);
    if ((id == kMnuLstUp || id == kMnuGraLstUp) && !toolBar_.ButtonEnabled(kToMainUp)) id = 0;
    if ((id == kMnuLstDown || id == kMnuGraLstDown) && !toolBar_.ButtonEnabled(kToMainDown)) id = 0;
    // While the graphic list has no menu, its shortcuts are off with it, but for the undo.
    if (graphic && !listMenus_.GraphicMenuEnabled() && !ListMenus::IsUndo(id)) id = 0;
  }
  if (!id) id = listMenus_.WindowShortcut(msg.wParam);
  if (id) {
    OnCommand(id, 0, nullptr);
    return true;
  }
  if (inList && ChildKey(msg.wParam)) return true;
  if (msg.wParam == VK_TAB && !FEditMode && IsDialogMessageW(hwnd(), &msg)) return true;
  return false;
}

bool TfrmMirva::ChildKey(WPARAM key) {
  const int vk = static_cast<int>(key);
  if (vk == (VkKeyScanA('E') & 0xFF)) {
    editMode_.mnuLstEditClick(views_.CurrentCount() == 0);
    return true;
  }
  switch (vk) {
    case 0x1D:  // 無変換
      if (ActiveTab() == Tab::Graphic) {
        SBarClick();
      } else {
        views_.SetQuote(!views_.Quote());
      }
      return true;
    case VK_DOWN: {
      // A list with nothing selected has its caret on the first entry already: the list box's
      // own Down would go past it to the second.
      const HWND box = GetFocus();
      const bool multiple = (GetWindowLongW(box, GWL_STYLE) & LBS_EXTENDEDSEL) != 0;
      const bool none = multiple ? ListBox_GetSelCount(box) == 0 : ListBox_GetCurSel(box) < 0;
      if (!none || ListBox_GetCount(box) == 0 || GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0)
        return false;
      if (multiple) {
        ListBox_SetSel(box, TRUE, 0);
        ListBox_SetCaretIndex(box, 0);
      } else {
        ListBox_SetCurSel(box, 0);
      }
      lstClipClick();
      return true;
    }
    case VK_LEFT:
      SelectTab(static_cast<Tab>((static_cast<int>(ActiveTab()) + 2) % 3));
      return true;
    case VK_RIGHT:
      SelectTab(static_cast<Tab>((static_cast<int>(ActiveTab()) + 1) % 3));
      return true;
    default:
      return false;
  }
}

}  // namespace mirvane::win
