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

void CaptureClipboard(ClipboardSource& clipboard, ForegroundWindow& foreground, bool GraClip,
                      CaptureSink& sink) {
  if (clipboard.IsPrivate()) return;
  if (clipboard.HasText()) {
    sink.AddText(clipboard.ReadText());
    return;
  }
  if (!clipboard.HasPicture() || !GraClip) return;
  std::string title = foreground.Title();
  try {
    // Held packed from the start, so thirty screenshots take a tenth of their pixels' memory.
    const Picture picture = PackBitmap(clipboard.ReadPicture());
    if (!picture.IsEmpty()) sink.AddPicture(picture, std::move(title));
  } catch (const std::exception&) {
    // A picture offered but unusable (or the clipboard busy) is simply not taken.
  }
}

std::uintptr_t NextViewerAfterChainChange(std::uintptr_t nextViewer, std::uintptr_t leaving,
                                          std::uintptr_t following) {
  return leaving == nextViewer ? following : nextViewer;
}

}  // namespace mirvane
