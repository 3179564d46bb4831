// Fuzzes the copied-file list (CF_HDROP) and the formats' own bytes: any block reads without
// fault, a list read is written and read back as itself, and a formats value read comes back
// from its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "core/history/clip_formats.h"

using namespace mirvane;

namespace {

// ASCII as itself, any other byte as one unknown character.
class AsciiCodec : public TextCodec {
 public:
  std::u16string ToUnicode(std::string_view sjis) const override {
    std::u16string out;
    for (const char c : sjis) out += static_cast<unsigned char>(c) < 0x80 ? static_cast<char16_t>(c) : u'?';
    return out;
  }
  std::string ToShiftJis(std::u16string_view unicode) const override {
    std::string out;
    for (const char16_t c : unicode) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const AsciiCodec codec;
  const std::span<const std::uint8_t> block(data, size);
  if (const auto files = ReadDropFiles(block, codec)) {
    for (const auto& file : *files) {
      if (file.empty()) std::abort();
    }
    if (ReadDropFiles(WriteDropFiles(*files), codec) != files) std::abort();
    FileListText(*files, codec);
  }
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const auto formats = ClipFormatsFromBytes(bytes)) {
    if (ClipFormatsFromBytes(ClipFormatsBytes(*formats)) != formats) std::abort();
    FormatsLabel(*formats);
    HtmlSourceUrl(*formats, codec);
  }
  return 0;
}
