// Scenarios of the search: the field of the main window filters the active list as the user types.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "harness.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {

using namespace win;  // the control identifiers

std::string Rows(const std::vector<std::string>& rows) {
  std::string out = "[";
  for (const auto& r : rows) out += "\"" + r + "\" ";
  return out + "]";
}

// GetFocus sees only the calling thread's windows, so the program's own thread is asked. Without
// cbSize the call fails, and the zeroed structure then gives a null focus.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

// The rows must match exactly, in number and in order from the top, so an entry found by mistake
// fails the wait as well as a missing one.
void WaitForRows(HWND list, const std::vector<std::string>& rows) {
  WaitFor([&] { return ListBoxRows(list) == rows; }, 5000,
          "the rows " + Rows(rows) + ", saw " + Rows(ListBoxRows(list)));
}

void WaitForText(HWND window, std::string_view text) {
  WaitFor([&] { return WindowText(window) == text; }, 5000,
          "the text " + std::string(text) + ", saw " + WindowText(window));
}

}  // namespace

// Texts written in different widths and kana are found by one query; F3 opens the field, Esc closes it.
MIRVANE_SCENARIO(f3_search_filters_the_list_as_typed) {
  DeleteSettingsKey();
  RunningProgram app(programPath);
  SetWindowPos(app.main, nullptr, 40, 40, 420, 460, SWP_NOZORDER);
  SetForegroundWindow(app.main);
  const HWND list = app.List(kIdLstClip);
  const HWND field = app.Control(kIdSearch);
  Check(field && !IsWindowVisible(field), "the search field shows before F3");

  // New texts go on top, so the rows expected below run from the end of this list to its start.
  // The same two words come in several widths and scripts on purpose.
  const std::vector<std::string> copies = {"ガイドブック",           "Hello WORLD", "ｶﾞｲﾄﾞ map", "日本語",
                                           "ＨＥＬＬＯ　ｗｏｒｌｄ", "がいど"};
  for (const std::string& text : copies) {
    const LRESULT before = SendMessageW(list, LB_GETCOUNT, 0, 0);
    PutClipboardText(text);
    WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == before + 1; }, 5000, text + " to be kept");
  }
  const LRESULT before = SendMessageW(list, LB_GETCOUNT, 0, 0);
  PutClipboardWideText(L"\uD55C\uAD6D\uC5B4 guide");  // 한국어: only its original holds it
  WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == before + 1; }, 5000,
          "the Hangul text to be kept");
  // Taken before any filter: these seven rows are what a query of spaces, and later the closed
  // field, must bring back.
  const std::vector<std::string> all = ListBoxRows(list);
  ClickListBoxRow(list, 0);

  Step("F3 opens the field with the focus in it");
  SendKeys({VK_F3});
  WaitFor([&] { return IsWindowVisible(field) && FocusOf(app.main) == field; }, 3000,
          "the field with the focus");

  Step("a query in katakana finds the same word in hiragana and half-width katakana");
  // WM_SETTEXT puts in the whole query at once, with no input method or keyboard layout in
  // between.
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"\u30AC\u30A4\u30C9"));  // ガイド
  WaitForRows(list, {"がいど", "ｶﾞｲﾄﾞ map", "ガイドブック"});
  // The caption counts the rows found, three of the seven. The first number stays 0 until an entry
  // is chosen; after the Down key below it reads 1.
  WaitForText(app.main, "ミルベイン-(0/3) 検索: 3件");
  // The tool bar is a child of the rebar, not of the main window, so it is looked up in two steps.
  const HWND toolBar = GetDlgItem(app.Control(kIdRebar), kIdToolBar);
  Check(SendMessageW(toolBar, TB_ISBUTTONENABLED, kToMainUp, 0) == 0 &&
            SendMessageW(toolBar, TB_ISBUTTONENABLED, kToMainDown, 0) == 0,
        "moving is on while the list is filtered");

  Step("typed words: all must occur, in any width and case");
  SetWindowTextW(field, L"");
  // The words come in the opposite order to the texts and the second is only the start of HELLO:
  // neither word order nor whole words may matter.
  SendKeys({'W', 'O', 'R', 'L', 'D'});
  SendKeys({VK_SPACE});
  SendKeys({'H', 'E'});
  WaitForRows(list, {"ＨＥＬＬＯ　ｗｏｒｌｄ", "Hello WORLD"});
  WaitForText(app.main, "ミルベイン-(0/2) 検索: 2件");

  Step("a text kept with its original is found by what only the original holds");
  // One query joins a Hangul syllable with a word in the other case, so both have to be found in
  // the original.
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"\uAD6D GUIDE"));
  WaitFor(
      [&] { return ListBoxWideRow(list, 0) == L"\uD55C\uAD6D\uC5B4 guide" && ListBoxRows(list).size() == 1; },
      5000, "the Hangul text alone, saw " + Rows(ListBoxRows(list)));

  Step("a query found nowhere shows nothing; only spaces show everything");
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"zzzz"));
  WaitForRows(list, {});
  // The ideographic space U+3000 has to count as a space too. Starting from the empty list shows
  // that the rows really came back.
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L" \u3000 "));
  WaitForRows(list, all);

  Step("Down goes to the first entry found, and list commands act on it");
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"\u3072\u307B\u3093"));  // ひほん: nothing
  // Seeing the list empty first proves that the row awaited next comes from the new query.
  WaitForRows(list, {});
  SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"map"));
  WaitForRows(list, {"ｶﾞｲﾄﾞ map"});
  // Unlike the sent messages, the keys go to whichever window is in the foreground.
  SetForegroundWindow(app.main);
  SendKeys({VK_DOWN});
  WaitFor([&] { return FocusOf(app.main) == list; }, 3000, "the list with the focus");
  WaitForText(app.Control(kIdMemo), "ｶﾞｲﾄﾞ map");
  WaitForText(app.main, "ミルベイン-(1/1) 検索: 1件");
  // The deleted entry was the only one found, so the filtered list becomes empty. That it has also
  // left the whole list shows only after the field is closed.
  SendKeys({VK_DELETE});
  WaitForRows(list, {});

  Step("F3 and Esc: the field closes, the list shows whole again and has the focus");
  SendKeys({VK_F3});
  WaitFor([&] { return FocusOf(app.main) == field; }, 3000, "the field with the focus");
  SendKeys({VK_ESCAPE});
  // The earlier snapshot without the deleted text: six rows, the others in their old order.
  std::vector<std::string> left = all;
  std::erase(left, "ｶﾞｲﾄﾞ map");
  WaitForRows(list, left);
  WaitFor([&] { return !IsWindowVisible(field) && FocusOf(app.main) == list; }, 3000,
          "the field hidden and the list with the focus");
  Check(WindowText(app.main).find("検索") == std::string::npos,
        "the caption still counts: " + WindowText(app.main));
  // The field has to use up Esc itself; the window must stay as it is.
  Check(IsWindowVisible(app.main) != FALSE, "Esc in the field hid the window");
  app.Exit();
}

// Not a test: a picture of the main window filtering its list, the found parts marked, for looking at
// by hand (the runner of tests/e2e/take-shots, with this scenario's name).
MIRVANE_SCENARIO(shots_search) {
  DeleteSettingsKey();
  RunningProgram app(programPath);
  SetWindowPos(app.main, nullptr, 40, 40, 420, 460, SWP_NOZORDER);
  SetForegroundWindow(app.main);
  const HWND list = app.List(kIdLstClip);
  for (const char* text : {"ガイドブック", "ｶﾞｲﾄﾞ map and ガイド", "日本語", "がいど"}) {
    const LRESULT before = SendMessageW(list, LB_GETCOUNT, 0, 0);
    PutClipboardText(text);
    WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == before + 1; }, 5000, "the text to be kept");
  }
  SendKeys({VK_F3});
  SendMessageW(app.Control(kIdSearch), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"\u30AC\u30A4\u30C9"));
  WaitForRows(list, {"がいど", "ｶﾞｲﾄﾞ map and ガイド", "ガイドブック"});
  // This row holds the word in half-width and in full-width form, so the picture shows both as
  // found parts.
  ClickListBoxRow(list, 1);
  // Gives the window time to paint before the file below announces it.
  Sleep(300);
  const std::wstring folder = FolderOf(programPath);
  RECT r{};
  GetWindowRect(app.main, &r);
  // Size and place of the window as WIDTHxHEIGHT+X+Y, 420x460+40+40 if it kept what it was given.
  // The file also tells whoever takes the picture that the window is ready, and the program stays
  // open until the answering file appears or 20 seconds have passed.
  WriteWholeFile(folder + L"shot-search.ready",
                 std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                     std::to_string(r.left) + "+" + std::to_string(r.top) + "\n");
  WaitFor([&] { return FileExists(folder + L"shot-search.done"); }, 20000, "the picture to be taken");
  app.Exit();
}

}  // namespace mirvane::e2e
