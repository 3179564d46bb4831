// The exclusion list's dialog.
#include "dialogs/exclude_apps_dialog.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/history/excluded_apps.h"
#include "platform/clipboard_owner.h"
#include "platform/html_help.h"
#include "ui/text.h"
#include "ui/window.h"

namespace mirvane::win {

namespace {

// Lets the user edit the list of programs whose copies are kept out of the history. OnShow splits
// the stored setting into names_, adding and removing change that working copy, and ShowNames
// refills the list box from it after each change. Only ButOKClick joins names_ back into the
// settings, so leaving any other way drops the edits. The combo box offers the names that
// runningPrograms_ returns, by default gathered from the open windows.
constexpr int kHelpContext = 58;
constexpr const char* kExplanation = "次のプログラムがコピーした内容は、履歴に残しません。";

// EnumWindows callback; names carries the address of the caller's set. Returning TRUE keeps the
// enumeration going, so a skipped window must return it too. Hidden windows, owned ones such as
// dialogs, and this process's own windows are passed over.
BOOL CALLBACK CollectProgram(HWND window, LPARAM names) {
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
  DWORD pid = 0;
  if (!GetWindowThreadProcessId(window, &pid) || pid == GetCurrentProcessId()) return TRUE;
  // Passing the program through ExcludedAppNames gives the offered names the same form as those on
  // the list. An empty result simply adds nothing.
  for (const std::string& name : ExcludedAppNames(ProgramOfWindow(window)))
    reinterpret_cast<std::set<std::string>*>(names)->insert(name);
  return TRUE;
}

}  // namespace

std::vector<std::string> ProgramsWithWindows() {
  std::set<std::string> names;
  // EnumWindows returns only after the last callback, so handing out the address of a local set is
  // sound.
  EnumWindows(&CollectProgram, reinterpret_cast<LPARAM>(&names));
  return {names.begin(), names.end()};
}

TfrmExclude::TfrmExclude(Settings& settings, std::function<std::vector<std::string>()> runningPrograms)
    : settings_(settings), runningPrograms_(std::move(runningPrograms)) {
  // OnShow calls the function unconditionally, and calling an empty std::function throws, so the
  // default is filled in here.
  if (!runningPrograms_) runningPrograms_ = &ProgramsWithWindows;
}

void TfrmExclude::Create(HWND owner) {
  CreateDialogWindow(L"TfrmExclude", "除外するアプリケーション", owner);
  AddControl(L"STATIC", kExplanation, SS_LEFT | SS_NOPREFIX, lblMes);
  AddControl(L"STATIC", "除外するプログラム(&L)", SS_LEFT, lblApps);
  // There is no LBS_SORT: the list box must keep the order of names_, because ButRemoveClick uses
  // the selected row as an index into it.
  AddControl(L"LISTBOX", "", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, lstApps,
             WS_EX_CLIENTEDGE);
  AddControl(L"BUTTON", "削除(&R)", BS_PUSHBUTTON | WS_TABSTOP, ButRemove);
  AddControl(L"STATIC", "追加するプログラム（実行中のものから選ぶか、ファイル名を入力）(&N)", SS_LEFT,
             lblNew);
  AddControl(L"COMBOBOX", "", CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT | WS_VSCROLL | WS_TABSTOP, cboNew);
  AddControl(L"BUTTON", "追加(&A)", BS_PUSHBUTTON | WS_TABSTOP, ButAdd);
  AddControl(L"BUTTON", "ﾍﾙﾌﾟ(&H)", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, ButHelp);
  AddControl(L"BUTTON", "OK", BS_PUSHBUTTON | WS_TABSTOP, ButOK);
  AddControl(L"BUTTON", "ｷｬﾝｾﾙ", BS_PUSHBUTTON | WS_TABSTOP, ButCan);
  SetButtons(ButOK, ButCan);
}

bool TfrmExclude::ShowExclude() {
  result_ = false;
  ShowModal();
  return result_;
}

void TfrmExclude::OnShow() {
  // Read again at every showing, which is what discards the edits of a cancelled one.
  names_ = ExcludedAppNames(settings_.ExcludeApps);
  ShowNames();
  HWND combo = Item(cboNew);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& name : runningPrograms_()) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
  }
  SetText(combo, "");
}

void TfrmExclude::ShowNames() {
  HWND list = Item(lstApps);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& name : names_) {
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
  }
  EnableWindow(Item(ButRemove), !names_.empty());
}

SIZE TfrmExclude::Layout() {
  const int margin = Scale(12);
  const int gap = Scale(8);
  const int line = LineHeight();
  const int buttonHeight = std::max(Scale(25), line + Scale(10));
  int buttonWidth = Scale(88);
  for (const char* caption : {"削除(&R)", "追加(&A)", "ﾍﾙﾌﾟ(&H)", "ｷｬﾝｾﾙ"})
    buttonWidth = std::max(buttonWidth, TextWidth(caption) + Scale(24));
  const int width =
      std::max({Scale(420), TextWidth(kExplanation) + 2 * margin,
                TextWidth("追加するプログラム（実行中のものから選ぶか、ファイル名を入力）(N)") + 2 * margin});
  const int inner = width - 2 * margin;
  int y = margin;
  Place(lblMes, margin, y, inner, line);
  y += line + gap;
  Place(lblApps, margin, y, inner, line);
  y += line + Scale(2);
  const int listHeight = line * 8 + Scale(6);
  Place(lstApps, margin, y, inner - buttonWidth - gap, listHeight);
  Place(ButRemove, width - margin - buttonWidth, y, buttonWidth, buttonHeight);
  y += listHeight + gap;
  Place(lblNew, margin, y, inner, line);
  y += line + Scale(2);
  // A drop-down combo box's height includes its list.
  Place(cboNew, margin, y, inner - buttonWidth - gap, buttonHeight + line * 10);
  Place(ButAdd, width - margin - buttonWidth, y, buttonWidth, buttonHeight);
  // The combo box was placed with ten extra lines for its list, but that list only shows when
  // dropped down, so the next row starts one button height further on.
  y += buttonHeight + Scale(16);
  Place(ButHelp, margin, y, buttonWidth, buttonHeight);
  Place(ButOK, width - margin - 2 * buttonWidth - gap, y, buttonWidth, buttonHeight);
  Place(ButCan, width - margin - buttonWidth, y, buttonWidth, buttonHeight);
  return SIZE{width, y + buttonHeight + margin};
}

void TfrmExclude::ButAddClick() {
  // A typed path keeps its file name, several names may be given with ";", and a name
  // already on the list (in any case) is not added again.
  std::vector<std::string> added =
      ExcludedAppNames(JoinExcludedAppNames(names_) + ";" + GetText(Item(cboNew)));
  // Old and typed names were merged with duplicates dropped, so an unchanged count means nothing
  // new came in. With two names listed, typing one of them again gives 2 == 2 and a beep, as does
  // an empty field; the typed text then stays.
  if (added.size() == names_.size()) {
    MessageBeep(MB_OK);
    return;
  }
  names_ = std::move(added);
  ShowNames();
  SendMessageW(Item(lstApps), LB_SETCURSEL, names_.size() - 1, 0);
  SetText(Item(cboNew), "");
  SetFocus(Item(cboNew));
}

void TfrmExclude::ButRemoveClick() {
  const LRESULT index = SendMessageW(Item(lstApps), LB_GETCURSEL, 0, 0);
  // LB_GETCURSEL gives LB_ERR, which is negative, when no row is selected. The sign has to be
  // tested before the cast to an unsigned type.
  if (index < 0 || static_cast<std::size_t>(index) >= names_.size()) {
    MessageBeep(MB_OK);
    return;
  }
  names_.erase(names_.begin() + index);
  ShowNames();
  if (!names_.empty()) {
    // Selects the name that moved into the freed row, or the new last one. Removing index 2 of
    // three names leaves two, and min(2, 1) selects index 1.
    SendMessageW(Item(lstApps), LB_SETCURSEL, std::min<std::size_t>(index, names_.size() - 1), 0);
    SetFocus(Item(lstApps));
  }
}

void TfrmExclude::ButOKClick() {
  // Only names_ is stored; text still standing in the add field is not taken along.
  settings_.ExcludeApps = JoinExcludedAppNames(names_);
  result_ = true;
  EndModal();
}

// Returns true for a key it has used up. While typing, the focus is on the combo box's inner edit
// control, hence the GetParent test. A successful add empties the field, so the next Enter is no
// longer taken here.
bool TfrmExclude::OnKey(WPARAM key) {
  const HWND focus = GetFocus();
  // Enter in the field adds what it holds (in an empty field it is OK's, as elsewhere), Del in
  // the list removes the chosen name.
  if (key == VK_RETURN && (focus == Item(cboNew) || GetParent(focus) == Item(cboNew)) &&
      !GetText(Item(cboNew)).empty()) {
    ButAddClick();
    return true;
  }
  if (key == VK_DELETE && focus == Item(lstApps)) {
    ButRemoveClick();
    return true;
  }
  return false;
}

void TfrmExclude::OnCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case ButAdd:
      ButAddClick();
      break;
    case ButRemove:
      ButRemoveClick();
      break;
    case ButHelp:
      ShowHelpContext(hwnd(), kHelpContext);
      break;
    case ButOK:
      ButOKClick();
      break;
    case ButCan:
      // result_ is still false from ShowExclude and the settings are untouched.
      EndModal();
      break;
  }
}

}  // namespace mirvane::win
