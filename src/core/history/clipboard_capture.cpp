// Clipboard monitoring rules: notification filter, timer capture and the viewer chain link.
#include "core/history/clipboard_capture.h"

#include <exception>

#include <string_view>
#include <utility>
#include "core/pictures/packed_bitmap.h"

namespace mirvane {
namespace {

// The word processor's main window class. Upper-casing ASCII bytes only is
// safe here: a class name holding a double-byte character keeps its lead byte
// and so can never equal this all-ASCII name.
bool IsWordProcessorClass(std::string_view className) {
  constexpr std::string_view kWord = "OPUSAPP";
  if (className.size() != kWord.size()) return false;
  for (std::size_t i = 0; i < kWord.size(); ++i) {
    char c = className[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kWord[i]) return false;
  }
  return true;
}

}  // namespace

bool AllowsClipboardHistory(std::span<const std::uint8_t> block) {
  // A block may be larger than asked for (allocations are rounded up): the DWORD is its start.
  return block.size() >= 4 && block[0] == 1 && block[1] == 0 && block[2] == 0 && block[3] == 0;
}

bool ShouldArmClipTimer(const ClipWatchState& state, ForegroundWindow& foreground) {
  if (state.ClipViewStop || state.FEditMode || state.FClipWriting) return false;
  if (state.WordSkip && IsWordProcessorClass(foreground.ClassName())) return false;
  return true;
}

namespace {

// Closes the session on every way out.
class OpenSession {
 public:
  explicit OpenSession(ClipboardSource& clipboard) : clipboard_(clipboard) {}
  ~OpenSession() { Close(); }
  OpenSession(const OpenSession&) = delete;
  OpenSession& operator=(const OpenSession&) = delete;
  void Close() {
    if (open_) clipboard_.Close();
    open_ = false;
  }

 private:
  ClipboardSource& clipboard_;
  bool open_ = true;
};

// How often a content that changes while it is read is read again before the capture waits
// for the clipboard to settle.
constexpr int kReadRounds = 3;

}  // namespace

CaptureOutcome CaptureClipboard(ClipboardSource& clipboard, ForegroundWindow& foreground,
                                const CaptureRules& rules, CaptureSink& sink) {
  for (int round = 0; round < kReadRounds; ++round) {
    if (!clipboard.Open()) return CaptureOutcome::Busy;
    OpenSession session(clipboard);
    const std::uint32_t before = clipboard.Sequence();
    // A change that moved on since its notice is not looked at: the newer one is what counts,
    // and it is read as a whole from here.
    if (clipboard.IsPrivate()) return CaptureOutcome::Done;
    if (rules.excluded && rules.excluded->Contains(clipboard.OwnerProgram())) return CaptureOutcome::Done;
    if (clipboard.HasText()) {
      CapturedText text = clipboard.ReadText();
      if (clipboard.Sequence() != before) continue;
      session.Close();
      sink.AddText(std::move(text));
      return CaptureOutcome::Done;
    }
    if (!clipboard.HasPicture() || !rules.GraClip) return CaptureOutcome::Done;
    std::string title = foreground.Title();
    Picture picture;
    try {
      picture = clipboard.ReadPicture();
    } catch (const std::exception&) {
      // A picture offered but unusable is simply not taken.
      return CaptureOutcome::Done;
    }
    if (clipboard.Sequence() != before) continue;
    session.Close();
    try {
      // Held packed from the start, so thirty screenshots take a tenth of their pixels' memory.
      picture = PackBitmap(std::move(picture));
      if (!picture.IsEmpty()) sink.AddPicture(picture, std::move(title));
    } catch (const std::exception&) {
      // A picture that cannot be held is dropped as one that cannot be read.
    }
    return CaptureOutcome::Done;
  }
  return CaptureOutcome::Busy;
}

std::uintptr_t NextViewerAfterChainChange(std::uintptr_t nextViewer, std::uintptr_t leaving,
                                          std::uintptr_t following) {
  return leaving == nextViewer ? following : nextViewer;
}

}  // namespace mirvane
