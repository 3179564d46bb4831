// The picture preview and its image.
#include "app/preview_pane.h"

#include <algorithm>
#include <memory>

#include "platform/dib_render.h"
#include "ui/handles.h"
#include "ui/scroll_bar.h"

namespace mirvane::win {

namespace {

constexpr int kLineStep = 16;  // pixels a scroll bar's arrow moves the image

}  // namespace

SIZE FittedImageSize(int pw, int ph, int w, int h) {
  if (pw <= 0 || ph <= 0) return SIZE{std::max(pw, 0), std::max(ph, 0)};
  double r = static_cast<double>(w) / pw;
  if (h < ph * r) r = static_cast<double>(h) / ph;
  return SIZE{static_cast<LONG>(pw * r) - 5, static_cast<LONG>(ph * r) - 5};
}

// ImaGraphic: paints the picture stretched to its own client area.
class PreviewPane::Image : public Window {
 public:
  explicit Image(PreviewPane& owner) : owner_(owner) {}
  void Create(HWND parent) {
    CreateWindowObject(WindowClass{L"TImaGraphic", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, nullptr}, WS_CHILD,
                       0, "", parent, 0, 0, 0, 0);
  }
  void SetPicture(const Picture* picture) {
    picture_ = picture;
    stretched_.reset();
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
        return 1;
      case WM_LBUTTONDOWN:
        if (owner_.onImageClick) owner_.onImageClick();
        return 0;
      default:
        return Default(msg, wp, lp);
    }
  }

 private:
  // A stretched picture is drawn once into a bitmap of the image's size and copied from there
  // on every later paint: stretching a large bitmap with halftoning takes a noticeable time.
  // The copy also keeps showing a picture whose entry a capture dropped, as the image's own.
  void Paint(HDC dc) {
    RECT r;
    GetClientRect(hwnd(), &r);
    if (picture_ && owner_.isPictureKept && !owner_.isPictureKept(picture_)) picture_ = nullptr;
    const SIZE size{r.right, r.bottom};
    if (picture_ && !stretched_ && (size.cx != picture_->Width() || size.cy != picture_->Height())) {
      RenderStretched(dc, r);
    }
    if (stretched_ && stretchedSize_.cx == size.cx && stretchedSize_.cy == size.cy) {
      HDC memory = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(memory, stretched_.get());
      BitBlt(dc, 0, 0, size.cx, size.cy, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteDC(memory);
      return;
    }
    stretched_.reset();
    FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW));
    if (picture_) DrawPicture(dc, *picture_, r);
  }

  void RenderStretched(HDC dc, const RECT& r) {
    UniqueBitmap bitmap(CreateCompatibleBitmap(dc, r.right, r.bottom));
    if (!bitmap) return;  // drawn straight to the screen instead
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap.get());
    FillRect(memory, &r, GetSysColorBrush(COLOR_WINDOW));
    DrawPicture(memory, *picture_, r);
    SelectObject(memory, old);
    DeleteDC(memory);
    stretched_ = std::move(bitmap);
    stretchedSize_ = SIZE{r.right, r.bottom};
  }

  PreviewPane& owner_;
  const Picture* picture_ = nullptr;
  UniqueBitmap stretched_;
  SIZE stretchedSize_{};
};

PreviewPane::PreviewPane() = default;
PreviewPane::~PreviewPane() = default;

void PreviewPane::Create(HWND parent, int id) {
  CreateWindowObject(WindowClass{L"TGraPreview", CS_HREDRAW | CS_VREDRAW, GetSysColorBrush(COLOR_BTNFACE)},
                     WS_CHILD | WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, "", parent, 0, 0,
                     0, 0);
  SetWindowLongPtrW(hwnd(), GWLP_ID, id);
  image_ = std::make_unique<Image>(*this);
  image_->Create(hwnd());
  UpdateScrollBars();
}

HWND PreviewPane::image() const { return image_->hwnd(); }

void PreviewPane::ShowPicture(const Picture* picture, int width, int height) {
  imageWidth_ = std::max(width, 0);
  imageHeight_ = std::max(height, 0);
  image_->SetPicture(picture);
  UpdateScrollBars();
  PlaceImage();
  ShowWindow(image(), SW_SHOWNA);
}

void PreviewPane::ShowImage() { ShowWindow(image(), SW_SHOWNA); }

SIZE PreviewPane::FitArea() const {
  RECT r;
  GetClientRect(hwnd(), &r);
  const LONG_PTR style = GetWindowLongPtrW(hwnd(), GWL_STYLE);
  if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return SIZE{r.right, r.bottom};
}

void PreviewPane::HideImage() {
  image_->SetPicture(nullptr);
  ShowWindow(image(), SW_HIDE);
  imageWidth_ = imageHeight_ = 0;
  UpdateScrollBars();
}

void PreviewPane::PlaceImage() {
  // The pane's own creation sends WM_SIZE before the image inside it exists.
  if (!image_) return;
  SetWindowPos(image(), nullptr, -scrollX_, -scrollY_, imageWidth_, imageHeight_,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// The scroll bars appear only when the image does not fit, as in a scroll box. Showing one
// narrows the room for the other, so both are decided from the area without them.
void PreviewPane::UpdateScrollBars() {
  if (updatingBars_) return;
  updatingBars_ = true;
  const SIZE full = FitArea();
  const int vbar = GetSystemMetrics(SM_CXVSCROLL);
  const int hbar = GetSystemMetrics(SM_CYHSCROLL);
  bool needH = imageWidth_ > full.cx;
  bool needV = imageHeight_ > full.cy;
  if (needH && !needV) needV = imageHeight_ > full.cy - hbar;
  if (needV && !needH) needH = imageWidth_ > full.cx - vbar;
  const int pageX = std::max(static_cast<int>(full.cx) - (needV ? vbar : 0), 0);
  const int pageY = std::max(static_cast<int>(full.cy) - (needH ? hbar : 0), 0);
  ShowScrollBar(hwnd(), SB_HORZ, needH);
  ShowScrollBar(hwnd(), SB_VERT, needV);
  scrollX_ = needH ? SetScrollBar(hwnd(), SB_HORZ, imageWidth_, pageX, scrollX_) : 0;
  scrollY_ = needV ? SetScrollBar(hwnd(), SB_VERT, imageHeight_, pageY, scrollY_) : 0;
  updatingBars_ = false;
}

void PreviewPane::Scroll(int bar, WPARAM wp) {
  // A hidden bar keeps its last range; the image then fits and stays put.
  if (!(GetWindowLongPtrW(hwnd(), GWL_STYLE) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) return;
  const std::optional<int> pos = ScrollRequestPos(hwnd(), bar, wp, kLineStep);
  if (!pos) return;
  (bar == SB_HORZ ? scrollX_ : scrollY_) = *pos;
  SetScrollPos(hwnd(), bar, *pos, TRUE);
  PlaceImage();
}

LRESULT PreviewPane::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SIZE:
      UpdateScrollBars();
      PlaceImage();
      return 0;
    case WM_HSCROLL:
      Scroll(SB_HORZ, wp);
      return 0;
    case WM_VSCROLL:
      Scroll(SB_VERT, wp);
      return 0;
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(wp);
      for (int i = 0; i < 3; ++i) Scroll(SB_VERT, delta > 0 ? SB_LINEUP : SB_LINEDOWN);
      return 0;
    }
    default:
      return Default(msg, wp, lp);
  }
}

}  // namespace mirvane::win
