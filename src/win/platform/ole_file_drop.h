// Files dragged with OLE drag and drop, handed to a window as the WM_DROPFILES a shell drop sends.
#pragma once

#include <windows.h>
#include <ole2.h>

namespace mirvane::win {

// A program that drags files offers them through OLE; a window with only
// WS_EX_ACCEPTFILES gets them as WM_DROPFILES on Windows, but Wine's drag loop
// knows registered drop targets only. Registering this one makes both deliver
// the same message: the names are copied into a drop handle of this process
// and posted, so the dragging program is free again before any dialog shows.
class OleFileDrop final : public IDropTarget {
 public:
  OleFileDrop() = default;
  OleFileDrop(const OleFileDrop&) = delete;
  OleFileDrop& operator=(const OleFileDrop&) = delete;
  ~OleFileDrop() { Revoke(); }

  // Needs OLE started on this thread; without it the window still takes shell drops.
  void Register(HWND window);
  // Before the window is destroyed.
  void Revoke();

  // IUnknown: the owner keeps the object alive for as long as it is registered.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }

  // IDropTarget
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL at, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override;

 private:
  HWND window_ = nullptr;
  ULONG references_ = 1;
  bool offersFiles_ = false;
};

}  // namespace mirvane::win
