// Large bitmaps that came into the graphic history as they are (read from the history files
// at the start, dropped as files, cut out in the viewer) packed one at a time on a worker
// thread, so they end up held as compactly as captured screenshots without anyone waiting.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <set>

#include "core/history/clip_list.h"
#include "ui/handles.h"

namespace mirvane::win {

class PicturePacker {
 public:
  explicit PicturePacker(GraphicList& list) : list_(list) {}
  ~PicturePacker();
  PicturePacker(const PicturePacker&) = delete;
  PicturePacker& operator=(const PicturePacker&) = delete;

  // window receives message when a picture has been packed; nothing is packed before.
  void Create(HWND window, UINT message);
  // Starts on the next large bitmap the list holds as it is, unless one is under way.
  void Kick();
  // The message arrived: the packed form takes the bitmap's place if its entry still holds
  // the same image, and the next one is started.
  void OnPacked();
  // The entry holds a large bitmap as it came in, which is to be packed.
  bool WillPack(const TGrhClipRec& rec) const;
  // Waits for the picture under way and starts no other (the exit save follows).
  void Stop();
  // The exit was abandoned: packing goes on where it stopped.
  void Resume();

 private:
  struct Job {
    const TGrhClipRec* record = nullptr;
    std::shared_ptr<const DibImage> source;  // a copy: the list may change meanwhile
    std::optional<PackedDib> packed;
    HWND window = nullptr;
    UINT message = 0;
  };
  static DWORD WINAPI Run(void* job);
  // The job under way, finished: its thread waited for and closed.
  std::unique_ptr<Job> Finish();

  GraphicList& list_;
  HWND window_ = nullptr;
  UINT message_ = 0;
  bool stopped_ = false;
  std::unique_ptr<Job> job_;
  UniqueKernelHandle thread_;
  // Bitmaps that do not pack well enough: tried once.
  std::set<const TGrhClipRec*> asIs_;
};

}  // namespace mirvane::win
