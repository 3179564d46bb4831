// The main window's layout: the tool bar above, the list area, the splitter and the preview below.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/preview_pane.h"
#include "ui/application.h"
#include "ui/dpi.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

// Builds the main window's child controls, works out every rectangle and handles the drag of the
// splitter between the list area and the preview. FormResize derives the whole layout from the
// client size, the tool bar's height and hspl_, the wanted height of the list area. A splitter
// drag changes hspl_ and calls FormResize; ShowEditLayout switches the mode and calls it too. The
// controls have to exist first, which is the job of CreateControls.
constexpr int kPanCheckHeight = 18;
constexpr int kSplitterHeight = 4;
// Compared with hspl_ in window pixels, so unlike the two heights above it does not go through
// Scale.
constexpr int kMinPanMainHeight = 50;

}  // namespace

int TfrmMirva::Scale(int px) const { return ScaleForDpi(px, DpiOf(hwnd())); }

void TfrmMirva::CreateControls() {
  uiFont_.reset(CreateMessageFont(DpiOf(hwnd())));
  toolBar_.Create(hwnd());
  views_.Create(hwnd(), uiFont_.get());
  views_.Preview().onImageClick = [this] {
    // In edit mode a click leaves the fitted or real size as it is.
    if (!FEditMode) SBarClick();
  };
  views_.MemoView().onDblClick = [this] { editMode_.MemoPreviewDblClick(); };
  search_.Create(hwnd(), uiFont_.get(), kIdSearch, kTimerSearch);
  views_.SetRowFilter(&search_);
  packer_.Create(hwnd(), kWmPicturePacked);
  // The journal hears of a change in any list; the caret search only of the text lists, the packer
  // only of the pictures.
  views_.onListChanged = [this](Tab tab) {
    if (tab != Tab::Graphic) caretSearch_.ListsChanged();
    if (tab == Tab::Graphic) packer_.Kick();
    journal_.Changed();
  };
  // A filter on the list also switches the move commands off, so the command states are refreshed
  // with the caption and the preview.
  search_.onResultShown = [this] {
    SetCountCaption();
    if (ActiveTab() == Tab::Graphic) {
      ShowGraphicItem();
    } else {
      ShowTextItems();
    }
  };
  listMenus_.Create();
  views_.ApplyListFont(windowState_.font);

  // FALSE returns the window's own copy of the system menu, ready to be extended; TRUE would reset
  // it.
  HMENU windowMenu = GetSystemMenu(hwnd(), FALSE);
  AppendMenuW(windowMenu, MF_SEPARATOR, 0, nullptr);
  for (const WindowMenuItem& item : kWindowMenuItems)
    AppendMenuW(windowMenu, MF_STRING, item.sysCommand, Wide(item.caption).c_str());
}

void TfrmMirva::FitFirstWindow() {
  RECT tabRect{};
  // Index 2 is the last of the three tabs, so its right edge is the width they all need.
  TabCtrl_GetItemRect(views_.TabControl(), 2, &tabRect);
  const int clientWidth = std::max<int>(toolBar_.IdealWidth(), tabRect.right) + Scale(8);
  hspl_ = Scale(180);
  const int clientHeight = toolBar_.Height() + hspl_ + Scale(kSplitterHeight) + Scale(160);
  RECT window, client;
  GetWindowRect(hwnd(), &window);
  GetClientRect(hwnd(), &client);
  // Adds the frame to the wanted client size: with a window of 416 over a client of 400, a wanted
  // 500 gives 516.
  const int width = clientWidth + (window.right - window.left) - client.right;
  const int height = clientHeight + (window.bottom - window.top) - client.bottom;
  SetWindowPos(hwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmMirva::FormResize() {
  const HWND tab = views_.TabControl();
  if (!tab) return;
  RECT client;
  GetClientRect(hwnd(), &client);
  const int width = client.right;
  const int top = toolBar_.Height();

  // Only the lower limit is written back to hspl_. The upper one goes into panMain alone, so a
  // list area squeezed by a small window regains its height later: hspl_ 300 in a client of 250,
  // with a tool bar of 30 and a splitter of 4, gives a panMain of 216 while hspl_ stays 300.
  if (hspl_ < kMinPanMainHeight) hspl_ = kMinPanMainHeight;
  const int splitter = Scale(kSplitterHeight);
  // The list area is kept in window pixels, as stored; it never squeezes the preview out entirely.
  const int panMain =
      std::clamp(hspl_, kMinPanMainHeight,
                 std::max(kMinPanMainHeight, static_cast<int>(client.bottom) - top - splitter));
  const int check = Scale(kPanCheckHeight);

  // The 10 is only a starting size. DeferWindowPos may return another handle, so its result is
  // stored each time.
  HDWP dwp = BeginDeferWindowPos(10);
  dwp = DeferWindowPos(dwp, tab, nullptr, 0, top, width, panMain - check, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT page{0, top, width, top + panMain - check};
  TabCtrl_AdjustRect(tab, FALSE, &page);
  // The search field, while open, sits between the tabs and the list.
  if (!views_.EditLayout()) {
    search_.Place(dwp, page.left, page.top, page.right - page.left);
    page.top += search_.Height();
  }
  // The three lists share one rectangle and are raised above the tab control, a sibling that
  // covers the same area.
  for (HWND list : views_.ListBoxes()) {
    dwp = DeferWindowPos(dwp, list, HWND_TOP, page.left, page.top, page.right - page.left,
                         page.bottom - page.top, SWP_NOACTIVATE);
  }
  const int checkTop = top + panMain - check;
  const int inyoWidth = std::clamp(views_.ChkInyoWidth(), 0, std::max(0, width - Scale(8)));
  dwp = DeferWindowPos(dwp, views_.ChkInyo(), nullptr, Scale(4), checkTop, inyoWidth, check,
                       SWP_NOZORDER | SWP_NOACTIVATE);
  // With a width of 400 and a check box of 100 at 96 DPI, this starts at 112 and is 284 wide.
  const int formatsLeft = Scale(4) + inyoWidth + Scale(8);
  dwp = DeferWindowPos(dwp, views_.FormatsStatus(), nullptr, formatsLeft, checkTop,
                       std::max(0, width - Scale(4) - formatsLeft), check, SWP_NOZORDER | SWP_NOACTIVATE);
  // The status bar covers the same strip as the check box and the formats text.
  dwp = DeferWindowPos(dwp, views_.SBar(), nullptr, 0, checkTop, width, check, SWP_NOZORDER | SWP_NOACTIVATE);
  // In edit mode the preview alone fills the window below the tool bar.
  const int previewTop = views_.EditLayout() ? top : top + panMain + splitter;
  const int previewHeight = std::max(0, static_cast<int>(client.bottom) - previewTop);
  dwp = DeferWindowPos(dwp, views_.Memo(), nullptr, 0, previewTop, width, previewHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
  dwp = DeferWindowPos(dwp, views_.Preview().hwnd(), nullptr, 0, previewTop, width, previewHeight,
                       SWP_NOZORDER | SWP_NOACTIVATE);
  EndDeferWindowPos(dwp);

  // Setting the parts may drop the panels' texts, so it happens only when they change.
  const int parts[] = {Scale(35), Scale(35 + 140), Scale(35 + 140 + 80), -1};
  // At 96 DPI the wanted right edges are 35, 175 and 255; -1 runs the last panel to the end of the
  // bar.
  int current[4] = {};
  const HWND sbar = views_.SBar();
  if (SendMessageW(sbar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(current)) != 4 ||
      !std::equal(std::begin(parts), std::end(parts), std::begin(current))) {
    SendMessageW(sbar, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(parts));
    views_.ShowSizeMode();
  }

  // The fitted picture follows the preview's size.
  if (ActiveTab() == Tab::Graphic) ShowGraphicItem();
}

// The splitter is the strip of the main window itself between the list area and the preview.
bool TfrmMirva::OnSplitterMouse(UINT msg, LPARAM lp) {
  // A drag that began before edit mode is still let through, so that the button's release can end
  // it and free the capture.
  if (views_.EditLayout() && !draggingSplitter_) return false;
  const int y = GET_Y_LPARAM(lp);
  RECT tabRect;
  GetWindowRect(views_.TabControl(), &tabRect);
  MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&tabRect), 2);
  // Mirrors FormResize, where the tab control ends one check strip above the splitter.
  const int splitTop = static_cast<int>(tabRect.bottom) + Scale(kPanCheckHeight);
  const int panTop = static_cast<int>(tabRect.top);
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (y < splitTop || y >= splitTop + Scale(kSplitterHeight)) return false;
      draggingSplitter_ = true;
      // Keeps the grabbed point under the mouse. Grabbed at y 213 with the splitter at 210, the
      // offset is 3; moved to 243 with the tabs at 30, hspl_ becomes 210.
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
  // Outside the client area the borders keep their own cursors.
  if (LOWORD(lp) != HTCLIENT || views_.EditLayout()) return false;
  POINT pt;
  GetCursorPos(&pt);
  ScreenToClient(hwnd(), &pt);
  RECT tabRect;
  GetWindowRect(views_.TabControl(), &tabRect);
  MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&tabRect), 2);
  const int splitTop = static_cast<int>(tabRect.bottom) + Scale(kPanCheckHeight);
  if (pt.y >= splitTop && pt.y < splitTop + Scale(kSplitterHeight)) {
    SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
    return true;
  }
  return false;
}

// A repeated call with the same state returns before it can touch the search or the focus.
// SetEditLayout has to come before FormResize, which reads the mode to place the preview.
void TfrmMirva::ShowEditLayout(bool on) {
  if (on == views_.EditLayout()) return;
  // Edit mode has the window to itself: the search ends, its selection kept.
  if (on) search_.Close();
  views_.SetEditLayout(on);
  // Band 0 holds TBarMain, band 1 TBarEdit.
  SendMessageW(toolBar_.Rebar(), RB_SHOWBAND, 0, !on);
  SendMessageW(toolBar_.Rebar(), RB_SHOWBAND, 1, on);
  FormResize();
  // The hidden list would keep the keys: the picture's pane takes them for the paging keys.
  if (on && ActiveTab() == Tab::Graphic) SetFocus(views_.Preview().hwnd());
}

}  // namespace mirvane::win
