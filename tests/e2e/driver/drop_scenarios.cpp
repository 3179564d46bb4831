// Files dragged onto the main window with OLE drag and drop: the drop dialog's methods and the graphic tab's
// refusal.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/main_window_ids.h"
#include "dialogs/drop_dialog.h"
#include "harness.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {

using namespace win;  // the control identifiers

POINT MiddleOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

int Count(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0)); }

// Drops the files on a list, then answers the drop dialog with a method; gives the method
// the dialog offered first.
int DropWith(DWORD pid, HWND list, const std::vector<std::wstring>& paths, int method) {
  DragFilesOnto(paths, MiddleOf(list));
  const HWND dialog = WaitForTopWindow(L"TfrmDrop", pid, 5000, "the drop dialog");
  int offered = 0;
  for (int id = TfrmDrop::optText; id <= TfrmDrop::optFileDlag; ++id) {
    if (SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED) offered = id;
  }
  // A posted click on a radio button is not always taken under Wine; the check is set directly.
  for (int id = TfrmDrop::optText; id <= TfrmDrop::optFileDlag; ++id) {
    SendMessageW(GetDlgItem(dialog, id), BM_SETCHECK, id == method ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  PostMessageW(GetDlgItem(dialog, TfrmDrop::ButYes), BM_CLICK, 0, 0);
  WaitFor([&] { return !IsWindowVisible(dialog); }, 5000, "the drop dialog to close");
  return offered;
}

std::string Preview(const RunningProgram& app, HWND list, int row) {
  ClickListBoxRow(list, row);
  Sleep(300);
  return WindowText(app.Control(kIdMemo));
}

}  // namespace

MIRVANE_SCENARIO(dropped_files_become_items_by_the_chosen_method) {
  DeleteSettingsKey();
  RunningProgram app(programPath);
  SetWindowPos(app.main, nullptr, 40, 40, 420, 460, SWP_NOZORDER);
  SetForegroundWindow(app.main);
  const HWND clip = app.List(kIdLstClip);
  const HWND graphic = app.List(kIdLstGraphic);

  // One name has Hangul, which code page 932 cannot hold: the file is read all the same.
  const std::wstring folder = app.program.Folder() + L"drop";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring first = folder + L"\\一番.txt", second = folder + L"\\\uD55C\uAE00.txt",
                     third = folder + L"\\third.log";
  WriteWholeFile(first, "一つ目の中身");
  WriteWholeFile(second, "二つ目\r\nの中身");
  WriteWholeFile(third, "three");

  Step("the content method on the text tab: one text per file, the last one dropped on top");
  const int offered = DropWith(app.Pid(), clip, {first, second, third}, TfrmDrop::optText);
  Check(offered == TfrmDrop::optText, "the first drop did not offer the content method");
  WaitFor([&] { return Count(clip) == 3; }, 5000, "three texts, saw " + Joined(ListBoxRows(clip)));
  Check(Preview(app, clip, 0) == "three", "the top text is not the last file's");
  Check(Preview(app, clip, 1) == "二つ目\r\nの中身", "the second text is not the Hangul-named file's");
  Check(Preview(app, clip, 2) == "一つ目の中身", "the bottom text is not the first file's");

  Step("the paths of the whole drag: one text, a line each, the default headings");
  const int kept = DropWith(app.Pid(), clip, {first, third, folder}, TfrmDrop::optFileDlag);
  Check(kept == TfrmDrop::optText, "the dialog did not offer the method chosen before");
  WaitFor([&] { return Count(clip) == 4; }, 5000, "one more text, saw " + Joined(ListBoxRows(clip)));
  const std::string expected =
      "[FILE]" + Narrow(first) + "\r\n[FILE]" + Narrow(third) + "\r\n[DIR]" + Narrow(folder) + "\r\n";
  const std::string paths = Preview(app, clip, 0);
  Check(paths == expected, "the paths text is \"" + paths + "\"");

  Step("a picture file that does not decode ends the drop with its error, naming it; what came before stays");
  const std::wstring fresh = folder + L"\\fresh.txt", bad = folder + L"\\broken.bmp";
  WriteWholeFile(fresh, "新しい中身");
  WriteWholeFile(bad, "BM not a bitmap");
  DropWith(app.Pid(), clip, {fresh, bad, third}, TfrmDrop::optText);
  HWND error = nullptr;
  WaitFor([&] { return (error = FindMessageBox(app.Pid())) != nullptr; }, 5000, "the error message");
  const std::string message = MessageBoxMessage(error);
  Check(message.rfind(Narrow(bad) + "\r\n", 0) == 0, "the error does not name the file first: " + message);
  PressMessageBoxButton(error, IDOK);
  WaitFor([&] { return !IsWindow(error) || !IsWindowVisible(error); }, 5000, "the error to close");
  Check(Count(clip) == 5 && Count(graphic) == 0,
        "the items around the bad file: " + Joined(ListBoxRows(clip)));
  Check(Preview(app, clip, 0) == "新しい中身", "the file before the bad one is not on top");

  Step("a path method on the graphic tab is refused and adds nothing");
  ClickListBoxRow(clip, 0);
  SendKeys({VK_LEFT});
  WaitFor([&] { return SendMessageW(app.Control(kIdTab), TCM_GETCURSEL, 0, 0) == 2; }, 3000,
          "the graphic tab");
  DropWith(app.Pid(), graphic, {first}, TfrmDrop::optFile);
  const std::string refusal = "この方法では、クリップグラフィックへのドロップはできません。";
  HWND box = nullptr;
  WaitFor([&] { return (box = FindMessageBox(app.Pid())) != nullptr && MessageBoxMessage(box) == refusal; },
          5000, "the refusal " + refusal);
  PressMessageBoxButton(box, IDOK);
  WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000, "the refusal to close");
  Check(Count(graphic) == 0 && Count(clip) == 5, "the refused drop added an item");

  app.Exit();
}

}  // namespace mirvane::e2e
