// The system clipboard: reads for the capture, writes for copy back and paste.
#include "platform/win32_clipboard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/pictures/bmp_file.h"
#include "core/pictures/packed_bitmap.h"
#include "core/pictures/picture_alpha.h"
#include "core/pictures/png_codec.h"
#include "platform/clipboard_owner.h"
#include "platform/dib_read.h"
#include "platform/dib_render.h"
#include "platform/metafile_gdi.h"
#include "platform/wine_bitmap_copies.h"
#include "ui/handles.h"
#include "ui/text.h"
#include "ui/win_error.h"

namespace mirvane::win {

namespace {

// Another program usually holds the clipboard only for a moment, but one reading a big item as
// it changes (a second clipboard manager, a remote desktop) holds it up to a second: a copy back
// right after a change was refused, and the clipboard kept what it held. The pauses double up
// to a fifth of a second, for two seconds in all.
constexpr DWORD kOpenFirstPauseMs = 5;
constexpr DWORD kOpenLongestPauseMs = 200;
constexpr DWORD kOpenPatienceMs = 2000;

UINT RegisteredFormat(const wchar_t* name) { return RegisterClipboardFormatW(name); }

UINT KeptFormatId(ClipboardSource::Kept format) {
  switch (format) {
    case ClipboardSource::Kept::Html:
      return RegisteredFormat(L"HTML Format");
    case ClipboardSource::Kept::Rtf:
      return RegisteredFormat(L"Rich Text Format");
    case ClipboardSource::Kept::Files:
      return CF_HDROP;
    case ClipboardSource::Kept::DropEffect:
      return RegisteredFormat(L"Preferred DropEffect");
  }
  return 0;
}

// The format today's programs put pictures with alpha under, beside the bitmap forms.
UINT PngFormat() { return RegisteredFormat(L"PNG"); }

bool IsOffered(UINT format) { return format != 0 && IsClipboardFormatAvailable(format); }

// The bytes of a global memory block, never past its size.
std::span<const std::uint8_t> Bytes(const GlobalLock& lock) {
  if (!lock.get()) return {};
  return {static_cast<const std::uint8_t*>(lock.get()), lock.size()};
}

std::optional<DibImage> ReadPackedDib() {
  HANDLE data = GetClipboardData(CF_DIB);
  if (!data) return std::nullopt;
  const GlobalLock lock(data);
  return DibFromPackedDib(Bytes(lock));
}

std::optional<DibImage> ReadBitmapHandle() {
  const HANDLE handle = GetClipboardData(CF_BITMAP);
  if (!handle) return std::nullopt;
  // Once read, the copies Wine made of another program's bitmap go, whether it read or not.
  struct Release {
    HANDLE handle;
    ~Release() { ReleaseForeignClipboardBitmap(handle); }
  } release{handle};
  // Wine hands another program's DIB section over as the block it received, not as a bitmap.
  if (GetObjectType(handle) != OBJ_BITMAP) return DibFromReceivedSection(handle);
  const auto palette =
      IsClipboardFormatAvailable(CF_PALETTE) ? static_cast<HPALETTE>(GetClipboardData(CF_PALETTE)) : nullptr;
  return DibFromBitmap(static_cast<HBITMAP>(handle), palette);
}

// A program that put a bitmap handle on the clipboard is best read from that
// handle (a DIB section keeps its depth); one that put a packed DIB from the
// DIB, since the handle the system makes from it has the screen's depth.
Picture ReadBitmap(bool handleFirst) {
  std::optional<DibImage> dib = handleFirst ? ReadBitmapHandle() : ReadPackedDib();
  if (!dib) dib = handleFirst ? ReadPackedDib() : ReadBitmapHandle();
  if (!dib) ThrowError(ERROR_INVALID_DATA);
  return Picture{std::move(*dib)};
}

// The "PNG" bytes when they decode whole; a PNG that does not (or is past the pixel
// limit) leaves the picture to the next format, as if it had not been offered.
std::optional<Picture> ReadPngFormat() {
  HANDLE data = GetClipboardData(PngFormat());
  if (!data) return std::nullopt;
  const GlobalLock lock(data);
  const auto bytes = Bytes(lock);
  try {
    PngImage png = MakePngImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    DecodedPng(png);
    return Picture{std::move(png)};
  } catch (const PictureFileError&) {
    return std::nullopt;
  }
}

// A CF_DIBV5 whose alpha is in use, kept as PNG; nothing when it has no alpha in use or its
// header does not agree with its data, so it is read as a bitmap the way it always was.
std::optional<Picture> ReadDibV5WithAlpha() {
  HANDLE data = GetClipboardData(CF_DIBV5);
  if (!data) return std::nullopt;
  std::optional<DibImage> dib;
  {
    const GlobalLock lock(data);
    dib = DibFromPackedDib(Bytes(lock));
  }
  if (!dib || !HasTranslucentAlpha(*dib)) return std::nullopt;
  return Picture{MakePngImage(EncodePng(*dib))};
}

Picture ReadEnhancedMetafile() {
  const auto handle = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
  if (!handle) ThrowLastError();
  return Picture{MetafileFromHandle(handle)};
}

Picture ReadMetafilePict() {
  HANDLE data = GetClipboardData(CF_METAFILEPICT);
  if (!data) ThrowLastError();
  const GlobalLock lock(data);
  if (!lock.get() || lock.size() < sizeof(METAFILEPICT)) ThrowError(ERROR_INVALID_DATA);
  METAFILEPICT pict;
  std::memcpy(&pict, lock.get(), sizeof pict);
  return Picture{MetafileFromPict(pict)};
}

UniqueGlobal GlobalCopy(const void* data, std::size_t size) {
  UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, size));
  if (!block) ThrowLastError();
  const GlobalLock lock(block.get());
  if (!lock.get()) ThrowLastError();
  std::memcpy(lock.get(), data, size);
  return block;
}

void EmptyOrThrow() {
  if (!EmptyOpenClipboard()) ThrowLastError();
}

// On success the clipboard owns the handle.
template <typename Owner>
void Put(UINT format, Owner& owner) {
  if (!SetClipboardData(format, owner.get())) ThrowLastError();
  owner.release();
}

// A session for one read, unless the reader has one open already.
class ReadSession {
 public:
  ReadSession(HWND owner, bool open) {
    if (!open) session_.emplace(owner);
  }

 private:
  std::optional<ClipboardSession> session_;
};

}  // namespace

ClipboardSession::ClipboardSession(HWND owner) {
  DWORD waited = 0;
  for (DWORD pause = kOpenFirstPauseMs;; pause = std::min(pause * 2, kOpenLongestPauseMs)) {
    if (OpenClipboard(owner)) return;
    if (waited >= kOpenPatienceMs) ThrowLastError();
    Sleep(pause);
    waited += pause;
  }
}

bool EmptyOpenClipboard() {
  if (!EmptyClipboard()) return false;
  ClipboardCacheDropped();
  return true;
}

bool Win32Clipboard::Open() {
  if (!open_) open_ = OpenClipboard(owner_) != FALSE;
  return open_;
}

void Win32Clipboard::Close() {
  if (open_) CloseClipboard();
  open_ = false;
}

std::uint32_t Win32Clipboard::Sequence() { return GetClipboardSequenceNumber(); }

std::string Win32Clipboard::OwnerProgram() { return ClipboardOwnerProgram(); }

bool Win32Clipboard::HasText() {
  return IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT);
}

CapturedText Win32Clipboard::ReadText() {
  const ReadSession session(owner_, open_);
  if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      const GlobalLock lock(data);
      const auto bytes = Bytes(lock);
      const std::wstring_view all(reinterpret_cast<const wchar_t*>(bytes.data()),
                                  bytes.size() / sizeof(wchar_t));
      return CaptureWide(all.substr(0, all.find(L'\0')));
    }
  }
  if (IsClipboardFormatAvailable(CF_TEXT)) {
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
      const GlobalLock lock(data);
      const auto bytes = Bytes(lock);
      const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return CapturedText{std::string(all.substr(0, all.find('\0'))), {}};
    }
  }
  return {};
}

bool Win32Clipboard::HasPicture() {
  return IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_METAFILEPICT) ||
         IsClipboardFormatAvailable(CF_ENHMETAFILE) || IsClipboardFormatAvailable(CF_DIBV5) ||
         IsOffered(PngFormat());
}

Picture Win32Clipboard::ReadPicture() {
  const ReadSession session(owner_, open_);
  // "PNG" carries the alpha wherever it is listed: the programs that offer it list a
  // bitmap form too, often first, for the programs that know no other.
  if (IsOffered(PngFormat())) {
    if (std::optional<Picture> png = ReadPngFormat()) return std::move(*png);
  }
  // The formats come in the order the program put them, the ones the system
  // makes from them after: the first picture format is the one it meant.
  for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
    switch (format) {
      case CF_BITMAP:
        return ReadBitmap(true);
      case CF_DIB:
        return ReadBitmap(false);
      case CF_DIBV5:
        // Listed first, so put by the program itself and not made by the system from a
        // CF_DIB whose fourth byte may hold anything.
        if (std::optional<Picture> alpha = ReadDibV5WithAlpha()) return std::move(*alpha);
        return ReadBitmap(false);
      case CF_ENHMETAFILE:
        return ReadEnhancedMetafile();
      case CF_METAFILEPICT:
        return ReadMetafilePict();
      default:
        break;
    }
  }
  return {};
}

bool Win32Clipboard::IsPrivate() {
  if (IsOffered(RegisteredFormat(L"ExcludeClipboardContentFromMonitorProcessing")) ||
      IsOffered(RegisteredFormat(L"Clipboard Viewer Ignore"))) {
    return true;
  }
  const UINT historyFormat = RegisteredFormat(L"CanIncludeInClipboardHistory");
  if (!IsOffered(historyFormat)) return false;
  // Offered but not to be had counts as a "no" too.
  const ReadSession session(owner_, open_);
  HANDLE data = GetClipboardData(historyFormat);
  if (!data) return true;
  const GlobalLock lock(data);
  return !AllowsClipboardHistory(Bytes(lock));
}

bool Win32Clipboard::Offers(Kept format) { return IsOffered(KeptFormatId(format)); }

std::optional<std::string> Win32Clipboard::ReadFormat(Kept format, std::size_t limit) {
  const ReadSession session(owner_, open_);
  HANDLE data = GetClipboardData(KeptFormatId(format));
  if (!data) return std::nullopt;
  // Measured before anything is copied: a block of a gigabyte is never read.
  if (GlobalSize(data) > limit) return std::nullopt;
  const GlobalLock lock(data);
  const auto bytes = Bytes(lock);
  if (!lock.get()) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteClipboardText(HWND owner, std::string_view text) { WriteClipboardText(owner, Wide(text)); }

void WriteClipboardText(HWND owner, std::wstring_view wide, const ClipFormats* formats) {
  if (!formats || formats->Empty()) {
    WriteClipboardText(owner, wide);
    return;
  }
  // Every block is made before the clipboard is opened, so it is held only for the handing over.
  const std::wstring terminated(wide);
  UniqueGlobal text = GlobalCopy(terminated.c_str(), (terminated.size() + 1) * sizeof(wchar_t));
  const auto withNul = [](const std::string& bytes) { return GlobalCopy(bytes.c_str(), bytes.size() + 1); };
  UniqueGlobal html, rtf, drop, effect, fileName;
  if (!formats->Html.empty()) html = withNul(formats->Html);
  if (!formats->Rtf.empty()) rtf = withNul(formats->Rtf);
  if (!formats->Files.empty()) {
    const std::vector<std::uint8_t> block = WriteDropFiles(formats->Files);
    drop = GlobalCopy(block.data(), block.size());
    const std::uint32_t dropEffect = formats->DropEffect != 0 ? formats->DropEffect : kDropEffectCopy;
    effect = GlobalCopy(&dropEffect, sizeof dropEffect);
    const std::u16string& first = formats->Files.front();
    fileName = GlobalCopy(first.c_str(), (first.size() + 1) * sizeof(char16_t));
  }
  const ClipboardSession session(owner);
  EmptyOrThrow();
  Put(CF_UNICODETEXT, text);
  if (html) Put(KeptFormatId(ClipboardSource::Kept::Html), html);
  if (rtf) Put(KeptFormatId(ClipboardSource::Kept::Rtf), rtf);
  if (drop) {
    Put(CF_HDROP, drop);
    Put(KeptFormatId(ClipboardSource::Kept::DropEffect), effect);
    Put(RegisteredFormat(L"FileNameW"), fileName);
  }
}

void WriteClipboardText(HWND owner, std::wstring_view wide) {
  const std::wstring terminated(wide);
  UniqueGlobal block = GlobalCopy(terminated.c_str(), (terminated.size() + 1) * sizeof(wchar_t));
  const ClipboardSession session(owner);
  EmptyOrThrow();
  Put(CF_UNICODETEXT, block);
}

void WriteClipboardPicture(HWND owner, const Picture& picture) {
  // Everything is made before the clipboard is opened, so it is held only for
  // the handing over.
  if (picture.IsBitmap() || picture.IsPackedBitmap()) {
    // A bitmap of the screen's kind holds every colour of a picture of more than 256; one
    // with a colour table goes first as itself too, so it reads back with its depth.
    const std::shared_ptr<const DibImage> held = BitmapOf(picture);
    UniqueGlobal dib;
    if (held->bitCount <= 8) {
      const std::vector<std::uint8_t> packed = WritePackedDib(*held);
      dib = GlobalCopy(packed.data(), packed.size());
    }
    UniqueBitmap bitmap = CreateScreenBitmapFromDib(*held);
    UniquePalette palette = CreatePaletteFromDib(*held);
    const ClipboardSession session(owner);
    EmptyOrThrow();
    if (dib) Put(CF_DIB, dib);
    Put(CF_BITMAP, bitmap);
    if (palette) Put(CF_PALETTE, palette);
  } else if (picture.IsPng()) {
    // The PNG as held and the alpha in CF_DIBV5; programs that know only the older
    // forms get the picture as it shows over white.
    const std::shared_ptr<const DibImage> bgra = DecodedPng(picture.Png());
    const auto bytes = picture.Png().Bytes();
    UniqueGlobal png = GlobalCopy(bytes.data(), bytes.size());
    UniqueGlobal v5;
    {
      const std::vector<std::uint8_t> packed = WritePackedDibV5(*bgra);
      v5 = GlobalCopy(packed.data(), packed.size());
    }
    const DibImage flat = FlattenOnWhite(*bgra);
    const std::vector<std::uint8_t> packed = WritePackedDib(flat);
    UniqueGlobal dib = GlobalCopy(packed.data(), packed.size());
    UniqueBitmap bitmap = CreateScreenBitmapFromDib(flat);
    const ClipboardSession session(owner);
    EmptyOrThrow();
    const UINT pngFormat = PngFormat();
    Put(pngFormat, png);
    Put(CF_DIBV5, v5);
    Put(CF_DIB, dib);
    Put(CF_BITMAP, bitmap);
  } else if (picture.IsMetafile()) {
    UniqueEnhMetafile metafile = CreateEnhMetafile(picture.Meta());
    const ClipboardSession session(owner);
    EmptyOrThrow();
    Put(CF_ENHMETAFILE, metafile);
  } else {
    const ClipboardSession session(owner);
    EmptyOrThrow();
  }
}

}  // namespace mirvane::win
