// Benchmarks saving and loading full histories on a real disk, 50 texts of 1 MB and 30 full-HD
// bitmaps, beside plain reads and writes (flushed, then renamed) of the same files in the same run.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/files/file_system.h"
#include "core/history/clip_list.h"
#include "core/history/history_files.h"
#include "core/text/sjis.h"

namespace mirvane {
namespace {

// The program's paths use "\"; this file system maps them onto POSIX paths.
class PosixFileSystem : public FileSystem {
 public:
  // Only a regular file counts, so a folder or a missing path gives false. ListFiles relies on
  // this to leave out ".", ".." and subfolders.
  bool Exists(const std::string& path) const override {
    struct stat st {};
    return ::stat(Native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::string ReadAll(const std::string& path) const override {
    const int fd = ::open(Native(path).c_str(), O_RDONLY);
    if (fd < 0) Fail("open", path);
    struct stat st {};
    ::fstat(fd, &st);
    // The size comes from fstat, and the loop asks again for the rest because one read may return
    // fewer bytes. An empty file skips the loop and gives an empty string.
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      // Zero means the file ended before its measured size; treating it as a failure also keeps
      // the loop from spinning forever.
      if (n <= 0) {
        ::close(fd);
        Fail("read", path);
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
  }

  // Lets the caller choose the second read from the first: place gets the head and the whole
  // file's size, and answers with the destination and the offset to fill it from.
  void ReadPart(const std::string& path, std::size_t headBytes, const PlacePart& place) const override {
    const int fd = ::open(Native(path).c_str(), O_RDONLY);
    if (fd < 0) Fail("open", path);
    struct stat st {};
    ::fstat(fd, &st);
    // A short file gives a short head: 64 bytes asked of a 40-byte file hand place 40, so place
    // must not count on the full length.
    std::string head(std::min<std::size_t>(headBytes, static_cast<std::size_t>(st.st_size)), '\0');
    const bool ok = ReadAt(fd, head.data(), head.size(), 0);
    // When the head cannot be read, place is not called and the second read is skipped, so the
    // descriptor is closed before Fail throws.
    const Part part = ok ? place(head, static_cast<std::uint64_t>(st.st_size)) : Part{};
    const bool done = ok && ReadAt(fd, reinterpret_cast<char*>(part.into.data()), part.into.size(),
                                   static_cast<off_t>(part.offset));
    ::close(fd);
    if (!done) Fail("read", path);
  }

  void WriteAtomically(const std::string& path, std::string_view bytes) override {
    const std::string target = Native(path);
    // The temporary file sits beside the target so that the rename stays within one file system,
    // where it replaces the old file in a single step.
    const std::string temp = target + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) Fail("create", path);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        Fail("write", path);
      }
      done += static_cast<std::size_t>(n);
    }
    // The order matters: the data is flushed before the name moves to it. A failed flush or close
    // stops the chain before the rename, which leaves the old file in place.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
      ::unlink(temp.c_str());
      Fail("write", path);
    }
  }

  void Delete(const std::string& path) override { ::unlink(Native(path).c_str()); }

  void CreateDirectories(const std::string& path) override {
    const std::string native = Native(path);
    // Each "/" ends a parent and the end of the string ends the last folder: "/tmp/a/b" makes
    // "/tmp", "/tmp/a", then "/tmp/a/b". Starting at 1 passes over the leading "/".
    for (std::size_t i = 1; i <= native.size(); ++i) {
      if (i < native.size() && native[i] != '/') continue;
      const std::string part = native.substr(0, i);
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) Fail("create folder", path);
    }
  }

  std::vector<std::string> ListFiles(const std::string& folder) const override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(Native(folder).c_str());
    // A folder that cannot be opened gives an empty list, not an error. The names come in
    // readdir's order, which is not sorted.
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
      if (Exists(folder + "\\" + entry->d_name)) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
  }

  void Move(const std::string& from, const std::string& to) override {
    // A POSIX rename would silently replace an existing file, so the target is looked for first.
    // errno is set by hand because Fail builds its message from it.
    if (Exists(to)) {
      errno = EEXIST;
      Fail("move to", to);
    }
    if (::rename(Native(from).c_str(), Native(to).c_str()) != 0) Fail("move", from);
  }

 private:
  // pread takes its own offset and leaves the descriptor's position alone. The result is true only
  // when all count bytes arrived; a count of zero succeeds at once.
  static bool ReadAt(int fd, char* into, std::size_t count, off_t offset) {
    for (std::size_t done = 0; done < count;) {
      const ssize_t n = ::pread(fd, into + done, count - done, offset + static_cast<off_t>(done));
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return true;
  }

  static std::string Native(std::string_view path) { return sjis::ReplaceAll(path, "\\", "/"); }

  [[noreturn]] static void Fail(const char* what, const std::string& path) {
    throw FileError(std::string("cannot ") + what + " " + path + ": " + std::strerror(errno));
  }
};

constexpr int kTexts = 50;
constexpr int kPictures = 30;

std::string RandomText(std::uint32_t seed) {
  std::string text(1 << 20, '\0');
  for (char& c : text) {
    seed = seed * 1103515245 + 12345;
    // The remainder is 0 to 94, so the characters run from ' ' (32) to '~' (126), all printable
    // ASCII. The same seed gives the same text.
    c = static_cast<char>(' ' + (seed >> 16) % 95);
  }
  return text;
}

DibImage FullHd(int seed) {
  DibImage dib;
  dib.width = 1920;
  dib.height = 1080;
  dib.bitCount = 24;
  dib.pixels.resize(dib.Stride() * 1080);
  // The cast keeps the low 8 bits, so the pattern repeats every 256 bytes; the seed shifts it,
  // which makes the pictures differ from each other.
  for (std::size_t p = 0; p < dib.pixels.size(); ++p) dib.pixels[p] = static_cast<std::uint8_t>(p * 7 + seed);
  return dib;
}

std::string Posix(const std::string& path) { return sjis::ReplaceAll(path, "\\", "/"); }

std::size_t HeapBytes() {
  // Large blocks are mapped on their own and appear only in hblkhd, so uordblks alone would miss
  // most of the memory that pictures take.
  const struct mallinfo2 info = ::mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The history folder of a full history, written once; the lists as a start loads them.
struct Fixture {
  std::string folder;  // in the program's form, "\" separated, with the trailing "\"
  HistorySettings settings;
  std::vector<std::string> files;  // every history file, POSIX paths
  std::int64_t bytes = 0;          // their size together
  int serial = 0;

  Fixture() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/mirvane-bench-XXXXXX";
    if (::mkdtemp(dir) == nullptr) std::abort();
    folder = sjis::ReplaceAll(dir, "/", "\\") + "\\";
    settings.ProgramFolder = folder;
    settings.SaveText = true;
    settings.SaveGraphic = true;
    settings.MaxTCnt = kTexts;
    settings.MaxGCnt = kPictures;

    TextList clip, saved;
    GraphicList graphic;
    for (int i = 0; i < kTexts; ++i) AddTextItem(clip, RandomText(12345 + i), Position::Bottom, Limits());
    for (int i = 0; i < kPictures; ++i)
      AddGraphicItem(graphic, Picture{FullHd(i)}, "capture " + std::to_string(i), Position::Bottom, Limits());
    PosixFileSystem fs;
    SaveHistories(fs, settings, clip, saved, graphic);
    for (const std::string& sub : {"History"}) {
      const std::string where = Posix(folder) + sub;
      DIR* d = ::opendir(where.c_str());
      while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        files.push_back(where + "/" + e->d_name);
        struct stat st {};
        ::stat(files.back().c_str(), &st);
        bytes += st.st_size;
      }
      ::closedir(d);
    }
  }

  ListSettings Limits() const {
    ListSettings limits;
    limits.MaxTCnt = kTexts;
    limits.MaxGCnt = kPictures;
    return limits;
  }

  ~Fixture() {
    const std::string command = "rm -rf '" + Posix(folder) + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", command.c_str());
  }
};

// Built on the first call, which each benchmark makes before its timed loop. The static is
// destroyed at normal exit, and the folder goes with it; an abort leaves the folder behind.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// What the disk and the C library do with the same files: each read whole into a buffer of its size.
void BM_PlainRead(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    // The buffers live until the iteration ends, so all the files are in memory at once, as they
    // are after a load.
    std::vector<std::vector<char>> held;
    for (const std::string& path : f.files) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      struct stat st {};
      ::fstat(fd, &st);
      std::vector<char>& buffer = held.emplace_back(static_cast<std::size_t>(st.st_size));
      for (std::size_t done = 0; done < buffer.size();) {
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<std::size_t>(n);
      }
      ::close(fd);
    }
    benchmark::DoNotOptimize(held);
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
// Real time is used because waiting for the disk does not count as processor time.
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_LoadHistories(benchmark::State& state) {
  Fixture& f = Shared();
  PosixFileSystem fs;
  double held = 0;
  for (auto _ : state) {
    const std::size_t before = HeapBytes();
    TextList clip, saved;
    GraphicList graphic;
    LoadHistories(fs, f.settings, clip, saved, graphic);
    // Heap growth per byte of file, taken while the lists are alive: 1.0 means they take as much
    // memory as the files do on disk. The last iteration's figure is reported.
    held = static_cast<double>(HeapBytes() - before) / static_cast<double>(f.bytes);
    if (clip.Count() != kTexts || graphic.Count() != kPictures)
      state.SkipWithError("the histories did not come back whole");
    benchmark::DoNotOptimize(graphic);
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
  state.counters["held_per_loaded"] = held;
}
BENCHMARK(BM_LoadHistories)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Each file written under a temporary name, flushed and renamed over the old one.
void BM_PlainWrite(benchmark::State& state) {
  Fixture& f = Shared();
  // Read before the timed loop, so that only the writes are measured.
  std::vector<std::string> contents;
  for (const std::string& path : f.files)
    contents.push_back(PosixFileSystem().ReadAll(sjis::ReplaceAll(path, "/", "\\")));
  // A separate folder keeps these writes off the history files that other benchmarks load. It lies
  // inside the fixture's folder and is removed with it.
  const std::string copy = Posix(f.folder) + "copy";
  ::mkdir(copy.c_str(), 0755);
  PosixFileSystem fs;
  for (auto _ : state) {
    for (std::size_t i = 0; i < contents.size(); ++i) {
      fs.WriteAtomically(sjis::ReplaceAll(copy, "/", "\\") + "\\" + std::to_string(i), contents[i]);
    }
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The exit save after a session that changed nothing.
void BM_SaveHistoriesNothingChanged(benchmark::State& state) {
  Fixture& f = Shared();
  PosixFileSystem fs;
  TextList clip, saved;
  GraphicList graphic;
  LoadHistories(fs, f.settings, clip, saved, graphic);
  for (auto _ : state) SaveHistories(fs, f.settings, clip, saved, graphic);
}
BENCHMARK(BM_SaveHistoriesNothingChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The exit save after one text and one picture were captured: every entry moves down one
// number, so every file is written again.
void BM_SaveHistoriesAllChanged(benchmark::State& state) {
  Fixture& f = Shared();
  PosixFileSystem fs;
  TextList clip, saved;
  GraphicList graphic;
  LoadHistories(fs, f.settings, clip, saved, graphic);
  for (auto _ : state) {
    // Making the text and the picture is no part of a save, so the clock stands still meanwhile.
    state.PauseTiming();
    // The counter lives in the fixture, so the seeds move on even when the library calls this
    // function again, and a capture does not repeat the last one.
    ++f.serial;
    AddTextItem(clip, RandomText(777 + f.serial), Position::Top, f.Limits());
    AddGraphicItem(graphic, Picture{FullHd(100 + f.serial)}, "new", Position::Top, f.Limits());
    state.ResumeTiming();
    SaveHistories(fs, f.settings, clip, saved, graphic);
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_SaveHistoriesAllChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace mirvane

BENCHMARK_MAIN();
