// Files dragged onto the main window with OLE drag and drop: the drop dialog's methods and the graphic tab's
// refusal.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <winioctl.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "dialogs/drop_dialog.h"
#include "harness.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {

using namespace win;  // the control identifiers

// Screen coordinates, which is what the drag is aimed with. A window from (40, 40) to (460, 500)
// gives (250, 270).
POINT MiddleOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// LB_GETCOUNT passes no pointer, so it works on a list in another process, and it is asked again
// on each poll of a wait.
int Count(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

// Drops the files on a list, then answers the drop dialog with a method; gives the method
// the dialog offered first.
int DropWith(DWORD pid, HWND list, const std::vector<std::wstring>& paths, int method) {
  // The aim is taken from where the list stands now, so the caller brings its tab to the front and
  // the window into view beforehand.
  DragFilesOnto(paths, MiddleOf(list));
  const HWND dialog = WaitForTopWindow(L"TfrmDrop", pid, 5000, "the drop dialog");
  // Stays 0 if no radio button is checked, a value the callers' comparisons with optText then
  // reject.
  int offered = 0;
  // Takes the ids from optText to optFileDlag as one unbroken run. This has to come before the
  // loop below, which overwrites the check the dialog opened with.
  for (int id = TfrmDrop::optText; id <= TfrmDrop::optFileDlag; ++id) {
    if (SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED) offered = id;
  }
  // A posted click on a radio button is not always taken under Wine; the check is set directly.
  for (int id = TfrmDrop::optText; id <= TfrmDrop::optFileDlag; ++id) {
    // The others are cleared by hand because BM_SETCHECK, unlike a click, does not uncheck the
    // rest of a radio group.
    SendMessageW(GetDlgItem(dialog, id), BM_SETCHECK, id == method ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  // Posted and not sent: a sent click would hold this thread until its handler returned, and some
  // callers still have to find and close a message box that follows the drop.
  PostMessageW(GetDlgItem(dialog, TfrmDrop::ButYes), BM_CLICK, 0, 0);
  // IsWindowVisible is also false for a destroyed window, so hiding and closing both end the wait.
  // The items may still be on their way after it, so callers wait for the counts or for a message
  // box themselves.
  WaitFor([&] { return !IsWindowVisible(dialog); }, 5000, "the drop dialog to close");
  return offered;
}

// Selects the row as a side effect and reads what the memo shows for it. The pause is a fixed one
// because the expected text is known to the caller alone.
std::string Preview(const RunningProgram& app, HWND list, int row) {
  ClickListBoxRow(list, row);
  Sleep(300);
  return WindowText(app.Control(kIdMemo));
}

// The window where the drags land and in front, and a folder of its own for the files to drop.
std::wstring ReadyForDrops(RunningProgram& app) {
  // SWP_NOZORDER makes the nullptr count for nothing; the next call is what brings the window in
  // front, so that nothing covers the spot where the files are let go.
  SetWindowPos(app.main, nullptr, 40, 40, 420, 460, SWP_NOZORDER);
  SetForegroundWindow(app.main);
  // Joined without a separator, so Folder() has to end in one. The result has none at its end, and
  // the scenarios add "\\" before a file name.
  const std::wstring folder = app.program.Folder() + L"drop";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder;
}

}  // namespace

// The steps build on one another through the text list's count: 3 after the first drop, 4 after
// the paths, 5 after the bad picture, and still 5 after the refusal, while the graphic list stays
// at 0. A step added or removed shifts the later numbers.
MIRVANE_SCENARIO(dropped_files_become_items_by_the_chosen_method) {
  // Done before the program starts, as the first step checks which method the dialog offers with
  // nothing stored.
  DeleteSettingsKey();
  RunningProgram app(programPath);
  const std::wstring folder = ReadyForDrops(app);
  const HWND clip = app.List(kIdLstClip);
  const HWND graphic = app.List(kIdLstGraphic);

  // One name has Hangul, which code page 932 cannot hold: the file is read all the same.
  const std::wstring first = folder + L"\\一番.txt", second = folder + L"\\\uD55C\uAE00.txt",
                     third = folder + L"\\third.log";
  WriteWholeFile(first, "一つ目の中身");
  // The line break in the middle shows that CR LF comes through unchanged.
  WriteWholeFile(second, "二つ目\r\nの中身");
  WriteWholeFile(third, "three");

  Step("the content method on the text tab: one text per file, the last one dropped on top");
  // DropWith reads the offer before it sets the method, so this is the dialog's own choice and not
  // the one passed in.
  const int offered = DropWith(app.Pid(), clip, {first, second, third}, TfrmDrop::optText);
  Check(offered == TfrmDrop::optText, "the first drop did not offer the content method");
  WaitFor([&] { return Count(clip) == 3; }, 5000, "three texts, saw " + Joined(ListBoxRows(clip)));
  // Files are taken in the order of the drag and each text goes in on top, so the rows are the
  // reverse of the list passed: third, second, first.
  Check(Preview(app, clip, 0) == "three", "the top text is not the last file's");
  Check(Preview(app, clip, 1) == "二つ目\r\nの中身", "the second text is not the Hangul-named file's");
  Check(Preview(app, clip, 2) == "一つ目の中身", "the bottom text is not the first file's");

  Step("the paths of the whole drag: one text, a line each, the default headings");
  // A folder goes along with two files to get both kinds of heading. The return value shows the
  // method of the first drop, which the dialog remembered.
  const int kept = DropWith(app.Pid(), clip, {first, third, folder}, TfrmDrop::optFileDlag);
  Check(kept == TfrmDrop::optText, "the dialog did not offer the method chosen before");
  WaitFor([&] { return Count(clip) == 4; }, 5000, "one more text, saw " + Joined(ListBoxRows(clip)));
  // Three paths make a single item, so the count goes from 3 to 4 and not to 6. The last line ends
  // in CR LF as well.
  const std::string expected =
      "[FILE]" + Narrow(first) + "\r\n[FILE]" + Narrow(third) + "\r\n[DIR]" + Narrow(folder) + "\r\n";
  const std::string paths = Preview(app, clip, 0);
  Check(paths == expected, "the paths text is \"" + paths + "\"");

  Step("a picture file that does not decode ends the drop with its error, naming it; what came before stays");
  const std::wstring fresh = folder + L"\\fresh.txt", bad = folder + L"\\broken.bmp";
  WriteWholeFile(fresh, "新しい中身");
  // It begins with a bitmap's two signature letters but is 15 bytes long, shorter than the 54
  // bytes of a bitmap's two headers.
  WriteWholeFile(bad, "BM not a bitmap");
  // The order matters: the file before the bad one has to arrive, the one after it must not.
  DropWith(app.Pid(), clip, {fresh, bad, third}, TfrmDrop::optText);
  HWND error = nullptr;
  WaitFor([&] { return (error = FindMessageBox(app.Pid())) != nullptr; }, 5000, "the error message");
  const std::string message = MessageBoxMessage(error);
  // rfind with position 0 is a test for a prefix: path and line break are fixed, the wording of
  // the error after them is left open.
  Check(message.rfind(Narrow(bad) + "\r\n", 0) == 0, "the error does not name the file first: " + message);
  PressMessageBoxButton(error, IDOK);
  // The box may be destroyed or merely hidden; both count as closed.
  WaitFor([&] { return !IsWindow(error) || !IsWindowVisible(error); }, 5000, "the error to close");
  // 4 texts before and one from fresh.txt make 5. A sixth would mean that third.log was still read
  // after the error.
  Check(Count(clip) == 5 && Count(graphic) == 0,
        "the items around the bad file: " + Joined(ListBoxRows(clip)));
  Check(Preview(app, clip, 0) == "新しい中身", "the file before the bad one is not on top");

  Step("a path method on the graphic tab is refused and adds nothing");
  // The click puts the focus in the text list, so that the Left key goes there and changes the
  // tab.
  ClickListBoxRow(clip, 0);
  SendKeys({VK_LEFT});
  WaitFor([&] { return SendMessageW(app.Control(kIdTab), TCM_GETCURSEL, 0, 0) == 2; }, 3000,
          "the graphic tab");
  // The same text file was accepted on the text tab, so what is refused here is the method
  // together with the tab.
  DropWith(app.Pid(), graphic, {first}, TfrmDrop::optFile);
  const std::string refusal = "この方法では、クリップグラフィックへのドロップはできません。";
  HWND box = nullptr;
  // The null test comes first, so the message is read from a box that was found. Waiting for the
  // exact text passes over a box with other words.
  WaitFor([&] { return (box = FindMessageBox(app.Pid())) != nullptr && MessageBoxMessage(box) == refusal; },
          5000, "the refusal " + refusal);
  PressMessageBoxButton(box, IDOK);
  WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000, "the refusal to close");
  Check(Count(graphic) == 0 && Count(clip) == 5, "the refused drop added an item");

  app.Exit();
}

// UTF-8 and UTF-16 files come in as their text, and a bitmap or a metafile too large to hold
// is refused from its header at once, naming the file, before any more of it is read.
MIRVANE_SCENARIO(dropped_utf8_texts_and_a_huge_bitmap) {
  // The settings go before the start, so that nothing kept from an earlier run plays a part.
  DeleteSettingsKey();
  RunningProgram app(programPath);
  const std::wstring folder = ReadyForDrops(app);
  const HWND clip = app.List(kIdLstClip);
  const HWND graphic = app.List(kIdLstGraphic);

  Step("UTF-8 with and without its mark, UTF-16: each reads as the text it holds");
  const std::u8string utf8 = u8"日本語のUTF-8テキスト";
  // Copied byte by byte, since a std::u8string does not convert to a std::string by itself.
  const std::string bytes(utf8.begin(), utf8.end());
  const std::wstring plain = folder + L"\\plain.txt", marked = folder + L"\\marked.txt",
                     wide = folder + L"\\wide.txt";
  WriteWholeFile(plain, bytes);
  // EF BB BF is the UTF-8 byte order mark. The closing "!" tells this file's text from the plain
  // one's, so a mix-up of the two rows shows.
  WriteWholeFile(marked, "\xEF\xBB\xBF" + bytes + "!");
  const std::wstring utf16 = L"\uFEFF日本語のUTF-16テキスト";
  // wchar_t has two bytes on Windows, hence the size times 2. The leading U+FEFF lands in the file
  // as FF FE, the little-endian mark, and the text expected below is without it.
  WriteWholeFile(wide, std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2));
  DropWith(app.Pid(), clip, {plain, marked, wide}, TfrmDrop::optText);
  WaitFor([&] { return Count(clip) == 3; }, 5000, "three texts, saw " + Joined(ListBoxRows(clip)));
  // The last file of the drag is on top again, so the rows run wide, marked, plain.
  Check(Preview(app, clip, 0) == "日本語のUTF-16テキスト", "the UTF-16 file reads " + Preview(app, clip, 0));
  Check(Preview(app, clip, 1) == "日本語のUTF-8テキスト!", "the marked file reads " + Preview(app, clip, 1));
  Check(Preview(app, clip, 2) == "日本語のUTF-8テキスト", "the plain file reads " + Preview(app, clip, 2));

  Step("a 100000 x 100000 bitmap (40 GB of pixels, a sparse file) is refused at once");
  const std::wstring huge = folder + L"\\huge.bmp";
  {
    // The header of a 32-bit bitmap; the file is then stretched to its full size.
    std::string head = "BM";
    // Appends the low byte first, as the bitmap headers want it: 54 becomes 36 00 00 00.
    auto put32 = [&](std::uint32_t v) {
      for (int i = 0; i < 4; ++i) head += static_cast<char>(v >> (8 * i));
    };
    // The ull suffix makes this a 64-bit product; 40,000,000,000 does not fit in 32 bits.
    const std::uint64_t pixels = 100000ull * 100000ull * 4;
    // The file size and the reserved field stay 0, the pixels start at 54, and then comes the
    // 40-byte info header with width and height.
    put32(0), put32(0), put32(54), put32(40), put32(100000), put32(100000);
    // One plane and 32 bits per pixel, two bytes each. The length is given because the string
    // holds zero bytes and would otherwise end after the first byte.
    head += std::string("\x01\x00\x20\x00", 4);
    // Six zero fields complete the header: 2 + 24 + 4 + 24 = 54 bytes, the pixel offset written
    // above.
    put32(0), put32(0), put32(0), put32(0), put32(0), put32(0);
    WriteWholeFile(huge, head);
    const HANDLE file = CreateFileW(huge.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD ignored = 0;
    // Marked sparse before it is stretched, so that the long empty part need not take up disk
    // space.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end{};
    // The full length the header promises, 40,000,000,054 bytes, so the size of the file gives no
    // ground for a refusal as cut short.
    end.QuadPart = static_cast<LONGLONG>(54 + pixels);
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
  }
  // Started before the drag, so the logged time includes the drag and the dialog as well as the
  // refusal.
  const DWORD start = GetTickCount();
  DropWith(app.Pid(), clip, {huge}, TfrmDrop::optText);
  HWND error = nullptr;
  WaitFor([&] { return (error = FindMessageBox(app.Pid())) != nullptr; }, 5000, "the refusal");
  const DWORD took = GetTickCount() - start;
  const std::string message = MessageBoxMessage(error);
  // A prefix again: path, reason and dimensions are fixed, what follows the pixel count is not
  // compared.
  Check(message.rfind(Narrow(huge) + "\r\n画像が大きすぎるため取り込めません（100000 × 100000 ピクセル。",
                      0) == 0,
        "the refusal reads " + message);
  Log("the refusal came " + std::to_string(took) + " ms after the drop");
  PressMessageBoxButton(error, IDOK);
  WaitFor([&] { return !IsWindow(error) || !IsWindowVisible(error); }, 5000, "the refusal to close");
  // The three texts of the first step are still the whole text list.
  Check(Count(graphic) == 0 && Count(clip) == 3, "the refused bitmap added an item");
  DeleteFileW(huge.c_str());

  Step("a 2 GB metafile (a sparse file) is refused from its header, unread");
  const std::wstring metafile = folder + L"\\huge.emf";
  {
    // An enhanced metafile's header saying the file's 2 GB are all its own.
    std::string head(88, '\0');
    auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) head[at + i] = static_cast<char>(v >> (8 * i));
    };
    // In order: the header record's type, its size, the signature that reads " EMF" in the file,
    // the version, and the length of the whole metafile in bytes.
    put32(0, 1), put32(4, 88), put32(40, 0x464D4520), put32(44, 0x10000), put32(48, 0x80000000u);
    WriteWholeFile(metafile, head);
    const HANDLE file = CreateFileW(metafile.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD ignored = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end{};
    // The same 2,147,483,648 bytes as the header states, one more than a signed 32-bit number can
    // hold.
    end.QuadPart = 0x80000000ll;
    SetFilePointerEx(file, end, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    CloseHandle(file);
  }
  const DWORD metafileStart = GetTickCount();
  DropWith(app.Pid(), clip, {metafile}, TfrmDrop::optText);
  // The variable is used again; the box of the bitmap was waited out above, so that it is not
  // found here a second time.
  WaitFor([&] { return (error = FindMessageBox(app.Pid())) != nullptr; }, 5000, "the refusal");
  Log("the refusal came " + std::to_string(GetTickCount() - metafileStart) + " ms after the drop");
  // Compared whole this time, as the message holds no measured numbers.
  Check(MessageBoxMessage(error) ==
            Narrow(metafile) + "\r\nファイルが大きすぎるため、画像として取り込めません。",
        "the refusal reads " + MessageBoxMessage(error));
  PressMessageBoxButton(error, IDOK);
  WaitFor([&] { return !IsWindow(error) || !IsWindowVisible(error); }, 5000, "the refusal to close");
  Check(Count(graphic) == 0 && Count(clip) == 3, "the refused metafile added an item");
  DeleteFileW(metafile.c_str());
  app.Exit();
}

// A legal 7000 x 7000 bitmap (147 MB) is read and converted off the window's thread: the
// window answers all along (it held for 5.8 s when it was read on the window's thread), and the
// picture then stands at the top of the graphic history.
MIRVANE_SCENARIO(big_bitmap_drop_keeps_the_window_answering) {
  DeleteSettingsKey();
  RunningProgram app(programPath);
  const std::wstring folder = ReadyForDrops(app);
  const HWND clip = app.List(kIdLstClip);
  const HWND graphic = app.List(kIdLstGraphic);

  Step("a 7000 x 7000 24-bit bitmap written beside the program");
  const std::wstring big = folder + L"\\big.bmp";
  {
    // 21,000 bytes a row is a multiple of 4, so the rows need none of the padding the bitmap
    // format asks for. Another side may need it.
    constexpr std::uint32_t side = 7000, stride = side * 3;
    std::string bmp(54 + std::size_t{stride} * side, '\0');
    // Writes at a given offset into the zero-filled string, where the bitmap of the scenario
    // before was appended to.
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, static_cast<std::uint32_t>(bmp.size()));
    put32(10, 54), put32(14, 40), put32(18, side), put32(22, side);
    // Planes and bits per pixel are 16-bit fields; their upper bytes are 0 already.
    bmp[26] = 1, bmp[28] = 24;
    // A gradient with some noise in it, as a photograph or a screenshot has.
    for (std::uint32_t y = 0; y < side; ++y) {
      char* row = bmp.data() + 54 + std::size_t{y} * stride;
      // x counts bytes, not pixels, so x / 3 is the pixel's column and the three colours of a
      // pixel differ by the noise of 0 to 6 alone. Byte 4 of row 1 is (1 + 1) ^ 4 = 6.
      for (std::uint32_t x = 0; x < stride; ++x) row[x] = static_cast<char>((x / 3 + y) ^ (x * y % 7));
    }
    WriteWholeFile(big, bmp);
  }

  Step("dropped with the content method: the window answers while the bitmap is read");
  DropWith(app.Pid(), clip, {big}, TfrmDrop::optText);
  // DropWith comes back once the dialog is gone, so the clock measures the reading and not the
  // drag.
  const double start = ClockMs();
  double slowest = 0;
  int answers = 0;
  // Used for the log alone: without the handle the loop runs just the same and the log says 0 MB.
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, app.Pid());
  SIZE_T most = 0;  // the working set seen at the most, for the log
  while (SendMessageW(graphic, LB_GETCOUNT, 0, 0) < 1) {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (process && K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                           sizeof counters))
      most = std::max(most, counters.WorkingSetSize);
    // Bounds the loop, which otherwise ends when the picture arrives.
    Check(ClockMs() - start < ScaledMs(60000), "the bitmap never came into the graphic history");
    const double before = ClockMs();
    DWORD_PTR ignored = 0;
    // WM_NULL does nothing when it is handled, so the time until the answer is the time the
    // window's thread took to get to its messages.
    const bool answered =
        SendMessageTimeoutW(app.main, WM_NULL, 0, 0, SMTO_NORMAL, ScaledMs(5000), &ignored) != 0;
    const double took = ClockMs() - before;
    Check(answered, "the window did not answer for 5 s while the bitmap was read");
    slowest = std::max(slowest, took);
    ++answers;
    Sleep(20);
  }
  const double total = ClockMs() - start;
  if (process) CloseHandle(process);
  // Shifting by 20 divides by 1,048,576.
  Log("the working set at the most while it was read: " + std::to_string(most >> 20) + " MB");
  Log("the bitmap came in after " + std::to_string(static_cast<int>(total)) + " ms; the window answered " +
      std::to_string(answers) + " times meanwhile, the slowest after " +
      std::to_string(static_cast<int>(slowest)) + " ms");
  // A tighter limit than the 5 s above: the window may not just answer in the end, it has to
  // answer within a second, scaled.
  Check(slowest < ScaledMs(1000), "the window held for " + std::to_string(static_cast<int>(slowest)) + " ms");
  // Dropped on the text list, the picture still goes to the graphic history, under its file name,
  // and leaves no text behind.
  Check(Count(clip) == 0 && ListBoxRow(graphic, 0).find("big.bmp") != std::string::npos,
        "the graphic history holds " + Joined(ListBoxRows(graphic)));
  DeleteFileW(big.c_str());
  app.Exit();
}

}  // namespace mirvane::e2e
