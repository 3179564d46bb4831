// The system clipboard: what the capture reads from it, and the writes of copy back and paste.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/history/clipboard_capture.h"
#include "core/pictures/picture.h"
#include "platform/foreground_window.h"

namespace mirvane::win {

// Opens the clipboard for its lifetime, trying again for up to two seconds while another
// program holds it; a clipboard that stays busy longer throws PlatformError.
class ClipboardSession {
 public:
  explicit ClipboardSession(HWND owner);
  ClipboardSession(const ClipboardSession&) = delete;
  ClipboardSession& operator=(const ClipboardSession&) = delete;
  ~ClipboardSession() { CloseClipboard(); }
};

// Empties the clipboard this process has open, the one way the program empties it: Wine then
// drops the copies it kept of bitmaps read from other programs, and what this program held on
// their account goes with them (wine_bitmap_copies.h). False when the system refuses.
bool EmptyOpenClipboard();

// Reads the clipboard in a session of its own (Open ... Close), as the capture does, or, for a
// single read with no session open, in one opened just for it (ClipboardSession's wait).
class Win32Clipboard : public ClipboardSource {
 public:
  explicit Win32Clipboard(HWND owner = nullptr) : owner_(owner) {}
  Win32Clipboard(const Win32Clipboard&) = delete;
  Win32Clipboard& operator=(const Win32Clipboard&) = delete;
  ~Win32Clipboard() override { Close(); }

  // One attempt, no waiting: a busy clipboard is the caller's to try again later.
  bool Open() override;
  void Close() override;
  std::uint32_t Sequence() override;
  std::string OwnerProgram() override;
  bool HasText() override;  // CF_UNICODETEXT or CF_TEXT
  // CF_UNICODETEXT when offered (converted to code page 932, its original kept
  // when the conversion loses any of it), else the CF_TEXT bytes; empty when
  // neither can be had.
  CapturedText ReadText() override;
  bool HasPicture() override;  // CF_BITMAP, CF_DIBV5, CF_METAFILEPICT, CF_ENHMETAFILE or "PNG"
  // "PNG" wherever it is listed, when it decodes, kept as its bytes. Else the first
  // picture format the clipboard lists: a bitmap with its own bit depth and colour
  // table (a CF_DIBV5 with its alpha in use kept as PNG), or an enhanced metafile (a
  // Windows metafile is converted). Empty when none can be had; throws PlatformError
  // when the data offered cannot be taken.
  Picture ReadPicture() override;
  bool IsPrivate() override;
  bool Offers(Kept format) override;
  // The block as the program put it, when GlobalSize says it holds at most limit bytes.
  std::optional<std::string> ReadFormat(Kept format, std::size_t limit) override;

 private:
  HWND owner_;
  bool open_ = false;
};

// Both replace what the clipboard held and throw PlatformError on failure.
// owner becomes the clipboard owner. The text goes as CF_UNICODETEXT (the
// system offers CF_TEXT from it); a bitmap as CF_BITMAP with CF_PALETTE when
// it has a colour table, a metafile as CF_ENHMETAFILE, a picture kept as PNG as
// "PNG", CF_DIBV5 with its alpha, and CF_DIB and CF_BITMAP flattened on white.
void WriteClipboardText(HWND owner, std::string_view text);
void WriteClipboardText(HWND owner, std::wstring_view text);
void WriteClipboardPicture(HWND owner, const Picture& picture);
// The text with what was copied beside it: "HTML Format", "Rich Text Format", and the files
// as CF_HDROP with "Preferred DropEffect" and "FileNameW" (the first file), as a file manager
// puts them. With no formats it is WriteClipboardText.
void WriteClipboardText(HWND owner, std::wstring_view text, const ClipFormats* formats);

}  // namespace mirvane::win
