// Scenarios of what is copied beside a text: a formatted table and copied files survive a
// restart and go back to the clipboard whole.
#include <windows.h>

#include <shellapi.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window_ids.h"
#include "core/history/clip_formats.h"
#include "harness.h"
#include "ui/text.h"

namespace mirvane::e2e {
namespace {

using namespace win;  // the control identifiers

// A plain C string is enough here: PutClipboardWithFormats adds the closing zero and
// ClipboardFormatBytes cuts at the first zero, so what is read back compares equal to this
// literal.
constexpr const char* kRtf = "{\\rtf1\\ansi {\\b table}\\par}";

// The names are copied unit by unit, which works because wchar_t is 16 bits on Windows. The block
// goes into a std::string built from iterators, so the zeros between the names are kept.
std::string DropBlock(const std::vector<std::wstring>& paths) {
  std::vector<std::u16string> files;
  for (const std::wstring& p : paths) files.emplace_back(p.begin(), p.end());
  const std::vector<std::uint8_t> bytes = WriteDropFiles(files);
  return std::string(bytes.begin(), bytes.end());
}

// The files on the clipboard as a file manager's paste reads them.
std::vector<std::wstring> ClipboardFiles() {
  // The HDROP belongs to the clipboard: every name has to be copied out before CloseClipboard, and
  // the handle is not released here.
  OpenClipboardOrFail();
  std::vector<std::wstring> files;
  if (auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP))) {
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
      // With no buffer the call returns the length without the closing zero, hence the + 1. The
      // second call returns the characters copied, again without the zero, and resize drops it: a
      // name of 8 characters gets 9, then goes back to 8.
      std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
      name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
      files.push_back(std::move(name));
    }
  }
  CloseClipboard();
  return files;
}

// Run before each copy back in the scenario below, so that a format left from the previous step
// cannot satisfy the wait that follows.
void EmptyTheClipboard() {
  OpenClipboardOrFail();
  EmptyClipboard();
  CloseClipboard();
}

std::wstring History(const std::wstring& programPath, const wchar_t* name) {
  return FolderOf(programPath) + L"History\\" + name;
}

}  // namespace

// Two runs of the program share one folder: the first captures both entries and exits, the second
// must load them from disk and give them back. The settings key is deleted first so that an
// earlier run's settings play no part.
MIRVANE_SCENARIO(formatted_text_and_copied_files_come_back_whole) {
  DeleteSettingsKey();
  const std::wstring folder = FolderOf(programPath) + L"コピー元\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::vector<std::wstring> files = {folder + L"一.txt", folder + L"two.txt", folder + L"three.txt"};
  for (const std::wstring& f : files) WriteWholeFile(f, "x");
  // HTML Format is UTF-8, so the cell's 表 is spelled as its three bytes, E8 A1 A8.
  const std::string html = HtmlClipboardBlock("<table><tr><td>\xE8\xA1\xA8</td><td>1</td></tr></table>",
                                              "https://example.com/table");
  {
    RunningProgram app(programPath);
    const HWND list = app.List(kIdLstClip);
    Step("a formatted table: its text with \"HTML Format\" and \"Rich Text Format\"");
    PutClipboardWithFormats(L"表\t1", {{L"HTML Format", html}, {L"Rich Text Format", kRtf}});
    WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 1; }, 5000, "the table's entry");
    Step("three copied files with no text");
    // The length is given because the literal holds zeros and would otherwise end after its first
    // byte. The four bytes are the little-endian number 1, DROPEFFECT_COPY.
    const std::string copy("\x01\0\0\0", 4);
    PutClipboardWithFormats(L"", {{L"CF_HDROP", DropBlock(files)}, {L"Preferred DropEffect", copy}});
    WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 2; }, 5000, "the files' entry");
    // rfind with position 0 asks whether the row starts with the first path. The newest entry is
    // row 0, which puts the table in row 1 from here on.
    Check(ListBoxWideRow(list, 0).rfind(files[0], 0) == 0,
          "the files' row reads " + Narrow(ListBoxWideRow(list, 0)));
    app.Exit();
  }
  Step("each text keeps its formats in a companion file");
  Check(
      FileExists(History(programPath, L"HsTxt001.fmt")) && FileExists(History(programPath, L"HsTxt002.fmt")),
      "no HsTxt001.fmt and HsTxt002.fmt in History");

  RunningProgram app(programPath);
  // Clicks and keys go through SendInput, to whatever lies under the cursor or has the focus, so
  // the window gets a known place and comes to the front.
  SetWindowPos(app.main, nullptr, 40, 40, 420, 460, SWP_NOZORDER);
  SetForegroundWindow(app.main);
  const HWND list = app.List(kIdLstClip);
  WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 2; }, 5000, "two entries after the restart");
  const HWND status = app.Control(kIdFormats);

  Step("the table's row: the status names its formats and source, Enter gives them back");
  EmptyTheClipboard();
  ClickListBoxRow(list, 1);
  WaitFor([&] { return WindowText(status) == "HTML RTF  出典: https://example.com/table"; }, 3000,
          "the table's formats in the status");
  SendKeys({VK_RETURN});
  // The clipboard was emptied just before, so bytes under this name can only come from the Enter.
  WaitFor([&] { return !ClipboardFormatBytes(L"HTML Format").empty(); }, 3000,
          "\"HTML Format\" on the clipboard");
  Check(ClipboardFormatBytes(L"HTML Format") == html,
        "the HTML came back as " + ClipboardFormatBytes(L"HTML Format"));
  Check(ClipboardFormatBytes(L"Rich Text Format") == kRtf,
        "the RTF came back as " + ClipboardFormatBytes(L"Rich Text Format"));
  Check(ClipboardWideText() == L"表\t1", "the text came back as " + ClipboardText());

  Step("the files' row: a file manager's paste finds the three files, to be copied");
  EmptyTheClipboard();
  ClickListBoxRow(list, 0);
  WaitFor([&] { return WindowText(status) == "ファイル 3個"; }, 3000, "the files' count in the status");
  SendKeys({VK_RETURN});
  // This asks without opening the clipboard, so the polling does not keep the program from opening
  // it to write.
  WaitFor([&] { return IsClipboardFormatAvailable(CF_HDROP) != 0; }, 3000, "CF_HDROP on the clipboard");
  Check(ClipboardFiles() == files, "the clipboard's files are not the three copied");
  // One byte is expected although four were copied: ClipboardFormatBytes stops at the first zero,
  // and 01 00 00 00 reads as 01.
  Check(ClipboardFormatBytes(L"Preferred DropEffect") == std::string("\x01", 1),
        "the drop effect is not copy");
  app.Exit();
}

// Not a test: the figures of a 1 MB "HTML Format" copy against its text alone, run by hand:
//   run-scenario mirvane_e2e.exe Mirvane.exe WORKDIR bench_formats
// Capture: the copy closed until the list shows it. Copy back: Enter in the list until the
// clipboard holds what was given back.
MIRVANE_SCENARIO(bench_formats) {
  DeleteSettingsKey();
  RunningProgram app(programPath);
  SetWindowPos(app.main, nullptr, 40, 40, 420, 460, SWP_NOZORDER);
  SetForegroundWindow(app.main);
  const HWND list = app.List(kIdLstClip);
  // A table of about 1 MB of HTML whose text is a third of it.
  std::string cells;
  std::wstring text;
  // A row with a five-digit number adds 42 bytes, so the loop makes about 25,000 rows.
  for (int i = 0; cells.size() < 1024 * 1024 - 200; ++i) {
    cells += "<tr><td>cell " + std::to_string(i) + "</td><td>value</td></tr>";
    text += L"cell " + std::to_wstring(i) + L"\tvalue\r\n";
  }
  const std::string html = HtmlClipboardBlock("<table>" + cells + "</table>", "https://example.com/big");
  LARGE_INTEGER freq;
  QueryPerformanceFrequency(&freq);
  // Milliseconds as a fraction: at 10,000,000 ticks a second, 25,000 ticks are 2.5 ms.
  const auto now = [&] {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / static_cast<double>(freq.QuadPart);
  };
  // Measures from the return of PutClipboardWithFormats until row 0 starts with the given mark. It
  // polls every 1 ms, since WaitFor's 50 ms steps would blur the figures.
  const auto captured = [&](const std::wstring& first) {
    const double start = now();
    while (ListBoxWideRow(list, 0).rfind(first, 0) != 0) {
      if (now() - start > 30000) Fail("the copy did not reach the list");
      ::Sleep(1);
    }
    return now() - start;
  };
  std::vector<double> plain, formatted, copies, reads;
  for (int round = 0; round < 15; ++round) {
    // The mark makes each text new and tells the rounds apart, so a row from an earlier copy
    // cannot end the wait.
    const std::wstring mark = L"round " + std::to_wstring(round);
    PutClipboardWithFormats(mark + L" plain\r\n" + text, {});
    plain.push_back(captured(mark + L" plain"));
    PutClipboardWithFormats(mark + L" html\r\n" + text, {{L"HTML Format", html}});
    formatted.push_back(captured(mark + L" html"));
    // This time includes allocating and zero-filling the string as well as the memcpy.
    double start = now();
    std::string copy(html.size(), '\0');
    std::memcpy(copy.data(), html.data(), html.size());
    // The block begins with "Version:", so a good copy adds 0. Looking at the result also keeps
    // the copy from being dropped as unused.
    copies.push_back(now() - start + (copy[0] == 'V' ? 0 : 1));
    // What getting the bytes from the clipboard costs any program here.
    start = now();
    const std::string read = ClipboardFormatBytes(L"HTML Format");
    // A read of the wrong length adds 1000 ms, which makes it stand out in the maximum.
    reads.push_back(now() - start + (read.size() == html.size() ? 0 : 1000));
  }
  Log("capture, " + std::to_string(html.size()) + " bytes of HTML, " + std::to_string(text.size()) +
      " characters of text:");
  ReportTimes("  text alone", plain);
  ReportTimes("  text with its HTML", formatted);
  ReportTimes("  one copy of the HTML's bytes", copies);
  ReportTimes("  another program's read of the HTML", reads);

  // Row 0 is the last text with its HTML, row 1 the same size alone.
  std::vector<double> backPlain, backFormatted;
  const UINT htmlFormat = RegisterClipboardFormatW(L"HTML Format");
  for (int round = 0; round < 15; ++round) {
    for (const int row : {1, 0}) {
      ClickListBoxRow(list, row);
      WaitFor([&] { return SendMessageW(list, LB_GETCARETINDEX, 0, 0) == row; }, 3000, "the row selected");
      Sleep(100);
      // The formats may still be there from the previous turn, so their presence proves nothing
      // alone. The sequence number changes with the clipboard's contents and must be taken before
      // Enter is sent.
      const DWORD before = GetClipboardSequenceNumber();
      const double start = now();
      SendKeys({VK_RETURN});
      while (GetClipboardSequenceNumber() == before || !IsClipboardFormatAvailable(CF_UNICODETEXT) ||
             (row == 0 && !IsClipboardFormatAvailable(htmlFormat))) {
        if (now() - start > 30000) Fail("nothing was copied back");
        ::Sleep(1);
      }
      (row == 0 ? backFormatted : backPlain).push_back(now() - start);
    }
  }
  Log("copy back:");
  ReportTimes("  text alone", backPlain);
  ReportTimes("  text with its HTML", backFormatted);
  app.Exit();
}

}  // namespace mirvane::e2e
