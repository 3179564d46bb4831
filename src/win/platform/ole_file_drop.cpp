// The OLE drop target: a file list offered as CF_HDROP becomes a WM_DROPFILES of this process.
#include "platform/ole_file_drop.h"

#include <shellapi.h>

#include <cstdint>
#include <cstring>
#include <span>

#include "core/files/file_drop.h"
#include "ui/handles.h"

namespace mirvane::win {

namespace {

// Accepts an OLE drag that offers a file list and passes the list on as a posted message.
// DragEnter asks the data object once and keeps the answer in offersFiles_ for DragOver, which
// gets no data object; DragLeave and Drop clear it. Drop fetches the data, copies it into a block
// of this process and posts that to window_, which is set only between a successful Register and
// Revoke.
FORMATETC FileListFormat() { return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

DWORD CopyEffect(bool offersFiles, DWORD allowed) {
  // Only copying is ever offered: a source that allows just a move gets DROPEFFECT_NONE.
  return offersFiles && (allowed & DROPEFFECT_COPY) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

// The list in a memory block of this process, or nothing when the other
// program's block does not hold a whole list.
UniqueGlobal CopyFileList(HGLOBAL source) {
  const GlobalLock from(source);
  if (!from.get()) return {};
  const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(from.get()), from.size());
  // Checked against the block's real size before anything is copied, as the data comes from
  // another program.
  if (!IsCompleteFileList(bytes)) return {};
  UniqueGlobal copy(GlobalAlloc(GMEM_MOVEABLE, bytes.size()));
  if (!copy) return {};
  const GlobalLock to(copy.get());
  if (!to.get()) return {};
  std::memcpy(to.get(), bytes.data(), bytes.size());
  return copy;
}

}  // namespace

void OleFileDrop::Register(HWND window) {
  if (SUCCEEDED(RegisterDragDrop(window, this))) window_ = window;
}

void OleFileDrop::Revoke() {
  if (window_) RevokeDragDrop(window_);
  // Cleared so that a second call, such as the destructor's, does nothing.
  window_ = nullptr;
}

HRESULT OleFileDrop::QueryInterface(REFIID iid, void** object) {
  if (iid == IID_IUnknown || iid == IID_IDropTarget) {
    *object = static_cast<IDropTarget*>(this);
    // The count only satisfies COM; reaching zero deletes nothing.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT OleFileDrop::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  FORMATETC format = FileListFormat();
  offersFiles_ = data && data->QueryGetData(&format) == S_OK;
  *effect = CopyEffect(offersFiles_, *effect);
  return S_OK;
}

HRESULT OleFileDrop::DragOver(DWORD, POINTL, DWORD* effect) {
  *effect = CopyEffect(offersFiles_, *effect);
  return S_OK;
}

HRESULT OleFileDrop::DragLeave() {
  offersFiles_ = false;
  return S_OK;
}

HRESULT OleFileDrop::Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) {
  // Saved first, because the effect is set to none for all the early returns.
  const DWORD allowed = *effect;
  *effect = DROPEFFECT_NONE;
  offersFiles_ = false;
  FORMATETC format = FileListFormat();
  STGMEDIUM medium{};
  if (!data || FAILED(data->GetData(&format, &medium))) return S_OK;
  UniqueGlobal list = medium.tymed == TYMED_HGLOBAL ? CopyFileList(medium.hGlobal) : UniqueGlobal();
  // The list is already copied, so the source's medium can go.
  ReleaseStgMedium(&medium);
  if (!list || !window_) return S_OK;
  // The message's handler releases the block with DragFinish.
  if (PostMessageW(window_, WM_DROPFILES, reinterpret_cast<WPARAM>(list.get()), 0)) {
    // Ownership passes to the message only once it is posted; otherwise list frees the block.
    list.release();
    *effect = CopyEffect(true, allowed);
  }
  return S_OK;
}

}  // namespace mirvane::win
