// Wine's copies of a bitmap read from another program's clipboard: read where Wine hands over no
// bitmap, and given back once read.
#include "platform/wine_bitmap_copies.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace mirvane::win {

namespace {

// The Wine versions (as wine_get_version spells them) under which both leaks were measured.
// The Windows-side test wine_clipboard_copies_test fails under a listed version that no longer
// leaks and under an unlisted one that does: the list follows it.
constexpr std::array<std::string_view, 1> kLeakingWineVersions{"8.0"};

const char* WineVersion() {
  using VersionFn = const char*(__cdecl*)();
  static const auto version = reinterpret_cast<VersionFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
  return version ? version() : nullptr;
}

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

// The bytes of the rows Wine received, each padded to two bytes as GetBitmapBits gives them.
std::uint64_t ReceivedRowBytes(const BITMAP& bm) {
  const std::uint64_t row =
      ((std::uint64_t{static_cast<std::uint32_t>(bm.bmWidth)} * bm.bmBitsPixel + 15) / 16) * 2;
  return row * static_cast<std::uint32_t>(bm.bmHeight);
}

bool PlausibleShape(const BITMAP& bm) {
  return bm.bmType == 0 && bm.bmPlanes == 1 && bm.bmWidth > 0 && bm.bmHeight > 0 && bm.bmBitsPixel > 0 &&
         bm.bmBitsPixel <= 32;
}

// ---- A received DIB section ----

// The block Wine hands over in place of another process's DIB section: exactly a BITMAP whose
// bmBits is still the owner's address, and the rows. Nothing when handle is anything else.
const BITMAP* ReceivedSection(HANDLE handle) {
  if (!handle || !RunsUnderWine() || GetObjectType(handle) != 0) return nullptr;
  const HANDLE heap = GetProcessHeap();
  if (!HeapValidate(heap, 0, handle)) return nullptr;
  const SIZE_T size = HeapSize(heap, 0, handle);
  if (size == static_cast<SIZE_T>(-1) || size < sizeof(BITMAP)) return nullptr;
  const auto* head = static_cast<const BITMAP*>(handle);
  if (!PlausibleShape(*head) || head->bmBits == nullptr || head->bmBits == head + 1) return nullptr;
  if (size - sizeof(BITMAP) != ReceivedRowBytes(*head)) return nullptr;
  return head;
}

// The received section's block that Wine's cache still hands out, freed once it no longer does.
// Its header is kept to know it is still that block when it is freed.
struct HeldSection {
  void* block = nullptr;
  BITMAP head{};
  SIZE_T size = 0;
};

HeldSection& Held() {
  static HeldSection held;
  return held;
}

void FreeHeldSection() {
  HeldSection& held = Held();
  if (!held.block) return;
  const HANDLE heap = GetProcessHeap();
  if (HeapValidate(heap, 0, held.block) && HeapSize(heap, 0, held.block) == held.size &&
      std::memcmp(held.block, &held.head, sizeof held.head) == 0) {
    GlobalFree(held.block);
  }
  held = HeldSection{};
}

// ---- A received device-dependent bitmap ----

// The block Wine received the pixels of shape in: Wine points its bmBits just past itself before
// making the bitmap, and the block holds the rows and nothing more.
bool IsReceivedPixels(const PROCESS_HEAP_ENTRY& entry, const BITMAP& shape) {
  if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) || entry.cbData < sizeof(BITMAP)) return false;
  const auto* head = static_cast<const BITMAP*>(entry.lpData);
  if (head->bmBits != head + 1 || !PlausibleShape(*head) || head->bmWidth != shape.bmWidth ||
      head->bmHeight != shape.bmHeight || head->bmBitsPixel != shape.bmBitsPixel) {
    return false;
  }
  return entry.cbData - sizeof(BITMAP) == ReceivedRowBytes(*head);
}

// Whether block begins with the rows of bitmap: its first rows, up to 64 KB, are compared.
bool HoldsRowsOf(const void* block, HBITMAP bitmap, std::uint64_t rowBytes) {
  const auto count = static_cast<LONG>(std::min<std::uint64_t>(rowBytes, 64 * 1024));
  std::vector<std::uint8_t> first(static_cast<std::size_t>(count));
  if (GetBitmapBits(bitmap, count, first.data()) != count) return false;
  return std::memcmp(static_cast<const BITMAP*>(block) + 1, first.data(), first.size()) == 0;
}

// Frees the one block that holds what Wine received for bitmap; when none or several are
// found, nothing.
void FreeReceivedPixels(HBITMAP bitmap, const BITMAP& shape) {
  const HANDLE heap = GetProcessHeap();
  std::vector<void*> found;
  if (!HeapLock(heap)) return;
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry)) {
    if (IsReceivedPixels(entry, shape)) found.push_back(entry.lpData);
  }
  HeapUnlock(heap);
  const std::uint64_t rowBytes = ReceivedRowBytes(shape);
  std::erase_if(found, [&](void* block) { return !HoldsRowsOf(block, bitmap, rowBytes); });
  if (found.size() == 1) GlobalFree(found.front());
}

void ReleaseReceivedBitmap(HBITMAP bitmap) {
  BITMAP shape{};
  if (!GetObjectW(bitmap, sizeof shape, &shape)) return;
  FreeReceivedPixels(bitmap, shape);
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

}  // namespace

bool RunsUnderWine() {
  static const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

bool WineLeavesClipboardCopies() {
  static const bool leaves = [] {
    const char* version = WineVersion();
    return version && std::find(kLeakingWineVersions.begin(), kLeakingWineVersions.end(),
                                std::string_view(version)) != kLeakingWineVersions.end();
  }();
  return leaves;
}

std::optional<DibImage> DibFromReceivedSection(HANDLE handle) {
  if (!ClipboardOwnedByOtherProcess()) return std::nullopt;
  const BITMAP* head = ReceivedSection(handle);
  // The block has no colour table or masks: only depths whose bytes are the colours are read.
  if (!head || (head->bmBitsPixel != 24 && head->bmBitsPixel != 32)) return std::nullopt;
  DibImage dib;
  dib.width = head->bmWidth;
  dib.height = head->bmHeight;
  dib.bitCount = head->bmBitsPixel;
  const std::size_t stride = dib.Stride();
  const std::size_t rowBytes =
      static_cast<std::size_t>(ReceivedRowBytes(*head) / static_cast<std::uint32_t>(dib.height));
  const std::size_t used = static_cast<std::size_t>(dib.width) * (dib.bitCount / 8);
  dib.pixels.assign(stride * static_cast<std::size_t>(dib.height), 0);
  // Top down there, bottom up here.
  const auto* rows = reinterpret_cast<const std::uint8_t*>(head + 1);
  for (std::int32_t y = 0; y < dib.height; ++y) {
    std::memcpy(&dib.pixels[static_cast<std::size_t>(dib.height - 1 - y) * stride],
                rows + static_cast<std::size_t>(y) * rowBytes, used);
  }
  return dib;
}

void ReleaseForeignClipboardBitmap(HANDLE handle) {
  if (!handle || !WineLeavesClipboardCopies() || !ClipboardOwnedByOtherProcess()) return;
  // Wine's cache holds one CF_BITMAP: something else came from it, so the section held is out.
  if (Held().block != handle) FreeHeldSection();
  if (GetObjectType(handle) == OBJ_BITMAP) {
    ReleaseReceivedBitmap(static_cast<HBITMAP>(handle));
    return;
  }
  if (Held().block || !ReceivedSection(handle)) return;
  HeldSection& held = Held();
  held.block = handle;
  std::memcpy(&held.head, handle, sizeof held.head);
  held.size = HeapSize(GetProcessHeap(), 0, handle);
}

void ClipboardCacheDropped() {
  FreeHeldSection();
  for (const HBITMAP holder : PlaceHolders()) DeleteObject(holder);
  PlaceHolders().clear();
}

}  // namespace mirvane::win
