// The OLE drop target: another program's file list arrives as this process's WM_DROPFILES, a broken one not
// at all.
#include "platform/ole_file_drop.h"

#include <gtest/gtest.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace mirvane::win {
namespace {

// A data object as a dragging program offers it: a file list block with the bytes given, or no files at all.
class OfferedData final : public IDataObject {
 public:
  explicit OfferedData(std::vector<std::uint8_t> block, bool offersFiles = true)
      : block_(std::move(block)), offersFiles_(offersFiles) {}
  // Hands out the pointer without counting it, as the object's life is the test's scope and not
  // its references.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IDataObject ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  // Fixed numbers: the object lives on the stack, so no Release may ever delete it.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    // Each call hands over a fresh copy. The medium is cleared below, which leaves its release
    // pointer null and makes the receiver responsible for freeing the block.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, block_.size());
    std::memcpy(GlobalLock(block), block_.data(), block_.size());
    GlobalUnlock(block);
    *medium = STGMEDIUM{};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    // Just the clipboard format is compared; the requested medium and aspect are not looked at.
    return offersFiles_ && format->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }

 private:
  std::vector<std::uint8_t> block_;
  bool offersFiles_;
};

// Builds the block behind an HDROP: the header, then the names in UTF-16. The offset in pFiles
// counts from the start of the block, so it equals the header size. No zeros are added; the caller
// passes those after each name and at the list's end, or leaves them out to make a broken list.
// Ten characters give 20 bytes after the header.
std::vector<std::uint8_t> WideList(const std::wstring& namesWithZeros) {
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  std::vector<std::uint8_t> block(sizeof header + namesWithZeros.size() * sizeof(wchar_t));
  std::memcpy(block.data(), &header, sizeof header);
  std::memcpy(block.data() + sizeof header, namesWithZeros.data(), namesWithZeros.size() * sizeof(wchar_t));
  return block;
}

class OleFileDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // OLE has to be running on this thread before a drop target is registered, and teardown undoes
    // the steps in reverse order.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    window_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    target_.Register(window_);
  }
  void TearDown() override {
    target_.Revoke();
    DestroyWindow(window_);
    OleUninitialize();
  }
  // The names of the WM_DROPFILES waiting for the window, or none.
  std::vector<std::wstring> PostedNames() {
    MSG msg{};
    // Returns at once when no such message is queued, so a refused drop yields an empty list
    // instead of a wait.
    if (!PeekMessageW(&msg, window_, WM_DROPFILES, WM_DROPFILES, PM_REMOVE)) return {};
    const auto drop = reinterpret_cast<HDROP>(msg.wParam);
    std::vector<std::wstring> names;
    // The index 0xFFFFFFFF asks for the number of files.
    for (UINT i = 0, n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0); i < n; ++i) {
      // The length query leaves out the closing zero, so one more character is reserved and the
      // second call's result trims it off: C:\a.txt needs 9 and ends up as 8.
      std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
      name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
      names.push_back(name);
    }
    // Frees the dropped block, so the names must have been copied out before.
    DragFinish(drop);
    return names;
  }
  HWND window_ = nullptr;
  OleFileDrop target_;
};

TEST_F(OleFileDropTest, AListOfFilesArrivesAsTheWindowsOwnDropMessage) {
  // Hangul has no form in code page 932: the names come through in UTF-16.
  OfferedData data(WideList(std::wstring(L"C:\\a.txt\0D:\\\uD55C\uAE00\\b\0\0", 20)));
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(target_.DragEnter(&data, MK_LBUTTON, POINTL{}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  // The effect goes in as what the source allows and comes out as what the target chose, so it is
  // reset between the calls.
  effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  ASSERT_EQ(target_.Drop(&data, 0, POINTL{}, &effect), S_OK);
  EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
  EXPECT_EQ(PostedNames(), (std::vector<std::wstring>{L"C:\\a.txt", L"D:\\\uD55C\uAE00\\b"}));
}

TEST_F(OleFileDropTest, WhatIsNoWholeListOfFilesIsNotTaken) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> block;
    // The first case has neither the zero after its name nor the one ending the list. The second
    // is a complete list that the data object declines to offer.
    bool offersFiles;
  } cases[] = {
      {"a list whose end is cut off", WideList(std::wstring(L"C:\\a.txt", 8)), true},
      {"no files offered", WideList(std::wstring(L"C:\\a.txt\0\0", 10)), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OfferedData data(c.block, c.offersFiles);
    DWORD effect = DROPEFFECT_COPY;
    target_.DragEnter(&data, MK_LBUTTON, POINTL{}, &effect);
    // Entering is checked just for the object without files; for the cut-off list, the outcome of
    // the drop is what counts.
    if (!c.offersFiles) {
      EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    }
    // Starts from copy again, so the "none" expected below must have been written by Drop itself.
    // The call still returns S_OK: a refusal is told through the effect.
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(target_.Drop(&data, 0, POINTL{}, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_TRUE(PostedNames().empty());
  }
}

}  // namespace
}  // namespace mirvane::win
