// Scenarios of what a run keeps when it dies: killed at random moments in a mixed workload, or
// left with a journal that cannot be read.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "harness.h"

namespace mirvane::e2e {

namespace {

using namespace win;  // the control identifiers

// What the lists show: the rows of the text history and the saved texts, and how many pictures.
struct Shown {
  std::vector<std::string> clip, saved;
  LRESULT pictures = 0;
  bool operator==(const Shown&) const = default;
};

Shown Read(const RunningProgram& app) {
  return Shown{ListBoxRows(app.List(kIdLstClip)), ListBoxRows(app.List(kIdLstText)),
               SendMessageW(app.List(kIdLstGraphic), LB_GETCOUNT, 0, 0)};
}

std::string Describe(const Shown& s) {
  std::string out = "clip " + std::to_string(s.clip.size()) + " [";
  for (std::size_t i = 0; i < s.clip.size() && i < 6; ++i) out += s.clip[i].substr(0, 12) + " ";
  return out + "] saved " + std::to_string(s.saved.size()) + " pictures " + std::to_string(s.pictures);
}

HBITMAP Bitmap(int width, int height, std::uint32_t colour) {
  const std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, colour);
  return CreateBitmap(width, height, 1, 32, pixels.data());
}

struct Snapshot {
  ULONGLONG at = 0;
  Shown shown;
};

int Trials() {
  const char* value = std::getenv("MIRVANE_KILL_TRIALS");
  return value && std::atoi(value) > 0 ? std::atoi(value) : 5;
}

}  // namespace

// Every change the lists show one second before a kill is there after the restart, in order
// and once; what came later may be there as a whole state the lists showed, or not at all.
MIRVANE_SCENARIO(killed_at_random_moments_loses_nothing_older_than_a_second) {
  DeleteSettingsKey();
  WriteSetting("Option", "SaveGraphic", "1");
  // A new workload each run (MIRVANE_KILL_SEED repeats one).
  const char* seedText = std::getenv("MIRVANE_KILL_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10))
                                 : static_cast<unsigned>(GetTickCount64());
  Log("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int serial = 0;
  const int trials = Trials();
  const int ageMs = ScaledMs(1000);
  for (int trial = 0; trial < trials; ++trial) {
    Step("trial " + std::to_string(trial + 1) + " of " + std::to_string(trials));
    std::vector<Snapshot> snapshots;
    std::optional<Shown> inFlight;  // a copy on its way when the kill came
    ULONGLONG killedAt = 0;
    {
      RunningProgram app(programPath);
      SetForegroundWindow(app.main);
      const HWND clip = app.List(kIdLstClip);
      snapshots.push_back({GetTickCount64(), Read(app)});
      const int ops = 4 + static_cast<int>(random() % 14);
      bool bigText = false;
      for (int op = 0; op < ops; ++op) {
        const Shown before = snapshots.back().shown;
        const unsigned roll = random() % 100;
        const bool last = op == ops - 1;
        ++serial;
        if (roll < 55 || (roll < 85 && before.clip.empty())) {
          const std::string text = "k" + std::to_string(serial);
          PutClipboardText(text);
          if (last && random() % 2) {  // the kill comes while this one is being taken in
            inFlight = before;
            inFlight->clip.insert(inFlight->clip.begin(), text);
            Sleep(static_cast<int>(random() % 300));
            break;
          }
          WaitFor([&] { return ListBoxRow(clip, 0) == text; }, ScaledMs(5000), "the copy " + text);
        } else if (roll < 62 && !bigText) {
          bigText = true;
          std::string text = "big" + std::to_string(serial) + " ";
          text.resize(10 * 1024 * 1024, 'x');
          PutClipboardText(text);
          WaitFor([&] { return ListBoxRow(clip, 0).rfind("big" + std::to_string(serial) + " ", 0) == 0; },
                  ScaledMs(15000), "the 10 MB copy");
        } else if (roll < 75) {
          const bool large = random() % 4 == 0;
          PutClipboardBitmapHandle(Bitmap(large ? 1920 : 64, large ? 1080 : 48, 0x00102030u * (serial % 7)));
          WaitFor([&] { return Read(app).pictures == before.pictures + 1 || before.pictures >= 30; },
                  ScaledMs(8000), "the picture");
        } else if (roll < 85) {
          ClickListBoxRow(clip, static_cast<int>(random() % std::min<std::size_t>(before.clip.size(), 5)));
          SendKeys({VK_DELETE});
          WaitFor([&] { return Read(app).clip.size() + 1 == before.clip.size(); }, ScaledMs(3000), "the delete");
        } else if (roll < 92) {
          SetForegroundWindow(app.main);
          SetFocus(clip);
          SendKeys({VK_CONTROL, 'Z'});
          Sleep(150);  // there may be nothing to undo
        } else if (!before.clip.empty()) {
          ClickListBoxRow(clip, 0);
          SendKeys({VK_CONTROL, 'E'});
          WaitFor([&] { return ListBoxRow(app.List(kIdLstText), 0) == before.clip[0]; }, ScaledMs(3000),
                  "the copy to the saved texts");
        }
        snapshots.push_back({GetTickCount64(), Read(app)});
        if (!last && random() % 3 == 0) Sleep(static_cast<int>(random() % 1200));
      }
      if (!inFlight) Sleep(static_cast<int>(random() % 1500));
      killedAt = GetTickCount64();
      app.program.Kill();
    }
    // The states the restart may show: the one standing a second before the kill, and any later.
    std::size_t first = 0;
    for (std::size_t i = 0; i < snapshots.size(); ++i)
      if (snapshots[i].at + static_cast<ULONGLONG>(ageMs) <= killedAt) first = i;
    RunningProgram app(programPath);
    Check(FindMessageBox(app.Pid()) == nullptr,
          "the restart shows a message: " + MessageBoxMessage(FindMessageBox(app.Pid())));
    const Shown back = Read(app);
    bool found = inFlight && back == *inFlight;
    for (std::size_t i = first; i < snapshots.size() && !found; ++i) found = back == snapshots[i].shown;
    if (!found) {
      Log("a second before the kill: " + Describe(snapshots[first].shown));
      Log("at the kill: " + Describe(snapshots.back().shown));
      Log("after the restart: " + Describe(back));
    }
    Check(found, "the restart lost or doubled a change older than a second");
    if (trial + 1 == trials) app.Exit();
    else app.program.Kill();
  }

  Step("the exit wrote the history files: a start with an empty journal reads them alike");
  RunningProgram again(programPath);
  const Shown files = Read(again);
  again.Exit();
  Check(!files.clip.empty(), "the history files hold no text");
}

// tools/power-cut's two halves, run in the 32-bit guest from its own disk: the first makes its
// changes, prints what the lists show and says when to cut the power; the second, after the
// next boot, prints what the lists show then.
namespace {

void PrintLists(const RunningProgram& app) {
  const Shown shown = Read(app);
  for (const std::string& row : shown.clip) Log("mirvane-list clip " + row.substr(0, 40));
  for (const std::string& row : shown.saved) Log("mirvane-list saved " + row.substr(0, 40));
  Log("mirvane-list pictures " + std::to_string(shown.pictures));
}

}  // namespace

MIRVANE_SCENARIO(power_cut_before) {
  DeleteSettingsKey();
  WriteSetting("Option", "SaveGraphic", "1");
  RunningProgram app(programPath);
  SetForegroundWindow(app.main);
  const HWND clip = app.List(kIdLstClip);
  for (int i = 1; i <= 12; ++i) {
    const std::string text = "cut-" + std::to_string(i);
    PutClipboardText(text);
    WaitFor([&] { return ListBoxRow(clip, 0) == text; }, ScaledMs(5000), "the copy " + text);
  }
  std::string big = "big ";
  big.resize(1024 * 1024, 'y');
  PutClipboardText(big);
  WaitFor([&] { return ListBoxRow(clip, 0).rfind("big ", 0) == 0; }, ScaledMs(10000), "the big copy");
  for (const auto& [width, height] : {std::pair{64, 48}, std::pair{800, 600}}) {
    const LRESULT before = SendMessageW(app.List(kIdLstGraphic), LB_GETCOUNT, 0, 0);
    PutClipboardBitmapHandle(Bitmap(width, height, 0x00336699u));
    WaitFor([&] { return SendMessageW(app.List(kIdLstGraphic), LB_GETCOUNT, 0, 0) == before + 1; },
            ScaledMs(10000), "the picture");
  }
  ClickListBoxRow(clip, 3);
  SendKeys({VK_DELETE});
  WaitFor([&] { return SendMessageW(clip, LB_GETCOUNT, 0, 0) == 12; }, ScaledMs(3000), "the delete");
  ClickListBoxRow(clip, 1);
  SendKeys({VK_CONTROL, 'E'});
  WaitFor([&] { return SendMessageW(app.List(kIdLstText), LB_GETCOUNT, 0, 0) == 1; }, ScaledMs(3000),
          "the copy to the saved texts");
  PrintLists(app);
  Log("mirvane-power-cut-now");
  Sleep(ScaledMs(600000));  // the power goes before this ends
}

MIRVANE_SCENARIO(power_cut_after) {
  WriteSetting("Option", "SaveGraphic", "1");
  RunningProgram app(programPath);
  Sleep(ScaledMs(1000));
  if (const HWND box = FindMessageBox(app.Pid())) {
    Log("mirvane-message " + MessageBoxMessage(box));
    PressMessageBoxButton(box, IDOK);
  }
  PrintLists(app);
  app.program.Kill();
}

// A journal another program filled with garbage is moved aside, named once, and the history
// files read as always.
MIRVANE_SCENARIO(a_journal_that_cannot_be_read_is_set_aside_and_named) {
  DeleteSettingsKey();
  const std::wstring folder = FolderOf(programPath);
  {
    RunningProgram app(programPath);
    PutClipboardText("kept in the files");
    WaitFor([&] { return ListBoxRow(app.List(kIdLstClip), 0) == "kept in the files"; }, ScaledMs(5000),
            "the copy");
    app.Exit();
  }
  WriteWholeFile(folder + L"History\\Mirvane.journal", std::string(200000, '\x5A'));
  Program program(programPath);
  program.Start();
  const HWND box = WaitForTopWindow(L"#32770", program.ProcessId(), ScaledMs(15000), "the start's message");
  const std::string message = MessageBoxMessage(box);
  Check(message.find("Mirvane.journal") != std::string::npos, "the message does not name the journal: " + message);
  PressMessageBoxButton(box, IDOK);
  Check(FileExists(folder + L"History\\unreadable\\Mirvane.journal"), "the journal was not set aside");
  const HWND main = WaitForTopWindow(L"TfrmMirva", program.ProcessId(), ScaledMs(10000), "the main window");
  Check(ListBoxRow(GetDlgItem(main, kIdLstClip), 0) == "kept in the files", "the history files were not read");
  PostTrayExit(main);
  program.WaitForExit(ScaledMs(20000));
}

}  // namespace mirvane::e2e
