// The capture selection dialog TfrmCap: the rectangle's corners with their up-downs, its size and a zoomed
// view around the corner being adjusted.
#pragma once

#include <windows.h>

#include <memory>

#include "core/editing/capture_selection.h"
#include "ui/dialog.h"
#include "ui/handles.h"

namespace mirvane::win {

// The picture behind the dialog: the rectangle is drawn on it at every change, and the
// zoomed view is copied from it, rectangle lines included.
class CaptureView {
 public:
  virtual ~CaptureView() = default;
  virtual void DrawSelection(const SelRect& rect) = 0;
  // The displayed copy of the picture; null when there is none to zoom into.
  virtual HBITMAP DisplayedPicture() const = 0;
};

class TfrmCap : public Dialog {
 public:
  enum Control : int {
    Label1 = 600,
    Label3,
    Label4,
    Label2,
    edtStaX,
    UpDownStartX,
    edtStaY,
    UpDownStartY,
    Label5,
    edtEndX,
    UpDownEndX,
    edtEndY,
    UpDownEndY,
    Label7,
    lblHaba,
    Label8,
    lblTaka,
    Label6,
    GroupBox1,
    ImaZoom,
    TrkZoomBar,
    lblZoom,
    ButYes,
    ButNo,
  };
  // The click areas over the zoomed view's edges, by their tags.
  enum ZoomArea : int { lblTop = 1, lblUnder = 2, lblLeft = 3, lblRight = 4 };

  TfrmCap();
  ~TfrmCap() override;

  // Created once, hidden, and reused.
  void Create(HWND owner);

  // The picture's size, set before ShowCapture.
  int FPicWidth = 0;
  int FPicHeight = 0;

  // Shows the rectangle (corners in order) for confirmation; true when "はい(&Y)" closed it.
  // While it is open every change of the corners is drawn on view.
  bool ShowCapture(const SelRect& rect, CaptureView& view);
  // The corners the dialog holds now, in the order start, end.
  SelRect Selection() const;
  POINT ZoomCentre() const { return POINT{FZoomX, FZoomY}; }
  int ZoomFactor() const;
  // The area of the zoomed view at a point of its client area, 0 for none.
  int ZoomAreaAt(POINT client) const;

 protected:
  SIZE Layout() override;
  void OnShow() override;
  void OnCommand(int id, int code, HWND control) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  class ZoomView;

  void UpdateZoom(bool redraw, int x, int y);
  void UpDownStartXClick();
  void UpDownEndYClick();
  void edtStaXEnter();
  void edtEndXEnter();
  // The edit boxes' keys; true when the key was taken.
  bool EditKeyDown(int id, WPARAM key);
  void TrkZoomBarChange();
  void lblTopClick(int tag);
  void ButYesClick(int tag);

  int Pos(int upDown) const;
  void SetPos(int upDown, int pos);
  void SetRange(int upDown, int minimum, int maximum);
  static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  bool FAccepted = false;
  int FZoomX = 0;
  int FZoomY = 0;
  CaptureView* view_ = nullptr;
  std::unique_ptr<ZoomView> zoom_;
  HWND hints_ = nullptr;
};

}  // namespace mirvane::win
