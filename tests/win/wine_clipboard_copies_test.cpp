// Bitmaps another program puts on the clipboard, read here: what Wine hands over for a DIB
// section, the copies it leaves behind in this process, and their release.
#include "platform/wine_bitmap_copies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/platform_error.h"
#include "platform/win32_clipboard.h"
#include "put_bitmap/bitmap_pattern.h"
#include "ui/text.h"

namespace mirvane::win {
namespace {

using test::PatternByte;

struct Put {
  const char* kind;  // "section" or "screen"
  int width, height, bits, seed;
};

// Puts a bitmap from a process of its own, as another program copies a picture.
void PutFromAnotherProgram(const Put& put) {
  std::wstring command = L"\"" + Wide(MIRVANE_PUT_BITMAP) + L"\" " + Wide(put.kind) + L" " +
                         std::to_wstring(put.width) + L" " + std::to_wstring(put.height) + L" " +
                         std::to_wstring(put.bits) + L" " + std::to_wstring(put.seed);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process));
  WaitForSingleObject(process.hProcess, 30000);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  ASSERT_EQ(code, 0u) << "the stand-in program could not put its bitmap";
}

// The picture as the stand-in made it, at the depth it reads back with.
DibImage Expected(const Put& put) {
  DibImage dib;
  dib.width = put.width;
  dib.height = put.height;
  dib.bitCount = static_cast<std::uint16_t>(put.bits);
  dib.pixels.resize(dib.Stride() * static_cast<std::size_t>(put.height));
  for (int y = 0; y < put.height; ++y) {
    for (std::size_t x = 0; x < dib.Stride(); ++x) {
      dib.pixels[static_cast<std::size_t>(put.height - 1 - y) * dib.Stride() + x] =
          PatternByte(static_cast<int>(x), y, put.seed);
    }
  }
  return dib;
}

void ExpectSamePixels(const DibImage& got, const DibImage& want) {
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  ASSERT_EQ(got.bitCount, want.bitCount);
  ASSERT_FALSE(got.topDown);
  const std::size_t used = static_cast<std::size_t>(want.width) * want.bitCount / 8;
  for (int y = 0; y < want.height; ++y) {
    ASSERT_EQ(0, std::memcmp(&got.pixels[y * got.Stride()], &want.pixels[y * want.Stride()], used))
        << "row " << y;
  }
}

// A busy block of the process heap and the BITMAP it begins with.
struct Block {
  void* at = nullptr;
  BITMAP head{};
};

// The busy blocks that begin with a BITMAP of this size, with rows after it.
std::vector<Block> BitmapBlocks(int width, int height) {
  const HANDLE heap = GetProcessHeap();
  std::vector<Block> found;
  HeapLock(heap);
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry)) {
    if (!(entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) || entry.cbData < sizeof(BITMAP)) continue;
    BITMAP head;
    std::memcpy(&head, entry.lpData, sizeof head);
    if (head.bmType == 0 && head.bmWidth == width && head.bmHeight == height && head.bmPlanes == 1) {
      found.push_back(Block{entry.lpData, head});
    }
  }
  HeapUnlock(heap);
  return found;
}

// Whether the block is still allocated and still begins as it did.
bool StillThere(const Block& block) {
  return HeapValidate(GetProcessHeap(), 0, block.at) &&
         std::memcmp(block.at, &block.head, sizeof block.head) == 0;
}

std::string WineVersion() {
  using VersionFn = const char*(__cdecl*)();
  const auto version = reinterpret_cast<VersionFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
  return version ? version() : "";
}

class WineClipboardCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RunsUnderWine()) GTEST_SKIP() << "Wine's copies only";
    owner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner_);
  }
  void TearDown() override {
    if (!owner_) return;
    Empty();
    DestroyWindow(owner_);
  }
  // This process empties the clipboard, as a copy back does.
  void Empty() {
    const ClipboardSession session(owner_);
    EXPECT_TRUE(EmptyOpenClipboard());
  }
  Picture Read() {
    Win32Clipboard clipboard(owner_);
    return clipboard.ReadPicture();
  }

  HWND owner_ = nullptr;
};

// Wine hands another program's DIB section over in no clipboard format: no bitmap, and no
// CF_DIB or CF_DIBV5 made from it. Its pixels come only in the block that takes the bitmap's
// place. Should this fail, Wine passes DIB sections on and reading that block can go.
TEST_F(WineClipboardCopiesTest, WineHandsAForeignDibSectionOverInNoFormat) {
  const Put put{"section", 64, 48, 32, 1};
  PutFromAnotherProgram(put);
  const ClipboardSession session(owner_);
  const HANDLE bitmap = GetClipboardData(CF_BITMAP);
  ASSERT_TRUE(bitmap) << "Wine listed CF_BITMAP and gave nothing for it";
  EXPECT_EQ(GetObjectType(bitmap), 0u) << "Wine " << WineVersion() << " gives a bitmap for it now";
  EXPECT_FALSE(GetClipboardData(CF_DIB));
  EXPECT_FALSE(GetClipboardData(CF_DIBV5));
  BITMAP head;
  std::memcpy(&head, bitmap, sizeof head);
  EXPECT_EQ(head.bmWidth, put.width);
  EXPECT_EQ(head.bmBitsPixel, put.bits);
  ReleaseForeignClipboardBitmap(bitmap);
}

// The leaks the release works around, measured on Wine alone: what Wine received for another
// program's bitmap is still allocated once this process has emptied the clipboard, and nothing
// refers to it any more. The release acts only on the Wine versions listed in
// wine_bitmap_copies.cpp; this fails when the running version disagrees with that list.
TEST_F(WineClipboardCopiesTest, TheWineVersionsListedAreTheOnesThatLeak) {
  bool screenLeaks = false;
  bool sectionLeaks = false;
  std::vector<Block> left;
  {
    PutFromAnotherProgram({"screen", 123, 45, 24, 2});
    const ClipboardSession session(owner_);
    ASSERT_TRUE(GetClipboardData(CF_BITMAP));
    for (const Block& block : BitmapBlocks(123, 45)) {
      if (block.head.bmBits == static_cast<const BITMAP*>(block.at) + 1) left.push_back(block);
    }
  }
  Empty();
  for (const Block& block : left) screenLeaks = screenLeaks || StillThere(block);
  left.clear();
  {
    PutFromAnotherProgram({"section", 123, 45, 32, 3});
    const ClipboardSession session(owner_);
    const HANDLE handed = GetClipboardData(CF_BITMAP);
    ASSERT_TRUE(handed);
    if (GetObjectType(handed) == 0 && HeapValidate(GetProcessHeap(), 0, handed)) {
      Block block{handed, {}};
      std::memcpy(&block.head, handed, sizeof block.head);
      left.push_back(block);
    }
  }
  Empty();
  for (const Block& block : left) sectionLeaks = sectionLeaks || StillThere(block);
  for (const Block& block : BitmapBlocks(123, 45)) GlobalFree(block.at);

  const std::string version = WineVersion();
  const char* verdict =
      WineLeavesClipboardCopies()
          ? " is listed but no longer leaks it: take it off the list of leaking versions"
          : " leaks it: after checking that nothing else holds the block, list it as leaking";
  EXPECT_EQ(screenLeaks, WineLeavesClipboardCopies()) << "Wine " << version << verdict << " (screen bitmap)";
  EXPECT_EQ(sectionLeaks, WineLeavesClipboardCopies()) << "Wine " << version << verdict << " (DIB section)";
}

TEST_F(WineClipboardCopiesTest, ForeignDibSectionsAreCapturedAndWhatWineKeptIsFreed) {
  const Put puts[] = {
      {"section", 500, 400, 32, 4},
      {"section", 299, 200, 24, 5},  // rows of 897 bytes: two bytes of padding here, one there
      {"section", 299, 200, 24, 6},
  };
  std::vector<Block> handedOver;
  for (const Put& put : puts) {
    SCOPED_TRACE(std::to_string(put.width) + " x " + std::to_string(put.bits) + " bits");
    PutFromAnotherProgram(put);
    const Picture picture = Read();
    ASSERT_TRUE(picture.IsBitmap());
    ExpectSamePixels(picture.Bitmap(), Expected(put));
    const std::vector<Block> blocks = BitmapBlocks(put.width, put.height);
    ASSERT_FALSE(blocks.empty());
    handedOver.push_back(blocks.back());
    // Wine's cache still hands out the newest block; every earlier one is gone.
    if (!WineLeavesClipboardCopies()) continue;
    for (std::size_t i = 0; i + 1 < handedOver.size(); ++i) EXPECT_FALSE(StillThere(handedOver[i])) << i;
    EXPECT_TRUE(StillThere(handedOver.back()));
  }
  // Read again while the clipboard is unchanged, it is the same picture.
  ExpectSamePixels(Read().Bitmap(), Expected(puts[2]));
  Empty();
  if (WineLeavesClipboardCopies()) {
    EXPECT_FALSE(StillThere(handedOver.back()));
  }
}

// A depth whose colours the block does not carry is not taken, and its block goes all the same.
TEST_F(WineClipboardCopiesTest, ADibSectionWithAColourTableIsRefusedAndItsBlockFreed) {
  PutFromAnotherProgram({"section", 77, 33, 8, 7});
  EXPECT_THROW(Read(), PlatformError);
  const std::vector<Block> blocks = BitmapBlocks(77, 33);
  ASSERT_EQ(blocks.size(), 1u);
  Empty();
  if (WineLeavesClipboardCopies()) {
    EXPECT_FALSE(StillThere(blocks.front()));
  }
}

// Only the block Wine received for the bitmap read is freed: a block shaped the same with other
// rows is left alone, and of two blocks holding the very same rows neither is touched.
TEST_F(WineClipboardCopiesTest, OnlyTheBlockWineReceivedIsFreed) {
  if (!WineLeavesClipboardCopies()) GTEST_SKIP() << "nothing is freed under this Wine";
  constexpr int kWidth = 91, kHeight = 17;
  const auto received = [] {
    std::vector<Block> found;
    for (const Block& block : BitmapBlocks(kWidth, kHeight)) {
      if (block.head.bmBits == static_cast<const BITMAP*>(block.at) + 1) found.push_back(block);
    }
    return found;
  };
  // Read as Wine alone reads it: its block stays.
  const auto readLeaving = [&] {
    const ClipboardSession session(owner_);
    ASSERT_TRUE(GetClipboardData(CF_BITMAP));
  };

  PutFromAnotherProgram({"screen", kWidth, kHeight, 24, 8});
  readLeaving();
  ASSERT_EQ(received().size(), 1u);
  const Block first = received().front();
  const SIZE_T size = HeapSize(GetProcessHeap(), 0, first.at);
  auto* copy = static_cast<BITMAP*>(GlobalAlloc(GMEM_FIXED, size));
  std::memcpy(copy, first.at, sizeof(BITMAP));
  copy->bmBits = copy + 1;
  std::memset(copy + 1, 0x5A, size - sizeof(BITMAP));
  GlobalFree(first.at);
  const Block other{copy, *copy};

  PutFromAnotherProgram({"screen", kWidth, kHeight, 24, 9});
  Read();
  EXPECT_TRUE(StillThere(other));
  EXPECT_EQ(received().size(), 1u) << "Wine's block was not freed";

  PutFromAnotherProgram({"screen", kWidth, kHeight, 24, 9});
  readLeaving();
  PutFromAnotherProgram({"screen", kWidth, kHeight, 24, 9});
  Read();
  EXPECT_EQ(received().size(), 3u) << "one of two blocks with the same rows was freed";
  for (const Block& block : received()) GlobalFree(block.at);
}

}  // namespace
}  // namespace mirvane::win
