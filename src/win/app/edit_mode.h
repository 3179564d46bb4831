// Edit mode: the main window turned into a full view of the current item. An editor for a text, a real-size
// viewer with paging for a picture, and the rubber band that cuts a new picture out of a bitmap.
#pragma once

#include <windows.h>

#include <string>

#include "app/edit_tool_bar.h"
#include "core/editing/capture_selection.h"
#include "core/history/clip_list.h"
#include "core/pictures/picture.h"
#include "dialogs/capture_dialog.h"
#include "ui/handles.h"

namespace mirvane::win {

class PreviewPane;
class TextView;

// What edit mode borrows from the main window that owns it.
class EditModeHost {
 public:
  virtual ~EditModeHost() = default;
  virtual HWND MainWindow() const = 0;
  // The window's own FEditMode, which the clipboard watcher reads, follows edit mode.
  virtual void SetEditModeFlag(bool on) = 0;
  virtual bool GraphicTabActive() const = 0;
  // The list of the active text tab, and the graphic history.
  virtual TextList& CurrentTextList() = 0;
  virtual GraphicList& GraphicItems() = 0;
  virtual ListSettings CurrentListSettings() const = 0;
  // The preview: its text control, and the picture pane with the image.
  virtual TextView& Memo() = 0;
  virtual PreviewPane& Preview() = 0;
  // Edit layout on: the lists, their strip and the splitter hidden, band 1 instead of band 0,
  // the preview filling the window. Off: the normal view rebuilt in its order.
  virtual void ShowEditLayout(bool on) = 0;
  // The graphic preview's size mode, and the real size switch of the list commands.
  virtual bool RealSize() const = 0;
  virtual void SwitchToRealSize() = 0;
  // After the active list changed: its list box, then the preview, caption and commands.
  virtual void SyncCurrentList() = 0;
  // The current picture shown again (and the caption "ミルベイン-(n/m)").
  virtual void ShowGraphicItem() = 0;
  virtual void UpdateListCommands(bool hasItems) = 0;
  // Gives the list of the active tab the focus, when its window is visible.
  virtual void FocusCurrentList() = 0;
  virtual void SetCaption(const std::string& caption) = 0;
};

class EditMode : private CaptureView {
 public:
  EditMode(EditModeHost& host, TfrmCap& capture);
  ~EditMode() override;
  EditMode(const EditMode&) = delete;
  EditMode& operator=(const EditMode&) = delete;

  // Fills the edit tool bar (band 1's tool bar window) and hooks the picture's image.
  void Create(HWND toolBarEdit);
  EditToolBar& ToolBar() { return toolBar_; }

  bool On() const { return FEditMode; }
  // Start-up raises the flag alone, without the edit view, so nothing is captured while loading.
  void RaiseFlag() {
    FEditMode = true;
    host_.SetEditModeFlag(true);
  }

  void SetEditMode(bool on);
  void SetupEditView();
  // Stores the editor's text into the current list when it was modified.
  void SaveEditedText();

  // Ways in.
  void mnuLstEditClick(bool listEmpty);
  void mnuNewEditClick();
  void MemoPreviewDblClick();
  void ImaGraphicDblClick();

  // Tool bar and menu commands; true when the command was edit mode's.
  bool OnCommand(int id);
  // Page Up / Page Down on the graphic tab while edit mode is on; true when taken.
  bool PageKey(WPARAM key);
  void ToEditExitClick();

  // The rubber band's state, for the scenarios and the window.
  int CaptureState() const { return FCaptureState; }
  SelRect Selection() const { return FSelRect; }

 private:
  enum : int { kCaptureOff = 0, kCaptureArmed = 1, kCaptureDragging = 2 };

  void ToEditPageBackClick(int tag);
  void ToEditSaveClick();
  void ToEditCapuClick();
  void ToEditPrnClick();
  void mnuPrnSeteiClick();
  void SetCaptureOff();

  // The picture's image.
  static LRESULT CALLBACK ImageProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  bool ImageMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  void ImaGraphicMouseDown(int x, int y);
  void ImaGraphicMouseMove(int x, int y);
  void ImaGraphicMouseUp();
  const Picture* ShownPicture();
  bool ShownIsBitmap();
  // The displayed copy of the shown bitmap, made when a selection starts; the record stays untouched.
  void MakeDisplayedCopy();
  void DropDisplayedCopy();
  bool PaintDisplayedCopy(HDC dc);

  // CaptureView.
  void DrawSelection(const SelRect& rect) override;
  // Inverting the same outline a second time gives the pixels back.
  void EraseSelection();
  void InvertOutline(const SelRect* erase, const SelRect* draw);
  HBITMAP DisplayedPicture() const override { return displayed_.get(); }

  EditModeHost& host_;
  TfrmCap& capture_;
  EditToolBar toolBar_;
  HWND image_ = nullptr;

  bool FEditMode = false;
  bool FNewText = false;
  std::wstring FEditOriginal;  // as the system holds it, characters code page 932 lacks included
  int FCaptureState = kCaptureOff;
  SelRect FSelRect;
  SelRect drag_;
  bool drawn_ = false;       // FSelRect is on the displayed copy now
  bool endingDrag_ = false;  // the mouse is being released by the drag's own end
  UniqueBitmap displayed_;
  SIZE displayedSize_{};
  UniqueGlobal printSetup_[2];  // what the printer set-up dialog chose: DEVMODE and DEVNAMES
};

}  // namespace mirvane::win
