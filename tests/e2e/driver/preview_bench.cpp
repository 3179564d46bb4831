// A timing run, not a test: how long the main window takes from a tab change or a list click to a
// repainted preview, with a 10 MB text and a 4000×3000 bitmap. Run by hand: mirvane_e2e bench_preview.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "harness.h"

namespace mirvane::e2e {

namespace {

using namespace win;

// Runs action, then polls done without sleeping, then settles; the time of the whole.
double Time(HWND main, const std::function<void()>& action, const std::function<bool()>& done) {
  // The minute is counted from before action, so a slow action uses up part of the limit that done
  // has left.
  const double start = ClockMs();
  action();
  const double limit = start + 60000;
  // Polling without a pause keeps a sleep interval from being added to the figures. The conditions
  // passed in mostly send messages to the program, so each poll also waits until its window thread
  // answers.
  while (!done()) {
    if (ClockMs() > limit) Fail("the preview did not follow within a minute");
  }
  // done can hold as soon as the controls have their new content, before it is painted, so the
  // settling belongs to the measured time.
  Settle(main);
  return ClockMs() - start;
}

// The length must come out at exactly the count asked for, because the waits in benchText compare
// the memo's length with it. Full lines take 80 units: 1048576 gives 13107 of them and a last line
// of 14 letters plus CR LF. A remainder of one unit would be left out, as no line break fits in
// it.
void PutBigText(std::size_t bytes) {
  std::wstring text;
  text.reserve(bytes);
  while (text.size() + 2 <= bytes) {
    // Two units are kept back for the CR LF. The loop condition guarantees they are there, so the
    // unsigned subtraction cannot wrap.
    const std::size_t line = std::min<std::size_t>(78, bytes - text.size() - 2);
    // text.size() grows together with i, so neighbouring letters are two apart: the first line
    // runs a, c, e and so on to y, then a again.
    for (std::size_t i = 0; i < line; ++i)
      text.push_back(static_cast<wchar_t>(L'a' + (text.size() + i) % 26));
    text += L"\r\n";
  }
  PutClipboardWideText(text);
}

// The bitmap is not deleted here, since its handle is passed on to PutClipboardBitmapHandle at the
// end.
void PutBigBitmap(int width, int height) {
  HDC screen = GetDC(nullptr);
  // Made from the screen's DC, not the memory DC: a new memory DC holds a monochrome bitmap, and
  // one compatible with it would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  for (int band = 0; band < 16; ++band) {
    // Multiplying before dividing makes each band start where the last one ended, without gaps.
    // With height 3000 the first two are 0 to 187 and 187 to 375, and the last ends at 3000.
    const RECT r{0, band * height / 16, width, (band + 1) * height / 16};
    HBRUSH brush = CreateSolidBrush(RGB(band * 16, 255 - band * 16, 128));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }
  Ellipse(dc, 0, 0, width, height);
  // The bitmap has to be out of the DC before the DC goes and the handle is passed on.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  PutClipboardBitmapHandle(bitmap);
}

}  // namespace

MIRVANE_SCENARIO(bench_preview) {
  constexpr int kRuns = 7;
  constexpr std::size_t kTextBytes = 10 * 1024 * 1024;
  // The old settings go first, or the value written next would be deleted with them; both steps
  // come before the program starts.
  DeleteSettingsKey();
  WriteSetting("Option", "AutoPaste", "0");
  RunningProgram app(programPath);
  const HWND main = app.main;
  SetWindowPos(main, nullptr, 20, 20, 800, 600, SWP_NOZORDER);
  SetForegroundWindow(main);
  const HWND clip = GetDlgItem(main, kIdLstClip);
  const HWND graphic = GetDlgItem(main, kIdLstGraphic);
  const HWND memo = GetDlgItem(main, kIdMemo);
  const HWND tab = GetDlgItem(main, kIdTab);
  const HWND image = GetWindow(GetDlgItem(main, kIdGraPreview), GW_CHILD);
  auto memoLength = [&] { return static_cast<std::size_t>(SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0)); };
  auto currentTab = [&] { return static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)); };
  // What a click on a row makes the list box tell its window.
  auto clickRow = [&](HWND list, int id, int row, bool select) {
    // LB_SETCURSEL works on single-selection list boxes only. The text list allows several
    // selected rows, so there the row's selection and the caret are set separately.
    if (id == kIdLstGraphic) {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    } else {
      SendMessageW(list, LB_SETSEL, select, row);
      SendMessageW(list, LB_SETCARETINDEX, static_cast<WPARAM>(row), 0);
    }
    // A list box sends no LBN_SELCHANGE for a selection set by message, so the main window is told
    // here. SendMessageW returns only when the window has handled it.
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  };

  // The memo counts UTF-16 units; the texts are ASCII, so one a byte.
  auto benchText = [&](std::size_t bytes, const std::string& size, int runs) {
    Step("a " + size + " text");
    // The count is compared with the one before because the 1 MB text is still in the list when
    // the 10 MB text arrives.
    const LRESULT before = SendMessageW(clip, LB_GETCOUNT, 0, 0);
    const double captureStart = ClockMs();
    PutBigText(bytes);
    WaitFor([&] { return SendMessageW(clip, LB_GETCOUNT, 0, 0) == before + 1; }, 60000,
            "the " + size + " text captured");
    Log("capture of the " + size + " text: " + std::to_string(static_cast<int>(ClockMs() - captureStart)) +
        " ms (polled)");
    // An index of -1 clears the selection of all rows, so that the first timed click really
    // selects something.
    SendMessageW(clip, LB_SETSEL, FALSE, -1);
    std::vector<double> click, unclick, tabTo, tabFrom, enter, leave;
    // Selecting and deselecting alternate so that each wait starts from the opposite state. Two
    // selections in a row would find the memo already full and measure nothing.
    for (int i = 0; i < runs; ++i) {
      click.push_back(Time(
          main, [&] { clickRow(clip, kIdLstClip, 0, true); }, [&] { return memoLength() == bytes; }));
      unclick.push_back(Time(
          main, [&] { clickRow(clip, kIdLstClip, 0, false); }, [&] { return memoLength() == 0; }));
    }
    // The arrow keys go to the focused window, so the list gets the focus. Row 0 is selected so
    // that the memo has the text to show whenever the Left key comes back to this tab.
    SetFocus(clip);
    ClickListBoxRow(clip, 0);
    Settle(main);
    for (int i = 0; i < runs; ++i) {
      tabFrom.push_back(Time(
          main, [&] { SendKeys({VK_RIGHT}); }, [&] { return currentTab() == 1 && memoLength() == 0; }));
      tabTo.push_back(Time(
          main, [&] { SendKeys({VK_LEFT}); }, [&] { return currentTab() == 0 && memoLength() == bytes; }));
    }
    // Edit mode: F2 until the text is editable whole (in the edit control, or in the preview
    // itself for a text too big for it), Esc until the list is back.
    const HWND editor = GetWindow(memo, GW_CHILD);
    auto editing = [&] {
      return WindowText(main) == "ミルベイン-(編集中)" && !IsWindowVisible(clip) && memoLength() == bytes;
    };
    SendKeys({VK_F2});
    // A plain loop with a limit instead of WaitFor, so that a program without edit mode skips
    // these figures and does not fail the run.
    const double limit = ClockMs() + 30000;
    while (!editing() && ClockMs() < limit) Sleep(50);
    const bool hasEditMode = editing();
    if (hasEditMode) {
      // The F2 that probed for edit mode is undone before the timed rounds, each of which has to
      // start with the list showing.
      SendKeys({VK_ESCAPE});
      WaitFor([&] { return IsWindowVisible(clip) != FALSE; }, 30000, "edit mode to end");
      Settle(main);
      for (int i = 0; i < runs; ++i) {
        enter.push_back(Time(
            main, [&] { SendKeys({VK_F2}); }, editing));
        leave.push_back(Time(
            main, [&] { SendKeys({VK_ESCAPE}); },
            [&] {
              return IsWindowVisible(clip) && !IsWindowVisible(editor) && WindowText(main) == "ミルベイン";
            }));
      }
    }
    ReportTimes(("click: " + size + " text selected, preview repainted").c_str(), click, 52);
    ReportTimes("click: deselected, preview emptied", unclick, 52);
    ReportTimes(("Left key: tab to the " + size + " text's history").c_str(), tabTo, 52);
    ReportTimes("Right key: tab away from it (empty saved texts)", tabFrom, 52);
    if (hasEditMode) {
      ReportTimes(("F2: edit mode on the " + size + " text").c_str(), enter, 52);
      ReportTimes("Esc: edit mode left without a change", leave, 52);
    } else {
      Log("no edit mode in this build");
    }
    clickRow(clip, kIdLstClip, 0, false);
    Settle(main);
  };
  benchText(1024 * 1024, "1 MB", kRuns);
  benchText(kTextBytes, "10 MB", 3);

  Step("a 4000×3000 bitmap, fitted");
  PutBigBitmap(4000, 3000);
  WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == 1; }, 60000, "the bitmap captured");
  // Left in the text history, tab 0, wraps round to tab 2. It relies on benchText having left the
  // text tab in front with the focus in its list.
  SendKeys({VK_LEFT});
  WaitFor([&] { return currentTab() == 2; }, 5000, "the graphic tab");
  Settle(main);
  std::vector<double> pictureClick, pictureTab, pictureRepaint;
  auto imageShown = [&] { return IsWindowVisible(image) != FALSE; };
  for (int i = 0; i < kRuns; ++i) {
    pictureClick.push_back(Time(
        main, [&] { clickRow(graphic, kIdLstGraphic, 0, true); }, imageShown));
    // RDW_INVALIDATE only marks the image for painting, which leaves nothing to poll for. done is
    // true at once and the painting falls into the settling.
    pictureRepaint.push_back(Time(
        main, [&] { RedrawWindow(image, nullptr, nullptr, RDW_INVALIDATE); }, [] { return true; }));
  }
  // Each round first goes back to the text history, untimed, so that the Left key has a tab change
  // to make.
  for (int i = 0; i < kRuns; ++i) {
    SendKeys({VK_RIGHT});
    WaitFor([&] { return currentTab() == 0; }, 5000, "the text history tab");
    Settle(main);
    pictureTab.push_back(Time(
        main, [&] { SendKeys({VK_LEFT}); }, [&] { return currentTab() == 2 && IsWindowVisible(image); }));
  }
  RECT r{};
  GetWindowRect(image, &r);
  Log("fitted image: " + std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top));
  ReportTimes("click: 4000x3000 bitmap, fitted, repainted", pictureClick, 52);
  ReportTimes("repaint of the fitted 4000x3000 bitmap alone", pictureRepaint, 52);
  ReportTimes("Left key: tab to the graphic history, repainted", pictureTab, 52);

  app.Exit();
}

}  // namespace mirvane::e2e
