// The options dialog: seven tabs of controls reloaded from the Settings record at every showing.
#include "dialogs/option_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "core/menus/tray_menu.h"
#include "core/text/sjis.h"
#include "platform/external_editor.h"
#include "platform/file_choosers.h"
#include "platform/html_help.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/window.h"

namespace mirvane::win {

namespace {

// The order of these names is the page number used throughout: the tab index from ActivePage, the
// slot in kPageStarts, the case in PageLayout and the entry in kOptionHelpContexts. Moving a tab
// means moving it in all of them.
constexpr const char* kPageNames[] = {
    "全般", "テキスト履歴", "グラフィック履歴", "履歴メニュー", "カスタムテキスト", "連続保存", "その他"};
// Ties the loops to the arrays: kPageNames needs this many captions, and kPageStarts one entry
// more, because its last entry, LastControl, closes the range of the final tab.
constexpr int kPageCount = 7;

// The first control of each tab; the tabs' controls follow one another in the enum.
constexpr int kPageStarts[kPageCount + 1] = {
    TfrmOption::chkAppIcon, TfrmOption::lblTCnt, TfrmOption::lblGCnt, TfrmOption::lblMCnt,
    TfrmOption::grpCusFile, TfrmOption::grpAuto, TfrmOption::grpWord, TfrmOption::LastControl};

// Finds the tab by id range: a page owns the ids from its own start up to, but not including, the
// next page's start. An id outside all the ranges gives -1, which HandleMessage reads as "not on a
// page". A new control must therefore be put in the enum among those of its tab.
int PageOf(int id) {
  for (int page = 0; page < kPageCount; ++page) {
    if (id >= kPageStarts[page] && id < kPageStarts[page + 1]) return page;
  }
  return -1;
}

// Ties an up-down control to the read-only edit that shows its number and to the limits Create
// gives it.
struct SpinnerControl {
  int upDown;
  int edit;
  SpinnerRange range;
};
constexpr SpinnerControl kSpinners[] = {{TfrmOption::UpDownTCnt, TfrmOption::edtTCnt, kTCntRange},
                                        {TfrmOption::UpDownGCnt, TfrmOption::edtGCnt, kGCntRange},
                                        {TfrmOption::UpDownJpg, TfrmOption::edtJpg, kJpgRange},
                                        {TfrmOption::UpDownMCnt, TfrmOption::edtMCnt, kMCntRange},
                                        {TfrmOption::UpDownMLen, TfrmOption::edtMLen, kMLenRange}};

// Returns -1 for an id that is not in kSpinners. Create uses the result as an index without
// testing it, so a new spinner needs its row in the table before Create can build it.
int SpinnerIndex(int upDown) {
  for (int i = 0; i < 5; ++i) {
    if (kSpinners[i].upDown == upDown) return i;
  }
  return -1;
}

// Edits whose text is limited in bytes, not characters. Create sets the control's own limit from
// this table and OnCommand enforces the byte count on every change, so a row here is enough to
// cover another edit.
const struct {
  int id;
  std::size_t maxBytes;
} kLimitedEdits[] = {{TfrmOption::edtMultiLine, kQuoteEditMaxBytes},
                     {TfrmOption::EdtInyoS, kQuoteEditMaxBytes},
                     {TfrmOption::EdtInyoE, kQuoteEditMaxBytes},
                     {TfrmOption::edtFile, kFileNameEditMaxBytes}};

constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_TABSTOP;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
// A drop-down list lets the user pick but not type, so the index of the selection describes the
// whole state of the control.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

}  // namespace

// The editor and the two choosers get a default when the caller leaves them empty, so the click
// handlers call them without a test. The startup and tray icon services have no default and stay
// optional: each use of them must test for an empty function first.
TfrmOption::TfrmOption(Settings& settings, std::string programFolder, Services services)
    : settings_(settings), programFolder_(std::move(programFolder)), services_(std::move(services)) {
  if (!services_.runEditor)
    services_.runEditor = [](std::string_view p, std::string_view f) { RunEditor(p, f); };
  if (!services_.openFile) services_.openFile = &ChooseOpenFile;
  if (!services_.chooseFolder) services_.chooseFolder = &ChooseFolder;
}

void TfrmOption::Create(HWND owner) {
  // The tab and up-down window classes have to be registered before the first AddControl that
  // names one of them.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES | ICC_UPDOWN_CLASS};
  InitCommonControlsEx(&icc);
  CreateDialogWindow(L"TfrmOption", "ｵﾌﾟｼｮﾝ", owner);
  HWND tab = AddControl(WC_TABCONTROLW, "", WS_TABSTOP | WS_CLIPSIBLINGS, PageOption);
  for (int page = 0; page < kPageCount; ++page) {
    const std::wstring name = Wide(kPageNames[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // The structure serves for reading and writing, so its pointer is not const; on insertion the
    // tab only copies the text. The wide string has to live until the message returns, which is
    // why it is a named local.
    item.pszText = const_cast<wchar_t*>(name.c_str());
    SendMessageW(tab, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
  }

  // In tab order; a label comes right before the control its mnemonic reaches.
  AddControl(L"BUTTON", "タスクトレイへ格納して起動する(&I)", kCheck, chkAppIcon);
  AddControl(L"BUTTON", std::string(kStartWithWindowsCaption) + "(&W)", kCheck, chkStartup);
  AddControl(L"BUTTON", "貼り付けを自動で行う(&P)", kCheck, ChkPaste);
  // WS_GROUP opens a radio group that runs to the next control with WS_GROUP, here grpSave. Inside
  // it the arrow keys move between the buttons, and checking one clears the other. Without the
  // mark on grpSave the group would run on into the controls below.
  AddControl(L"BUTTON", "Ctrl + V", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, OptPV);
  AddControl(L"BUTTON", "Shift + Ins", BS_AUTORADIOBUTTON, optPIns);
  AddControl(L"BUTTON", "履歴を終了時に保存する", BS_GROUPBOX | WS_GROUP, grpSave);
  AddControl(L"BUTTON", "テキスト(&T)", kCheck, chkSaveText);
  AddControl(L"BUTTON", "グラフィック(&G)", kCheck, chkSaveGraphic);
  AddControl(L"BUTTON", "起動エディタ", BS_GROUPBOX, grpEditor);
  AddControl(L"STATIC", "テキスト :", SS_LEFT | SS_NOPREFIX, lblExText);
  AddControl(L"EDIT", "", kEdit, edtExText, WS_EX_CLIENTEDGE);
  AddControl(L"BUTTON", "... ", kButton, butExText);
  AddControl(L"STATIC", "グラフィック :", SS_LEFT | SS_NOPREFIX, lblExGraphic);
  AddControl(L"EDIT", "", kEdit, edtExGraphic, WS_EX_CLIENTEDGE);
  AddControl(L"BUTTON", "... ", kButton, butExGraphic);

  // Builds label, edit and up-down as a set. The edit is created before the up-down because
  // UDM_SETBUDDY needs its window, and UDS_SETBUDDYINT then makes the up-down write its position
  // into it. The edit is read-only, so the position is the one true value and ReadControls does
  // not have to parse text.
  auto spinner = [this](int label, const char* caption, int edit, int upDown) {
    AddControl(L"STATIC", caption, SS_LEFT, label);
    AddControl(L"EDIT", "", ES_READONLY | ES_NUMBER | ES_RIGHT | WS_TABSTOP, edit, WS_EX_CLIENTEDGE);
    HWND control = AddControl(UPDOWN_CLASSW, "", UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, upDown);
    SendMessageW(control, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Item(edit)), 0);
    // The range has to be set before FormShow sets a position, since UDM_SETPOS32 pulls a position
    // outside the range to the nearest end.
    const SpinnerRange range = kSpinners[SpinnerIndex(upDown)].range;
    SendMessageW(control, UDM_SETRANGE32, range.min, range.max);
  };
  spinner(lblTCnt, "履歴の最大個数(&K)", edtTCnt, UpDownTCnt);
  AddControl(L"BUTTON", "複数のテキストを選択したときは改行キーで折り返す(&E)", kCheck, chkMultiEnt);
  AddControl(L"STATIC", "段落行文字(&G)", SS_LEFT, lblMultiLine);
  AddControl(L"EDIT", "", kEdit, edtMultiLine, WS_EX_CLIENTEDGE);
  AddControl(L"BUTTON", "引用符", BS_GROUPBOX, grpInyo);
  AddControl(L"STATIC", "行頭(&T)", SS_LEFT, lblInyoS);
  AddControl(L"EDIT", "", kEdit, EdtInyoS, WS_EX_CLIENTEDGE);
  AddControl(L"STATIC", "行末(&U)", SS_LEFT, lblInyoE);
  AddControl(L"EDIT", "", kEdit, EdtInyoE, WS_EX_CLIENTEDGE);
  AddControl(L"BUTTON", "カーソル位置の補正(&H)", kCheck, chkSetCur);
  AddControl(L"BUTTON", "書式を保って貼り付ける(&F)", kCheck, chkPasteFormats);

  spinner(lblGCnt, "履歴の最大個数(&K)", edtGCnt, UpDownGCnt);
  AddControl(L"BUTTON", "グラフィック形式のクリップボードを監視する(&G)", kCheck, ChkGraClip);
  AddControl(L"BUTTON", "JPEGフォーマット", BS_GROUPBOX, grpJpg);
  spinner(lblJpg, "保存時の画質(&J)", edtJpg, UpDownJpg);
  AddControl(L"STATIC", "( % )", SS_LEFT | SS_NOPREFIX, lblJpgPercent);

  spinner(lblMCnt, "メニューの最大表示個数(&K)", edtMCnt, UpDownMCnt);
  spinner(lblMLen, "メニューに表示する文字数(&B)", edtMLen, UpDownMLen);
  AddControl(L"STATIC", "（バイト）", SS_LEFT | SS_NOPREFIX, lblMLenBytes);
  AddControl(L"BUTTON", "メニューを表示する位置", BS_GROUPBOX, grpPopDsp);
  AddControl(L"BUTTON", "キャレット(&C)", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, optPopDspC);
  AddControl(L"BUTTON", "マウスカーソル(&M)", BS_AUTORADIOBUTTON, optPopDspM);

  AddControl(L"BUTTON", "対象ファイル", BS_GROUPBOX | WS_GROUP, grpCusFile);
  AddControl(L"BUTTON", "標準ファイル[Mirvane.txt](&H)", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
             optCusFile);
  AddControl(L"BUTTON", "ユーザー指定ファイル(&U)", BS_AUTORADIOBUTTON, optUserFile);
  // WS_GROUP here ends the group of the two file radio buttons above. The list has no LBS_SORT, so
  // its rows stay in the order they were added, the order of userFiles_.
  AddControl(L"LISTBOX", "", LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | WS_GROUP,
             lstUserFile, WS_EX_CLIENTEDGE);
  AddControl(L"BUTTON", "追加(&A)", kButton, ButCusAdd);
  AddControl(L"BUTTON", "削除(&D)", kButton, ButCusDel);
  AddControl(L"BUTTON", "履歴メニューに組み込む(&S)", kCheck, ChkRireAdd);
  AddControl(L"BUTTON", "カスタムテキストの編集(&E)...", kButton, ButEdit);

  AddControl(L"BUTTON", "保存方法", BS_GROUPBOX | WS_GROUP, grpAuto);
  AddControl(L"STATIC", "ファイル名(&F)", SS_LEFT, lblFile);
  AddControl(L"EDIT", "", kEdit, edtFile, WS_EX_CLIENTEDGE);
  AddControl(L"STATIC", "ex.", SS_LEFT | SS_NOPREFIX, lblFileEx);
  AddControl(L"STATIC", "BMP保存形式(&S)", SS_LEFT, lblExct);
  AddControl(L"COMBOBOX", "", kList, cboExct);
  AddControl(L"STATIC", "格納先(&D)", SS_LEFT, lblFold);
  AddControl(L"EDIT", "", kEdit, edtFold, WS_EX_CLIENTEDGE);
  // BS_ICON makes the button draw an image instead of text; the folder icon is set further down,
  // once the shell has supplied it.
  AddControl(L"BUTTON", "", BS_ICON | WS_TABSTOP, BBtnFold);
  AddControl(L"STATIC", "保存例 :", SS_LEFT | SS_NOPREFIX, lblDspFile);
  for (int id : {lblDspFileT, lblDspFileB, lblDspFileJ, lblDspFileE})
    AddControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, id);
  AddControl(L"BUTTON", "同じファイルが存在する場合は、上書きする(&O)", kCheck, chkOverFile);

  AddControl(L"BUTTON", "クリップボードの監視方法", BS_GROUPBOX | WS_GROUP, grpWord);
  AddControl(L"BUTTON", "Wordからの履歴は読み飛ばす(&W)", kCheck, chkWordSkip);
  AddControl(L"BUTTON", "アイコンクリック時の動作", BS_GROUPBOX, grpAct);
  AddControl(L"STATIC", "クリック時(&C) :", SS_LEFT, lblActClick);
  AddControl(L"COMBOBOX", "", kList, cboActClick);
  AddControl(L"STATIC", "ダブルクリック時(&B) :", SS_LEFT, lblActDblClick);
  AddControl(L"COMBOBOX", "", kList, cboActDblClick);
  AddControl(L"BUTTON", "ファイルリストの識別見出し", BS_GROUPBOX, grpDrop);
  AddControl(L"STATIC", "フォルダ(&D)", SS_LEFT, lblDropFold);
  AddControl(L"EDIT", "", kEdit, edtDropFold, WS_EX_CLIENTEDGE);
  AddControl(L"STATIC", "ファイル(&F)", SS_LEFT, lblDropFile);
  AddControl(L"EDIT", "", kEdit, edtDropFile, WS_EX_CLIENTEDGE);

  AddControl(L"BUTTON", "ﾍﾙﾌﾟ(&H)", kButton | WS_GROUP, ButHelp);
  AddControl(L"BUTTON", "&OK", kButton, ButOK);
  AddControl(L"BUTTON", "ｷｬﾝｾﾙ", kButton, ButCan);
  SetButtons(ButOK, ButCan);

  for (const auto& edit : kLimitedEdits) {
    // The control counts UTF-16 units; no byte limit is below its unit count,
    // and KeepWithinBytes cuts what double-byte characters add beyond it.
    SendMessageW(Item(edit.id), EM_LIMITTEXT, edit.maxBytes, 0);
  }
  // With SHGFI_USEFILEATTRIBUTES the shell goes by the attribute alone, so no folder called
  // "folder" has to exist. The icon belongs to the caller and the button does not take it over, so
  // folderIcon_ keeps it while the button shows it.
  SHFILEINFOW info{};
  if (SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                     SHGFI_USEFILEATTRIBUTES | SHGFI_ICON | SHGFI_SMALLICON)) {
    folderIcon_.reset(info.hIcon);
    SendMessageW(Item(BBtnFold), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(folderIcon_.get()));
  }
  // The lists are filled here, before any showing, because FormShow only selects by index and a
  // selection in an empty list would fail.
  FormCreate();
  ShowPage(0);
}

// Adds the names in array order to combo boxes that do not sort, so a row number equals the index
// in the name array, which is what OptionControls carries. It belongs to creation and not to
// FormShow: a second run would add every name again.
void TfrmOption::FormCreate() {
  for (const char* name : kBmpFormatNames)
    SendMessageW(Item(cboExct), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
  for (int id : {cboActClick, cboActDblClick}) {
    for (const char* name : kTrayActionNames) {
      SendMessageW(Item(id), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(name).c_str()));
    }
  }
}

// Clears the result before the modal run, and ButOKClick is what sets it. Closing the dialog in
// another way therefore returns false, even when the showing before it ended with OK.
bool TfrmOption::ShowOptions() {
  result_ = false;
  ShowModal();
  return result_;
}

int TfrmOption::ActivePage() const {
  return static_cast<int>(SendMessageW(Item(PageOption), TCM_GETCURSEL, 0, 0));
}

// TCM_SETCURSEL does not send TCN_SELCHANGE, so the page's controls have to be switched here as
// well; a user's click on a tab takes the way through HandleMessage instead.
void TfrmOption::SelectPage(int page) {
  SendMessageW(Item(PageOption), TCM_SETCURSEL, page, 0);
  ShowPage(page);
}

bool TfrmOption::OnKey(WPARAM key) {
  // Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and Ctrl+Page Up to the one
  // before, as in every tabbed dialog; the focus goes to the tab strip, the control it had being
  // on the page that was left.
  if (GetKeyState(VK_CONTROL) >= 0 || (key != VK_TAB && key != VK_NEXT && key != VK_PRIOR)) return false;
  // Shift turns only Tab around. With the page keys the key itself gives the direction, so
  // Ctrl+Shift+Page Down still goes forward.
  const bool back = key == VK_PRIOR || (key == VK_TAB && GetKeyState(VK_SHIFT) < 0);
  // Going back adds 6 instead of subtracting 1, which keeps the remainder from turning negative:
  // from page 0, (0 + 6) % 7 is 6, the last tab, and from page 3, 9 % 7 is 2. Going forward, page
  // 6 gives 7 % 7, the first tab.
  SelectPage((ActivePage() + (back ? kPageCount - 1 : 1)) % kPageCount);
  SetFocus(Item(PageOption));
  return true;
}

// Goes through the controls of all pages, not just the page that was left, so it needs no memory
// of the former page and can be repeated freely. SW_SHOWNA shows a control without activating it.
// The tab strip itself is not touched.
void TfrmOption::ShowPage(int page) {
  for (int id = chkAppIcon; id < LastControl; ++id) {
    ShowWindow(Item(id), PageOf(id) == page ? SW_SHOWNA : SW_HIDE);
  }
}

void TfrmOption::OnShow() { FormShow(); }

void TfrmOption::SetCheck(int id, bool checked) {
  SendMessageW(Item(id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TfrmOption::Checked(int id) const { return SendMessageW(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Setting the position also rewrites the number in the buddy edit, so the edit needs no SetText of
// its own.
void TfrmOption::SetSpinner(int id, const SpinnerValue& value) {
  SendMessageW(Item(id), UDM_SETPOS32, 0, value.position);
}

// Overwrites every control from the settings, so whatever a cancelled showing left behind is gone.
// SetText on an edit raises EN_CHANGE; loading_ makes OnCommand ignore these until the end, and
// the handlers whose effect is wanted are called directly instead. A newly added option needs a
// line here and one in ReadControls.
void TfrmOption::FormShow() {
  loading_ = true;
  const OptionControls c = ControlsFromSettings(settings_);
  // This state is asked for through the service and is not part of OptionControls. It is
  // remembered so that ButOKClick can tell whether the user changed the box. Without the service
  // the box starts unchecked.
  startupShown_ = services_.startsWithWindows && services_.startsWithWindows();
  SetCheck(chkStartup, startupShown_);
  SetCheck(chkAppIcon, c.chkAppIcon);
  SetCheck(ChkPaste, c.ChkPaste);
  // CheckRadioButton clears every button in the id range and checks one, so the ids of a pair must
  // stay next to each other in the enum.
  CheckRadioButton(hwnd(), OptPV, optPIns, c.optPIns ? optPIns : OptPV);
  SetCheck(chkSaveText, c.chkSaveText);
  SetCheck(chkSaveGraphic, c.chkSaveGraphic);
  SetText(Item(edtExText), c.edtExText);
  SetText(Item(edtExGraphic), c.edtExGraphic);

  SetSpinner(UpDownTCnt, c.UpDownTCnt);
  SetCheck(chkMultiEnt, c.chkMultiEnt);
  // BM_SETCHECK sends no click, so the edit that depends on this box has to be enabled or disabled
  // by hand.
  chkMultiEntClick();
  SetText(Item(edtMultiLine), c.edtMultiLine);
  SetText(Item(EdtInyoS), c.EdtInyoS);
  SetText(Item(EdtInyoE), c.EdtInyoE);
  SetCheck(chkSetCur, c.chkSetCur);
  SetCheck(chkPasteFormats, c.chkPasteFormats);

  SetSpinner(UpDownGCnt, c.UpDownGCnt);
  SetCheck(ChkGraClip, c.ChkGraClip);
  SetSpinner(UpDownJpg, c.UpDownJpg);
  SetSpinner(UpDownMCnt, c.UpDownMCnt);
  SetSpinner(UpDownMLen, c.UpDownMLen);
  CheckRadioButton(hwnd(), optPopDspC, optPopDspM, c.optPopDspM ? optPopDspM : optPopDspC);

  CheckRadioButton(hwnd(), optCusFile, optUserFile, c.optUserFile ? optUserFile : optCusFile);
  // userFiles_ is the working copy behind the list box: row i shows userFiles_[i], and
  // ReadControls takes the paths from here, not from the list. Adding and deleting must change
  // both, or an index would name the wrong file.
  userFiles_ = c.lstUserFile;
  SendMessageW(Item(lstUserFile), LB_RESETCONTENT, 0, 0);
  for (const std::string& file : userFiles_) {
    SendMessageW(Item(lstUserFile), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(file).c_str()));
  }
  // An index of -1 leaves no row selected. The message raises no LBN_SELCHANGE, so it cannot
  // disturb the radio button set above.
  SendMessageW(Item(lstUserFile), LB_SETCURSEL, c.lstUserFileIndex, 0);

  SetCheck(ChkRireAdd, c.ChkRireAdd);
  SetText(Item(edtFile), c.edtFile);
  SendMessageW(Item(cboExct), CB_SETCURSEL, c.cboExct, 0);
  SetText(Item(edtFold), c.edtFold);
  SetCheck(chkOverFile, c.chkOverFile);
  // The EN_CHANGE of edtFile was ignored while loading, so the example names are worked out here.
  edtFileChange();

  SetCheck(chkWordSkip, c.chkWordSkip);
  SetText(Item(edtDropFold), c.edtDropFold);
  SetText(Item(edtDropFile), c.edtDropFile);
  SendMessageW(Item(cboActClick), CB_SETCURSEL, c.cboActClick, 0);
  SendMessageW(Item(cboActDblClick), CB_SETCURSEL, c.cboActDblClick, 0);

  // The tab control keeps its selection while the dialog is hidden, so the dialog opens again on
  // the tab that was last in front.
  ShowPage(ActivePage());
  loading_ = false;
}

// The reverse of FormShow: gathers the controls into a record without checking or storing
// anything. The startup box is missing from it because ButOKClick handles that one through the
// services. Disabled controls are read too, so the text of edtMultiLine is kept while chkMultiEnt
// is off.
OptionControls TfrmOption::ReadControls() const {
  OptionControls c;
  auto spinner = [this](int upDown) {
    return SpinnerValue{static_cast<std::int32_t>(SendMessageW(Item(upDown), UDM_GETPOS32, 0, 0))};
  };
  // CB_GETCURSEL gives -1 when no row is selected, and the value goes into the record as it is.
  auto choice = [this](int combo) { return static_cast<int>(SendMessageW(Item(combo), CB_GETCURSEL, 0, 0)); };
  c.chkAppIcon = Checked(chkAppIcon);
  c.ChkPaste = Checked(ChkPaste);
  // One button of a radio pair is enough, since the other is its opposite; the same holds for
  // optPopDspM and optUserFile.
  c.optPIns = Checked(optPIns);
  c.chkSaveText = Checked(chkSaveText);
  c.chkSaveGraphic = Checked(chkSaveGraphic);
  c.edtExText = PathText(Item(edtExText));
  c.edtExGraphic = PathText(Item(edtExGraphic));
  c.UpDownTCnt = spinner(UpDownTCnt);
  c.chkMultiEnt = Checked(chkMultiEnt);
  c.edtMultiLine = GetText(Item(edtMultiLine));
  c.EdtInyoS = GetText(Item(EdtInyoS));
  c.EdtInyoE = GetText(Item(EdtInyoE));
  c.chkSetCur = Checked(chkSetCur);
  c.chkPasteFormats = Checked(chkPasteFormats);
  c.UpDownGCnt = spinner(UpDownGCnt);
  c.ChkGraClip = Checked(ChkGraClip);
  c.UpDownJpg = spinner(UpDownJpg);
  c.UpDownMCnt = spinner(UpDownMCnt);
  c.UpDownMLen = spinner(UpDownMLen);
  c.optPopDspM = Checked(optPopDspM);
  c.optUserFile = Checked(optUserFile);
  c.lstUserFile = userFiles_;
  c.lstUserFileIndex = static_cast<int>(SendMessageW(Item(lstUserFile), LB_GETCURSEL, 0, 0));
  c.ChkRireAdd = Checked(ChkRireAdd);
  c.edtFile = GetText(Item(edtFile));
  c.cboExct = choice(cboExct);
  c.edtFold = PathText(Item(edtFold));
  c.chkOverFile = Checked(chkOverFile);
  c.chkWordSkip = Checked(chkWordSkip);
  c.cboActClick = choice(cboActClick);
  c.cboActDblClick = choice(cboActDblClick);
  c.edtDropFold = GetText(Item(edtDropFold));
  c.edtDropFile = GetText(Item(edtDropFile));
  return c;
}

// The controls are read once, and the same record is checked and then stored. If the check returns
// a message, the dialog stays open with everything as typed and the settings untouched.
void TfrmOption::ButOKClick() {
  const OptionControls controls = ReadControls();
  if (const auto message = CheckOptionControls(controls)) {
    MessageBoxText(hwnd(), *message, Application::Title(), MB_OK);
    return;
  }
  // First, as it is the one step the system may refuse: then nothing is stored.
  if (Checked(chkStartup) != startupShown_ && services_.setStartsWithWindows) {
    services_.setStartsWithWindows(Checked(chkStartup));
  }
  // The file name is joined on without a separator, so programFolder_ has to end with a backslash.
  StoreOptionControls(controls, programFolder_ + "Mirvane.txt", settings_);
  // Has to be set before ShowOptions picks it up after the modal run.
  result_ = true;
  EndModal();
  // Comes after the store, so that whatever the icon takes from the settings is already the new
  // value.
  if (services_.updateTrayIcon) services_.updateTrayIcon();
}

// There is nothing to undo: until OK the changes live in the controls and in userFiles_, and the
// next FormShow replaces both.
void TfrmOption::ButCanClick() { EndModal(); }

void TfrmOption::ButHelpClick() {
  const int page = ActivePage();
  // The tab control reports -1 when no tab is selected; the test keeps the index inside the seven
  // help contexts.
  if (page >= 0 && page < kPageCount) ShowHelpContext(hwnd(), kOptionHelpContexts[page]);
}

// Works out the names from the text as it stands in the edit, so the examples follow each
// keystroke before anything is stored.
void TfrmOption::edtFileChange() {
  const SaveExamples examples = SaveExamplesFor(GetText(Item(edtFile)));
  SetText(Item(lblDspFileT), examples.text);
  SetText(Item(lblDspFileB), examples.bitmap);
  SetText(Item(lblDspFileJ), examples.jpeg);
  SetText(Item(lblDspFileE), examples.metafile);
}

// Starts the chooser in the folder typed so far, or in the program folder when that one does not
// exist. A cancelled choice leaves the edit alone.
void TfrmOption::BBtnFoldClick() {
  std::string start = PathText(Item(edtFold));
  if (!FolderExists(start)) {
    start = programFolder_;
    // In Shift_JIS the byte of a backslash can also be the second half of a double-byte character,
    // as in 表 (95 5C). A plain test of the last byte would take such a name for one with a
    // separator and cut the character in two.
    if (sjis::EndsWithChar(start, '\\')) start.pop_back();
  }
  if (const auto folder = services_.chooseFolder(hwnd(), start)) SetText(Item(edtFold), *folder);
}

// Works from the dialog as it is now, not from the stored settings: the editor path and the file
// list may hold changes that OK has not yet confirmed. With the user file option on and no row
// selected there is no file to open, so the click does nothing.
void TfrmOption::ButEditClick() {
  std::string file;
  if (Checked(optCusFile)) {
    file = programFolder_ + "Mirvane.txt";
  } else {
    const int index = static_cast<int>(SendMessageW(Item(lstUserFile), LB_GETCURSEL, 0, 0));
    if (index < 0 || static_cast<std::size_t>(index) >= userFiles_.size()) return;
    file = userFiles_[static_cast<std::size_t>(index)];
  }
  services_.runEditor(PathText(Item(edtExText)), file);
}

void TfrmOption::ButCusAddClick() {
  // The limit is tested before the chooser opens, so the user is not asked to pick a file that
  // could not be added.
  if (userFiles_.size() >= static_cast<std::size_t>(kMaxUserFiles)) {
    MessageBoxText(hwnd(), kNoMoreUserFiles, Application::Title(), MB_OK);
    return;
  }
  const auto path = services_.openFile(hwnd(), "ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.TXT", "");
  if (!path) return;
  // The list box gets its row only when AddUserFile reports that the path went into userFiles_;
  // for any other result neither gains a row and the two stay in step.
  if (AddUserFile(userFiles_, *path) == AddUserFileResult::Added) {
    SendMessageW(Item(lstUserFile), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(*path).c_str()));
  }
}

void TfrmOption::ButCusDelClick() {
  const int index = static_cast<int>(SendMessageW(Item(lstUserFile), LB_GETCURSEL, 0, 0));
  // LB_GETCURSEL gives -1 without a selection; the test has to come before the cast, which would
  // turn -1 into a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= userFiles_.size()) return;
  userFiles_.erase(userFiles_.begin() + index);
  SendMessageW(Item(lstUserFile), LB_DELETESTRING, index, 0);
}

// Picking a file implies the user file option. CheckRadioButton sends no click, so optCusFileClick
// does not run and the row just picked stays selected.
void TfrmOption::lstUserFileClick() { CheckRadioButton(hwnd(), optCusFile, optUserFile, optUserFile); }

// The counterpart of lstUserFileClick: going back to the standard file drops the selected row.
// LB_SETCURSEL raises no LBN_SELCHANGE, so the two handlers cannot set each other off.
void TfrmOption::optCusFileClick() {
  SendMessageW(Item(lstUserFile), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

// Shared by both editor fields. The present path is handed to the chooser, and the field changes
// only if a file was picked.
void TfrmOption::ChooseExecutable(int edit) {
  if (const auto path = services_.openFile(hwnd(), "実行ﾌｧｲﾙ (*.exe)|*.exe", PathText(Item(edit)))) {
    SetText(Item(edit), *path);
  }
}

void TfrmOption::butExTextClick() { ChooseExecutable(edtExText); }
void TfrmOption::butExGraphicClick() { ChooseExecutable(edtExGraphic); }

void TfrmOption::chkMultiEntClick() { EnableWindow(Item(edtMultiLine), Checked(chkMultiEnt)); }

// Example for a limit of 8 bytes: five double-byte characters are 5 units and pass the control's
// own limit, but take 10 bytes, so four are kept. SetText raises EN_CHANGE again and this method
// is entered a second time; the text now fits, and the early return ends the chain.
void TfrmOption::KeepWithinBytes(int edit, std::size_t maxBytes) {
  const std::string text = GetText(Item(edit));
  if (text.size() <= maxBytes) return;
  SetText(Item(edit), sjis::CutWhole(text, maxBytes));
  SendMessageW(Item(edit), EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

// A notification code has a meaning only for its class of control, so the list box is dealt with
// and left before the button codes are looked at. Check boxes and radio buttons without a case
// need none: they switch themselves and are read by ReadControls on OK.
void TfrmOption::OnCommand(int id, int code, HWND) {
  if (code == EN_CHANGE) {
    if (loading_) return;
    for (const auto& edit : kLimitedEdits) {
      if (edit.id == id) KeepWithinBytes(id, edit.maxBytes);
    }
    // Comes after the loop so that the examples are made from the name as cut, not as typed.
    if (id == edtFile) edtFileChange();
    return;
  }
  if (id == lstUserFile) {
    if (code == LBN_SELCHANGE) lstUserFileClick();
    return;
  }
  if (code != BN_CLICKED) return;
  switch (id) {
    case ButOK:
      ButOKClick();
      break;
    case ButCan:
      ButCanClick();
      break;
    case ButHelp:
      ButHelpClick();
      break;
    case BBtnFold:
      BBtnFoldClick();
      break;
    case ButEdit:
      ButEditClick();
      break;
    case ButCusAdd:
      ButCusAddClick();
      break;
    case ButCusDel:
      ButCusDelClick();
      break;
    case optCusFile:
      optCusFileClick();
      break;
    case butExText:
      butExTextClick();
      break;
    case butExGraphic:
      butExGraphicClick();
      break;
    case chkMultiEnt:
      chkMultiEntClick();
      break;
  }
}

// The tab control may paint its pages in a colour of its own (a theme's), and
// the controls on them, children of the dialog, would stand out in the dialog's
// colour: they take the colour the tab actually paints.
void TfrmOption::MatchPageColour() {
  HWND tab = Item(PageOption);
  RECT client{};
  GetClientRect(tab, &client);
  RECT page = client;
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made compatible with the screen and not with the memory DC, which starts out with a monochrome
  // bitmap and would pass that format on. The minimum of 1 keeps a usable size while the tab has
  // no area.
  UniqueBitmap bitmap(
      CreateCompatibleBitmap(screen, std::max(1L, client.right), std::max(1L, client.bottom)));
  ReleaseDC(nullptr, screen);
  // The fallback if the bitmap or the DC cannot be made or the pixel cannot be read. The bitmap is
  // filled with the same colour first, so a tab that paints no background gives this result too.
  COLORREF colour = GetSysColor(COLOR_BTNFACE);
  if (dc && bitmap) {
    const HGDIOBJ old = SelectObject(dc, bitmap.get());
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SendMessageW(tab, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    // Samples just inside the lower left corner of the page, away from the tabs and the border. If
    // the page runs from 4 to 396 across and 24 to 296 down, the pixel read is (6, 294).
    const COLORREF painted = GetPixel(dc, page.left + 2, page.bottom - 2);
    if (painted != CLR_INVALID) colour = painted;
    // The old bitmap has to go back in before the clean-up, as a bitmap cannot be deleted while it
    // is selected into a DC.
    SelectObject(dc, old);
  }
  if (dc) DeleteDC(dc);
  pageBrush_.reset(CreateSolidBrush(colour));
}

LRESULT TfrmOption::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if ((msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN) && pageBrush_) {
    HWND control = reinterpret_cast<HWND>(lp);
    // Read-only and disabled edits ask for their colour with WM_CTLCOLORSTATIC as well, so the
    // message alone does not tell a label from an edit; the class name does.
    wchar_t name[16]{};
    GetClassNameW(control, name, 16);
    // A read-only edit keeps the grey that tells it cannot be typed into.
    if (PageOf(GetDlgCtrlID(control)) >= 0 && _wcsicmp(name, L"Edit") != 0) {
      LOGBRUSH brush{};
      // The colour is read back out of the brush, so the background behind the text and the area
      // around it cannot differ. The system paints with the returned brush after this method ends,
      // which is why it is a member and not a local.
      GetObjectW(pageBrush_.get(), sizeof brush, &brush);
      SetBkColor(reinterpret_cast<HDC>(wp), brush.lbColor);
      return reinterpret_cast<LRESULT>(pageBrush_.get());
    }
  }
  // A themed group box paints the band behind its caption with its parent's
  // background, asked for with these two messages; the dialog's own colour would
  // stand out as a bar across the page, so the page's part is the page colour.
  if ((msg == WM_ERASEBKGND || msg == WM_PRINTCLIENT) && pageBrush_) {
    // The base class paints first and the page rectangle goes over it; the other way round the
    // dialog's background would cover the page colour again. Both messages carry the DC in wp.
    const LRESULT result = Dialog::HandleMessage(msg, wp, lp);
    HWND tab = Item(PageOption);
    RECT page{};
    GetClientRect(tab, &page);
    SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
    // TCM_ADJUSTRECT answered in the tab's client coordinates, but the DC is the dialog's. Passing
    // 2 converts the rectangle as its two corner points.
    MapWindowPoints(tab, hwnd(), reinterpret_cast<POINT*>(&page), 2);
    FillRect(reinterpret_cast<HDC>(wp), &page, pageBrush_.get());
    return msg == WM_ERASEBKGND ? TRUE : result;
  }
  if (msg == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lp);
    // TCN_SELCHANGE arrives after the selection has moved, so ActivePage already gives the new
    // tab.
    if (header->idFrom == PageOption && header->code == TCN_SELCHANGE) {
      ShowPage(ActivePage());
      return 0;
    }
  }
  return Dialog::HandleMessage(msg, wp, lp);
}

// Layout: every tab's controls share one column inside the tab control; the
// column is as wide as the widest row any tab needs, measured in the dialog font.

void TfrmOption::Check(int id, int x, int width) {
  const int extra = MulDiv(GetSystemMetrics(SM_CXMENUCHECK), static_cast<int>(Dpi()), 96) + Scale(10);
  const int need = TextWidth(GetText(Item(id))) + extra;
  Place(id, x, y_, std::max(width, need), checkHeight_);
  // need_ is the widest row so far, counted from the left edge of the column and not from x, so
  // that indented rows are measured in full. A box that needs 300 and starts 20 in from the column
  // raises it to 320.
  need_ = std::max(need_, x + need - columnLeft_);
  Row(checkHeight_);
}

void TfrmOption::LabelAndControl(int label, int control, int x, int labelWidth, int controlWidth,
                                 int height) {
  // Centres the label on its control: with a row height of 24 and a text line of 16 it sits 4
  // lower than the control.
  Place(label, x, y_ + (height - LineHeight()) / 2, labelWidth, LineHeight());
  const int controlX = x + labelWidth + Scale(6);
  wchar_t name[16]{};
  GetClassNameW(Item(control), name, 16);
  // A drop-down list's window reaches down over its open list.
  const bool combo = _wcsicmp(name, L"ComboBox") == 0;
  // The extra height is room for the open list only; Row below is given the plain height, so the
  // next row follows directly under the closed box.
  Place(control, controlX, y_, controlWidth, combo ? height + Scale(160) : height);
  need_ = std::max(need_, controlX + controlWidth - columnLeft_);
  Row(height);
}

// A suffix of 0 means there is no unit text after the number. The up-down is placed against the
// edit by hand, and right grows with each part so that need_ covers the whole row.
void TfrmOption::Spinner(int label, int edit, int upDown, int suffix, int x, int labelWidth) {
  const int editX = x + labelWidth + Scale(6);
  const int editWidth = TextWidth("0000") + Scale(10);
  const int upDownWidth = Scale(17);
  Place(label, x, y_ + (editHeight_ - LineHeight()) / 2, labelWidth, LineHeight());
  Place(edit, editX, y_, editWidth, editHeight_);
  Place(upDown, editX + editWidth, y_, upDownWidth, editHeight_);
  int right = editX + editWidth + upDownWidth;
  if (suffix) {
    const int suffixWidth = TextWidth(GetText(Item(suffix))) + Scale(2);
    Place(suffix, right + Scale(6), y_ + (editHeight_ - LineHeight()) / 2, suffixWidth, LineHeight());
    right += Scale(6) + suffixWidth;
  }
  need_ = std::max(need_, right - columnLeft_);
  Row(editHeight_);
}

// Returns the top edge of the box and moves y_ below its caption. The rows follow, then GroupEnd
// with this same top, because the height of the box is known only once its rows are placed.
int TfrmOption::GroupStart() {
  const int top = y_;
  y_ += LineHeight() + Scale(4);
  return top;
}

// Example at 96 dpi with a line of 16: a group starting at 100 has its first row at 120. If its
// rows leave y_ at 170, the box runs from 100 to 172, a height of 72, and the next item starts at
// 178.
void TfrmOption::GroupEnd(int id, int top, int x, int width) {
  y_ += Scale(2);
  Place(id, x, top, width, y_ - top);
  need_ = std::max(need_, x + TextWidth(GetText(Item(id))) + Scale(24) - columnLeft_);
  y_ += rowGap_;
}

// Places one page, starting at the y_ that Layout has set, and returns the y_ below it; the width
// the page would like comes back through need_. Layout calls it twice per page, so it may only
// measure and place, not create or add anything.
int TfrmOption::PageLayout(int page, int x, int width) {
  const int inset = Scale(12);
  const int inner = x + inset;
  const int innerWidth = width - 2 * inset;
  const int checkExtra = MulDiv(GetSystemMetrics(SM_CXMENUCHECK), static_cast<int>(Dpi()), 96) + Scale(10);
  const int buttonHeight = std::max(Scale(25), LineHeight() + Scale(10));
  auto textWidth = [this](int id) { return TextWidth(GetText(Item(id))) + Scale(2); };
  // One label width for several rows, so that the controls behind the labels line up.
  auto widest = [&](std::initializer_list<int> ids) {
    int w = 0;
    for (int id : ids) w = std::max(w, textWidth(id));
    return w;
  };
  // Sets two buttons side by side, each as wide as its own caption; it serves the pair of save
  // check boxes as well as radio buttons.
  auto radioPair = [&](int first, int second, int left) {
    const int w1 = textWidth(first) + checkExtra;
    const int w2 = textWidth(second) + checkExtra;
    Place(first, left, y_, w1, checkHeight_);
    Place(second, left + w1 + Scale(16), y_, w2, checkHeight_);
    need_ = std::max(need_, left + w1 + Scale(16) + w2 - columnLeft_);
    Row(checkHeight_);
  };
  auto comboWidth = [&](auto names) {
    int w = 0;
    for (const char* name : names) w = std::max(w, TextWidth(name));
    return w + Scale(34);
  };
  const int minEdit = Scale(140);

  switch (page) {
    case 0: {
      Check(chkAppIcon, x, width);
      Check(chkStartup, x, width);
      Check(ChkPaste, x, width);
      radioPair(OptPV, optPIns, x + Scale(20));
      int top = GroupStart();
      radioPair(chkSaveText, chkSaveGraphic, inner);
      GroupEnd(grpSave, top, x, width);
      top = GroupStart();
      const int labelWidth = widest({lblExText, lblExGraphic});
      const int buttonWidth = TextWidth("... ") + Scale(16);
      for (const auto& [label, edit, button] : {std::array{lblExText, edtExText, butExText},
                                                std::array{lblExGraphic, edtExGraphic, butExGraphic}}) {
        // The edit takes what the row has left, but not less than minEdit. With 376 inside the
        // group, a label of 70 and a button of 30, that is 376 - 70 - 6 - 30 - 4 = 266 at 96 dpi.
        // When the minimum wins, the row is wider than the column and need_ makes Layout widen it.
        const int editWidth = std::max(minEdit, innerWidth - labelWidth - Scale(6) - buttonWidth - Scale(4));
        // Kept because LabelAndControl moves y_ to the next row, while the button still belongs on
        // this one.
        const int rowTop = y_;
        LabelAndControl(label, edit, inner, labelWidth, editWidth, editHeight_);
        const int buttonX = inner + labelWidth + Scale(6) + editWidth + Scale(4);
        Place(button, buttonX, rowTop, buttonWidth, editHeight_);
        need_ = std::max(need_, buttonX + buttonWidth + inset - columnLeft_);
      }
      GroupEnd(grpEditor, top, x, width);
      break;
    }
    case 1: {
      Spinner(lblTCnt, edtTCnt, UpDownTCnt, 0, x, textWidth(lblTCnt));
      Check(chkMultiEnt, x, width);
      const int indent = x + Scale(20);
      const int labelWidth = textWidth(lblMultiLine);
      LabelAndControl(lblMultiLine, edtMultiLine, indent, labelWidth,
                      std::max(minEdit, x + width - indent - labelWidth - Scale(6)), editHeight_);
      const int top = GroupStart();
      const int quoteLabel = widest({lblInyoS, lblInyoE});
      const int quoteEdit = std::max(minEdit, innerWidth - quoteLabel - Scale(6));
      LabelAndControl(lblInyoS, EdtInyoS, inner, quoteLabel, quoteEdit, editHeight_);
      LabelAndControl(lblInyoE, EdtInyoE, inner, quoteLabel, quoteEdit, editHeight_);
      need_ = std::max(need_, inner + quoteLabel + Scale(6) + quoteEdit + inset - columnLeft_);
      GroupEnd(grpInyo, top, x, width);
      Check(chkSetCur, x, width);
      Check(chkPasteFormats, x, width);
      break;
    }
    case 2: {
      Spinner(lblGCnt, edtGCnt, UpDownGCnt, 0, x, textWidth(lblGCnt));
      Check(ChkGraClip, x, width);
      const int top = GroupStart();
      Spinner(lblJpg, edtJpg, UpDownJpg, lblJpgPercent, inner, textWidth(lblJpg));
      // Spinner measures only as far as its suffix; the inset adds the room between the row and
      // the right edge of the group box.
      need_ += inset;
      GroupEnd(grpJpg, top, x, width);
      break;
    }
    case 3: {
      const int labelWidth = widest({lblMCnt, lblMLen});
      Spinner(lblMCnt, edtMCnt, UpDownMCnt, 0, x, labelWidth);
      Spinner(lblMLen, edtMLen, UpDownMLen, lblMLenBytes, x, labelWidth);
      const int top = GroupStart();
      radioPair(optPopDspC, optPopDspM, inner);
      GroupEnd(grpPopDsp, top, x, width);
      break;
    }
    case 4: {
      const int top = GroupStart();
      Check(optCusFile, inner, innerWidth);
      Check(optUserFile, inner, innerWidth);
      const int buttonWidth = std::max(Scale(75), widest({ButCusAdd, ButCusDel}) + Scale(20));
      const int listX = inner + Scale(18);
      const int itemHeight = static_cast<int>(SendMessageW(Item(lstUserFile), LB_GETITEMHEIGHT, 0, 0));
      // Tall enough for three rows of text or for the two buttons beside it, whichever is more.
      // With rows of 16 and buttons of 26 that is 54 against 58, so 58.
      const int listHeight = std::max(3 * itemHeight + Scale(6), 2 * buttonHeight + Scale(6));
      const int listWidth = std::max(Scale(200), x + width - inset - buttonWidth - Scale(8) - listX);
      Place(lstUserFile, listX, y_, listWidth, listHeight);
      const int buttonX = listX + listWidth + Scale(8);
      Place(ButCusAdd, buttonX, y_, buttonWidth, buttonHeight);
      Place(ButCusDel, buttonX, y_ + buttonHeight + Scale(6), buttonWidth, buttonHeight);
      need_ = std::max(need_, buttonX + buttonWidth + inset - columnLeft_);
      Row(listHeight);
      GroupEnd(grpCusFile, top, x, width);
      Check(ChkRireAdd, x, width);
      const int editWidth = textWidth(ButEdit) + Scale(20);
      Place(ButEdit, x, y_, editWidth, buttonHeight);
      need_ = std::max(need_, x + editWidth - columnLeft_);
      Row(buttonHeight);
      break;
    }
    case 5: {
      const int top = GroupStart();
      const int labelWidth = widest({lblFile, lblExct, lblFold, lblDspFile});
      const int controlX = inner + labelWidth + Scale(6);
      const int fileWidth = TextWidth("WWWWWWWW") + Scale(10);
      const int exWidth = textWidth(lblFileEx);
      // Placed before its row mates because LabelAndControl moves y_ on; the folder button further
      // down comes first for the same reason.
      Place(lblFileEx, controlX + fileWidth + Scale(6), y_ + (editHeight_ - LineHeight()) / 2, exWidth,
            LineHeight());
      LabelAndControl(lblFile, edtFile, inner, labelWidth, fileWidth, editHeight_);
      need_ = std::max(need_, controlX + fileWidth + Scale(6) + exWidth + inset - columnLeft_);
      LabelAndControl(lblExct, cboExct, inner, labelWidth, comboWidth(kBmpFormatNames), editHeight_);
      const int folderButton = editHeight_ + Scale(4);
      const int foldWidth = std::max(minEdit, x + width - inset - controlX - Scale(4) - folderButton);
      Place(BBtnFold, controlX + foldWidth + Scale(4), y_, folderButton, editHeight_);
      LabelAndControl(lblFold, edtFold, inner, labelWidth, foldWidth, editHeight_);
      need_ = std::max(need_, controlX + foldWidth + Scale(4) + folderButton + inset - columnLeft_);
      // The examples: the longest name the edit takes, in the widest letters.
      const std::string longest = "WWWWWWWW";
      // The label shows different texts as the user types, so its width is measured from the
      // longest ones and not from the present one; the layout does not run again on each
      // keystroke.
      const int textExample =
          std::max(TextWidth("保存ダイアログを表示"), TextWidth(longest + "001.txt")) + Scale(4);
      const int bitmapExample = TextWidth(longest + "001.bmp    or") + Scale(4);
      const int jpegExample = TextWidth(longest + "001.jpg") + Scale(4);
      const int line = LineHeight();
      Place(lblDspFile, inner, y_, labelWidth, line);
      Place(lblDspFileT, controlX, y_, textExample, line);
      y_ += line + Scale(2);
      Place(lblDspFileB, controlX, y_, bitmapExample, line);
      Place(lblDspFileJ, controlX + bitmapExample + Scale(4), y_, jpegExample, line);
      need_ = std::max(need_, controlX + bitmapExample + Scale(4) + jpegExample + inset - columnLeft_);
      y_ += line + Scale(2);
      Place(lblDspFileE, controlX, y_, jpegExample, line);
      Row(line);
      Check(chkOverFile, inner, innerWidth);
      GroupEnd(grpAuto, top, x, width);
      break;
    }
    case 6: {
      int top = GroupStart();
      Check(chkWordSkip, inner, innerWidth);
      GroupEnd(grpWord, top, x, width);
      top = GroupStart();
      const int actionLabel = widest({lblActClick, lblActDblClick});
      LabelAndControl(lblActClick, cboActClick, inner, actionLabel, comboWidth(kTrayActionNames),
                      editHeight_);
      LabelAndControl(lblActDblClick, cboActDblClick, inner, actionLabel, comboWidth(kTrayActionNames),
                      editHeight_);
      need_ += inset;
      GroupEnd(grpAct, top, x, width);
      top = GroupStart();
      const int dropLabel = widest({lblDropFold, lblDropFile});
      const int dropEdit = std::max(minEdit, innerWidth - dropLabel - Scale(6));
      LabelAndControl(lblDropFold, edtDropFold, inner, dropLabel, dropEdit, editHeight_);
      LabelAndControl(lblDropFile, edtDropFile, inner, dropLabel, dropEdit, editHeight_);
      need_ += inset;
      GroupEnd(grpDrop, top, x, width);
      break;
    }
  }
  return y_;
}

SIZE TfrmOption::Layout() {
  const int margin = Scale(10);
  const int pad = Scale(10);
  editHeight_ = LineHeight() + Scale(8);
  checkHeight_ = std::max(Scale(17), LineHeight() + Scale(4));
  rowGap_ = Scale(6);

  // Where the tab control's pages begin inside it, for the current font.
  HWND tab = Item(PageOption);
  // A trial size, used only to ask the tab control how much its frame and tabs take on each side.
  // If the page then starts at 14 with a margin of 10, insetLeft is 4. The final size is set after
  // the pages have been measured.
  Place(PageOption, margin, margin, Scale(400), Scale(300));
  RECT page{margin, margin, margin + Scale(400), margin + Scale(300)};
  SendMessageW(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&page));
  const int insetLeft = page.left - margin;
  const int insetTop = page.top - margin;
  const int insetRight = margin + Scale(400) - page.right;
  const int insetBottom = margin + Scale(300) - page.bottom;

  const int x = page.left + pad;
  const int top = page.top + pad;
  columnLeft_ = x;
  // The tab captions must fit in one row of tabs as well.
  int tabsWidth = 0;
  for (const char* name : kPageNames) tabsWidth += TextWidth(name) + Scale(16);
  // Turns the width of the tab strip into a column width by taking off what surrounds the column.
  // With tabs of 500, insets of 4 and 4 and a pad of 10, the column needs 500 - 8 - 20 = 472.
  int width = std::max(Scale(400), tabsWidth - insetLeft - insetRight - 2 * pad);
  int height = 0;
  // The first pass finds the widest row of any page, the second places everything again at that
  // width, since edits, lists and group boxes stretch with the column. If the column starts at 472
  // and one page needs 520, the second pass runs at 520. The height is reset so that it comes from
  // the final pass.
  for (int pass = 0; pass < 2; ++pass) {
    int needed = 0;
    height = 0;
    for (int p = 0; p < kPageCount; ++p) {
      // The pages lie on top of each other, so each starts again at the same top with its own
      // measure of width.
      y_ = top;
      need_ = 0;
      height = std::max(height, PageLayout(p, x, width) - top);
      needed = std::max(needed, need_);
    }
    width = std::max(width, needed);
  }
  const int tabWidth = insetLeft + 2 * pad + width + insetRight;
  const int tabHeight = insetTop + pad + height + insetBottom;
  Place(PageOption, margin, margin, tabWidth, tabHeight);

  int buttonWidth = Scale(80);
  // The same captions as in Create, and all three buttons share the widest; a caption changed
  // there has to be changed here too.
  for (const char* caption : {"ﾍﾙﾌﾟ(&H)", "&OK", "ｷｬﾝｾﾙ"}) {
    buttonWidth = std::max(buttonWidth, TextWidth(caption) + Scale(20));
  }
  const int buttonHeight = std::max(Scale(25), LineHeight() + Scale(10));
  const int gap = Scale(8);
  // Has to follow the final placing of the tab control, because it paints the tab at its present
  // size to find the colour.
  MatchPageColour();
  const int buttonY = margin + tabHeight + gap;
  const int right = margin + tabWidth;
  Place(ButHelp, margin, buttonY, buttonWidth, buttonHeight);
  Place(ButOK, right - 2 * buttonWidth - gap, buttonY, buttonWidth, buttonHeight);
  Place(ButCan, right - buttonWidth, buttonY, buttonWidth, buttonHeight);
  return SIZE{right + margin, buttonY + buttonHeight + margin};
}

}  // namespace mirvane::win
