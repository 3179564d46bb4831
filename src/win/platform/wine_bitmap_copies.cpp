// Wine's copies of a bitmap read from another program's clipboard, given back once read.
#include "platform/wine_bitmap_copies.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace mirvane::win {

namespace {

// Wine caches the deleted bitmap's handle until this process empties the clipboard, and then
// deletes it once more. Wine gives a freed place in its handle table to the next object first
// and tells its uses apart by an eight-bit count, so a busy place could come round to the
// same handle value and that second delete would hit a live object. A bitmap of one pixel
// holds each released place until the cache is gone.
std::vector<HBITMAP>& PlaceHolders() {
  static std::vector<HBITMAP> held;
  return held;
}

bool ClipboardOwnedByOtherProcess() {
  const HWND owner = GetClipboardOwner();
  if (!owner) return true;
  DWORD process = 0;
  GetWindowThreadProcessId(owner, &process);
  return process != GetCurrentProcessId();
}

// The block Wine received the pixels in: it starts with the bitmap's BITMAP, whose bmBits
// points just past itself, and holds all the rows. Nothing else in this process is shaped so.
bool IsReceivedPixels(const PROCESS_HEAP_ENTRY& entry, const BITMAP& shape) {
  if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) || entry.cbData < sizeof(BITMAP)) return false;
  const auto* head = static_cast<const BITMAP*>(entry.lpData);
  if (head->bmBits != head + 1 || head->bmWidth != shape.bmWidth || head->bmHeight != shape.bmHeight ||
      head->bmBitsPixel != shape.bmBitsPixel || head->bmWidthBytes <= 0) {
    return false;
  }
  const std::uint64_t rows = static_cast<std::uint64_t>(head->bmWidthBytes) * std::abs(head->bmHeight);
  return entry.cbData - sizeof(BITMAP) >= rows;
}

void FreeReceivedPixels(const BITMAP& shape) {
  const HANDLE heap = GetProcessHeap();
  std::vector<void*> found;
  if (!HeapLock(heap)) return;
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry)) {
    if (IsReceivedPixels(entry, shape)) found.push_back(entry.lpData);
  }
  HeapUnlock(heap);
  for (void* block : found) GlobalFree(block);
}

}  // namespace

bool RunsUnderWine() {
  static const bool wine =
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

void ReleaseForeignClipboardBitmap(HBITMAP bitmap) {
  if (!bitmap || !RunsUnderWine() || !ClipboardOwnedByOtherProcess()) return;
  BITMAP shape{};
  if (!GetObjectW(bitmap, sizeof shape, &shape)) return;
  FreeReceivedPixels(shape);
  // A bitmap this process put itself is kept by Wine as a system object and survives this.
  DeleteObject(bitmap);
  if (GetObjectType(bitmap) != 0) return;
  const HBITMAP holder = CreateBitmap(1, 1, 1, 1, nullptr);
  if (!holder) return;
  const auto place = [](HBITMAP h) { return reinterpret_cast<std::uintptr_t>(h) & 0xFFFF; };
  if (place(holder) == place(bitmap)) {
    PlaceHolders().push_back(holder);
  } else {
    DeleteObject(holder);
  }
}

void ClipboardCacheDropped() {
  for (const HBITMAP holder : PlaceHolders()) DeleteObject(holder);
  PlaceHolders().clear();
}

}  // namespace mirvane::win
