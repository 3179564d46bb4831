// Benchmarks saving and loading full histories on a real disk: 100 texts of 1 MB and 30 full-HD bitmaps.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/clip_list.h"
#include "core/file_system.h"
#include "core/history_files.h"
#include "core/sjis.h"

namespace mirvane {
namespace {

// The program's paths use "\"; this file system maps them onto POSIX paths.
class PosixFileSystem : public FileSystem {
 public:
  bool Exists(const std::string& path) const override {
    struct stat st {};
    return ::stat(Native(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  std::string ReadAll(const std::string& path) const override {
    const int fd = ::open(Native(path).c_str(), O_RDONLY);
    if (fd < 0) Fail("open", path);
    struct stat st {};
    ::fstat(fd, &st);
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n <= 0) {
        ::close(fd);
        Fail("read", path);
      }
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return bytes;
  }

  void WriteAtomically(const std::string& path, std::string_view bytes) override {
    const std::string target = Native(path);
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
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
      ::unlink(temp.c_str());
      Fail("write", path);
    }
  }

  void Delete(const std::string& path) override { ::unlink(Native(path).c_str()); }

  void CreateDirectories(const std::string& path) override {
    const std::string native = Native(path);
    for (std::size_t i = 1; i <= native.size(); ++i) {
      if (i < native.size() && native[i] != '/') continue;
      const std::string part = native.substr(0, i);
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) Fail("create folder", path);
    }
  }

  std::vector<std::string> ListFiles(const std::string& folder) const override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(Native(folder).c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
      if (Exists(folder + "\\" + entry->d_name)) names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return names;
  }

  void Move(const std::string& from, const std::string& to) override {
    if (Exists(to)) {
      errno = EEXIST;
      Fail("move to", to);
    }
    if (::rename(Native(from).c_str(), Native(to).c_str()) != 0) Fail("move", from);
  }

 private:
  static std::string Native(std::string_view path) { return sjis::ReplaceAll(path, "\\", "/"); }

  [[noreturn]] static void Fail(const char* what, const std::string& path) {
    throw FileError(std::string("cannot ") + what + " " + path + ": " + std::strerror(errno));
  }
};

struct Fixture {
  std::string folder;  // in the program's form, "\" separated, with the trailing "\"
  HistorySettings settings;
  TextList clip;
  TextList saved;
  GraphicList graphic;
  std::int64_t bytes = 0;

  Fixture() {
    char dir[] = "/tmp/mirvane-bench-XXXXXX";
    if (::mkdtemp(dir) == nullptr) std::abort();
    folder = sjis::ReplaceAll(dir, "/", "\\") + "\\";
    settings.ProgramFolder = folder;
    settings.SaveText = true;
    settings.SaveGraphic = true;
    settings.MaxTCnt = 100;
    settings.MaxGCnt = 30;

    ListSettings limits;
    limits.MaxTCnt = 100;
    limits.MaxGCnt = 30;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 100; ++i) {
      std::string text(1 << 20, '\0');
      for (char& c : text) {
        seed = seed * 1103515245 + 12345;
        c = static_cast<char>(' ' + (seed >> 16) % 95);
      }
      bytes += static_cast<std::int64_t>(text.size());
      AddTextItem(clip, std::move(text), Position::Bottom, limits);
    }
    for (int i = 0; i < 30; ++i) {
      DibImage dib;
      dib.width = 1920;
      dib.height = 1080;
      dib.bitCount = 24;
      dib.pixels.resize(dib.Stride() * 1080);
      for (std::size_t p = 0; p < dib.pixels.size(); ++p)
        dib.pixels[p] = static_cast<std::uint8_t>(p * 7 + i);
      bytes += static_cast<std::int64_t>(dib.pixels.size());
      AddGraphicItem(graphic, Picture{std::move(dib)}, "capture " + std::to_string(i), Position::Bottom,
                     limits);
    }
  }

  ~Fixture() {
    const std::string command = "rm -rf '" + sjis::ReplaceAll(folder, "\\", "/") + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", command.c_str());
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_SaveHistories(benchmark::State& state) {
  Fixture& f = Shared();
  PosixFileSystem fs;
  for (auto _ : state) SaveHistories(fs, f.settings, f.clip, f.saved, f.graphic);
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_SaveHistories)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LoadHistories(benchmark::State& state) {
  Fixture& f = Shared();
  PosixFileSystem fs;
  SaveHistories(fs, f.settings, f.clip, f.saved, f.graphic);
  for (auto _ : state) {
    TextList clip, saved;
    GraphicList graphic;
    LoadHistories(fs, f.settings, clip, saved, graphic);
    if (clip.Count() != 100 || graphic.Count() != 30)
      state.SkipWithError("the histories did not come back whole");
    benchmark::DoNotOptimize(graphic);
  }
  state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_LoadHistories)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace mirvane

BENCHMARK_MAIN();
