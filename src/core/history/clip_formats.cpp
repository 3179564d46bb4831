// The formats a text item keeps: their value as bytes, and the readers of what the clipboard offers.
#include "core/history/clip_formats.h"

#include <algorithm>
#include <limits>

#include "core/little_endian.h"

namespace mirvane {

namespace {

// Turns a text item's formats into one byte string and back, and checks the blocks the clipboard
// offers. ClipFormatsBytes writes a tag, a version and a block for each format present;
// ClipFormatsFromBytes walks that layout and gives nothing as soon as a length does not fit.
// KeptHtml lets ReadHtmlFormat decide whether a block is kept, and HtmlSourceUrl parses the kept
// block again for its address. ReadDropFiles and WriteDropFiles are the two directions of a file
// list. Nothing is remembered between calls.
constexpr std::string_view kMagic = "MVFM";
constexpr std::uint32_t kVersion = 1;
constexpr std::string_view kHtmlBlock = "HTML";
// The trailing blank counts: the reader takes exactly four bytes as the name, so a shorter one
// would shift the length behind it.
constexpr std::string_view kRtfBlock = "RTF ";
constexpr std::string_view kFilesBlock = "FILE";
constexpr std::string_view kDropEffectBlock = "DROP";

// Shifting puts the low byte first whatever the machine's own byte order: 1 becomes 01 00 00 00.
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

void PutU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>(v >> (8 * i));
}

// Starts at the highest byte and shifts it up, undoing PutU64. The unsigned cast keeps a byte of
// 0x80 or more from spreading its sign over the others. Eight bytes must exist from at; nothing is
// checked here.
std::uint64_t GetU64(std::string_view b, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

std::uint32_t GetU32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

// Four bytes of name and eight of length make the 12 the reader steps over before the contents.
void PutBlock(std::string& out, std::string_view name, std::string_view bytes) {
  out += name;
  PutU64(out, bytes.size());
  out += bytes;
}

// Without a NUL, find gives npos and substr returns the whole block.
std::string_view UpToNul(std::string_view block) { return block.substr(0, block.find('\0')); }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal would otherwise read past the end of a shorter
  // b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// An offset of the header: digits with an optional minus (only -1 means anything); nothing
// for anything else, or a number too large to be an offset.
std::optional<long long> ReadOffset(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  bool negative = false;
  if (!value.empty() && value.front() == '-') {
    negative = true;
    value.remove_prefix(1);
  }
  // Fifteen digits at most keep n far below the limit of long long, so the sum cannot overflow.
  // Leading zeros count as digits: "0000000105" has ten and reads as 105. A lone minus is empty by
  // now and gives nothing.
  if (value.empty() || value.size() > 15) return std::nullopt;
  long long n = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

}  // namespace

std::string ClipFormatsBytes(const ClipFormats& formats) {
  std::string out(kMagic);
  PutU32(out, kVersion);
  // An absent format writes no block, and reading back leaves its member at the default. With
  // nothing to write, the value is just the 8 bytes of tag and version.
  if (!formats.Html.empty()) PutBlock(out, kHtmlBlock, formats.Html);
  if (!formats.Rtf.empty()) PutBlock(out, kRtfBlock, formats.Rtf);
  if (!formats.Files.empty()) {
    std::string names;
    for (const std::u16string& file : formats.Files) {
      for (const char16_t c : file) {
        names += static_cast<char>(c & 0xFF);
        names += static_cast<char>(c >> 8);
      }
      // Each name ends with a two-byte NUL, the last one too; the reader takes a name without it
      // as cut.
      names.append(2, '\0');
    }
    PutBlock(out, kFilesBlock, names);
  }
  if (formats.DropEffect != 0) {
    std::string effect;
    PutU32(effect, formats.DropEffect);
    PutBlock(out, kDropEffectBlock, effect);
  }
  return out;
}

std::optional<ClipFormats> ClipFormatsFromBytes(std::string_view bytes) {
  // The size is tested first because the version is read from bytes 4 to 7.
  if (bytes.size() < 8 || bytes.substr(0, 4) != kMagic || GetU32(bytes, 4) != kVersion) return std::nullopt;
  ClipFormats formats;
  std::size_t at = 8;
  while (at < bytes.size()) {
    if (bytes.size() - at < 12) return std::nullopt;
    const std::string_view name = bytes.substr(at, 4);
    const std::uint64_t length = GetU64(bytes, at + 4);
    at += 12;
    // Compared with what is left, not as at + length, which a huge length could wrap. It also
    // makes the cast to size_t below lossless in a 32-bit build.
    if (length > bytes.size() - at) return std::nullopt;
    const std::string_view block = bytes.substr(at, static_cast<std::size_t>(length));
    // Moves on before the name is looked at, so an unknown block is skipped by the same step.
    at += block.size();
    if (name == kHtmlBlock) {
      formats.Html = std::string(block);
    } else if (name == kRtfBlock) {
      formats.Rtf = std::string(block);
    } else if (name == kFilesBlock) {
      if (block.size() % 2 != 0) return std::nullopt;
      // A second block of this name replaces the first, as the assignments do for the other
      // formats.
      formats.Files.clear();
      std::u16string file;
      for (std::size_t i = 0; i < block.size(); i += 2) {
        const auto c = static_cast<char16_t>(static_cast<unsigned char>(block[i]) |
                                             (static_cast<unsigned char>(block[i + 1]) << 8));
        if (c != 0) {
          file += c;
        } else {
          formats.Files.push_back(std::move(file));
          // A moved-from string has no specified content, so it is emptied before the next name.
          file.clear();
        }
      }
      if (!file.empty()) return std::nullopt;
    } else if (name == kDropEffectBlock) {
      if (block.size() != 4) return std::nullopt;
      formats.DropEffect = GetU32(block, 0);
    }
    // A block of a later build is passed over.
  }
  return formats;
}

std::optional<HtmlFormatInfo> ReadHtmlFormat(std::string_view block) {
  block = UpToNul(block);
  std::optional<long long> startHtml, endHtml, startFragment, endFragment, startSelection, endSelection;
  HtmlFormatInfo info;
  // The description is lines "Name:value"; it ends where the document begins, which is at the
  // latest the first start offset it names.
  std::size_t at = 0;
  // Worked out anew for each line, since the line just read may have named a start. An offset of
  // -1 is ignored, and the result never exceeds the block's size, which keeps block[at] in range.
  const auto firstStart = [&]() -> std::size_t {
    std::size_t first = block.size();
    for (const auto& start : {startHtml, startFragment}) {
      if (start && *start >= 0 && static_cast<unsigned long long>(*start) < first)
        first = static_cast<std::size_t>(*start);
    }
    return first;
  };
  while (at < firstStart() && block[at] != '<') {
    std::size_t end = block.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = block.size();
    const std::string_view line = block.substr(at, end - at);
    const std::size_t colon = line.find(':');
    // A line that is no "Name:value" ends the description without failing; the checks below judge
    // the offsets found so far. Only the first colon splits, so an address keeps its own.
    if (colon == std::string_view::npos || colon == 0) break;
    const std::string_view name = line.substr(0, colon), value = line.substr(colon + 1);
    if (SameName(name, "SourceURL")) {
      info.sourceUrl = std::string(value);
    } else {
      std::optional<long long>* field = SameName(name, "StartHTML")        ? &startHtml
                                        : SameName(name, "EndHTML")        ? &endHtml
                                        : SameName(name, "StartFragment")  ? &startFragment
                                        : SameName(name, "EndFragment")    ? &endFragment
                                        : SameName(name, "StartSelection") ? &startSelection
                                        : SameName(name, "EndSelection")   ? &endSelection
                                                                           : nullptr;
      // Unknown names have no field and are passed over, but a known name with an unreadable
      // offset rejects the whole block.
      if (field) {
        *field = ReadOffset(value);
        if (!*field) return std::nullopt;
      }
    }
    at = end;
    if (at < block.size() && block[at] == '\r') ++at;
    if (at < block.size() && block[at] == '\n') ++at;
  }
  const long long headerEnd = static_cast<long long>(at);
  const long long size = static_cast<long long>(block.size());
  if (!startFragment || !endFragment) return std::nullopt;
  // No context: the document is the fragment.
  const bool noContext = (!startHtml || *startHtml == -1) && (!endHtml || *endHtml == -1);
  // With both document offsets absent or -1, a fragment of 120 to 180 makes the document 120 to
  // 180 too. If just one is -1, it stays and fails the order check below.
  if (noContext) {
    startHtml = startFragment;
    endHtml = endFragment;
  }
  if (!startHtml || !endHtml) return std::nullopt;
  // headerEnd is never negative, so this chain also rules out negative offsets and makes the casts
  // to size_t below valid. Neighbours may be equal: a header ending at 105 with offsets 105, 140,
  // 180, 210 passes in a block of 210 bytes.
  if (!(headerEnd <= *startHtml && *startHtml <= *startFragment && *startFragment <= *endFragment &&
        *endFragment <= *endHtml && *endHtml <= size)) {
    return std::nullopt;
  }
  // The selection is only checked, not returned. If either end is given, both must be there and
  // lie inside the fragment.
  const bool selection = (startSelection && *startSelection != -1) || (endSelection && *endSelection != -1);
  if (selection && !(startSelection && endSelection && *startFragment <= *startSelection &&
                     *startSelection <= *endSelection && *endSelection <= *endFragment)) {
    return std::nullopt;
  }
  info.startHtml = static_cast<std::size_t>(*startHtml);
  info.endHtml = static_cast<std::size_t>(*endHtml);
  info.startFragment = static_cast<std::size_t>(*startFragment);
  info.endFragment = static_cast<std::size_t>(*endFragment);
  while (!info.sourceUrl.empty() && (info.sourceUrl.back() == ' ' || info.sourceUrl.back() == '\t'))
    info.sourceUrl.pop_back();
  while (!info.sourceUrl.empty() && (info.sourceUrl.front() == ' ' || info.sourceUrl.front() == '\t'))
    info.sourceUrl.erase(0, 1);
  return info;
}

std::string KeptHtml(std::string block) {
  // Only the size of the view is used, and shrinking works in place, so no second buffer is
  // needed.
  block.resize(UpToNul(block).size());
  if (!ReadHtmlFormat(block)) return {};
  return block;
}

std::string KeptRtf(std::string block) {
  block.resize(UpToNul(block).size());
  // A block shorter than five bytes compares unequal, so it needs no length test.
  if (block.compare(0, 5, "{\\rtf") != 0) return {};
  return block;
}

std::optional<std::vector<std::u16string>> ReadDropFiles(std::span<const std::uint8_t> block,
                                                         const TextCodec& codec) {
  constexpr std::size_t kDropFilesSize = 20;  // pFiles, pt, fNC, fWide
  if (block.size() < kDropFilesSize) return std::nullopt;
  const std::uint32_t offset = le::U32(block, 0);
  const bool wide = le::U32(block, 16) != 0;
  // The names may start later than byte 20, but not inside the fixed part or at the block's end.
  if (offset < kDropFilesSize || offset >= block.size()) return std::nullopt;
  std::vector<std::u16string> files;
  std::size_t at = offset;
  if (wide) {
    std::u16string name;
    // Reads whole units only; an odd last byte is not looked at.
    for (; at + 1 < block.size(); at += 2) {
      const auto c = static_cast<char16_t>(le::U16(block, at));
      if (c != 0) {
        name += c;
        continue;
      }
      // An empty name is the list's closing NUL. A block that begins with one gives an empty list,
      // not a failure.
      if (name.empty()) return files;
      files.push_back(std::move(name));
      name.clear();
    }
    // The block ran out: a name cut short is not a file.
    if (!name.empty()) return std::nullopt;
  } else {
    std::string name;
    // Splitting at NUL before converting is right because no double-byte character of code page
    // 932 contains a zero byte.
    for (; at < block.size(); ++at) {
      const char c = static_cast<char>(block[at]);
      if (c != '\0') {
        name += c;
        continue;
      }
      if (name.empty()) return files;
      files.push_back(codec.ToUnicode(name));
      name.clear();
    }
    if (!name.empty()) return std::nullopt;
  }
  // Every name ended, only the list's own end is missing: the names stand.
  return files;
}

std::vector<std::uint8_t> WriteDropFiles(const std::vector<std::u16string>& files) {
  std::vector<std::uint8_t> out;
  le::Put32(out, 20);  // pFiles
  le::Put32(out, 0);   // pt.x
  le::Put32(out, 0);   // pt.y
  le::Put32(out, 0);   // fNC
  le::Put32(out, 1);   // fWide
  // One name of four units gives 20 + 8 + 2 + 2 = 32 bytes. With no files the closing NUL remains,
  // which ReadDropFiles reads as an empty list.
  for (const std::u16string& file : files) {
    for (const char16_t c : file) le::Put16(out, c);
    le::Put16(out, 0);
  }
  le::Put16(out, 0);
  return out;
}

std::uint32_t ReadDropEffect(std::span<const std::uint8_t> block) {
  return block.size() < 4 ? 0 : le::U32(block, 0);
}

CapturedText FileListText(const std::vector<std::u16string>& files, const TextCodec& codec) {
  std::u16string joined;
  for (const std::u16string& file : files) {
    // The break goes between paths, so the last line has none after it.
    if (!joined.empty()) joined += u"\r\n";
    joined += file;
  }
  return CaptureUnicode(std::move(joined), codec);
}

std::string FormatsLabel(const ClipFormats& formats) {
  std::string label;
  const auto add = [&](const std::string& part) {
    if (!label.empty()) label += ' ';
    label += part;
  };
  if (!formats.Files.empty()) add("ファイル " + std::to_string(formats.Files.size()) + "個");
  if (!formats.Html.empty()) add("HTML");
  if (!formats.Rtf.empty()) add("RTF");
  return label;
}

std::string HtmlSourceUrl(const ClipFormats& formats, const TextCodec& codec) {
  if (formats.Html.empty()) return {};
  // Each call parses the block anew, and the search for a NUL runs over its whole length, so a
  // large HTML makes this costly to repeat.
  const std::optional<HtmlFormatInfo> info = ReadHtmlFormat(formats.Html);
  if (!info || info->sourceUrl.empty()) return {};
  const std::optional<std::u16string> url = Utf16FromUtf8(info->sourceUrl);
  if (!url) return {};
  return codec.ToShiftJis(*url);
}

}  // namespace mirvane
