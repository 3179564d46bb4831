// Benchmarks the forms a 3840x2160 desktop-like picture is held in: the PNG encode and decode
// against libpng used directly, and the packed (deflated) bitmap, with the size of each form;
// and what a PNG whose data inflates to 1 GB costs.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/pictures/packed_bitmap.h"
#include "core/pictures/png_codec.h"

namespace {

using mirvane::DibImage;

constexpr int kWidth = 3840, kHeight = 2160;

// The same picture every run: a banded background, windows with title bars and lines of
// "text", a photo of grain, and a transparent shadow around one window (alpha in use).
const DibImage& Desktop() {
  static const DibImage image = [] {
    DibImage d;
    d.width = kWidth;
    d.height = kHeight;
    d.bitCount = 32;
    d.topDown = true;
    d.pixels.resize(d.Stride() * kHeight);
    std::uint32_t state = 12345;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    auto at = [&](int x, int y) { return d.pixels.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4; };
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = at(x, y);
        p[0] = static_cast<std::uint8_t>(110 + y / 40);
        p[1] = static_cast<std::uint8_t>(60 + y / 60);
        p[2] = 20;
        p[3] = 0xFF;
      }
    }
    for (int w = 0; w < 4; ++w) {
      const int x0 = 100 + w * 600, y0 = 80 + w * 250, x1 = x0 + 1500, y1 = y0 + 1000;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          std::uint8_t* p = at(x, y);
          const bool title = y < y0 + 32;
          const bool ink = !title && (y - y0) % 17 < 11 && (y - y0) > 44 && (next() >> 30) == 0;
          p[0] = title ? 200 : ink ? 30 : 250;
          p[1] = title ? 90 : ink ? 30 : 250;
          p[2] = title ? 40 : ink ? 30 : 250;
        }
      }
    }
    for (int y = 1300; y < 1900; ++y) {
      for (int x = 2700; x < 3600; ++x) {
        std::uint8_t* p = at(x, y);
        const std::uint32_t grain = next() >> 27;
        p[0] = static_cast<std::uint8_t>(x / 4 + grain);
        p[1] = static_cast<std::uint8_t>(y / 3 + grain);
        p[2] = static_cast<std::uint8_t>((x + y) / 6 + grain);
      }
    }
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < kWidth; ++x) at(x, y)[3] = static_cast<std::uint8_t>(y * 4);
    }
    return d;
  }();
  return image;
}

const std::vector<std::uint8_t>& OurPng() {
  static const std::vector<std::uint8_t> png = mirvane::EncodePng(Desktop());
  return png;
}

void Sizes(benchmark::State& state, std::size_t bytes) {
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["of_raw"] = static_cast<double>(bytes) / static_cast<double>(Desktop().pixels.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Desktop().pixels.size()));
}

void BM_EncodePng(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) size = mirvane::EncodePng(Desktop()).size();
  Sizes(state, size);
}
BENCHMARK(BM_EncodePng)->Unit(benchmark::kMillisecond);

// libpng's simplified writer with its own defaults, the way a program would call it directly.
void BM_EncodeLibpngDirect(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t bytes = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<std::uint8_t> out(bytes);
    if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, Desktop().pixels.data(), 0, nullptr))
      state.SkipWithError(image.message);
    size = bytes;
  }
  Sizes(state, size);
}
BENCHMARK(BM_EncodeLibpngDirect)->Unit(benchmark::kMillisecond);

void BM_DecodePng(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mirvane::DecodePng(OurPng()));
  Sizes(state, OurPng().size());
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

void BM_DecodeLibpngDirect(benchmark::State& state) {
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, OurPng().data(), OurPng().size());
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
      state.SkipWithError(image.message);
    benchmark::DoNotOptimize(pixels.data());
  }
  Sizes(state, OurPng().size());
}
BENCHMARK(BM_DecodeLibpngDirect)->Unit(benchmark::kMillisecond);

// A PNG taken in from outside: the header read and the image data inflated once, only as far
// as the rows go, to refuse data that runs on (what this adds to a decode).
void BM_TakeInPng(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(mirvane::MakePngImage(OurPng()));
  Sizes(state, OurPng().size());
}
BENCHMARK(BM_TakeInPng)->Unit(benchmark::kMillisecond);

// A 100 x 100 PNG whose one IDAT chunk inflates to 1 GB (about 1 MB of it): refused as soon as
// the data outgrows its rows, where a decode by libpng alone inflates it all.
const std::vector<std::uint8_t>& BombPng() {
  static const std::vector<std::uint8_t> png = [] {
    std::vector<std::uint8_t> data;
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    std::vector<std::uint8_t> zeros(1 << 20), out(1 << 16);
    for (int mb = 0; mb < 1024; ++mb) {
      z.next_in = zeros.data();
      z.avail_in = static_cast<uInt>(zeros.size());
      const int flush = mb == 1023 ? Z_FINISH : Z_NO_FLUSH;
      do {
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, flush);
        data.insert(data.end(), out.data(), out.data() + (out.size() - z.avail_out));
      } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto put32 = [&](std::uint32_t v) {
      for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<std::uint8_t>(v >> s));
    };
    const auto chunk = [&](const char* type, const std::vector<std::uint8_t>& body) {
      put32(static_cast<std::uint32_t>(body.size()));
      const std::size_t at = png.size();
      png.insert(png.end(), type, type + 4);
      png.insert(png.end(), body.begin(), body.end());
      put32(static_cast<std::uint32_t>(crc32(0, png.data() + at, static_cast<uInt>(body.size() + 4))));
    };
    chunk("IHDR", {0, 0, 0, 100, 0, 0, 0, 100, 8, 6, 0, 0, 0});
    chunk("IDAT", data);
    chunk("IEND", {});
    return png;
  }();
  return png;
}

void BM_RefusePngBomb(benchmark::State& state) {
  for (auto _ : state) {
    try {
      mirvane::MakePngImage(BombPng());
      state.SkipWithError("the bomb was taken");
    } catch (const mirvane::PngError&) {
    }
  }
  state.counters["bytes"] = static_cast<double>(BombPng().size());
}
BENCHMARK(BM_RefusePngBomb)->Unit(benchmark::kMillisecond);

// What libpng alone spends on the same bomb: every byte inflated, the rest thrown away.
void BM_PngBombLibpngDirect(benchmark::State& state) {
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, BombPng().data(), BombPng().size());
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_PngBombLibpngDirect)->Unit(benchmark::kMillisecond);

// The form the lists hold an opaque screenshot in.
void BM_PackBitmap(benchmark::State& state) {
  std::size_t size = 0;
  for (auto _ : state) {
    const mirvane::Picture packed = mirvane::PackBitmap(mirvane::Picture{Desktop()});
    size = packed.IsPackedBitmap() ? packed.Packed().deflated->size() : Desktop().pixels.size();
  }
  Sizes(state, size);
}
BENCHMARK(BM_PackBitmap)->Unit(benchmark::kMillisecond);

void BM_UnpackBitmap(benchmark::State& state) {
  const mirvane::Picture packed = mirvane::PackBitmap(mirvane::Picture{Desktop()});
  for (auto _ : state) {
    // A copy of the bytes is a new picture to the cache, so each round inflates.
    mirvane::PackedDib fresh = packed.Packed();
    fresh.deflated = std::make_shared<const std::vector<std::uint8_t>>(*packed.Packed().deflated);
    benchmark::DoNotOptimize(mirvane::UnpackedBitmap(fresh));
  }
  Sizes(state, packed.Packed().deflated->size());
}
BENCHMARK(BM_UnpackBitmap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
