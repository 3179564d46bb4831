// The main window's controls and their layout: tool bar, tabs and lists, the check strip, splitter and
// previews.
#include <windows.h>
#include <commctrl.h>
#include <imm.h>
#include <windowsx.h>

#include <algorithm>

#include "app/application.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/preview_pane.h"
#include "res/resource.h"
#include "ui/dpi.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

constexpr int kPanCheckHeight = 18;
constexpr int kSplitterHeight = 4;
constexpr int kMinPanMainHeight = 50;

struct ToolButtonSpec {
  int id;
  int image;  // index in the strip, or -1 for a divider
  BYTE style;
  const char* hint;
};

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

HWND CreateChild(const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle, HWND parent, int id) {
  return CreateWindowExW(exStyle, cls, text, WS_CHILD | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), Application::Instance(), nullptr);
}

}  // namespace

int TfrmMirva::Scale(int px) const { return ScaleForDpi(px, DpiOf(hwnd())); }

void TfrmMirva::CreateControls() {
  uiFont_.reset(CreateMessageFont(DpiOf(hwnd())));
  menuBrush_.reset(CreateSolidBrush(GetSysColor(COLOR_MENU)));
  CreateToolBar();
  CreateMenus();

  tab_ = CreateChild(WC_TABCONTROLW, L"", WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, 0, hwnd(), kIdTab);
  const char* tabs[] = {"クリップテキスト", "保存テキスト", "クリップグラフィック"};
  for (int i = 0; i < 3; ++i) {
    std::wstring text = Wide(tabs[i]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    TabCtrl_InsertItem(tab_, i, &item);
  }
  const DWORD listStyle = WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  lists_[0] = CreateChild(L"LISTBOX", L"", WS_VISIBLE | listStyle | LBS_EXTENDEDSEL, WS_EX_CLIENTEDGE, hwnd(),
                          kIdLstClip);
  lists_[1] = CreateChild(L"LISTBOX", L"", listStyle | LBS_EXTENDEDSEL, WS_EX_CLIENTEDGE, hwnd(), kIdLstText);
  lists_[2] = CreateChild(L"LISTBOX", L"", listStyle, WS_EX_CLIENTEDGE, hwnd(), kIdLstGraphic);

  chkInyo_ = CreateChild(L"BUTTON", Wide("引用記号付きで貼り付け(&I)").c_str(),
                         WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, hwnd(), kIdChkInyo);
  sbar_ = CreateChild(STATUSCLASSNAMEW, L"", CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0, hwnd(),
                      kIdSBar);

  memo_ = CreateChild(L"EDIT", L"",
                      WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY |
                          ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL,
                      WS_EX_CLIENTEDGE, hwnd(), kIdMemo);
  SendMessageW(memo_, EM_SETLIMITTEXT, 0, 0);
  preview_ = std::make_unique<PreviewPane>();
  preview_->Create(hwnd(), kIdGraPreview);
  preview_->onImageClick = [this] {
    if (!FEditMode) SBarClick();
  };
  preview_->isPictureKept = [this](const Picture* picture) {
    for (int i = 0; i < graphicItems_.Count(); ++i) {
      if (&graphicItems_.Record(i).Picture == picture) return true;
    }
    return false;
  };

  for (HWND h : {tab_, chkInyo_, sbar_})
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(uiFont_.get()), FALSE);
  ApplyListFont();
}

void TfrmMirva::CreateToolBar() {
  rebar_ = CreateChild(
      REBARCLASSNAMEW, L"",
      WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_VARHEIGHT | RBS_BANDBORDERS | CCS_NODIVIDER,
      WS_EX_TOOLWINDOW, hwnd(), kIdRebar);
  toolBar_ = CreateChild(
      TOOLBARCLASSNAMEW, L"",
      WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN, 0,
      rebar_, kIdToolBar);
  SendMessageW(toolBar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(toolBar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);

  // Images drawn for 16 and 24 pixels: the larger strip serves high DPI.
  const bool large = DpiOf(hwnd()) >= 144;
  const int size = large ? 24 : 16;
  toolImages_ = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 9, 0);
  HBITMAP strip = static_cast<HBITMAP>(LoadImageW(Application::Instance(),
                                                  MAKEINTRESOURCEW(large ? IDB_TOOLBAR24 : IDB_TOOLBAR16),
                                                  IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ImageList_AddMasked(toolImages_, strip, RGB(255, 0, 255));
  DeleteObject(strip);
  SendMessageW(toolBar_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(toolImages_));
  SendMessageW(toolBar_, TB_SETBUTTONSIZE, 0, MAKELPARAM(Scale(24), size + Scale(6)));

  for (const ToolButtonSpec& spec : kMainButtons) {
    TBBUTTON b{};
    b.iBitmap = spec.image >= 0 ? spec.image : Scale(6);
    b.idCommand = spec.id;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = spec.style;
    SendMessageW(toolBar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
  }
  SIZE ideal{};
  SendMessageW(toolBar_, TB_GETIDEALSIZE, FALSE, reinterpret_cast<LPARAM>(&ideal));
  const DWORD buttonSize = static_cast<DWORD>(SendMessageW(toolBar_, TB_GETBUTTONSIZE, 0, 0));

  REBARBANDINFOW band{};
  band.cbSize = sizeof band;
  band.fMask = RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_STYLE | RBBIM_SIZE | RBBIM_IDEALSIZE;
  band.fStyle = RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS;
  band.hwndChild = toolBar_;
  band.cxMinChild = 0;
  band.cyMinChild = HIWORD(buttonSize);
  band.cx = ideal.cx > 0 ? ideal.cx : 400;
  band.cxIdeal = band.cx;
  SendMessageW(rebar_, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));

  // The edit tool bar has its band from the start and stays hidden until edit mode needs it.
  toolBarEdit_ =
      CreateChild(TOOLBARCLASSNAMEW, L"", TBSTYLE_FLAT | CCS_NODIVIDER | CCS_NORESIZE | CCS_NOPARENTALIGN, 0,
                  rebar_, kIdToolBarEdit);
  band.hwndChild = toolBarEdit_;
  band.fStyle |= RBBS_HIDDEN;
  SendMessageW(rebar_, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
}

void TfrmMirva::ApplyListFont() {
  const ListFont& f = windowState_.font;
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(f.Size > 0 ? f.Size : 9, static_cast<int>(DpiOf(hwnd())), 72);
  lf.lfWeight = f.Bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = f.Latalic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  const std::wstring name = Wide(f.Name.empty() ? std::string("ＭＳ Ｐゴシック") : f.Name);
  lstrcpynW(lf.lfFaceName, name.c_str(), LF_FACESIZE);
  listFont_.reset(CreateFontIndirectW(&lf));
  for (HWND h : {lists_[0], lists_[1], lists_[2], memo_}) {
    if (h) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(listFont_.get()), TRUE);
  }
}

void TfrmMirva::FormResize() {
  if (!tab_) return;
  RECT client;
  GetClientRect(hwnd(), &client);
  const int width = client.right;
  SendMessageW(rebar_, WM_SIZE, 0, 0);
  RECT rb;
  GetWindowRect(rebar_, &rb);
  const int top = rb.bottom - rb.top;

  if (hspl_ < kMinPanMainHeight) hspl_ = kMinPanMainHeight;
  const int splitter = Scale(kSplitterHeight);
  // The list area is kept in window pixels, as stored; it never squeezes the preview out entirely.
  const int panMain =
      std::clamp(hspl_, kMinPanMainHeight,
                 std::max(kMinPanMainHeight, static_cast<int>(client.bottom) - top - splitter));
  const int check = Scale(kPanCheckHeight);

  HDWP dwp = BeginDeferWindowPos(10);
  dwp = DeferWindowPos(dwp, tab_, nullptr, 0, top, width, panMain - check, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT page{0, top, width, top + panMain - check};
  TabCtrl_AdjustRect(tab_, FALSE, &page);
  for (HWND list : lists_) {
    dwp = DeferWindowPos(dwp, list, HWND_TOP, page.left, page.top, page.right - page.left,
                         page.bottom - page.top, SWP_NOACTIVATE);
  }
  const int checkTop = top + panMain - check;
  dwp = DeferWindowPos(dwp, chkInyo_, nullptr, Scale(4), checkTop, width - Scale(8), check,
                       SWP_NOZORDER | SWP_NOACTIVATE);
  dwp = DeferWindowPos(dwp, sbar_, nullptr, 0, checkTop, width, check, SWP_NOZORDER | SWP_NOACTIVATE);
  const int previewTop = top + panMain + splitter;
  const int previewHeight = std::max(0, static_cast<int>(client.bottom) - previewTop);
  dwp =
      DeferWindowPos(dwp, memo_, nullptr, 0, previewTop, width, previewHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  dwp = DeferWindowPos(dwp, preview_->hwnd(), nullptr, 0, previewTop, width, previewHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
  EndDeferWindowPos(dwp);

  // Setting the parts may drop the panels' texts, so it happens only when they change.
  const int parts[] = {Scale(35), Scale(35 + 140), Scale(35 + 140 + 80), -1};
  int current[4] = {};
  if (SendMessageW(sbar_, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(current)) != 4 ||
      !std::equal(std::begin(parts), std::end(parts), std::begin(current))) {
    SendMessageW(sbar_, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    SendMessageW(sbar_, SB_SETTEXTW, 0 | SBT_NOBORDERS,
                 reinterpret_cast<LPARAM>(Wide(realSize_ ? "実寸" : "拡縮").c_str()));
  }

  // The fitted picture follows the preview's size.
  if (activeTab_ == Tab::Graphic) ShowGraphicItem();
}

// The splitter is the strip of the main window itself between the list area and the preview.
bool TfrmMirva::OnSplitterMouse(UINT msg, LPARAM lp) {
  const int y = GET_Y_LPARAM(lp);
  RECT tabRect;
  GetWindowRect(tab_, &tabRect);
  MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&tabRect), 2);
  const int splitTop = static_cast<int>(tabRect.bottom) + Scale(kPanCheckHeight);
  const int panTop = static_cast<int>(tabRect.top);
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (y < splitTop || y >= splitTop + Scale(kSplitterHeight)) return false;
      draggingSplitter_ = true;
      dragOffset_ = y - splitTop;
      SetCapture(hwnd());
      return true;
    case WM_MOUSEMOVE:
      if (!draggingSplitter_) return false;
      hspl_ = std::max(y - dragOffset_ - panTop, 1);
      FormResize();
      return true;
    case WM_LBUTTONUP:
      if (!draggingSplitter_) return false;
      draggingSplitter_ = false;
      ReleaseCapture();
      FormResize();
      return true;
    default:
      return false;
  }
}

bool TfrmMirva::OnSetCursor(LPARAM lp) {
  if (LOWORD(lp) != HTCLIENT) return false;
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(hwnd(), &pt);
  RECT tabRect;
  GetWindowRect(tab_, &tabRect);
  MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&tabRect), 2);
  const int splitTop = static_cast<int>(tabRect.bottom) + Scale(kPanCheckHeight);
  if (pt.y >= splitTop && pt.y < splitTop + Scale(kSplitterHeight)) {
    SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
    return true;
  }
  return false;
}

// The Japanese input method is off while a list has the focus and on in the preview text.
void TfrmMirva::SetImeForFocus(HWND focus) {
  const bool isList = focus == lists_[0] || focus == lists_[1] || focus == lists_[2];
  if (!isList && focus != memo_) return;
  HIMC imc = ImmGetContext(focus);
  if (!imc) return;
  ImmSetOpenStatus(imc, isList ? FALSE : TRUE);
  ImmReleaseContext(focus, imc);
}

}  // namespace mirvane::win
