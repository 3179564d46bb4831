// A timing run, not a test: start, exit and session end with full histories (50 texts of 1 MB and
// 30 bitmaps of 1920×1080 at 24 bits), beside a start with empty ones and plain reads and writes
// of the same files in the same run. Run by hand: mirvane_e2e bench_histories <Mirvane.exe>.
// The program folder gets a sibling "<folder>-empty" with a copy of the program.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "harness.h"

namespace mirvane::e2e {

namespace {

using namespace win;

// Start waits for the list boxes to hold exactly these numbers of rows, so they must match what
// FullHistory puts in the folder.
constexpr int kTexts = 50;
constexpr int kPictures = 30;

// Milliseconds on the clock that stamps file writes.
double FileClock() {
  // FILETIME counts in units of 100 ns, so dividing by 1e4 gives milliseconds. Compare the result
  // only with LastWrite, which converts the same way; ClockMs runs on the performance counter and
  // has another zero point.
  FILETIME t;
  GetSystemTimePreciseAsFileTime(&t);
  return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4;
}

std::string Digits(int n) {
  char s[8];
  std::snprintf(s, sizeof s, "%03d", n);
  return s;
}

std::string Bmp(int seed) {
  const int w = 1920, h = 1080;
  // Bitmap rows are padded to a multiple of 4 bytes. Here (46080 + 31) / 32 = 1440 and 1440 * 4 =
  // 5760, exactly 1920 * 3, so no padding is added and the pixels take 5760 * 1080 = 6220800
  // bytes.
  const std::size_t stride = ((w * 24 + 31) / 32) * 4;
  const std::size_t pixels = stride * h;
  // 54 bytes are the file header (14) and the info header (40). The zero fill already gives the
  // fields not set below their value, among them the compression, where 0 means uncompressed.
  std::string file(54 + pixels, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    // Lowest byte first, the order the bitmap format uses.
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  // Planes and bits per pixel are 16-bit fields; their high bytes stay zero, so one byte is enough
  // for each.
  file[26] = 1;
  file[28] = 24;
  put32(34, static_cast<std::uint32_t>(pixels));
  // The seed shifts the pattern, so each picture differs: with seed 1 the bytes run 1, 8, 15 and
  // so on, wrapping at 256.
  for (std::size_t p = 0; p < pixels; ++p) file[54 + p] = static_cast<char>(p * 7 + seed);
  return file;
}

std::string Text(int seed) {
  std::string text(1 << 20, '\0');
  // The seed depends only on the entry number, so every run gets the same texts while the entries
  // differ from one another.
  std::uint32_t s = 12345u + static_cast<std::uint32_t>(seed);
  for (char& c : text) {
    s = s * 1103515245 + 12345;
    // The remainder is 0 to 94, which gives the characters from space to '~': printable ASCII,
    // with no NUL to cut the text short and no line breaks.
    c = static_cast<char>(' ' + (s >> 16) % 95);
  }
  return text;
}

// The history files by name, as a full history leaves them.
std::map<std::wstring, std::string> FullHistory() {
  // Ends up with 81 files. The map's name order is also the order in which they are read and
  // written: HsGrh.dat, the bitmaps, then the texts.
  std::map<std::wstring, std::string> files;
  std::string index;
  for (int i = 1; i <= kTexts; ++i) {
    const std::string n = Digits(i);
    files[L"HsTxt" + std::wstring(n.begin(), n.end()) + L".dat"] = Text(i);
  }
  for (int i = 1; i <= kPictures; ++i) {
    const std::string n = Digits(i);
    files[L"HsGrh" + std::wstring(n.begin(), n.end()) + L".bmp"] = Bmp(i);
    // The quoted title, "p001" for the first picture, is what the scenario later looks for in the
    // top row of the graphic list.
    index += n + ",ビットマップ,\"p" + n + "\"\r\n";
  }
  files[L"HsGrh.dat"] = index;
  return files;
}

void WriteFlushedAndRenamed(const std::wstring& path, const std::string& bytes) {
  const std::wstring temp = path + L".tmp";
  // Share mode 0 locks the temporary file while it is open, so the handle has to be closed before
  // the rename.
  HANDLE file =
      CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) Fail("cannot create a plain copy");
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  FlushFileBuffers(file);
  CloseHandle(file);
  if (!ok || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    Fail("cannot write a plain copy");
}

// Reads every file whole into a buffer of its size; what the disk itself costs.
double PlainRead(const std::wstring& folder, const std::map<std::wstring, std::string>& files) {
  const double start = ClockMs();
  // Holds all buffers until the function returns. The time is worked out before they are
  // destroyed, so freeing them is not counted, though allocating them is.
  std::vector<std::vector<char>> held;
  for (const auto& [name, bytes] : files) {
    HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) Fail("cannot open a history file");
    LARGE_INTEGER size;
    GetFileSizeEx(file, &size);
    std::vector<char>& buffer = held.emplace_back(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr);
    CloseHandle(file);
    if (read != buffer.size()) Fail("short read");
  }
  return ClockMs() - start;
}

void PutHistory(const std::wstring& folder, const std::map<std::wstring, std::string>& files) {
  // Clears out whatever an earlier run left, so that the folder holds just the given files.
  // ListFolder returns bare names, hence the folder in front.
  for (const std::wstring& name : ListFolder(folder)) DeleteFileW((folder + name).c_str());
  CreateDirectoryW(folder.c_str(), nullptr);
  for (const auto& [name, bytes] : files) WriteWholeFile(folder + name, bytes);
}

int Count(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

// From the start to a visible window with its lists filled. The shell is given time first
// to finish with the icon of the run before (Wine's tray hides its window at leisure), so
// a start does not wait for it.
double Start(Program& program, HWND& main, int texts, int pictures) {
  ::Sleep(2500);
  const double start = ClockMs();
  program.Start();
  const double limit = start + 60000;
  for (;;) {
    // Looked up by process id, so a window of another copy is not taken for this one. The caller's
    // main is set on each pass and is valid once Start returns.
    main = FindTopWindow(L"TfrmMirva", program.ProcessId(), true);
    if (main && Count(GetDlgItem(main, kIdLstClip)) == texts &&
        Count(GetDlgItem(main, kIdLstGraphic)) == pictures)
      return ClockMs() - start;
    if (ClockMs() > limit) {
      Fail("the start did not complete within a minute: " +
           (main ? "lists of " + std::to_string(Count(GetDlgItem(main, kIdLstClip))) + " and " +
                       std::to_string(Count(GetDlgItem(main, kIdLstGraphic))) + " rows"
                 : std::string("no visible main window")));
    }
    ::Sleep(2);
  }
}

// start is a ClockMs value the caller takes just before asking the program to end, so the result
// covers the whole shutdown. A program still running after 60 seconds fails the run.
double WaitGone(Program& program, double start) {
  program.WaitForExit(60000);
  return ClockMs() - start;
}

// The last write to any history file, on the file clock.
double LastWrite(const std::wstring& folder) {
  // Stays 0 when no file can be read.
  double last = 0;
  for (const std::wstring& name : ListFolder(folder)) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW((folder + name).c_str(), GetFileExInfoStandard, &data)) continue;
    const FILETIME& t = data.ftLastWriteTime;
    last = std::max(
        last, static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4);
  }
  return last;
}

void EndSession() {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into its command line, so this is an array and not a literal.
  wchar_t cmd[] = L"wineboot.exe --end-session";
  if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    Fail("could not run wineboot --end-session");
  // Closing the handles does not end the process. The function returns without waiting for it; the
  // caller waits for the program under test instead.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

void PutNewBitmap() {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1920, 1080);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  PatBlt(dc, 0, 0, 1920, 1080, WHITENESS);
  Ellipse(dc, 100, 100, 1800, 1000);
  // A bitmap must not be selected into a device context when it goes to the clipboard. It is not
  // deleted here, because the clipboard takes it over.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  PutClipboardBitmapHandle(bitmap);
}

}  // namespace

MIRVANE_SCENARIO(bench_histories) {
  const std::wstring folder = FolderOf(programPath);
  const std::wstring history = folder + L"History\\";
  const std::wstring plain = folder + L"plain\\";
  // Drops the trailing backslash before the suffix: "C:\m\" becomes "C:\m-empty\".
  const std::wstring emptyFolder = folder.substr(0, folder.size() - 1) + L"-empty\\";
  const std::wstring emptyProgram = emptyFolder + L"Mirvane.exe";
  CreateDirectoryW(emptyFolder.c_str(), nullptr);
  CreateDirectoryW(plain.c_str(), nullptr);
  if (!CopyFileW(programPath.c_str(), emptyProgram.c_str(), FALSE)) Fail("cannot copy the program");
  // Deleting the key comes before the WriteSetting calls, which would otherwise be undone. The
  // settings are in the registry, not in the folders, so both copies share them.
  DeleteSettingsKey();
  // Both copies need the file: without it the start-up message appears, and Start does not answer
  // it.
  WriteStandardCustomFile(programPath);
  WriteStandardCustomFile(emptyProgram);
  WriteSetting("Option", "SaveGraphic", "1");
  WriteSetting("Option", "AutoPaste", "0");
  const std::map<std::wstring, std::string> files = FullHistory();
  double total = 0;
  for (const auto& [name, bytes] : files) total += static_cast<double>(bytes.size());
  Log("history: " + std::to_string(files.size()) + " files, " +
      std::to_string(static_cast<int>(total / 1e6)) + " MB");

  wchar_t rounds[8] = L"10";
  GetEnvironmentVariableW(L"MIRVANE_BENCH_ROUNDS", rounds, 8);
  // Text that is not a number converts to 0, which is raised to one round, so the lists of times
  // are never empty.
  const int kRounds = std::max(1, _wtoi(rounds));
  std::vector<double> read, write, full, empty, exitSame, exitSameGone, exitAll, exitAllGone, session,
      exitEmptyGone;
  for (int round = 0; round < kRounds; ++round) {
    Step("round " + std::to_string(round + 1));
    PutHistory(history, files);
    read.push_back(PlainRead(history, files));
    const double w0 = ClockMs();
    for (const auto& [name, bytes] : files) WriteFlushedAndRenamed(plain + name, bytes);
    write.push_back(ClockMs() - w0);

    for (int order = 0; order < 2; ++order) {
      // Alternates which program goes first: round 0 runs full then empty, round 1 empty then
      // full, so neither always has the same place.
      if ((order == 0) == (round % 2 == 0)) {
        // Full histories, nothing changed: start, then the exit command.
        Program program(programPath);
        HWND main = nullptr;
        full.push_back(Start(program, main, kTexts, kPictures));
        // Two clocks read together: t0 for the time until the process is gone, f0 for comparing
        // with the stamps of the files.
        const double f0 = FileClock(), t0 = ClockMs();
        PostMessageW(main, WM_COMMAND, kMnuAppExit, 0);
        exitSameGone.push_back(WaitGone(program, t0));
        // When the exit writes nothing, the newest stamp is from PutHistory, before f0; the
        // negative difference is then reported as 0.
        exitSame.push_back(std::max(0.0, LastWrite(history) - f0));
      } else {
        Program program(emptyProgram);
        HWND main = nullptr;
        empty.push_back(Start(program, main, 0, 0));
        const double t0 = ClockMs();
        PostMessageW(main, WM_COMMAND, kMnuAppExit, 0);
        exitEmptyGone.push_back(WaitGone(program, t0));
      }
    }

    {
      // A text and a picture captured: every entry moves down one number.
      Program program(programPath);
      HWND main = nullptr;
      // The time of this start is dropped; only the exit after the changes is measured here.
      Start(program, main, kTexts, kPictures);
      const HWND clip = GetDlgItem(main, kIdLstClip), graphic = GetDlgItem(main, kIdLstGraphic);
      const std::string fresh = "new text " + std::to_string(round);
      PutClipboardText(fresh);
      // Waits for the text before the picture replaces it on the clipboard. Both must be in the
      // lists before the exit command, or the exit would be timed with less to save.
      WaitFor([&] { return ListBoxRow(clip, 0) == fresh; }, 20000, "the new text captured");
      PutNewBitmap();
      WaitFor([&] { return ListBoxRow(graphic, 0) != "p001"; }, 20000, "the new picture captured");
      const double f0 = FileClock(), t0 = ClockMs();
      PostMessageW(main, WM_COMMAND, kMnuAppExit, 0);
      exitAllGone.push_back(WaitGone(program, t0));
      exitAll.push_back(LastWrite(history) - f0);
    }
    // The run before saved changed histories on its exit; this puts the original files back for
    // the session end.
    PutHistory(history, files);
    {
      Program program(programPath);
      HWND main = nullptr;
      Start(program, main, kTexts, kPictures);
      // Taken before EndSession, so the figure includes starting wineboot.
      const double t0 = ClockMs();
      EndSession();
      session.push_back(WaitGone(program, t0));
    }
  }
  // The "last file written" rows come from the file clock and the "process gone" rows from the
  // performance counter; both are durations, so they can be set side by side.
  ReportTimes("plain read of the history files", read);
  ReportTimes("plain write (flush, rename) of the same", write);
  ReportTimes("start, full histories, to lists filled", full);
  ReportTimes("start, empty histories", empty);
  ReportTimes("exit, empty histories: process gone", exitEmptyGone);
  ReportTimes("exit, nothing changed: last file written", exitSame);
  ReportTimes("exit, nothing changed: process gone", exitSameGone);
  ReportTimes("exit, all changed: last file written", exitAll);
  ReportTimes("exit, all changed: process gone", exitAllGone);
  ReportTimes("session end to process gone", session);
}

}  // namespace mirvane::e2e
