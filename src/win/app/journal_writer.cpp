// The journal of the stored lists, written on its own thread.
#include "app/journal_writer.h"

#include <exception>
#include <utility>

#include "core/history/history_files.h"
#include "platform/win32_file_system.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace mirvane::win {

namespace {

constexpr UINT kGatherMs = 100;    // a storm of changes goes in one write
constexpr UINT kRefusedMs = 3000;  // while the disk refuses, fewer tries

// The journal with its log and index files moved aside, named as the set-aside history files are.
void SetJournalAside(const std::string& path, const std::string& asideFolder) {
  Win32FileSystem fs;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string file = path + suffix;
    if (fs.Exists(file) && !SetAsideFile(fs, file, asideFolder)) fs.Delete(file);
  }
}

}  // namespace

JournalWriter::~JournalWriter() {
  StopThread();
  if (lockMade_) DeleteCriticalSection(&lock_);
}

std::string JournalWriter::Open(HWND window, UINT_PTR timer, UINT failedMessage,
                                const std::string& programFolder) {
  window_ = window;
  timer_ = timer;
  failedMessage_ = failedMessage;
  InitializeCriticalSection(&lock_);
  lockMade_ = true;
  const std::string path = JoinPath(programFolder, kJournalName);
  path_ = path;
  std::string note;
  JournalContents contents;
  bool setAside = false;
  try {
    Win32FileSystem().CreateDirectories(ParentFolder(path));
    journal_ = Journal::Open(Utf8(Wide(path)));
    contents = journal_.Read();
    setAside = contents.damaged || contents.dropped > 0;
  } catch (const JournalTooNew&) {
    setAside = true;
  } catch (const SqliteError& e) {
    if (!e.Damaged()) {
      journal_.Close();
      failing_ = true;
      return "履歴を随時記録するファイル " + std::string(kJournalName) +
             " を開けません。終了時の保存はこれまでどおり行います。\r\n" + e.what();
    }
    setAside = true;
  } catch (const std::exception& e) {
    failing_ = true;
    return "履歴を随時記録するファイル " + std::string(kJournalName) + " を開けません。\r\n" + e.what();
  }
  // Lists whose setting is off now stay as the start left them (empty).
  if (!settings_.SaveText) contents.lists[kJournalTextHistory].reset();
  if (!settings_.SaveGraphic) contents.lists[kJournalGraphicHistory].reset();
  const bool restored = contents.HoldsLists();
  const int dropped = contents.dropped;
  if (setAside) {
    // What proved whole is taken and written into a new journal; the old file is kept.
    journal_.Close();
    JournalDiff unused;
    RestoreJournalLists(std::move(contents), textHistory_, savedTexts_, graphicHistory_, ListSettings{}, unused);
    // The new journal numbers its entries afresh.
    for (const TextList* texts : {&textHistory_, &savedTexts_})
      for (int i = 0; i < texts->Count(); ++i) texts->Record(i).Journal.id = 0;
    for (int i = 0; i < graphicHistory_.Count(); ++i) graphicHistory_.Record(i).Journal.id = 0;
    SetJournalAside(path, JoinPath(programFolder, kUnreadableFolderName));
    note = "終了前の履歴を記録したファイル " + std::string(kJournalName) +
           " が読めないか一部壊れていたため、" + std::string(kUnreadableFolderName) + " に移しました。" +
           (dropped > 0 ? " 確かめられなかった " + std::to_string(dropped) + " 個の項目を除いて読み込みました。"
                        : std::string());
    try {
      journal_ = Journal::Open(Utf8(Wide(path)));
    } catch (const std::exception&) {
      failing_ = true;
    }
  } else if (restored) {
    RestoreJournalLists(std::move(contents), textHistory_, savedTexts_, graphicHistory_, ListSettings{}, diff_);
  }
  if (!StartThread()) failing_ = true;
  Changed();
  return note;
}

bool JournalWriter::StartThread() {
  if (!journal_.IsOpen()) return false;
  stop_ = false;
  wake_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!wake_) return false;
  thread_.reset(CreateThread(nullptr, 0, Run, this, 0, nullptr));
  return static_cast<bool>(thread_);
}

void JournalWriter::StopThread() {
  if (!thread_) return;
  EnterCriticalSection(&lock_);
  stop_ = true;
  queue_.clear();
  LeaveCriticalSection(&lock_);
  journal_.Interrupt();
  SetEvent(wake_.get());
  WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
}

void JournalWriter::Changed() {
  if (!window_ || timerSet_ || !thread_) return;
  timerSet_ = SetTimer(window_, timer_, failing_ ? kRefusedMs : kGatherMs, nullptr) != 0;
}

void JournalWriter::OnTimer() {
  KillTimer(window_, timer_);
  timerSet_ = false;
  if (!thread_) return;
  JournalBatch batch;
  try {
    batch = diff_.Next(settings_.SaveText ? &textHistory_ : nullptr, &savedTexts_,
                       settings_.SaveGraphic ? &graphicHistory_ : nullptr, later);
  } catch (const std::bad_alloc&) {
    diff_.Reset();  // no room for the copies now: all of it at the next change
    failing_ = true;
    Changed();
    return;
  }
  if (batch.Empty()) return;
  EnterCriticalSection(&lock_);
  queue_.push_back(std::move(batch));
  LeaveCriticalSection(&lock_);
  SetEvent(wake_.get());
}

DWORD WINAPI JournalWriter::Run(void* self) {
  static_cast<JournalWriter*>(self)->Loop();
  return 0;
}

void JournalWriter::Loop() {
  // After a failed write the next ones build on what is not there: they wait for the whole
  // one the window sends once it knows.
  bool broken = false;
  for (;;) {
    WaitForSingleObject(wake_.get(), INFINITE);
    for (;;) {
      EnterCriticalSection(&lock_);
      if (stop_) {
        LeaveCriticalSection(&lock_);
        return;
      }
      if (queue_.empty()) {
        LeaveCriticalSection(&lock_);
        break;
      }
      JournalBatch batch = std::move(queue_.front());
      queue_.pop_front();
      LeaveCriticalSection(&lock_);
      if (broken && !batch.rewrite) continue;
      try {
        journal_.Apply(batch);
        if (std::exchange(broken, false)) PostMessageW(window_, failedMessage_, 1, 0);
      } catch (const std::exception& e) {
        broken = true;
        EnterCriticalSection(&lock_);
        error_ = e.what();
        const bool stopping = stop_;
        LeaveCriticalSection(&lock_);
        if (!stopping) PostMessageW(window_, failedMessage_, 0, 0);
      }
    }
  }
}

void JournalWriter::OnFailed(bool recovered) {
  if (recovered) {
    failing_ = false;
    return;
  }
  diff_.Reset();
  failing_ = true;
  Changed();
  if (failureShown_) return;
  failureShown_ = true;
  EnterCriticalSection(&lock_);
  const std::string error = error_;
  LeaveCriticalSection(&lock_);
  MessageBoxText(Application::DialogOwner(),
                 "履歴を随時記録するファイル " + std::string(kJournalName) +
                     " に書き込めません。ディスクの空きと書き込みの許可を確かめてください。\r\n"
                     "履歴はこのまま保たれ、書き込めるようになりしだい記録します。終了時の保存はこれまで"
                     "どおり行います。\r\n\r\n" +
                     error,
                 Application::Title(), MB_OK | MB_ICONWARNING);
}

void JournalWriter::Finish() {
  StopThread();
  if (timerSet_) KillTimer(window_, timer_);
  timerSet_ = false;
  journal_.Abandon();
  // What it held is what the files now hold; a journal that cannot be removed would only give
  // the next start the same lists.
  Win32FileSystem fs;
  for (const char* suffix : {"", "-wal", "-shm"}) fs.Delete(path_ + suffix);
}

void JournalWriter::Resume() {
  if (thread_ || !lockMade_) return;
  try {
    if (!journal_.IsOpen()) journal_ = Journal::Open(Utf8(Wide(path_)));
  } catch (const std::exception&) {
    failing_ = true;
    return;
  }
  diff_.Reset();
  if (StartThread()) Changed();
}

}  // namespace mirvane::win
