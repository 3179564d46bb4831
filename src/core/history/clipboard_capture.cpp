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

std::optional<std::string> ReadOrNothing(ClipboardSource& clipboard, ClipboardSource::Kept format,
                                         std::size_t limit) {
  if (!clipboard.Offers(format)) return std::nullopt;
  try {
    return clipboard.ReadFormat(format, limit);
  } catch (const std::exception&) {
    // A format offered but not to be had is left out like one too large.
    return std::nullopt;
  }
}

std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// What is kept beside the text; null when nothing is.
std::shared_ptr<const ClipFormats> ReadKeptFormats(ClipboardSource& clipboard, const CaptureRules& rules) {
  using Kept = ClipboardSource::Kept;
  ClipFormats formats;
  if (auto html = ReadOrNothing(clipboard, Kept::Html, kMaxKeptFormatBytes))
    formats.Html = KeptHtml(std::move(*html));
  if (auto rtf = ReadOrNothing(clipboard, Kept::Rtf, kMaxKeptFormatBytes))
    formats.Rtf = KeptRtf(std::move(*rtf));
  if (rules.codec) {
    if (auto drop = ReadOrNothing(clipboard, Kept::Files, kMaxKeptFormatBytes)) {
      if (auto files = ReadDropFiles(AsBytes(*drop), *rules.codec)) formats.Files = std::move(*files);
    }
    if (!formats.Files.empty()) {
      if (auto effect = ReadOrNothing(clipboard, Kept::DropEffect, 16))
        formats.DropEffect = ReadDropEffect(AsBytes(*effect));
    }
  }
  if (formats.Empty()) return nullptr;
  return std::make_shared<const ClipFormats>(std::move(formats));
}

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
      std::shared_ptr<const ClipFormats> formats = ReadKeptFormats(clipboard, rules);
      if (clipboard.Sequence() != before) continue;
      session.Close();
      sink.AddText(std::move(text), std::move(formats));
      return CaptureOutcome::Done;
    }
    if (rules.codec && clipboard.Offers(ClipboardSource::Kept::Files)) {
      std::shared_ptr<const ClipFormats> formats = ReadKeptFormats(clipboard, rules);
      if (formats && !formats->Files.empty()) {
        if (clipboard.Sequence() != before) continue;
        session.Close();
        CapturedText paths = FileListText(formats->Files, *rules.codec);
        sink.AddText(std::move(paths), std::move(formats));
        return CaptureOutcome::Done;
      }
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
