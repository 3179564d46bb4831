// Clipboard monitoring rules: when a change is taken, what is taken, and the viewer chain link.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/pictures/picture.h"
#include "core/text/unicode_text.h"

namespace mirvane {

// The clipboard as the capture sees it. Reads may throw PlatformError.
class ClipboardSource {
 public:
  virtual ~ClipboardSource() = default;
  virtual bool HasText() = 0;
  // The code page 932 bytes, with the original when they do not hold the whole text.
  virtual CapturedText ReadText() = 0;
  virtual bool HasPicture() = 0;  // a bitmap or a metafile
  virtual Picture ReadPicture() = 0;
  // The source application asked clipboard monitors to leave this content alone.
  virtual bool IsPrivate() = 0;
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
  virtual void AddText(CapturedText text) = 0;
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

// What TimerClip does: a text wins over a picture; a picture is taken only
// with GraClip on, titled after the foreground window, and a picture that
// cannot be read or added is dropped without a word. Private content is
// never taken. Text read and text add failures propagate.
void CaptureClipboard(ClipboardSource& clipboard, ForegroundWindow& foreground, bool GraClip,
                      CaptureSink& sink);

// The NextViewer to keep after WM_CHANGECBCHAIN(leaving, following).
std::uintptr_t NextViewerAfterChainChange(std::uintptr_t nextViewer, std::uintptr_t leaving,
                                          std::uintptr_t following);

}  // namespace mirvane
