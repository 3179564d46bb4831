// The journal of the stored lists, kept up to date on a thread of its own: each change reaches
// the disk, flushed, within a moment, a storm of changes in a few writes, and nothing the user
// does waits for the disk.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>

#include "core/history/journal.h"
#include "core/settings/settings.h"
#include "ui/handles.h"

namespace mirvane::win {

class JournalWriter {
 public:
  JournalWriter(const Settings& settings, TextList& textHistory, TextList& savedTexts, GraphicList& graphicHistory)
      : settings_(settings), textHistory_(textHistory), savedTexts_(savedTexts), graphicHistory_(graphicHistory) {}
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // Pictures that are about to take another form (packed) are written once they have it.
  std::function<bool(const TGrhClipRec&)> later;

  // Opens the journal beside the histories, after the start has read them. A journal that
  // holds lists (the last run ended without its save) puts them in place of what the files
  // gave, for the lists that are stored. A journal that cannot be read, or only in part, is
  // set aside as unreadable history files are. Returns what the start's message must say; empty when nothing.
  // timer and failedMessage come back to the window as OnTimer and OnFailed.
  std::string Open(HWND window, UINT_PTR timer, UINT failedMessage, const std::string& programFolder);
  // A list or a setting changed: written within a tenth of a second (a few seconds while the
  // disk refuses).
  void Changed();
  void OnTimer();
  // A write failed: said once a run; the lists go on in memory and the next write is whole.
  // recovered: a whole write went through again after failures.
  void OnFailed(bool recovered);
  // The exit wrote the histories: the write under way is stopped and the journal removed,
  // since the files hold all of it (what was deleted during the run was overwritten then).
  void Finish();
  // The end of the session was called off: the journal is written anew.
  void Resume();

 private:
  static DWORD WINAPI Run(void* self);
  void Loop();
  void StopThread();
  bool StartThread();

  std::string path_;  // code page 932, as the history files' paths
  const Settings& settings_;
  TextList& textHistory_;
  TextList& savedTexts_;
  GraphicList& graphicHistory_;
  HWND window_ = nullptr;
  UINT_PTR timer_ = 0;
  UINT failedMessage_ = 0;
  bool timerSet_ = false;
  bool failing_ = false;
  bool failureShown_ = false;
  Journal journal_;
  JournalDiff diff_;

  // Shared with the thread, under lock_.
  CRITICAL_SECTION lock_{};
  bool lockMade_ = false;
  std::deque<JournalBatch> queue_;
  bool stop_ = false;
  std::string error_;
  UniqueKernelHandle wake_;
  UniqueKernelHandle thread_;
};

}  // namespace mirvane::win
