// Fuzzes the "HTML Format" header reader: any block reads without fault, and a header it
// accepts names offsets in order and inside the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/history/clip_formats.h"

using namespace mirvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view block(reinterpret_cast<const char*>(data), size);
  const auto info = ReadHtmlFormat(block);
  const std::string kept = KeptHtml(std::string(block));
  if (info.has_value() == kept.empty()) std::abort();
  if (!info) return 0;
  if (!(info->startHtml <= info->startFragment && info->startFragment <= info->endFragment &&
        info->endFragment <= info->endHtml && info->endHtml <= kept.size()))
    std::abort();
  if (block.substr(0, kept.size()) != kept || kept.find('\0') != std::string::npos) std::abort();
  return 0;
}
