// Large bitmaps that came into the graphic history as they are, packed on a worker thread.
#include "app/picture_packer.h"

#include <exception>
#include <utility>

#include "core/pictures/packed_bitmap.h"

namespace mirvane::win {

namespace {

bool WaitsForPacking(const TGrhClipRec& rec) {
  return rec.Picture.IsBitmap() && rec.Picture.Bitmap().pixels.size() >= kPackedBitmapMinBytes;
}

}  // namespace

PicturePacker::~PicturePacker() { Stop(); }

bool PicturePacker::WillPack(const TGrhClipRec& rec) const {
  return window_ && !stopped_ && WaitsForPacking(rec) && asIs_.count(&rec) == 0;
}

void PicturePacker::Create(HWND window, UINT message) {
  window_ = window;
  message_ = message;
}

void PicturePacker::Kick() {
  if (!window_ || stopped_ || job_) return;
  // Entries gone from the list are forgotten; their addresses may come back.
  std::set<const TGrhClipRec*> present;
  const TGrhClipRec* next = nullptr;
  for (int i = 0; i < list_.Count(); ++i) {
    const TGrhClipRec* rec = &list_.Record(i);
    if (asIs_.count(rec) != 0) present.insert(rec);
    if (!next && WaitsForPacking(*rec) && asIs_.count(rec) == 0) next = rec;
  }
  asIs_ = std::move(present);
  if (!next) return;
  auto job = std::make_unique<Job>();
  job->record = next;
  job->window = window_;
  job->message = message_;
  try {
    job->source = std::make_shared<const DibImage>(next->Picture.Bitmap());
  } catch (const std::bad_alloc&) {
    return;  // no room for the copy now; a later change of the list tries again
  }
  thread_.reset(CreateThread(nullptr, 0, Run, job.get(), 0, nullptr));
  if (!thread_) return;
  job_ = std::move(job);
}

DWORD WINAPI PicturePacker::Run(void* param) {
  auto* job = static_cast<Job*>(param);
  try {
    job->packed = PackedFormOf(*job->source);
  } catch (const std::exception&) {
    // Out of memory: the bitmap stays as it is.
  }
  PostMessageW(job->window, job->message, 0, 0);
  return 0;
}

std::unique_ptr<PicturePacker::Job> PicturePacker::Finish() {
  if (!job_) return nullptr;
  WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
  return std::move(job_);
}

void PicturePacker::OnPacked() {
  const std::unique_ptr<Job> job = Finish();
  if (!job) return;
  if (!job->packed) {
    asIs_.insert(job->record);
  } else {
    // The entry must still hold the very image that was packed.
    for (int i = 0; i < list_.Count(); ++i) {
      const TGrhClipRec& rec = list_.Record(i);
      if (&rec != job->record) continue;
      if (rec.Picture.IsBitmap() && rec.Picture.Bitmap() == *job->source) {
        HoldPictureAs(list_, job->record, Picture{std::move(*job->packed)});
      }
      break;
    }
  }
  Kick();
}

void PicturePacker::Stop() {
  stopped_ = true;
  Finish();
}

void PicturePacker::Resume() {
  stopped_ = false;
  Kick();
}

}  // namespace mirvane::win
