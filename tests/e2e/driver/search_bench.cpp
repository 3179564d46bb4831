// A timing run, not a test: from a keystroke in the search field to the filtered list shown, over 100
// texts of 1 MiB. Run by hand: bench/search-bench (the scenario bench_search of the driver).
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "core/history/search_query.h"
#include "harness.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {

using namespace win;

// Text i holds "databas" cut to 1 + i % 7 letters once, at a random place, in Japanese filler with no
// ASCII letters, so that each letter typed finds fewer texts than the one before.
std::wstring MakeText(std::mt19937& random, int i, std::size_t units) {
  static const wchar_t* const kFiller[] = {L"日本語", L"の",     L"テキスト", L"検索",  L"ファイル",
                                           L"です。", L"１２３", L"がいど",   L"ｶﾞｲﾄﾞ", L"\r\n",
                                           L"、",     L"画面",   L"表示",     L"0x1F"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kFiller) - 1);
  std::wstring text;
  text.reserve(units + 16);
  while (text.size() < units) text += kFiller[pick(random)];
  text.resize(units);
  std::uniform_int_distribution<std::size_t> at(0, units - 16);
  const std::wstring marker = std::wstring(L" databas").substr(0, 2 + i % 7);
  text.replace(at(random), marker.size(), marker);
  return text;
}

}  // namespace

MIRVANE_SCENARIO(bench_search) {
  DeleteSettingsKey();
  WriteSetting("Option", "MaxTCnt", "100");
  RunningProgram app(programPath);
  SetWindowPos(app.main, nullptr, 40, 40, 420, 460, SWP_NOZORDER);
  const HWND list = app.List(kIdLstClip);
  const HWND field = app.Control(kIdSearch);

  Step("100 texts of 1 MiB (Shift-JIS) are copied");
  std::mt19937 random(25);
  std::vector<std::wstring> texts;
  for (int i = 0; i < 100; ++i) {
    texts.push_back(MakeText(random, i, 600 * 1024));  // about 1 MiB in Shift-JIS
    PutClipboardWideText(texts.back());
    WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == i + 1; }, 20000, "the text to be kept");
  }

  // The count each query finds, by the same rule the program uses.
  const auto expected = [&](const std::wstring& query) {
    const SearchQuery q(U16Of(query), Cp932Codec());
    int found = 0;
    for (const std::wstring& text : texts) {
      TClipRec rec;
      rec.Text = Narrow(text);
      found += q.MatchesText(rec) ? 1 : 0;
    }
    return found;
  };
  const wchar_t* const keys = L"databas";
  std::vector<int> counts;
  for (std::size_t n = 1; n <= 7; ++n) counts.push_back(expected(std::wstring(keys, n)));

  SetForegroundWindow(app.main);
  SendKeys({VK_F3});
  WaitFor([&] { return IsWindowVisible(field) != FALSE; }, 5000, "the search field");
  const auto shows = [&](int count) {
    return SendMessageW(list, LB_GETCOUNT, 0, 0) == count &&
           WindowText(app.main).find("検索") != std::string::npos;
  };
  const auto timeKey = [&](WORD key, int count) {
    const double start = ClockMs();
    SendKeys({key});
    while (!shows(count)) {
      if (ClockMs() - start > 60000)
        Fail("the list did not show " + std::to_string(count) + " texts in a minute");
    }
    SendMessageW(app.main, WM_NULL, 0, 0);
    return ClockMs() - start;
  };

  Step("typing: each letter narrows the last result");
  std::vector<double> first, typed, fresh;
  for (int round = 0; round < 5; ++round) {
    SetWindowTextW(field, L"");
    WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 100; }, 60000, "the whole list");
    for (std::size_t n = 0; n < 7; ++n) {
      const double ms = timeKey(static_cast<WORD>(std::toupper(keys[n])), counts[n]);
      (round == 0 && n == 0 ? first : typed).push_back(ms);
    }
    // A word found nowhere, typed alone: every text is scanned whole.
    SetWindowTextW(field, L"");
    WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 100; }, 60000, "the whole list");
    fresh.push_back(timeKey('Q', 0));
  }
  ReportTimes("first keystroke (folds every text once)", first);
  ReportTimes("keystrokes of \"databas\" (b)", typed);
  ReportTimes("a letter found in no text (full scan)", fresh);
  SendKeys({VK_ESCAPE});
  app.Exit();
}

}  // namespace mirvane::e2e
