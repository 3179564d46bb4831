// The main tool bar: its buttons from one table, their hints and states, and the drop-down menus.
#include "app/main_tool_bar.h"

#include "app/main_window_ids.h"
#include "res/resource.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/text.h"
#include "ui/tool_bar.h"

namespace mirvane::win {

namespace {

// TBarMain: dividers after the on-top, delete, editor, down and settings buttons.
constexpr ToolButtonSpec kMainButtons[] = {
    {kToMainTop, 0, BTNS_CHECK, "常に手前に表示する"},
    {0, -1, BTNS_SEP, nullptr},
    {kToMainSave, 1, BTNS_BUTTON, "名前を付けてﾌｧｲﾙに保存(Ctrl+S)"},
    {kToMainDel, 2, BTNS_BUTTON, "行の削除(Del)"},
    {0, -1, BTNS_SEP, nullptr},
    {kToMainEdit, 3, BTNS_BUTTON, "編集/全体表示(F2)"},
    {kToMainExUp, 4, BTNS_BUTTON, "エディタの起動(F5)"},
    {0, -1, BTNS_SEP, nullptr},
    {kToMainUp, 5, BTNS_BUTTON, "上に移動する(Ctrl+Up)"},
    {kToMainDown, 6, BTNS_BUTTON, "下に移動する(Ctrl+Down)"},
    {0, -1, BTNS_SEP, nullptr},
    {kToMainOpt, 7, BTNS_BUTTON | BTNS_DROPDOWN, "設定"},
    {0, -1, BTNS_SEP, nullptr},
    {kToMainHelp, 8, BTNS_BUTTON | BTNS_DROPDOWN, "ヘルプ情報"},
};

// The search button shows its word, after the others; the table serves its hint.
constexpr ToolButtonSpec kSearchButton[] = {{kToMainSearch, 0, BTNS_BUTTON, "検索(F3)"}};

// Made without caption, position or size; the rebar and the band settings in Create determine the
// layout.
HWND CreateChild(const wchar_t* cls, DWORD style, DWORD exStyle, HWND parent, int id) {
  return CreateWindowExW(exStyle, cls, L"", WS_CHILD | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Application::Instance(), nullptr);
}

}  // namespace

// The order matters: the rebar comes first as parent of both tool bars, and the buttons must be
// complete before the bar is measured for its band.
void MainToolBar::Create(HWND parent) {
  parent_ = parent;
  rebar_ = CreateChild(
      REBARCLASSNAMEW,
      WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT | RBS_BANDBORDERS | CCS_NODIVIDER,
      WS_EX_TOOLWINDOW, parent, kIdRebar);
  toolBar_ = CreateChild(
      TOOLBARCLASSNAMEW,
      WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN, 0,
      rebar_, kIdToolBar);
  toolImages_ = SetUpToolBar(toolBar_, kMainButtons, IDB_TOOLBAR16, IDB_TOOLBAR24);
  // Mixed buttons: only the search button shows a text, beside no image.
  SetWindowLongW(toolBar_, GWL_STYLE, GetWindowLongW(toolBar_, GWL_STYLE) | TBSTYLE_LIST);
  // TBSTYLE_EX_DRAWDDARROWS gives the drop-down buttons a separate arrow, so a click on the arrow
  // can be told from one on the button.
  SendMessageW(toolBar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS | TBSTYLE_EX_MIXEDBUTTONS);
  const std::wstring searchText = Wide("検索");
  TBBUTTON search[2] = {};
  // For a separator, iBitmap is its width in pixels, not an image index.
  search[0].iBitmap = ScaleForDpi(6, DpiOf(toolBar_));
  search[0].fsStyle = BTNS_SEP;
  search[1].iBitmap = I_IMAGENONE;
  search[1].idCommand = kToMainSearch;
  search[1].fsState = TBSTATE_ENABLED;
  search[1].fsStyle = BTNS_BUTTON | BTNS_SHOWTEXT | BTNS_AUTOSIZE;
  // Points into searchText, which therefore has to live until TB_ADDBUTTONSW has been sent.
  search[1].iString = reinterpret_cast<INT_PTR>(searchText.c_str());
  SendMessageW(toolBar_, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(search));
  // The list style would size every button for a text: the image buttons keep their own size.
  const UINT dpi = DpiOf(toolBar_);
  // The larger images start at 144 DPI, which is 150% scaling. At 96 DPI the button becomes 24
  // wide and 16 + 6 = 22 high.
  const int image = dpi >= 144 ? 24 : 16;
  SendMessageW(toolBar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(ScaleForDpi(24, dpi), image + ScaleForDpi(6, dpi)));
  SIZE ideal{};
  // Asked only now, with every button added and sized. Should it yield no width, the band falls
  // back to 400 below.
  SendMessageW(toolBar_, TB_GETIDEALSIZE, FALSE, reinterpret_cast<LPARAM>(&ideal));
  const DWORD buttonSize = static_cast<DWORD>(SendMessageW(toolBar_, TB_GETBUTTONSIZE, 0, 0));

  REBARBANDINFOW band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE | RBBIM_IDEALSIZE;
  band.fStyle = RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS;
  band.hwndChild = toolBar_;
  band.cxMinChild = 0;
  // TB_GETBUTTONSIZE packs the height into the high word.
  band.cyMinChild = HIWORD(buttonSize);
  band.cx = ideal.cx > 0 ? ideal.cx : 400;
  band.cxIdeal = band.cx;
  // Index -1 appends, so the main bar becomes band 0, the one IdealWidth asks about, and the edit
  // bar band 1.
  SendMessageW(rebar_, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));

  // The edit tool bar has its band from the start and stays hidden until edit mode needs it.
  toolBarEdit_ =
      CreateChild(TOOLBARCLASSNAMEW, TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN, 0,
                  rebar_, kIdToolBarEdit);
  // The structure is used again as filled above, so the edit band starts with the main band's
  // width and height and differs only in its child and the hidden style.
  band.hwndChild = toolBarEdit_;
  band.fStyle |= RBBS_HIDDEN;
  SendMessageW(rebar_, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));

  optMenu_.reset(CreatePopupMenu());
  // The text after the tab character is only shown, at the menu's right side; it does not make the
  // key work.
  AppendMenuW(optMenu_.get(), MF_STRING, kMnuOptFont, Wide("フォントの設定...\tCtrl+F").c_str());
  AppendMenuW(optMenu_.get(), MF_STRING, kMnuOptHotKey, Wide("ホットキーの設定....").c_str());
  AppendMenuW(optMenu_.get(), MF_STRING, kMnuOptOption, Wide("オプション...").c_str());
  AppendMenuW(optMenu_.get(), MF_STRING, kMnuOptExclude, Wide("除外するアプリケーション...").c_str());
  helpMenu_.reset(CreatePopupMenu());
  AppendMenuW(helpMenu_.get(), MF_STRING, kMnuHpHelp, Wide("ヘルプの目次\tF1").c_str());
  AppendMenuW(helpMenu_.get(), MF_STRING, kMnuHpAbout, Wide("バージョン情報...").c_str());
}

// The WM_SIZE makes the rebar lay itself out to its parent's present width first. Its bands may
// wrap into more rows then, so a height read without it could be stale.
int MainToolBar::Height() const {
  SendMessageW(rebar_, WM_SIZE, 0, 0);
  RECT rb;
  GetWindowRect(rebar_, &rb);
  return rb.bottom - rb.top;
}

// The width at which all main buttons fit: the tool bar's own ideal plus what band 0 adds on the
// left and right for gripper and edges.
int MainToolBar::IdealWidth() const {
  SIZE ideal{};
  SendMessageW(toolBar_, TB_GETIDEALSIZE, FALSE, reinterpret_cast<LPARAM>(&ideal));
  RECT borders{};
  SendMessageW(rebar_, RB_GETBANDBORDERS, 0, reinterpret_cast<LPARAM>(&borders));
  return ideal.cx + borders.left + borders.right;
}

// The button's check state is the only record this class consults; no separate flag has to be kept
// in step.
bool MainToolBar::OnTop() const { return SendMessageW(toolBar_, TB_ISBUTTONCHECKED, kToMainTop, 0) != 0; }

// Sets the look of the button and no more: TB_CHECKBUTTON sends no command, so the window's own
// on-top state is not changed here.
void MainToolBar::SetOnTop(bool onTop) {
  SendMessageW(toolBar_, TB_CHECKBUTTON, kToMainTop, MAKELPARAM(onTop, 0));
}

void MainToolBar::EnableButton(int id, bool enabled) {
  SendMessageW(toolBar_, TB_ENABLEBUTTON, static_cast<WPARAM>(id), MAKELPARAM(enabled, 0));
}

bool MainToolBar::ButtonEnabled(int id) const {
  return SendMessageW(toolBar_, TB_ISBUTTONENABLED, static_cast<WPARAM>(id), 0) != 0;
}

// The second table is tried only if the first does not know the button. hint_ is a member, so a
// text placed there outlasts this call.
bool MainToolBar::GetHint(NMTTDISPINFOW* info) {
  return ToolButtonHint(kMainButtons, info, hint_) || ToolButtonHint(kSearchButton, info, hint_);
}

void MainToolBar::ShowDropDown(int id) {
  // Any id other than kToMainOpt opens the help menu, so a third drop-down button would need its
  // own case here.
  ShowButtonMenu(toolBar_, id, id == kToMainOpt ? optMenu_.get() : helpMenu_.get(), parent_);
}

}  // namespace mirvane::win
