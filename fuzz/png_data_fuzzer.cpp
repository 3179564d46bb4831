// Fuzzes the check of a PNG's compressed image data: the fuzzer's bytes are the IDAT data of
// a small PNG whose header they also choose. A PNG is taken in exactly when its data does not
// inflate past the rows the header promises, counted here pixel by pixel.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/pictures/png_codec.h"

using namespace mirvane;

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void Chunk(std::vector<std::uint8_t>& png, const char* type, std::span<const std::uint8_t> body) {
  Put32(png, static_cast<std::uint32_t>(body.size()));
  const std::size_t at = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, static_cast<std::uint32_t>(crc32(0, png.data() + at, static_cast<uInt>(body.size() + 4))));
}

// Inflated bytes of the rows: a filter byte for each row of each pass that has pixels.
std::uint64_t RowBytes(std::uint32_t width, std::uint32_t height, unsigned bits, bool interlaced) {
  static constexpr int kPass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::uint64_t total = 0;
  for (int p = 0; p < (interlaced ? 7 : 1); ++p) {
    const int x0 = interlaced ? kPass[p][0] : 0, y0 = interlaced ? kPass[p][1] : 0;
    const int dx = interlaced ? kPass[p][2] : 1, dy = interlaced ? kPass[p][3] : 1;
    std::uint64_t w = 0, h = 0;
    for (std::uint32_t x = x0; x < width; x += dx) ++w;
    for (std::uint32_t y = y0; y < height; y += dy) ++h;
    if (w != 0) total += h * (1 + (w * bits + 7) / 8);
  }
  return total;
}

// How many bytes the stream inflates to before it ends or breaks, counting no further than limit.
std::uint64_t Inflated(std::span<const std::uint8_t> data, std::uint64_t limit) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) std::abort();
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  std::vector<std::uint8_t> out(4096);
  std::uint64_t total = 0;
  for (;;) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    total += out.size() - z.avail_out;
    if (result != Z_OK || total > limit || (z.avail_in == 0 && z.avail_out != 0)) break;
  }
  inflateEnd(&z);
  return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static constexpr std::uint8_t kForms[][3] = {// depth, colour type, channels
                                               {1, 0, 1}, {2, 0, 1},  {4, 0, 1}, {8, 0, 1}, {16, 0, 1},
                                               {8, 2, 3}, {16, 2, 3}, {1, 3, 1}, {4, 3, 1}, {8, 3, 1},
                                               {8, 4, 2}, {16, 4, 2}, {8, 6, 4}, {16, 6, 4}};
  const std::uint32_t width = data[0] % 64 + 1, height = data[1] % 64 + 1;
  const auto& form = kForms[data[2] % std::size(kForms)];
  const bool interlaced = data[3] & 1;
  const std::span<const std::uint8_t> stream(data + 4, size - 4);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  Put32(header, width);
  Put32(header, height);
  for (std::uint8_t b : {form[0], form[1], std::uint8_t{0}, std::uint8_t{0}, std::uint8_t(interlaced)})
    header.push_back(b);
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", stream);
  Chunk(png, "IEND", {});

  const std::uint64_t rows = RowBytes(width, height, unsigned{form[0]} * form[2], interlaced);
  bool taken = true;
  try {
    MakePngImage(png);
  } catch (const PngError&) {
    taken = false;
  }
  if (taken != (Inflated(stream, rows) <= rows)) std::abort();
  return 0;
}
