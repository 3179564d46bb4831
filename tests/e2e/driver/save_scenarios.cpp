// Scenarios of saving to files: the save dialog from Ctrl+S, the overwrite question, a JPEG and the numbered
// series.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "harness.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {

using namespace win;  // the control identifiers

// Sent as a WM_SYSCOMMAND identifier, so it stays below 0xF000, where the system's own commands
// begin, and keeps its low four bits clear.
constexpr UINT kExitCommand = 0x0100;
constexpr int kFileNameEdit = 0x480;   // edt1 of the older common dialog template
constexpr int kFileNameCombo = 0x47C;  // cmb13, the file name box of the newer one
constexpr int kFilterCombo = 0x470;    // cmb1
constexpr char kItemTitle[] = "保存するﾌｧｲﾙ名を指定してください";

// Puts the window at a known place in the foreground, where the scenarios' clicks and keys go, and
// makes sure the program ends even when a step fails halfway.
struct Running : RunningProgram {
  explicit Running(const std::wstring& path) : RunningProgram(path) {
    SetWindowPos(main, nullptr, 40, 40, 420, 460, SWP_NOZORDER);
    SetForegroundWindow(main);
  }
  ~Running() {
    // After a scenario that reached its Exit the program has ended and nothing is left to do.
    if (!program.Running()) return;
    // Posted, not sent, so that a program that no longer answers cannot block the destructor.
    PostMessageW(main, WM_SYSCOMMAND, kExitCommand, 0);
    // The destructor may run while a StepFailure is already unwinding the stack. A second one
    // escaping from here would terminate the whole driver.
    try {
      program.WaitForExit(20000);
    } catch (const StepFailure&) {
    }
  }
  std::string Preview() const { return WindowText(Control(kIdMemo)); }
};

// Returns once the list has grown by exactly one row, so copies made one after another join in
// order. A text that adds no row makes the wait fail.
void CopyAndWait(HWND list, std::string_view text) {
  const LRESULT before = SendMessageW(list, LB_GETCOUNT, 0, 0);
  PutClipboardText(text);
  WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == before + 1; }, 5000,
          "\"" + std::string(text) + "\" to join the list, saw " + Joined(ListBoxRows(list)));
}

// The program's save dialog with the title asked for.
HWND WaitForSaveDialog(DWORD pid, std::string_view title) {
  // The lambda writes each window it finds here, so after the wait this is the one whose title
  // matched. The title has to be compared because #32770 is the class of ordinary dialogs and
  // message boxes alike.
  HWND dialog = nullptr;
  WaitFor(
      [&] {
        dialog = FindTopWindow(L"#32770", pid);
        return dialog && WindowText(dialog) == title;
      },
      5000, "the save dialog \"" + std::string(title) + "\"");
  return dialog;
}

// Chooses a filter entry (1-based) as a user would, so the dialog hears of the change.
void ChooseFilter(HWND dialog, int index) {
  const HWND combo = GetDlgItem(dialog, kFilterCombo);
  // Combo box rows count from 0, so entry 6 is sent as 5. CB_SETCURSEL raises no notification of
  // its own, which is why the next line sends one.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index - 1), 0);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFilterCombo, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void TypeNameAndSave(HWND dialog, const std::wstring& name) {
  // Only one of the two dialog templates has the combo box, so its presence tells which control
  // takes the name.
  SetDlgItemTextW(dialog, GetDlgItem(dialog, kFileNameCombo) ? kFileNameCombo : kFileNameEdit, name.c_str());
  // Posted because saving may open the overwrite question: a sent message would not return until
  // someone had answered it, and the scenario has to do that itself.
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// The size in a JPEG's start-of-frame header, read by walking the markers: a check that
// owes nothing to the codec that wrote the file.
bool JpegSize(const std::string& bytes, int& width, int& height) {
  // The detour through unsigned char matters where char is signed: a byte 0xFF would otherwise
  // become 0xFFFFFFFF and match no marker.
  auto at = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return false;
  std::size_t i = 2;
  // The furthest byte read below is at i + 8, so the condition keeps every access inside the file,
  // even a truncated one.
  while (i + 9 < bytes.size()) {
    if (at(i) != 0xFF) return false;
    const unsigned marker = at(i + 1);
    // Big-endian, and it counts its own two bytes but not the two of the marker. A segment of
    // length 16 starting at 2 is therefore followed by the next marker at 20.
    const std::size_t length = at(i + 2) << 8 | at(i + 3);
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      // The sample precision is at i + 4, then comes the height before the width: a picture of
      // 120x80 has 00 50 followed by 00 78.
      height = static_cast<int>(at(i + 5) << 8 | at(i + 6));
      width = static_cast<int>(at(i + 7) << 8 | at(i + 8));
      // The size is filled in for the extended and progressive kinds too, but only a baseline
      // frame counts as success.
      return marker == 0xC0;  // baseline
    }
    i += 2 + length;
  }
  return false;
}

// The handle is not deleted here but passed on to PutClipboardBitmapHandle, after it has been
// taken out of the DC.
void PutClipboardBitmap(int width, int height) {
  HDC screen = GetDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, width, height};
  HBRUSH fill = CreateSolidBrush(RGB(200, 60, 30));
  FillRect(dc, &all, fill);
  DeleteObject(fill);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  PutClipboardBitmapHandle(bitmap);
}

}  // namespace

MIRVANE_SCENARIO(ctrl_s_saves_the_preview_text_and_no_keeps_a_file) {
  DeleteSettingsKey();
  const std::wstring folder = FolderOf(programPath);
  Running app(programPath);
  const HWND clip = app.List(kIdLstClip);
  CopyAndWait(clip, "りんご");
  CopyAndWait(clip, "ソース\r\n二行目");
  // The newest copy is on top, so row 0 is the two-line text.
  ClickListBoxRow(clip, 0);
  WaitFor([&] { return app.Preview() == "ソース\r\n二行目"; }, 3000, "the preview of the top entry");

  Step("Ctrl+S in the list asks for a name and writes the preview text");
  SendKeys({VK_CONTROL, 'S'});
  TypeNameAndSave(WaitForSaveDialog(app.Pid(), kItemTitle), folder + L"saved.txt");
  WaitFor([&] { return FileExists(folder + L"saved.txt"); }, 5000, "saved.txt");
  // A file exists from the moment it is created, possibly before its content is written, so the
  // reading waits a little longer.
  Sleep(200);
  Check(ReadWholeFile(folder + L"saved.txt") == "ソース\r\n二行目",
        "saved.txt holds " + ReadWholeFile(folder + L"saved.txt"));

  Step("saving over an existing file asks; No leaves it as it was");
  // The known content makes a wrongly replaced file show in the last check.
  WriteWholeFile(folder + L"keep.txt", "old");
  ClickListBoxRow(clip, 0);
  SendKeys({VK_CONTROL, 'S'});
  TypeNameAndSave(WaitForSaveDialog(app.Pid(), kItemTitle), folder + L"keep.txt");
  const std::string question =
      Narrow(folder + L"keep.txt") + "\rこのﾌｧｲﾙは既に存在します。\r\r上書きしますか？";
  HWND box = nullptr;
  // Box and message are polled together, so a box with another text does not end the wait.
  WaitFor(
      [&] {
        box = FindMessageBox(app.Pid());
        return box && MessageBoxMessage(box) == question;
      },
      5000, "the overwrite question");
  Check(GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO), "the question lacks Yes or No");
  PressMessageBoxButton(box, IDNO);
  WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000, "the question to close");
  // Nothing signals that a file was not written. The pause gives a mistaken write time to happen
  // before the content is compared.
  Sleep(300);
  Check(ReadWholeFile(folder + L"keep.txt") == "old", "No replaced keep.txt");
  app.Exit();
}

// A name code page 932 cannot spell is saved under that very name, not "?" nor a look-alike.
MIRVANE_SCENARIO(save_dialog_keeps_a_name_outside_code_page_932) {
  DeleteSettingsKey();
  const std::wstring folder = FolderOf(programPath) + L"Jos\u00E9\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  // Code page 932 has neither the accented letter nor the emoji, and the emoji takes two UTF-16
  // units, so the name survives only if it stays UTF-16 all the way.
  const std::wstring name = folder + L"\u00E9t\u00E9-\U0001F600.txt";
  Running app(programPath);
  const HWND clip = app.List(kIdLstClip);
  CopyAndWait(clip, "保存する中身");
  ClickListBoxRow(clip, 0);
  WaitFor([&] { return app.Preview() == "保存する中身"; }, 3000, "the preview of the entry");

  Step("Ctrl+S, then a name with accents and an emoji under a folder with an accent");
  SendKeys({VK_CONTROL, 'S'});
  TypeNameAndSave(WaitForSaveDialog(app.Pid(), kItemTitle), name);
  WaitFor([&] { return FileExists(name); }, 5000, "the file under its name");
  Sleep(200);
  Check(ReadWholeFile(name) == "保存する中身", "the file holds " + ReadWholeFile(name));

  Step("saving again under it asks first, naming the file as chosen");
  ClickListBoxRow(clip, 0);
  SendKeys({VK_CONTROL, 'S'});
  TypeNameAndSave(WaitForSaveDialog(app.Pid(), kItemTitle), name);
  // The box's longest text, read in UTF-16: the save dialog is still closing while it comes.
  auto question = [](HWND box) {
    std::wstring longest;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      // A longer text is cut to 1023 units, which still leaves the file name at its start for the
      // comparison.
      wchar_t text[1024]{};
      GetWindowTextW(child, text, 1024);
      if (std::wstring(text).size() > longest.size()) longest = text;
    }
    return longest;
  };
  HWND box = nullptr;
  WaitFor(
      [&] {
        box = FindMessageBox(app.Pid());
        // rfind from position 0 tests for a prefix. The \r after the name makes sure that the
        // whole name stands there, not the beginning of a longer one.
        return box && question(box).rfind(name + L"\r", 0) == 0;
      },
      5000, "the overwrite question naming the file as chosen");
  PressMessageBoxButton(box, IDNO);
  WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000, "the question to close");
  app.Exit();
}

MIRVANE_SCENARIO(bitmap_saved_as_jpg_is_a_jpeg_of_its_size) {
  DeleteSettingsKey();
  const std::wstring folder = FolderOf(programPath);
  Running app(programPath);
  const HWND graphic = app.List(kIdLstGraphic);
  Step("to the graphic tab by the Left key in the empty text history");
  // The click in the middle of the still empty list gives it the focus without choosing a row, so
  // that Left changes the tab.
  RECT clip{};
  GetWindowRect(app.List(kIdLstClip), &clip);
  ClickAt(POINT{(clip.left + clip.right) / 2, (clip.top + clip.bottom) / 2});
  SendKeys({VK_LEFT});
  WaitFor([&] { return app.Tab() == 2; }, 3000, "the graphic tab");
  PutClipboardBitmap(120, 80);
  WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == 1; }, 5000, "the picture's entry");
  ClickListBoxRow(graphic, 0);

  Step("Ctrl+S with \"JPG ﾌｧｲﾙ\" and a .jpg name");
  SendKeys({VK_CONTROL, 'S'});
  const HWND dialog = WaitForSaveDialog(app.Pid(), kItemTitle);
  ChooseFilter(dialog, 6);
  TypeNameAndSave(dialog, folder + L"pic.jpg");
  WaitFor([&] { return FileExists(folder + L"pic.jpg"); }, 5000, "pic.jpg");
  // The check below needs the header written, not just the file created.
  Sleep(300);
  int width = 0, height = 0;
  Check(JpegSize(ReadWholeFile(folder + L"pic.jpg"), width, height), "pic.jpg is no baseline JPEG");
  Check(width == 120 && height == 80,
        "pic.jpg is " + std::to_string(width) + "x" + std::to_string(height) + ", not 120x80");
  app.Exit();
}

// No name is asked for: Ctrl+R alone must write the files, and their numbers must follow the rows
// from the top down, not the order of copying.
MIRVANE_SCENARIO(default_series_writes_atcp_files_in_list_order) {
  DeleteSettingsKey();
  const std::wstring folder = FolderOf(programPath);
  Running app(programPath);
  const HWND clip = app.List(kIdLstClip);
  for (const char* text : {"一", "二", "三"}) CopyAndWait(clip, text);
  // The middle row is chosen so that a series starting at the selection, or writing only that
  // entry, would fail the comparison.
  ClickListBoxRow(clip, 1);

  Step("Ctrl+R writes every text, top first, into the program folder");
  SendKeys({VK_CONTROL, 'R'});
  // The third file is the last one expected, so its appearance stands for the whole series.
  WaitFor([&] { return FileExists(folder + L"AtCp003.txt"); }, 5000, "AtCp003.txt");
  Sleep(200);
  const std::vector<std::string> expected = {"三", "二", "一"};
  // The single digit after "AtCp00" holds for up to nine files. File 1 has to hold the newest
  // text, file 3 the oldest.
  for (int n = 1; n <= 3; ++n) {
    const std::wstring name = folder + L"AtCp00" + std::to_wstring(n) + L".txt";
    Check(ReadWholeFile(name) == expected[static_cast<std::size_t>(n - 1)],
          Narrow(name) + " holds " + ReadWholeFile(name));
  }
  Check(!FileExists(folder + L"AtCp004.txt"), "a fourth file was written");
  Check(!FindMessageBox(app.Pid()), "the series asked or told something");
  app.Exit();
}

}  // namespace mirvane::e2e
