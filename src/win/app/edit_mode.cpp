// Edit mode: entering and leaving it, saving the edited text, paging, printing, and the partial capture's
// rubber band on the displayed copy of the picture.
#include "app/edit_mode.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <exception>
#include <utility>

#include "app/preview_pane.h"
#include "core/editing/edit_mode_rules.h"
#include "core/pictures/packed_bitmap.h"
#include "core/pictures/picture_alpha.h"
#include "platform/dib_read.h"
#include "platform/dib_render.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/text_view.h"

namespace mirvane::win {

namespace {

constexpr const char* kSaveQuestion = "編集内容に変更がありました。変更内容を保存しますか？";
constexpr const char* kPrintMessage =
    "このバージョンでは、印刷機能が使えません。\r"
    "[エディタの起動]でアプリケーションの印刷機能を使用して下さい\r\r"
    "※ 次期バージョンからは、この機能がなくなります。";

// The hourglass for the length of a scope, the previous cursor back on every path.
class BusyCursor {
 public:
  BusyCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  ~BusyCursor() { SetCursor(old_); }

 private:
  HCURSOR old_;
};

class MemoryDC {
 public:
  MemoryDC(HBITMAP bitmap)
      : dc_(CreateCompatibleDC(nullptr)), old_(dc_ ? SelectObject(dc_, bitmap) : nullptr) {}
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  ~MemoryDC() {
    if (!dc_) return;
    SelectObject(dc_, old_);
    DeleteDC(dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace

EditMode::EditMode(EditModeHost& host, TfrmCap& capture) : host_(host), capture_(capture) {}

EditMode::~EditMode() {
  if (image_ && IsWindow(image_)) RemoveWindowSubclass(image_, &EditMode::ImageProc, 1);
}

void EditMode::Create(HWND toolBarEdit) {
  toolBar_.Create(toolBarEdit, host_.MainWindow());
  // The image's class tells a double click from two clicks: it opens the picture viewer.
  image_ = host_.Preview().image();
  SetWindowSubclass(image_, &EditMode::ImageProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

void EditMode::SetEditMode(bool on) {
  FEditMode = on;
  host_.SetEditModeFlag(on);
  host_.ShowEditLayout(on);
  SetCaptureOff();
  TextView& memo = host_.Memo();
  if (on) {
    SetupEditView();
  } else {
    FNewText = false;
    host_.SetCaption("ミルベイン");
    memo.SetEditable(false);
  }
  // A window that cannot take the focus now (hidden, or the program in the tray) is no failure.
  if (on && !host_.GraphicTabActive()) {
    if (IsWindowVisible(memo.hwnd())) SetFocus(memo.hwnd());
  } else if (!on) {
    host_.FocusCurrentList();
  }
}

void EditMode::SetupEditView() {
  if (host_.GraphicTabActive()) {
    // Real size stays on after edit mode: the user chose to look at the whole picture.
    if (!host_.RealSize()) host_.SwitchToRealSize();
    const GraphicList& list = host_.GraphicItems();
    toolBar_.Apply(PictureViewToolStates(list.Count(), list.Current(), ShownIsBitmap()));
    return;
  }
  host_.SetCaption("ミルベイン-(編集中)");
  toolBar_.Apply(TextEditToolStates());
  TextView& memo = host_.Memo();
  memo.SetEditable(true);
  memo.SetModified(false);
  FEditOriginal = memo.WideText();
}

void EditMode::SaveEditedText() {
  TextView& memo = host_.Memo();
  if (!memo.Modified()) return;
  {
    const BusyCursor busy;
    mirvane::SaveEditedText(host_.CurrentTextList(), CaptureWide(memo.WideText()), true, FNewText,
                            host_.CurrentListSettings());
    host_.SyncCurrentList();
  }
  memo.SetModified(false);
  FNewText = false;
}

void EditMode::mnuLstEditClick(bool listEmpty) {
  if (listEmpty) return;
  SetEditMode(true);
}

void EditMode::mnuNewEditClick() {
  FNewText = true;
  host_.Memo().SetText("");
  SetEditMode(true);
}

void EditMode::MemoPreviewDblClick() {
  if (!FEditMode) SetEditMode(true);
}

void EditMode::ImaGraphicDblClick() {
  if (!FEditMode) SetEditMode(true);
}

bool EditMode::OnCommand(int id) {
  switch (id) {
    case kToEditPageBack:
    case kToEditPageNext:
      ToEditPageBackClick(EditToolBar::Tag(id));
      return true;
    case kToEditSave:
      ToEditSaveClick();
      return true;
    case kToEditCapu:
      ToEditCapuClick();
      return true;
    case kToEditPrn:
    case kMnuPrnPrint:
      ToEditPrnClick();
      return true;
    case kMnuPrnSetei:
      mnuPrnSeteiClick();
      return true;
    case kToEditExit:
      ToEditExitClick();
      return true;
    default:
      return false;
  }
}

bool EditMode::PageKey(WPARAM key) {
  if (!FEditMode || !host_.GraphicTabActive() || (key != VK_PRIOR && key != VK_NEXT)) return false;
  // The buttons' states are the ends of the list.
  const int id = key == VK_PRIOR ? kToEditPageBack : kToEditPageNext;
  if (toolBar_.ButtonEnabled(id)) ToEditPageBackClick(EditToolBar::Tag(id));
  return true;
}

void EditMode::ToEditPageBackClick(int tag) {
  DropDisplayedCopy();
  MoveItem(host_.GraphicItems(), MoveMode::Selection, tag == 0 ? Direction::Up : Direction::Down);
  host_.SyncCurrentList();
  SetupEditView();
}

void EditMode::ToEditSaveClick() {
  SaveEditedText();
  SetEditMode(true);
  host_.UpdateListCommands(true);
}

void EditMode::ToEditExitClick() {
  TextView& memo = host_.Memo();
  if (FEditMode && !host_.GraphicTabActive() && memo.Modified()) {
    switch (MessageBoxText(host_.MainWindow(), kSaveQuestion, Application::Title(),
                           MB_YESNOCANCEL | MB_ICONWARNING)) {
      case IDYES:
        SaveEditedText();
        break;
      case IDNO:
        memo.SetWideText(FEditOriginal);
        memo.SetModified(false);
        break;
      default:
        return;
    }
  }
  SetEditMode(false);
}

void EditMode::ToEditPrnClick() { ShowMessage(kPrintMessage); }

// The set-up is kept for the next time the dialog opens; nothing in the program prints.
void EditMode::mnuPrnSeteiClick() {
  PRINTDLGW pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = host_.MainWindow();
  pd.hDevMode = printSetup_[0].get();
  pd.hDevNames = printSetup_[1].get();
  pd.Flags = PD_PRINTSETUP;
  const BOOL chosen = PrintDlgW(&pd);
  // The dialog may replace the blocks it was given; whatever it hands back is ours to free.
  if (pd.hDevMode != printSetup_[0].get()) {
    printSetup_[0].release();
    printSetup_[0].reset(pd.hDevMode);
  }
  if (pd.hDevNames != printSetup_[1].get()) {
    printSetup_[1].release();
    printSetup_[1].reset(pd.hDevNames);
  }
  (void)chosen;
}

void EditMode::ToEditCapuClick() {
  if (toolBar_.CaptureDown()) {
    FCaptureState = kCaptureArmed;
  } else {
    FCaptureState = kCaptureOff;
  }
  // The cursor follows at the next mouse move over the picture (WM_SETCURSOR).
}

void EditMode::SetCaptureOff() {
  const bool dragging = FCaptureState == kCaptureDragging;
  FCaptureState = kCaptureOff;
  if (dragging && GetCapture() == image_) ReleaseCapture();
  toolBar_.SetCaptureDown(false);
  DropDisplayedCopy();
}

const Picture* EditMode::ShownPicture() {
  if (!host_.GraphicTabActive()) return nullptr;
  const GraphicList& list = host_.GraphicItems();
  const int current = list.Current();
  return current >= 0 && current < list.Count() ? &list.Record(current).Picture : nullptr;
}

bool EditMode::ShownIsBitmap() {
  const Picture* picture = ShownPicture();
  return picture && HasPixels(*picture);
}

void EditMode::MakeDisplayedCopy() {
  DropDisplayedCopy();
  const Picture* picture = ShownPicture();
  if (!picture || !HasPixels(*picture)) return;
  // A part cut from a picture with alpha is taken as it shows over white.
  DibImage flattened;
  std::shared_ptr<const DibImage> held;
  try {
    if (picture->IsPng()) {
      flattened = OpaqueBitmap(picture->Png());
    } else {
      held = BitmapOf(*picture);
    }
  } catch (const std::exception&) {
    return;
  }
  const DibImage& dib = picture->IsPng() ? flattened : *held;
  if (!HasAllRows(dib)) return;
  HDC screen = GetDC(nullptr);
  UniqueBitmap copy(CreateCompatibleBitmap(screen, dib.width, dib.height));
  ReleaseDC(nullptr, screen);
  if (!copy) return;
  {
    const MemoryDC dc(copy.get());
    const BitmapInfo info(dib);
    SetStretchBltMode(dc.get(), COLORONCOLOR);
    StretchDIBits(dc.get(), 0, 0, dib.width, dib.height, 0, 0, dib.width, dib.height, dib.pixels.data(),
                  info.get(), DIB_RGB_COLORS, SRCCOPY);
  }
  displayed_ = std::move(copy);
  displayedSize_ = SIZE{dib.width, dib.height};
  drawn_ = false;
}

void EditMode::DropDisplayedCopy() {
  if (!displayed_) return;
  displayed_.reset();
  drawn_ = false;
  if (image_) InvalidateRect(image_, nullptr, FALSE);
}

bool EditMode::PaintDisplayedCopy(HDC dc) {
  if (!displayed_) return false;
  const MemoryDC memory(displayed_.get());
  BitBlt(dc, 0, 0, displayedSize_.cx, displayedSize_.cy, memory.get(), 0, 0, SRCCOPY);
  return true;
}

// Drawing the same rectangle twice in inverting mode gives the pixels back, so the last one is
// erased by drawing it again before the new one goes on.
void EditMode::DrawSelection(const SelRect& rect) {
  if (!displayed_) return;
  InvertOutline(drawn_ ? &FSelRect : nullptr, &rect);
  FSelRect = rect;
  drawn_ = true;
}

void EditMode::EraseSelection() {
  if (!displayed_ || !drawn_) return;
  InvertOutline(&FSelRect, nullptr);
  drawn_ = false;
}

void EditMode::InvertOutline(const SelRect* erase, const SelRect* draw) {
  {
    const MemoryDC dc(displayed_.get());
    SetROP2(dc.get(), R2_NOT);
    const HGDIOBJ oldBrush = SelectObject(dc.get(), GetStockObject(NULL_BRUSH));
    const HGDIOBJ oldPen = SelectObject(dc.get(), GetStockObject(BLACK_PEN));
    for (const SelRect* r : {erase, draw}) {
      if (r) Rectangle(dc.get(), r->X1, r->Y1, r->X2, r->Y2);
    }
    SelectObject(dc.get(), oldPen);
    SelectObject(dc.get(), oldBrush);
  }
  InvalidateRect(image_, nullptr, FALSE);
  UpdateWindow(image_);
}

void EditMode::ImaGraphicMouseDown(int x, int y) {
  if (!FEditMode || FCaptureState != kCaptureArmed || !ShownIsBitmap()) return;
  MakeDisplayedCopy();
  if (!displayed_) return;
  // On a picture beyond the dialog's reach the drag starts within it too.
  ClampCorner(x, y, displayedSize_.cx, displayedSize_.cy);
  drag_ = SelRect{x, y, x, y};
  FSelRect = drag_;
  FCaptureState = kCaptureDragging;
  SetCapture(image_);
}

void EditMode::ImaGraphicMouseMove(int x, int y) {
  if (FCaptureState != kCaptureDragging) return;
  ClampCorner(x, y, displayedSize_.cx, displayedSize_.cy);
  drag_.X2 = x;
  drag_.Y2 = y;
  DrawSelection(drag_);
}

void EditMode::ImaGraphicMouseUp() {
  if (FCaptureState != kCaptureDragging || endingDrag_) return;
  endingDrag_ = true;
  if (GetCapture() == image_) ReleaseCapture();
  endingDrag_ = false;
  drag_ = OrderCorners(drag_);
  capture_.FPicWidth = displayedSize_.cx;
  capture_.FPicHeight = displayedSize_.cy;
  const bool accepted = capture_.ShowCapture(drag_, *this);
  const SelRect chosen = OrderCorners(capture_.Selection());
  EraseSelection();
  FCaptureState = kCaptureOff;
  toolBar_.SetCaptureDown(false);
  const int width = chosen.X2 - chosen.X1;
  const int height = chosen.Y2 - chosen.Y1;
  // A rectangle without area holds no picture: nothing is added, as when declined.
  if (!accepted || width <= 0 || height <= 0 || !displayed_) {
    DropDisplayedCopy();
    return;
  }
  Picture cut;
  {
    HDC screen = GetDC(nullptr);
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen, width, height));
    ReleaseDC(nullptr, screen);
    if (!bitmap) {
      DropDisplayedCopy();
      return;
    }
    {
      const MemoryDC target(bitmap.get());
      const MemoryDC source(displayed_.get());
      BitBlt(target.get(), 0, 0, width, height, source.get(), chosen.X1, chosen.Y1, SRCCOPY);
    }
    cut.content = DibFromBitmap(bitmap.get());
  }
  DropDisplayedCopy();
  GraphicList& list = host_.GraphicItems();
  AddGraphicItem(list, std::move(cut), "部分キャプチャ", Position::Top, host_.CurrentListSettings());
  list.SetCurrent(0);
  host_.SyncCurrentList();
  SetEditMode(false);
}

bool EditMode::ImageMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  result = 0;
  switch (msg) {
    case WM_PAINT: {
      if (!displayed_) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(image_, &ps);
      PaintDisplayedCopy(dc);
      EndPaint(image_, &ps);
      return true;
    }
    case WM_SETCURSOR:
      if (!FEditMode || FCaptureState == kCaptureOff || LOWORD(lp) != HTCLIENT) return false;
      SetCursor(LoadCursorW(nullptr, IDC_CROSS));
      result = TRUE;
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (!FEditMode || FCaptureState != kCaptureArmed) return false;
      ImaGraphicMouseDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return true;
    case WM_MOUSEMOVE:
      if (FCaptureState != kCaptureDragging) return false;
      ImaGraphicMouseMove(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (FCaptureState != kCaptureDragging) return false;
      ImaGraphicMouseUp();
      return true;
    case WM_CAPTURECHANGED:
      // Another window took the mouse mid-drag (a menu, a dialog of another program): the
      // drag ends as if released, so the rectangle is never left drawn.
      if (FCaptureState == kCaptureDragging && !endingDrag_ && reinterpret_cast<HWND>(lp) != image_) {
        ImaGraphicMouseUp();
      }
      return false;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click: a new selection while armed, else the viewer.
      if (FEditMode && FCaptureState == kCaptureArmed) {
        ImaGraphicMouseDown(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return true;
      }
      if (FEditMode) return false;
      ImaGraphicDblClick();
      return true;
    default:
      return false;
  }
  (void)wp;
}

LRESULT CALLBACK EditMode::ImageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  if (msg == WM_NCDESTROY) {
    RemoveWindowSubclass(hwnd, &EditMode::ImageProc, 1);
    reinterpret_cast<EditMode*>(data)->image_ = nullptr;
    return DefSubclassProc(hwnd, msg, wp, lp);
  }
  LRESULT result = 0;
  try {
    if (reinterpret_cast<EditMode*>(data)->ImageMessage(msg, wp, lp, result)) return result;
  } catch (const std::exception& e) {
    ShowErrorBox(e);
    return 0;
  }
  return DefSubclassProc(hwnd, msg, wp, lp);
}

}  // namespace mirvane::win
