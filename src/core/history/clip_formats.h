// The formats a text item keeps beside its text: HTML, RTF and a copied file list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/unicode_text.h"

namespace mirvane {

// What another program put beside a text, kept so that copy back gives it back whole. The
// text itself stays the item: the list, the duplicate rule and the search see only the text.
struct ClipFormats {
  std::string Html;                   // "HTML Format" as offered, header and all, up to its first NUL
  std::string Rtf;                    // "Rich Text Format" up to its first NUL
  std::vector<std::u16string> Files;  // the copied files (CF_HDROP), full paths
  std::uint32_t DropEffect = 0;       // "Preferred DropEffect": 1 copy, 2 move; 0 when not offered

  bool Empty() const { return Html.empty() && Rtf.empty() && Files.empty(); }
  friend bool operator==(const ClipFormats&, const ClipFormats&) = default;
};

// The most bytes one format may have to be kept; a larger one is left out and the text is
// kept alone. Copy back holds each kept format twice for a moment (ours and the clipboard's),
// and the 32-bit build must hold that beside the text's own forms.
inline constexpr std::size_t kMaxKeptFormatBytes = std::size_t{16} << 20;

inline constexpr std::uint32_t kDropEffectCopy = 1;
inline constexpr std::uint32_t kDropEffectMove = 2;

// The formats as one self-contained value: a tag "MVFM", a version, then blocks of a
// four-byte name, a little-endian 64-bit length and the bytes. A reader passes over blocks it
// does not know, so later formats can be added without a new version.
std::string ClipFormatsBytes(const ClipFormats& formats);
// Nothing when the bytes are not a whole value (cut, damaged, a block over the limit).
std::optional<ClipFormats> ClipFormatsFromBytes(std::string_view bytes);

// The "HTML Format" header's offsets as the clipboard convention gives them.
struct HtmlFormatInfo {
  std::size_t startHtml = 0, endHtml = 0;          // the whole document
  std::size_t startFragment = 0, endFragment = 0;  // the part that was copied
  std::string sourceUrl;                           // "SourceURL", as written (UTF-8), may be empty
};

// Reads the header of an "HTML Format" block (cut at its first NUL): the description lines
// "Name:value" before the document. Nothing when the header lies: an offset missing, negative
// where it may not be, pointing into the header or past the end, or the fragment outside the
// document. StartHTML and EndHTML of -1 (no context) take the fragment's.
std::optional<HtmlFormatInfo> ReadHtmlFormat(std::string_view block);

// The block as the clipboard offered it, cut at its first NUL, when its header is sound; else
// empty, and the text is kept alone. The block is taken over, not copied: it may be 16 MB.
std::string KeptHtml(std::string block);

// "Rich Text Format" cut at its first NUL; empty when it is not RTF ("{\rtf").
std::string KeptRtf(std::string block);

// The file list of a CF_HDROP block (DROPFILES, then names ended by NUL, the list by a
// second NUL). Names in the ANSI form are read as code page 932 through codec. Nothing when
// the structure is broken: its offset outside the block, a name or the list not ended.
std::optional<std::vector<std::u16string>> ReadDropFiles(std::span<const std::uint8_t> block,
                                                         const TextCodec& codec);

// The CF_HDROP block of copy back: DROPFILES with wide names.
std::vector<std::uint8_t> WriteDropFiles(const std::vector<std::u16string>& files);

// "Preferred DropEffect": its first DWORD; 0 when the block is shorter.
std::uint32_t ReadDropEffect(std::span<const std::uint8_t> block);

// The text item of copied files with no text: their paths, one a line.
CapturedText FileListText(const std::vector<std::u16string>& files, const TextCodec& codec);

// What a row shows beside its text, short: "HTML RTF", "ファイル 3個". Empty when nothing is kept.
std::string FormatsLabel(const ClipFormats& formats);

// The source of a kept HTML ("SourceURL"), in code page 932 for the status line; empty when it
// has none, or when it is not UTF-8.
std::string HtmlSourceUrl(const ClipFormats& formats, const TextCodec& codec);

}  // namespace mirvane
