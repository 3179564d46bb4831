// The drop handler: the names read in UTF-16 from the drop handle, the method asked, the items added.
#include "app/file_drop.h"

#include <limits>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "core/files/file_system.h"
#include "core/pictures/packed_bitmap.h"
#include "core/platform_error.h"
#include "platform/dib_read.h"
#include "platform/file_icon.h"
#include "ui/handles.h"
#include "ui/message_box.h"
#include "ui/text.h"
#include "ui/win_error.h"

namespace mirvane::win {

namespace {

class DropHandle {
 public:
  explicit DropHandle(HDROP drop) : drop_(drop) {}
  DropHandle(const DropHandle&) = delete;
  DropHandle& operator=(const DropHandle&) = delete;
  ~DropHandle() { DragFinish(drop_); }
  HDROP get() const { return drop_; }

 private:
  HDROP drop_;
};

// Repainting of the list boxes is held while the items go in, so a drop of many
// files draws the lists once; it comes back however the drop ends.
class HeldRedraw {
 public:
  explicit HeldRedraw(std::vector<HWND> lists) : lists_(std::move(lists)) {
    for (HWND list : lists_) SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  }
  HeldRedraw(const HeldRedraw&) = delete;
  HeldRedraw& operator=(const HeldRedraw&) = delete;
  ~HeldRedraw() {
    for (HWND list : lists_) {
      SendMessageW(list, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(list, nullptr, TRUE);
    }
  }

 private:
  std::vector<HWND> lists_;
};

class BusyCursor {
 public:
  BusyCursor() : old_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  ~BusyCursor() { SetCursor(old_); }

 private:
  HCURSOR old_;
};

[[noreturn]] void ThrowFileError(DWORD code) { throw FileError(SystemErrorText(code)); }

// The names as the shell gave them, in UTF-16 and at full length: a name that
// code page 932 cannot hold, or one longer than an ANSI buffer, still opens.
class Win32DroppedFiles : public DroppedFiles {
 public:
  explicit Win32DroppedFiles(HDROP drop) {
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      const UINT length = DragQueryFileW(drop, i, nullptr, 0);
      std::wstring name(length + 1, L'\0');
      name.resize(DragQueryFileW(drop, i, name.data(), length + 1));
      names_.push_back(std::move(name));
    }
  }

  int Count() const override { return static_cast<int>(names_.size()); }
  std::string Name(int index) const override { return Narrow(names_.at(index)); }
  std::u16string UnicodeName(int index) const override { return U16Of(names_.at(index)); }

  bool IsFile(int index) const override {
    const DWORD attributes = GetFileAttributesW(names_.at(index).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::optional<std::string> ReadBytes(int index, std::size_t maxBytes) const override {
    const UniqueFile file = Open(index);
    const std::uint64_t size = SizeOf(file);
    if (size > maxBytes) return std::nullopt;
    if (size > std::numeric_limits<std::size_t>::max() / 2) ThrowFileError(ERROR_FILE_TOO_LARGE);
    return Read(file, static_cast<std::size_t>(size));
  }

  FileHead ReadHead(int index, std::size_t count) const override {
    const UniqueFile file = Open(index);
    FileHead head;
    head.size = SizeOf(file);
    head.bytes = Read(file, static_cast<std::size_t>(std::min<std::uint64_t>(head.size, count)));
    return head;
  }

  void ReadAt(int index, std::uint64_t offset, std::span<std::uint8_t> into) const override {
    const UniqueFile file = Open(index);
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN)) ThrowFileError(GetLastError());
    std::size_t done = 0;
    while (done < into.size()) {
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(into.size() - done, 1u << 30));
      DWORD read = 0;
      if (!ReadFile(file.get(), into.data() + done, piece, &read, nullptr)) ThrowFileError(GetLastError());
      if (read == 0) ThrowFileError(ERROR_HANDLE_EOF);
      done += read;
    }
  }

  Picture IconPicture(int index) const override {
    const UniqueBitmap bitmap = FileIconBitmap(names_.at(index));
    return Picture{DibFromBitmap(bitmap.get())};
  }

 private:
  UniqueFile Open(int index) const {
    UniqueFile file(CreateFileW(names_.at(index).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) ThrowFileError(GetLastError());
    return file;
  }

  static std::uint64_t SizeOf(const UniqueFile& file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) ThrowFileError(GetLastError());
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  // At most count bytes from where the file stands; fewer when it shrank meanwhile.
  static std::string Read(const UniqueFile& file, std::size_t count) {
    std::string bytes;
    try {
      bytes.resize(count);
    } catch (const std::bad_alloc&) {
      // A 32-bit process may find no room for a file the limits let through.
      ThrowFileError(ERROR_NOT_ENOUGH_MEMORY);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
      DWORD read = 0;
      if (!ReadFile(file.get(), bytes.data() + done, piece, &read, nullptr)) ThrowFileError(GetLastError());
      if (read == 0) break;
      done += read;
    }
    bytes.resize(done);
    return bytes;
  }

  std::vector<std::wstring> names_;
};

// The items of a drop as the worker made them, in the order DropFiles gave them.
class ReadItems : public DropTarget {
 public:
  struct Item {
    std::optional<CapturedText> text;
    Picture picture;
    std::string title;
  };

  void AddText(CapturedText text) override { items.push_back({std::move(text), {}, {}}); }
  // A large bitmap is packed here, as a capture is, so the window's thread never copies or
  // packs its pixels.
  void AddPicture(Picture picture, std::string title) override {
    if (picture.IsBitmap() && picture.Bitmap().pixels.size() >= kPackedBitmapMinBytes) {
      if (std::optional<PackedDib> packed = PackedFormOf(picture.Bitmap()))
        picture = Picture{std::move(*packed)};
    }
    items.push_back({std::nullopt, std::move(picture), std::move(title)});
  }

  std::vector<Item> items;
};

}  // namespace

struct FileDrop::Job {
  std::unique_ptr<Win32DroppedFiles> files;
  DropHeadings headings;
  std::unique_ptr<DropTarget> target;
  ReadItems read;
  std::optional<std::string> failure;  // what ended the drop early
  HWND window = nullptr;
  UINT message = 0;
};

FileDrop::FileDrop(Host host) : host_(std::move(host)) {}

FileDrop::~FileDrop() {
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
}

void FileDrop::WMDropFiles(HDROP drop) {
  const DropHandle handle(drop);
  SetForegroundWindow(host_.window);
  if (!dialog_.ShowDropDialog()) return;
  const DropMethod method = dialog_.Method();
  if (!MethodAllowedOnGraphicTab(method) && host_.graphicTabActive()) {
    ShowMessage(kGraphicTabRefusal);
    return;
  }
  auto files = std::make_unique<Win32DroppedFiles>(handle.get());
  if (method == DropMethod::Content && owner_) {
    auto job = std::make_unique<Job>();
    job->files = std::move(files);
    job->headings = host_.headings();
    job->target = host_.target();
    job->window = owner_;
    job->message = readMessage_;
    waiting_.push_back(std::move(job));
    StartNext();
    return;
  }
  const BusyCursor busy;
  const HeldRedraw held(host_.heldLists());
  const std::unique_ptr<DropTarget> target = host_.target();
  DropFiles(method, *files, host_.headings(), Cp932Codec(), *target);
}

void FileDrop::StartNext() {
  if (running_ || waiting_.empty()) return;
  running_ = std::move(waiting_.front());
  waiting_.pop_front();
  thread_.reset(CreateThread(nullptr, 0, Run, running_.get(), 0, nullptr));
  // No thread to be had: the files are read here, as they always were.
  if (!thread_) Run(running_.get());
}

DWORD WINAPI FileDrop::Run(void* param) {
  auto* job = static_cast<Job*>(param);
  try {
    DropFiles(DropMethod::Content, *job->files, job->headings, Cp932Codec(), job->read);
  } catch (const std::bad_alloc&) {
    job->failure = SystemErrorText(ERROR_NOT_ENOUGH_MEMORY);
  } catch (const std::exception& e) {
    job->failure = e.what();
  }
  PostMessageW(job->window, job->message, 0, 0);
  return 0;
}

void FileDrop::OnRead() {
  if (!running_) return;
  if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
  thread_.reset();
  const std::unique_ptr<Job> job = std::move(running_);
  StartNext();
  {
    const HeldRedraw held(host_.heldLists());
    for (ReadItems::Item& item : job->read.items) {
      if (item.text) {
        job->target->AddText(std::move(*item.text));
      } else {
        job->target->AddPicture(std::move(item.picture), std::move(item.title));
      }
    }
  }
  if (job->failure) throw DropError(*job->failure);
}

}  // namespace mirvane::win
