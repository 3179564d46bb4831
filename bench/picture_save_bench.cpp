// Benchmarks the picture saves on a 4000x3000 photo-like bitmap: the JPEG and 236-colour forms against
// libjpeg used directly, the 1-, 4- and 24-bit conversions, and the peak memory of each save.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/files/file_system.h"
#include "core/history/clip_list.h"
#include "core/pictures/picture_convert.h"
#include "core/pictures/picture_save.h"

// Heap accounting for the peak memory figures: every allocation of the process, libjpeg's
// own included, passes through these.
extern "C" {
// glibc's own entry points. The replacements below must call these, since calling malloc from
// malloc would recurse without end.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {
// Bytes in use now, by usable block size. Constant initialisation matters here: allocations can
// happen before any constructor in the program has run.
std::atomic<std::int64_t> g_current{0};
// Highest value of g_current since PeakExtraMegabytes last reset it.
std::atomic<std::int64_t> g_peak{0};

void Count(void* p) {
  if (!p) return;
  const std::int64_t now = g_current += static_cast<std::int64_t>(malloc_usable_size(p));
  std::int64_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the test is made afresh. With now 120 and peak 100, if
  // another thread stores 130 first, peak becomes 130 and the loop ends without lowering it.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
// Must run before the block is released, because the size is read from the block itself. It is the
// same measure Count added, so the two cancel out.
void Uncount(void* p) {
  if (p) g_current -= static_cast<std::int64_t>(malloc_usable_size(p));
}
}  // namespace

extern "C" {
void* malloc(std::size_t n) {
  void* p = __libc_malloc(n);
  Count(p);
  return p;
}
void* calloc(std::size_t a, std::size_t b) {
  void* p = __libc_calloc(a, b);
  Count(p);
  return p;
}
void* realloc(void* old, std::size_t n) {
  // The old size has to be taken off first; after the call the old block may be gone.
  Uncount(old);
  void* p = __libc_realloc(old, n);
  Count(p ? p : old);
  return p;
}
void free(void* p) {
  Uncount(p);
  __libc_free(p);
}
void* memalign(std::size_t a, std::size_t n) {
  void* p = __libc_memalign(a, n);
  Count(p);
  return p;
}
// Both this and posix_memalign go through memalign above, so their blocks are counted once.
void* aligned_alloc(std::size_t a, std::size_t n) { return memalign(a, n); }
int posix_memalign(void** out, std::size_t a, std::size_t n) {
  *out = memalign(a, n);
  // posix_memalign reports failure by its return value; 12 is ENOMEM on Linux.
  return *out ? 0 : 12;
}
}

namespace mirvane {
namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// Smooth shapes with fine noise: compresses and quantises like a photograph, not like a
// flat test card.
DibImage Photo() {
  DibImage d;
  d.width = kWidth;
  d.height = kHeight;
  d.bitCount = 24;
  d.pixels.resize(d.Stride() * kHeight);
  std::uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y) {
    // Rows are stored bottom first: y = 0, the top of the picture, goes to row 2999 of the buffer.
    std::uint8_t* row = d.pixels.data() + static_cast<std::size_t>(kHeight - 1 - y) * d.Stride();
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1664525 + 1013904223;
      // The top four bits give 0 to 15, so the noise runs from -8 to 7. The fixed seed makes it
      // the same in every run.
      const int noise = static_cast<int>(seed >> 28) - 8;
      const double fx = x / 400.0, fy = y / 300.0;
      // With the noise, red stays within 20 to 235, green within 22 to 217 and blue within 2 to
      // 217, so the clamps below do not flatten any part of the picture.
      const int r = static_cast<int>(128 + 100 * std::sin(fx) * std::cos(fy * 0.7)) + noise;
      const int g = static_cast<int>(120 + 90 * std::sin(fx * 0.5 + fy)) + noise;
      const int b = static_cast<int>(110 + 100 * std::cos(fx * 0.3 - fy * 1.3)) + noise;
      // A 24-bit bitmap holds blue, green, red in that order.
      row[3 * x] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
      row[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
      row[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
    }
  }
  return d;
}

const Picture& ThePhoto() {
  static const Picture picture{Photo()};
  return picture;
}

// The same pixels as libjpeg's usual caller holds them: red, green, blue, top row first.
const std::vector<std::uint8_t>& PhotoRgb() {
  static const std::vector<std::uint8_t> rgb = [] {
    const DibImage& d = ThePhoto().Bitmap();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
      // Undoes both differences in layout: the source row is counted from the bottom, and the loop
      // below swaps red and blue.
      const std::uint8_t* src = d.pixels.data() + static_cast<std::size_t>(kHeight - 1 - y) * d.Stride();
      std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * kWidth * 3;
      for (int x = 0; x < kWidth; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
      }
    }
    return out;
  }();
  return rgb;
}

class NoRenderer : public MetafileRenderer {
 public:
  // The save functions ask for a renderer, but the photo is a bitmap and not a metafile, so an
  // empty image will do.
  DibImage Render(const Metafile&) const override { return {}; }
};

// Takes the bytes the way the real file system does, without keeping them.
class DiscardingFileSystem : public FileSystem {
 public:
  bool Exists(const std::string&) const override { return false; }
  std::string ReadAll(const std::string&) const override { return {}; }
  // Only the length is added up, so the peak figures show what the save itself needs and no stored
  // copy of the file.
  void WriteAtomically(const std::string&, std::string_view bytes) override { written += bytes.size(); }
  void Delete(const std::string&) override {}
  void CreateDirectories(const std::string&) override {}
  std::vector<std::string> ListFiles(const std::string&) const override { return {}; }
  void Move(const std::string&, const std::string&) override {}
  std::size_t written = 0;
};

// libjpeg by itself: baseline encode of the RGB rows into memory.
std::vector<std::uint8_t> DirectEncode(int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  // The standard handler ends the process on a fatal error, which is why no call below is checked.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // With a null buffer and size zero, libjpeg allocates the memory and enlarges it as needed; the
  // caller has to free it.
  jpeg_mem_dest(&cinfo, &mem, &size);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space set already, since it picks the file's colour space from it. It also
  // resets the quality, so jpeg_set_quality has to follow.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::vector<std::uint8_t>& rgb = PhotoRgb();
  while (cinfo.next_scanline < cinfo.image_height) {
    // JSAMPROW is not const, although the compressor only reads the row.
    JSAMPROW row =
        const_cast<JSAMPROW>(rgb.data() + static_cast<std::size_t>(cinfo.next_scanline) * kWidth * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // mem and size hold their final values only after jpeg_finish_compress. Destroying the
  // compressor does not release the buffer, hence the free below.
  std::vector<std::uint8_t> out(mem, mem + size);
  std::free(mem);
  return out;
}

// libjpeg by itself: quality 100, then the two-pass quantiser into 8-bit rows.
std::vector<std::uint8_t> DirectQuantize() {
  const std::vector<std::uint8_t> jpeg = DirectEncode(100);
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&cinfo, TRUE);
  // jpeg_read_header fills in default output settings, so these choices must come after it and
  // before jpeg_start_decompress, which acts on them.
  cinfo.out_color_space = JCS_RGB;
  cinfo.quantize_colors = TRUE;
  cinfo.desired_number_of_colors = 236;
  // The first pass gathers the colours of the whole picture before the second maps the pixels, so
  // libjpeg has to keep the full image in between.
  cinfo.two_pass_quantize = TRUE;
  cinfo.dither_mode = JDITHER_FS;
  jpeg_start_decompress(&cinfo);
  // Rounds a row up to a multiple of 4 bytes: 4000 stays 4000, while 4001 would become 4004. Each
  // pixel is one palette index, so the rows take 12,000,000 bytes.
  const std::size_t stride = (static_cast<std::size_t>(kWidth) + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> pixels(stride * kHeight);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + cinfo.output_scanline * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return pixels;
}

std::vector<std::uint8_t> Save(int code, const char* name) {
  static const NoRenderer renderer;
  return PictureFileBytes(ThePhoto(), code, name, 90, renderer);
}

void SetPixels(benchmark::State& state) {
  // One iteration handles 12 megapixels, and the flag multiplies that by the iterations and
  // divides by the time: 100 ms an iteration shows as 120 MP/s.
  state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Jpeg90_Direct(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DirectEncode(90));
  SetPixels(state);
}
void BM_Jpeg90_Save(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Save(kFormatJpeg, "a.jpg"));
  SetPixels(state);
}
void BM_Colours236_Direct(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(DirectQuantize());
  SetPixels(state);
}
void BM_Colours236_Save(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Save(kFormatColours256, "a.bmp"));
  SetPixels(state);
}
void BM_Monochrome(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WriteBmpInForm(ThePhoto().Bitmap(), BitmapForm::Monochrome));
  SetPixels(state);
}
void BM_Colours16(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WriteBmpInForm(ThePhoto().Bitmap(), BitmapForm::Colors16));
  SetPixels(state);
}
void BM_Rgb24_From24(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(WriteBmpInForm(ThePhoto().Bitmap(), BitmapForm::Rgb24));
  SetPixels(state);
}
// The clipboard often holds 32 bits a pixel; this is the real expansion work.
void BM_Rgb24_From32(benchmark::State& state) {
  static const DibImage wide = [] {
    DibImage d = ThePhoto().Bitmap();
    // The depth must change before Stride() is called, so that the buffer is sized for four bytes
    // a pixel. The pixels are one constant value, and the image is built before the timed loop.
    d.bitCount = 32;
    d.pixels.assign(d.Stride() * kHeight, 0x5A);
    return d;
  }();
  for (auto _ : state) benchmark::DoNotOptimize(WriteBmpInForm(wide, BitmapForm::Rgb24));
  SetPixels(state);
}

// The four benchmarks behind the printed ratios run for at least two seconds each, which steadies
// the quotient.
BENCHMARK(BM_Jpeg90_Direct)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Jpeg90_Save)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Colours236_Direct)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Colours236_Save)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Monochrome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Colours16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb24_From24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rgb24_From32)->Unit(benchmark::kMillisecond);

// Keeps the processor time of each run (the machine may be shared, so wall time says less)
// so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // Aggregate rows such as means are left out. The key is the bare function name, without the
      // suffix that MinTime adds, so main can look it up; a repeated run overwrites the earlier
      // one.
      if (r.run_type == Run::RT_Iteration) times[r.run_name.function_name] = r.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

// Peak heap above what was in use before, for one save through the file system.
double PeakExtraMegabytes(void (*save)()) {
  const std::int64_t base = g_current.load();
  g_peak = base;
  save();
  return static_cast<double>(g_peak.load() - base) / 1e6;
}

void PrintMemory() {
  // Both forms of the photo are built here, before any measurement; otherwise the first save to
  // touch one would be charged its 36 MB.
  ThePhoto();
  PhotoRgb();
  const double picture = static_cast<double>(ThePhoto().Bitmap().pixels.size()) / 1e6;
  std::printf("\nPeak extra memory of one save of the %dx%d picture (%.1f MB of pixels):\n", kWidth, kHeight,
              picture);
  struct Row {
    const char* what;
    // A plain function pointer takes only lambdas without captures, which is why the file system,
    // the list and the renderer below are static.
    void (*save)();
  };
  static DiscardingFileSystem fs;
  static GraphicList list = [] {
    GraphicList l;
    ListSettings limits;
    AddGraphicItem(l, ThePhoto(), "photo", Position::Top, limits);
    return l;
  }();
  static const NoRenderer renderer;
  const Row rows[] = {
      {"device bitmap (.bmp)", [] { SavePicture(fs, list, 0, kFormatDevice, "a.bmp", 90, renderer); }},
      {"black and white", [] { SavePicture(fs, list, 0, kFormatMonochrome, "a.bmp", 90, renderer); }},
      {"16 colours", [] { SavePicture(fs, list, 0, kFormatColours16, "a.bmp", 90, renderer); }},
      {"236 colours", [] { SavePicture(fs, list, 0, kFormatColours256, "a.bmp", 90, renderer); }},
      {"  libjpeg alone, same work", [] { benchmark::DoNotOptimize(DirectQuantize()); }},
      {"24 bits", [] { SavePicture(fs, list, 0, kFormatRgb24, "a.bmp", 90, renderer); }},
      {"JPEG quality 90", [] { SavePicture(fs, list, 0, kFormatJpeg, "a.jpg", 90, renderer); }},
      {"  libjpeg alone, same work", [] { benchmark::DoNotOptimize(DirectEncode(90)); }},
  };
  for (const Row& r : rows) {
    const double mb = PeakExtraMegabytes(r.save);
    // The last figure is relative to the 36 MB of pixels: 18 MB prints as 0.50.
    std::printf("  %-28s %7.1f MB  (%.2f of the picture)\n", r.what, mb, mb / picture);
  }
}

}  // namespace
}  // namespace mirvane

int main(int argc, char** argv) {
  // Takes the library's own options out of argv before anything runs.
  benchmark::Initialize(&argc, argv);
  mirvane::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* direct, const char* ours) {
    const auto d = reporter.times.find(direct), o = reporter.times.find(ours);
    // A filter on the command line can leave out either benchmark, and then there is no ratio to
    // print.
    if (d == reporter.times.end() || o == reporter.times.end()) return;
    // Time of libjpeg over time of the save: 100 ms against 125 ms prints 0.800, so a figure below
    // 1 means the save is slower.
    std::printf("%-22s %.3f of libjpeg's speed used directly\n", ours, d->second / o->second);
  };
  std::printf("\n");
  ratio("BM_Jpeg90_Direct", "BM_Jpeg90_Save");
  ratio("BM_Colours236_Direct", "BM_Colours236_Save");
  mirvane::PrintMemory();
  benchmark::Shutdown();
  return 0;
}
