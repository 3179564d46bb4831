// Files dropped on the main window: the drop method dialog, then the items the chosen method makes.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/files/file_drop.h"
#include "dialogs/drop_dialog.h"
#include "platform/ole_file_drop.h"
#include "ui/handles.h"

namespace mirvane::win {

class FileDrop {
 public:
  // What the drop works on; the main window fills it in when it makes the part.
  struct Host {
    HWND window = nullptr;                   // brought to the front for the dialog; the owner when left empty
    std::function<bool()> graphicTabActive;  // only the icon method may drop there
    std::function<DropHeadings()> headings;  // "DropFile" and "DropFold" as they are now
    std::function<std::vector<HWND>()> heldLists;  // the current list box and the graphic one
    // Where the items of a drop go: the top of the text list current at the drop, the graphic history.
    std::function<std::unique_ptr<DropTarget>()> target;
  };

  explicit FileDrop(Host host);
  ~FileDrop();
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;
  // Files dragged onto the owner with OLE arrive as WM_DROPFILES too. readMessage is posted to
  // the owner when the files of a drop have been read; OnRead takes it.
  void Create(HWND owner, UINT readMessage) {
    if (!host_.window) host_.window = owner;
    owner_ = owner;
    readMessage_ = readMessage;
    dialog_.Create(owner);
    oleDrop_.Register(owner);
  }
  // Before the owner is destroyed.
  void Revoke() { oleDrop_.Revoke(); }
  TfrmDrop& Dialog() { return dialog_; }

  // The handler of WM_DROPFILES. The drop handle is released on every path. The files'
  // contents are read and decoded on a worker thread, so a large picture or text never holds
  // the window; the items are added when readMessage comes, drops one after the other in
  // the order they came. The other methods add at once. A failure leaves the items added
  // before it, restores the lists' repainting and the cursor, and propagates to the standard
  // error box.
  void WMDropFiles(HDROP drop);
  // readMessage came: adds what the drop read, starts the next drop's reading, and throws
  // the drop's failure (a DropError) after the items read before it are in.
  void OnRead();

 private:
  struct Job;
  static DWORD WINAPI Run(void* job);
  void StartNext();

  Host host_;
  HWND owner_ = nullptr;
  UINT readMessage_ = 0;
  TfrmDrop dialog_;
  OleFileDrop oleDrop_;
  std::unique_ptr<Job> running_;
  UniqueKernelHandle thread_;
  std::deque<std::unique_ptr<Job>> waiting_;
};

}  // namespace mirvane::win
