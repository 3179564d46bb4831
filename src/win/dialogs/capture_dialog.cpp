// The capture selection dialog: corner up-downs with their keys, the size labels, the zoomed view and its
// zoom.
#include "dialogs/capture_dialog.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>

#include "ui/application.h"
#include "ui/text.h"
#include "ui/window.h"

namespace mirvane::win {

namespace {

constexpr const char* kQuestion =
    "選択されている座標位置の部分をキャプチャして履歴リストに追加してもよろしいですか？";
constexpr const char* kArrowNote = "入力ﾎﾞｯｸｽで、矢印ｷｰを押しても変更できます。";
constexpr int kZoomViewSize = 150;  // at 96 DPI: 2 × 75 source pixels at zoom 1

// The tags are control numbers that serve three uses: as the tooltip's tool ids, as the result of
// ZoomAreaAt and as the argument of lblTopClick.
const struct {
  int tag;
  const char* hint;
} kZoomAreas[] = {{TfrmCap::lblTop, "上へ"},
                  {TfrmCap::lblUnder, "下へ"},
                  {TfrmCap::lblLeft, "左へ"},
                  {TfrmCap::lblRight, "右へ"}};

// How deep a click area reaches in from its edge of the zoomed view.
int AreaDepth(int viewSize) { return viewSize / 5; }

// The areas are strips along the edges that leave the corners and the middle free. At size 150 the
// depth is 30, so the top strip is {30, 0, 120, 30} and the left one {0, 30, 30, 120}. They do not
// overlap, so the order of testing does not matter.
RECT AreaRect(int tag, int size) {
  const int d = AreaDepth(size);
  switch (tag) {
    case TfrmCap::lblTop:
      return RECT{d, 0, size - d, d};
    case TfrmCap::lblUnder:
      return RECT{d, size - d, size - d, size};
    case TfrmCap::lblLeft:
      return RECT{0, d, d, size - d};
    default:
      return RECT{size - d, d, size, size - d};
  }
}

}  // namespace

// ImaZoom with its four click areas: paints the zoomed copy and reports which area was clicked.
class TfrmCap::ZoomView : public Window {
 public:
  explicit ZoomView(TfrmCap& owner) : owner_(owner) {}
  // Created with no size; Layout gives it one through the control number set here.
  void Create(HWND parent) {
    CreateWindowObject(WindowClass{L"TImaZoom", CS_HREDRAW | CS_VREDRAW, nullptr}, WS_CHILD | WS_VISIBLE, 0,
                       "", parent, 0, 0, 0, 0);
    SetWindowLongPtrW(hwnd(), GWLP_ID, ImaZoom);
  }
  // The client area starts at 0, so right is its width. Layout places the view as a square, and
  // callers use this one value for both directions.
  int Size() const {
    RECT r;
    GetClientRect(hwnd(), &r);
    return r.right;
  }
  // Copies the source square of picture, stretched to the view, into the view's own bitmap.
  void Render(HBITMAP picture, const SourceSquare& square) {
    const int size = Size();
    HDC screen = GetDC(hwnd());
    // Made compatible with the window's DC, not with the new memory DC, which starts out with a
    // monochrome bitmap and would give a monochrome copy.
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen, size, size));
    HDC target = CreateCompatibleDC(screen);
    ReleaseDC(hwnd(), screen);
    // When either object cannot be made, the previous bitmap_ stays and nothing is repainted.
    if (!bitmap || !target) {
      if (target) DeleteDC(target);
      return;
    }
    HGDIOBJ oldTarget = SelectObject(target, bitmap.get());
    RECT all{0, 0, size, size};
    // This fill is the whole content when there is no picture.
    FillRect(target, &all, GetSysColorBrush(COLOR_BTNFACE));
    if (picture) {
      HDC source = CreateCompatibleDC(target);
      // The picture is borrowed: it is selected out again below and not deleted. A bitmap can be
      // in one DC at a time, so it must not be selected elsewhere during the call.
      HGDIOBJ oldSource = SelectObject(source, picture);
      // COLORONCOLOR repeats pixels without blending them, so single source pixels stay visible
      // when enlarged.
      SetStretchBltMode(target, COLORONCOLOR);
      StretchBlt(target, 0, 0, size, size, source, square.left, square.top, square.right - square.left,
                 square.bottom - square.top, SRCCOPY);
      SelectObject(source, oldSource);
      DeleteDC(source);
    }
    // The bitmap has to leave this DC before Paint can select it into another one.
    SelectObject(target, oldTarget);
    DeleteDC(target);
    bitmap_ = std::move(bitmap);
    InvalidateRect(hwnd(), nullptr, FALSE);
  }

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    switch (msg) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd(), &ps);
        Paint(dc);
        EndPaint(hwnd(), &ps);
        return 0;
      }
      case WM_ERASEBKGND:
        // Reports the background as erased. Paint covers the whole client area, so erasing first
        // would just flicker.
        return 1;
      case WM_LBUTTONDOWN: {
        // The mouse position comes in client coordinates, the same ones AreaRect uses. Zero means
        // the click hit no area.
        const int area = owner_.ZoomAreaAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (area) owner_.lblTopClick(area);
        return 0;
      }
      default:
        return Default(msg, wp, lp);
    }
  }

 private:
  void Paint(HDC dc) {
    RECT r;
    GetClientRect(hwnd(), &r);
    if (!bitmap_) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      return;
    }
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap_.get());
    BitBlt(dc, 0, 0, r.right, r.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }

  TfrmCap& owner_;
  UniqueBitmap bitmap_;
};

// Constructor and destructor are defined here because destroying zoom_ needs the complete
// ZoomView, which this file alone defines.
TfrmCap::TfrmCap() = default;
TfrmCap::~TfrmCap() = default;

void TfrmCap::Create(HWND owner) {
  // Registers the up-down and trackbar classes, which must exist before the controls below are
  // created.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&icc);
  CreateDialogWindow(L"TfrmCap", "キャプチャの選択", owner);
  // A dialog border without title-bar buttons: it closes only through its own buttons and Esc.
  SetWindowLongPtrW(hwnd(), GWL_STYLE, GetWindowLongPtrW(hwnd(), GWL_STYLE) & ~WS_SYSMENU);

  AddControl(L"STATIC", kQuestion, SS_LEFT, Label1);
  AddControl(L"STATIC", "横位置", SS_CENTER, Label3);
  AddControl(L"STATIC", "縦位置", SS_CENTER, Label4);
  // The boxes are read-only, so numbers change through the up-downs and EditKeyDown, and no typed
  // text has to be parsed or checked.
  const DWORD edit = ES_READONLY | ES_RIGHT | WS_TABSTOP;
  // UDS_SETBUDDYINT makes the up-down write its position into the box; UDS_NOTHOUSANDS keeps 1024
  // from showing as 1,024.
  const DWORD upDown = UDS_SETBUDDYINT | UDS_NOTHOUSANDS;
  const struct {
    int label;
    const char* caption;
    int x, upDownX, y, upDownY;
  } rows[] = {{Label2, "開始座標(&S):", edtStaX, UpDownStartX, edtStaY, UpDownStartY},
              {Label5, "終了座標(&S):", edtEndX, UpDownEndX, edtEndY, UpDownEndY}};
  for (const auto& row : rows) {
    AddControl(L"STATIC", row.caption, SS_LEFT, row.label);
    // The X up-downs lie on their side and leave the arrow keys to the edit box; the Y
    // up-downs take Up and Down from theirs.
    for (const auto& [box, spin, style] : {std::tuple{row.x, row.upDownX, upDown | UDS_HORZ},
                                           std::tuple{row.y, row.upDownY, upDown | UDS_ARROWKEYS}}) {
      HWND editBox = AddControl(L"EDIT", "0", edit, box, WS_EX_CLIENTEDGE);
      // The limit concerns typing, not text set by the program, so it does not cut a longer number
      // written by the up-down.
      SendMessageW(editBox, EM_SETLIMITTEXT, 4, 0);
      HWND spinner = AddControl(UPDOWN_CLASSW, "", style, spin);
      SendMessageW(spinner, UDM_SETBUDDY, reinterpret_cast<WPARAM>(editBox), 0);
      // An empty range for now; ShowCapture sets the real one from the picture size.
      SendMessageW(spinner, UDM_SETRANGE32, 0, 0);
      SendMessageW(spinner, UDM_SETPOS32, 0, 0);
      // Installed after the buddy is set, so EditProc sees a key before the up-down's own arrow
      // handling does. The pointer to this dialog has to stay valid as long as the box exists.
      SetWindowSubclass(editBox, &TfrmCap::EditProc, 1, reinterpret_cast<DWORD_PTR>(this));
    }
  }
  AddControl(L"STATIC", "幅 :", SS_LEFT, Label7);
  AddControl(L"STATIC", "0", SS_LEFT, lblHaba);
  AddControl(L"STATIC", "高さ :", SS_LEFT, Label8);
  AddControl(L"STATIC", "0", SS_LEFT, lblTaka);
  AddControl(L"STATIC", kArrowNote, SS_RIGHT, Label6);
  AddControl(L"BUTTON", "拡大ﾌﾟﾚﾋﾞｭｰ", BS_GROUPBOX, GroupBox1);
  zoom_ = std::make_unique<ZoomView>(*this);
  zoom_->Create(hwnd());
  HWND track = AddControl(TRACKBAR_CLASSW, "", TBS_HORZ | TBS_AUTOTICKS | WS_TABSTOP, TrkZoomBar);
  SendMessageW(track, TBM_SETRANGE, FALSE, MAKELPARAM(1, 10));
  SendMessageW(track, TBM_SETLINESIZE, 0, 1);
  SendMessageW(track, TBM_SETPAGESIZE, 0, 1);
  // Setting the position sends no notification, so the start value 3 has to agree with the caption
  // given to lblZoom below.
  SendMessageW(track, TBM_SETPOS, TRUE, 3);
  AddControl(L"STATIC", "3倍", SS_LEFT, lblZoom);
  AddControl(L"BUTTON", "はい(&Y)", BS_PUSHBUTTON | WS_TABSTOP, ButYes);
  AddControl(L"BUTTON", "いいえ(&N)", BS_PUSHBUTTON | WS_TABSTOP, ButNo);
  SetButtons(ButYes, ButNo);

  hints_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           0, 0, 0, 0, hwnd(), nullptr, Application::Instance(), nullptr);
  for (const auto& area : kZoomAreas) {
    std::wstring hint = Wide(area.hint);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // Without TTF_IDISHWND the id is a plain number and the tool is a rectangle inside the view.
    // The rectangle is still empty here; Layout fills it in. TTF_SUBCLASS lets the tooltip watch
    // the view's mouse messages itself.
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = zoom_->hwnd();
    tool.uId = static_cast<UINT_PTR>(area.tag);
    tool.lpszText = hint.data();
    SendMessageW(hints_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// Lays out two columns side by side, each with its own running bottom edge, and returns a size
// that holds the taller one. Lengths come from the scale and the font, so it can be run again when
// these change.
SIZE TfrmCap::Layout() {
  const int margin = Scale(8);
  const int gap = Scale(6);
  const int line = LineHeight();
  const int editHeight = line + Scale(6);
  const int upDownWidth = Scale(17);
  const int editWidth = std::max(Scale(44), TextWidth("00000") + Scale(10));

  // Left half: the question, the corner rows, the size and the note; right half: the zoom.
  int labelWidth = 0;
  // The same two captions as in the rows of Create; the wider one sets the label column, so a
  // changed caption has to be changed in both places.
  for (const char* caption : {"開始座標(&S):", "終了座標(&S):"}) {
    labelWidth = std::max(labelWidth, TextWidth(caption));
  }
  const int column = editWidth + upDownWidth;
  const int columnGap = Scale(12);
  // The widest of three needs: a fixed minimum, a full corner row and the arrow note on one line.
  // The question wraps to this width instead of adding to it.
  const int leftWidth =
      std::max({Scale(276), labelWidth + gap + 2 * column + columnGap, TextWidth(kArrowNote)});

  int y = margin;
  const int questionHeight = WrappedTextHeight(kQuestion, leftWidth);
  Place(Label1, margin, y, leftWidth, questionHeight);
  y += questionHeight + Scale(10);

  const int xColumn = margin + labelWidth + gap;
  const int yColumn = xColumn + column + columnGap;
  Place(Label3, xColumn, y, column, line);
  Place(Label4, yColumn, y, column, line);
  y += line + Scale(2);
  for (const auto& [label, x, spinX, yBox, spinY] :
       {std::tuple{Label2, edtStaX, UpDownStartX, edtStaY, UpDownStartY},
        std::tuple{Label5, edtEndX, UpDownEndX, edtEndY, UpDownEndY}}) {
    // Centres the label on the taller edit box: the height difference is Scale(6), so it sits 3
    // pixels lower at 96 DPI.
    Place(label, margin, y + (editHeight - line) / 2, labelWidth, line);
    Place(x, xColumn, y, editWidth, editHeight);
    Place(spinX, xColumn + editWidth, y, upDownWidth, editHeight);
    Place(yBox, yColumn, y, editWidth, editHeight);
    Place(spinY, yColumn + editWidth, y, upDownWidth, editHeight);
    y += editHeight + gap;
  }

  const int valueWidth = TextWidth("00000") + Scale(4);
  Place(Label7, xColumn, y, TextWidth("幅 :") + Scale(2), line);
  Place(lblHaba, xColumn + TextWidth("幅 :") + Scale(6), y, valueWidth, line);
  Place(Label8, yColumn, y, TextWidth("高さ :") + Scale(2), line);
  Place(lblTaka, yColumn + TextWidth("高さ :") + Scale(6), y, valueWidth, line);
  y += line + Scale(10);
  Place(Label6, margin, y, leftWidth, line);
  y += line + Scale(10);

  const int buttonWidth =
      std::max({Scale(75), TextWidth("はい(&Y)") + Scale(20), TextWidth("いいえ(&N)") + Scale(20)});
  const int buttonHeight = std::max(Scale(25), line + Scale(10));
  Place(ButNo, margin + leftWidth - buttonWidth, y, buttonWidth, buttonHeight);
  Place(ButYes, margin + leftWidth - 2 * buttonWidth - gap, y, buttonWidth, buttonHeight);
  const int leftBottom = y + buttonHeight + margin;

  const int zoomSize = Scale(kZoomViewSize);
  const int groupX = margin + leftWidth + Scale(10);
  const int groupWidth = zoomSize + Scale(16);
  const int groupHeight = line + zoomSize + Scale(12);
  Place(GroupBox1, groupX, Scale(4), groupWidth, groupHeight);
  Place(ImaZoom, groupX + Scale(8), Scale(4) + line + Scale(4), zoomSize, zoomSize);
  const int trackY = Scale(4) + groupHeight + Scale(4);
  // Sized for the longest text, at zoom 10, so the label fits whatever the trackbar shows.
  const int zoomLabelWidth = TextWidth("10倍") + Scale(4);
  const int trackHeight = std::max(Scale(26), line + Scale(8));
  Place(TrkZoomBar, groupX, trackY, groupWidth - zoomLabelWidth - Scale(2), trackHeight);
  Place(lblZoom, groupX + groupWidth - zoomLabelWidth, trackY + (trackHeight - line) / 2, zoomLabelWidth,
        line);
  const int rightBottom = trackY + trackHeight + margin;

  for (const auto& area : kZoomAreas) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = zoom_->hwnd();
    tool.uId = static_cast<UINT_PTR>(area.tag);
    // Window and id find the tool added in Create. The rectangle comes from the same AreaRect as
    // the hit test, so hint and click area coincide at any scale.
    tool.rect = AreaRect(area.tag, zoomSize);
    SendMessageW(hints_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  return SIZE{groupX + groupWidth + margin, std::max(leftBottom, rightBottom)};
}

// Measures the view at each call, so the hit test follows the size the last layout gave it.
// Returns 0 outside the four strips.
int TfrmCap::ZoomAreaAt(POINT p) const {
  const int size = zoom_->Size();
  for (const auto& area : kZoomAreas) {
    const RECT r = AreaRect(area.tag, size);
    if (PtInRect(&r, p)) return area.tag;
  }
  return 0;
}

// Runs the dialog for one capture and returns whether it was accepted; the caller then reads the
// corners with Selection. FPicWidth and FPicHeight must already hold the size of the picture,
// since the ranges come from them.
bool TfrmCap::ShowCapture(const SelRect& rect, CaptureView& view) {
  // The dialog object can be shown again, so an earlier yes must not carry over.
  FAccepted = false;
  view_ = &view;
  // The view belongs to the caller. Forget holds a reference to view_ and clears it however this
  // function is left, by an exception too, so no pointer to it remains afterwards.
  struct Forget {
    CaptureView*& view;
    ~Forget() { view = nullptr; }
  } forget{view_};
  // Ranges go before positions: an up-down forces a position into its current range, which is 0 to
  // 0 after Create, so setting the corners first would pin them there.
  const int width = CaptureLimit(FPicWidth);
  const int height = CaptureLimit(FPicHeight);
  SetRange(UpDownStartX, 0, width);
  SetRange(UpDownEndX, 0, width);
  // Inverted, so that the up arrow and the Up key lower Y and move the point up the picture.
  SetRange(UpDownStartY, height, 0);
  SetRange(UpDownEndY, height, 0);
  SetPos(UpDownStartX, rect.X1);
  SetPos(UpDownStartY, rect.Y1);
  SetPos(UpDownEndX, rect.X2);
  SetPos(UpDownEndY, rect.Y2);
  // Starts the zoom at the start corner. The corners are read back from the up-downs, so values
  // cut to the range are the ones used.
  UpdateZoom(false, Pos(UpDownStartX), Pos(UpDownStartY));
  ShowModal();
  return FAccepted;
}

// Returns the corners as set, without sorting them: the up-downs are independent, so X1 may be
// larger than X2, and likewise for Y.
SelRect TfrmCap::Selection() const {
  return SelRect{Pos(UpDownStartX), Pos(UpDownStartY), Pos(UpDownEndX), Pos(UpDownEndY)};
}

int TfrmCap::ZoomFactor() const { return static_cast<int>(SendMessageW(Item(TrkZoomBar), TBM_GETPOS, 0, 0)); }

void TfrmCap::OnShow() {}

// The common path of all changes: refreshes the size labels and renders the zoomed copy for the
// point x, y. redraw is true when a corner has moved, so that the capture view draws the selection
// anew; moving or scaling the zoom leaves it alone.
void TfrmCap::UpdateZoom(bool redraw, int x, int y) {
  const SelRect selection = Selection();
  if (redraw && view_) view_->DrawSelection(selection);
  // The corners may be in either order, hence the absolute value: 30 and 10 give 20, as do 10 and
  // 30.
  SetText(Item(lblHaba), std::to_string(std::abs(selection.X2 - selection.X1)));
  SetText(Item(lblTaka), std::to_string(std::abs(selection.Y2 - selection.Y1)));
  const SourceSquare square = ZoomSourceSquare(x, y, ZoomFactor(), FPicWidth, FPicHeight);
  zoom_->Render(view_ ? view_->DisplayedPicture() : nullptr, square);
  // The point is kept so that TrkZoomBarChange and lblTopClick can go on from it, even after the
  // zoom has been moved away from both corners.
  FZoomX = x;
  FZoomY = y;
}

// Serves X and Y of the start corner alike, since both positions are read afresh; UpDownEndYClick
// does the same for the end corner.
void TfrmCap::UpDownStartXClick() { UpdateZoom(true, Pos(UpDownStartX), Pos(UpDownStartY)); }

void TfrmCap::UpDownEndYClick() { UpdateZoom(true, Pos(UpDownEndX), Pos(UpDownEndY)); }

// Entering a box brings its corner into the zoom but changes no coordinate, so nothing is redrawn
// in the capture view.
void TfrmCap::edtStaXEnter() { UpdateZoom(false, Pos(UpDownStartX), Pos(UpDownStartY)); }

void TfrmCap::edtEndXEnter() { UpdateZoom(false, Pos(UpDownEndX), Pos(UpDownEndY)); }

// Returns true when the key is used up. In an X box Left and Right step the value while Up and
// Down go to the Y box of the same corner. In a Y box Left and Right go back to X, and Up and Down
// return false so that the up-down handles them.
bool TfrmCap::EditKeyDown(int id, WPARAM key) {
  const bool start = id == edtStaX || id == edtStaY;
  if (id == edtStaX || id == edtEndX) {
    const int upDown = start ? UpDownStartX : UpDownEndX;
    if (key == VK_RIGHT || key == VK_LEFT) {
      // A position set by message sends no scroll notification, so the click handler is called
      // directly below. The clamp stops at the edges: Left at 0 gives -1 and then 0 again.
      SetPos(upDown, std::clamp(Pos(upDown) + (key == VK_RIGHT ? 1 : -1), 0, CaptureLimit(FPicWidth)));
      if (start) {
        UpDownStartXClick();
      } else {
        UpDownEndYClick();
      }
      return true;
    }
    if (key == VK_UP || key == VK_DOWN) {
      // The focus change itself raises EN_SETFOCUS, which OnCommand turns into a zoom update.
      SetFocus(Item(start ? edtStaY : edtEndY));
      return true;
    }
    return false;
  }
  if (key == VK_RIGHT || key == VK_LEFT) {
    SetFocus(Item(start ? edtStaX : edtEndX));
    return true;
  }
  return false;
}

void TfrmCap::TrkZoomBarChange() {
  SetText(Item(lblZoom), std::to_string(ZoomFactor()) + "倍");
  UpdateZoom(false, FZoomX, FZoomY);
}

void TfrmCap::lblTopClick(int tag) {
  // Takes the focus out of the coordinate boxes, so entering one again raises EN_SETFOCUS and
  // brings the zoom back to its corner.
  SetFocus(Item(TrkZoomBar));
  int x = FZoomX;
  int y = FZoomY;
  switch (tag) {
    case lblTop:
      // The step is 10 pixels of the picture, whatever the zoom factor; y grows downwards, so up
      // subtracts.
      y -= 10;
      break;
    case lblUnder:
      y += 10;
      break;
    case lblLeft:
      x -= 10;
      break;
    case lblRight:
      x += 10;
      break;
  }
  // The point stays within the picture: x = 4 moved left gives -6 and becomes 0. The inner max
  // keeps the upper bound from falling below 0, which std::clamp does not allow.
  UpdateZoom(false, std::clamp(x, 0, std::max(FPicWidth, 0)), std::clamp(y, 0, std::max(FPicHeight, 0)));
}

// Tag 1 is yes; other values leave the capture refused. The answer is stored before EndModal
// because ShowCapture returns it once the modal loop ends.
void TfrmCap::ButYesClick(int tag) {
  FAccepted = tag == 1;
  EndModal();
}

void TfrmCap::OnCommand(int id, int code, HWND) {
  switch (id) {
    case ButYes:
    case ButNo:
      if (code == BN_CLICKED) ButYesClick(id == ButYes ? 1 : 0);
      break;
    case edtStaX:
    case edtStaY:
      if (code == EN_SETFOCUS) edtStaXEnter();
      break;
    case edtEndX:
    case edtEndY:
      if (code == EN_SETFOCUS) edtEndXEnter();
      break;
  }
}

LRESULT TfrmCap::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The X up-downs and the trackbar lie flat and send WM_HSCROLL, the upright Y up-downs
  // WM_VSCROLL. Both carry the control's handle in lp, so the number tells them apart.
  if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
    const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lp));
    if (id == TrkZoomBar) {
      TrkZoomBarChange();
    } else if (LOWORD(wp) == SB_THUMBPOSITION) {
      // An up-down has moved its position and its buddy's number.
      if (id == UpDownStartX || id == UpDownStartY) UpDownStartXClick();
      // SB_THUMBPOSITION is the notice of a new position; the SB_ENDSCROLL that follows a click is
      // left out, as it would draw the same state again.
      if (id == UpDownEndX || id == UpDownEndY) UpDownEndYClick();
    }
    return 0;
  }
  return Dialog::HandleMessage(msg, wp, lp);
}

// The 32-bit messages are used throughout because the older ones carry positions in 16 bits.
int TfrmCap::Pos(int upDown) const {
  return static_cast<int>(SendMessageW(Item(upDown), UDM_GETPOS32, 0, 0));
}

void TfrmCap::SetPos(int upDown, int pos) { SendMessageW(Item(upDown), UDM_SETPOS32, 0, pos); }

// A minimum above the maximum is allowed and reverses the arrows: with 600 to 0 the up arrow
// counts down, as ShowCapture needs for Y.
void TfrmCap::SetRange(int upDown, int minimum, int maximum) {
  SendMessageW(Item(upDown), UDM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
}

// Static because Windows calls it; data is the dialog pointer given to SetWindowSubclass in
// Create.
LRESULT CALLBACK TfrmCap::EditProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  if (msg == WM_KEYDOWN) {
    auto* self = reinterpret_cast<TfrmCap*>(data);
    // Returning here keeps a used key from the edit box and from the up-down's handling.
    if (self->EditKeyDown(GetDlgCtrlID(edit), wp)) return 0;
  } else if (msg == WM_NCDESTROY) {
    // The subclass has to be taken off before the window is gone, with the same procedure and id
    // it was installed with. The message still goes on down the chain.
    RemoveWindowSubclass(edit, &TfrmCap::EditProc, 1);
  }
  return DefSubclassProc(edit, msg, wp, lp);
}

}  // namespace mirvane::win
