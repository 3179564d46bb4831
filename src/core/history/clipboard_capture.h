// Clipboard monitoring rules: when a change is taken, what is taken, and the viewer chain link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "core/history/clip_formats.h"
#include "core/history/excluded_apps.h"
#include "core/pictures/picture.h"
#include "core/text/unicode_text.h"

namespace mirvane {

// The clipboard as the capture sees it: one open session, in which every read sees the same
// content. Reads may throw PlatformError.
class ClipboardSource {
 public:
  virtual ~ClipboardSource() = default;
  // Opens the clipboard for the reads that follow; false while another program holds it.
  // The session ends with Close (or with the source).
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // The system's count of clipboard changes: a content read between two equal counts is one.
  virtual std::uint32_t Sequence() = 0;
  // The program that made the content (its file name or full path); empty when unknown.
  virtual std::string OwnerProgram() = 0;
  virtual bool HasText() = 0;
  // The code page 932 bytes, with the original when they do not hold the whole text.
  virtual CapturedText ReadText() = 0;
  virtual bool HasPicture() = 0;  // a bitmap or a metafile
  virtual Picture ReadPicture() = 0;
  // The source application asked clipboard monitors to leave this content alone.
  virtual bool IsPrivate() = 0;

  // The formats kept beside a text: "HTML Format", "Rich Text Format", CF_HDROP and
  // "Preferred DropEffect".
  enum class Kept { Html, Rtf, Files, DropEffect };
  virtual bool Offers(Kept format) = 0;
  // The format's bytes as offered, when it is offered and holds at most limit bytes; nothing
  // otherwise. A larger one is not copied at all.
  virtual std::optional<std::string> ReadFormat(Kept format, std::size_t limit) = 0;
};

// Whether the block a source put under "CanIncludeInClipboardHistory" lets its content be kept:
// only a whole little-endian DWORD of 1 does. Anything else (0, a block cut short, any other
// value) keeps the content out, since a check that fails open would store what the source
// asked to be forgotten.
bool AllowsClipboardHistory(std::span<const std::uint8_t> block);

// The window in front when the clipboard changed.
class ForegroundWindow {
 public:
  virtual ~ForegroundWindow() = default;
  virtual std::string ClassName() = 0;
  virtual std::string Title() = 0;  // at most 255 bytes, empty when it has none
};

// Where captured items go: the tops of the text and graphic histories.
class CaptureSink {
 public:
  virtual ~CaptureSink() = default;
  // formats: what came beside the text, null when nothing did.
  virtual void AddText(CapturedText text, std::shared_ptr<const ClipFormats> formats) = 0;
  virtual void AddPicture(const Picture& picture, std::string title) = 0;
};

struct ClipWatchState {
  bool ClipViewStop = false;
  bool FEditMode = false;
  bool FClipWriting = false;
  bool WordSkip = false;
};

// Whether a clipboard change notification arms TimerClip. The foreground
// class is asked for only when WordSkip is on.
bool ShouldArmClipTimer(const ClipWatchState& state, ForegroundWindow& foreground);

// What the capture goes by, besides the content.
struct CaptureRules {
  bool GraClip = true;
  const ExcludedApps* excluded = nullptr;  // none: no program is excluded
  // Reads copied files' names in their ANSI form and makes their text; none: files are not taken.
  const TextCodec* codec = nullptr;
};

enum class CaptureOutcome {
  Done,  // taken, or nothing there to take
  Busy,  // another program holds the clipboard (or keeps changing it): try again later
};

// What TimerClip does: a text wins over a picture, and takes the HTML, RTF and copied files
// offered with it, each of at most kMaxKeptFormatBytes and sound (a larger or broken one is
// left out, the text kept); copied files with no text come as the text of their paths. A
// picture is taken only
// with GraClip on, titled after the foreground window, and a picture that
// cannot be read or added is dropped without a word. Private content, and
// content made by an excluded program, is never taken. Privacy, the owner and
// what is taken are all decided in one session, from one content: a content
// that changed while it was read (the change count moved) is read again.
// Text read and text add failures propagate.
CaptureOutcome CaptureClipboard(ClipboardSource& clipboard, ForegroundWindow& foreground,
                                const CaptureRules& rules, CaptureSink& sink);

// The NextViewer to keep after WM_CHANGECBCHAIN(leaving, following).
std::uintptr_t NextViewerAfterChainChange(std::uintptr_t nextViewer, std::uintptr_t leaving,
                                          std::uintptr_t following);

}  // namespace mirvane
