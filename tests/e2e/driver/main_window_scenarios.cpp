// Scenarios of the main window's lists, preview and list commands, driven by real clicks and keys.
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

constexpr wchar_t kMainClass[] = L"TfrmMirva";

// Each row stands in its own quotes, so an empty row or a space at the end still shows in a
// failure message: rows a and b give ["a" "b" ].
std::string Rows(const std::vector<std::string>& rows) {
  std::string out = "[";
  for (const auto& r : rows) out += "\"" + r + "\" ";
  return out + "]";
}

// The program together with the shortcuts these scenarios share. The destructor here runs before
// the base's, so program and main can still be used in it.
struct Running : RunningProgram {
  explicit Running(const std::wstring& path) : RunningProgram(path) {
    // Room for the rows and the preview; the stored 250×300 is too small to click in comfortably.
    SetWindowPos(main, nullptr, 40, 40, 420, 460, SWP_NOZORDER);
    SetForegroundWindow(main);
  }
  // An orderly exit, so that a failed step leaves no settings half written; a program that
  // does not end in time is ended by Program.
  ~Running() {
    // A scenario that ended the program itself, by app.Exit(), has nothing left to close here.
    if (!program.Running()) return;
    PostTrayExit(main);
    // The wait may throw. An exception leaving a destructor would end the whole test process, and
    // this one may already be running because a step failed, so the timeout is swallowed.
    try {
      program.WaitForExit(20000);
    } catch (const StepFailure&) {
    }
  }
  // GetDlgItem looks only at direct children, and the tool bar is a child of the rebar, not of the
  // main window.
  HWND ToolBar() const { return GetDlgItem(Control(kIdRebar), kIdToolBar); }
  // The picture is a child window of the preview, so its size and visibility can be read from
  // outside the process like those of other windows.
  HWND Image() const { return GetWindow(Control(kIdGraPreview), GW_CHILD); }
  // The message takes the button's command identifier, not its position on the bar.
  bool Enabled(int button) const { return SendMessageW(ToolBar(), TB_ISBUTTONENABLED, button, 0) != 0; }
  std::string Preview() const { return WindowText(Control(kIdMemo)); }
  std::string Caption() const { return WindowText(main); }
};

// Waits for the count to grow by exactly one, so it suits only a text that gets a row of its own
// in a history below its limit. The count is taken before the clipboard is set; taken after, it
// might already include the new row, and the wait would never end well.
void CopyAndWait(HWND list, std::string_view text) {
  const LRESULT before = SendMessageW(list, LB_GETCOUNT, 0, 0);
  PutClipboardText(text);
  WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == before + 1; }, 5000,
          "\"" + std::string(text) + "\" to join the list, saw " + Rows(ListBoxRows(list)));
}

// Shift+Del in the focused list, and the question it asks before clearing.
HWND AskToClear(const Running& app) {
  SendKeys({VK_SHIFT, VK_DELETE});
  HWND question = nullptr;
  // The condition stores the handle as it tests it, so the box returned is the one that ended the
  // wait.
  WaitFor([&] { return (question = FindMessageBox(app.program.ProcessId())) != nullptr; }, 5000,
          "the question");
  // The box is still open here. The caller has to answer it with PressMessageBoxButton before it
  // goes on with the list.
  return question;
}

// The caption reads (row/count), with the row counted from 1, and changes some time after the
// click or key. Waiting for it is how the scenarios know that a selection has been taken in before
// they send the next key or read the preview.
void WaitForCaption(const Running& app, std::string_view caption) {
  WaitFor([&] { return app.Caption() == caption; }, 3000,
          "the caption " + std::string(caption) + ", saw " + app.Caption());
}

// Shift-JIS texts, one of them with a trail byte 0x5C (ソ) and one of two lines.
constexpr char kApple[] = "りんご";
// 0x5C is the backslash in ASCII, so code that walks this text byte by byte without regard to lead
// bytes would split the first character. The two lines also test how CR LF passes through the
// preview, the copy and the quote marks.
constexpr char kSauce[] = "ソース\r\n二行目";
constexpr char kOrange[] = "みかん";

// A device-dependent bitmap of the given size, as a paint program gives it.
void PutClipboardBitmap(int width, int height) {
  HDC screen = GetDC(nullptr);
  // Made from the screen's DC on purpose: a fresh memory DC holds a monochrome bitmap, and a
  // bitmap compatible with that would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, width, height};
  HBRUSH fill = CreateSolidBrush(RGB(40, 120, 200));
  FillRect(dc, &all, fill);
  DeleteObject(fill);
  Ellipse(dc, 0, 0, width, height);
  // The bitmap has to leave the DC before the DC is deleted and before the handle goes to the
  // clipboard, since a bitmap can be selected into only one DC at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  // The bitmap is handed over and not deleted here; under Win32 rules a handle placed on the
  // clipboard belongs to the system.
  PutClipboardBitmapHandle(bitmap);
}

// The outer size, borders included. For a null or vanished window the call fails and the rectangle
// stays zero, so a poll on a picture not yet there reads 0x0 and goes on.
SIZE WindowSize(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Grows or shrinks the main window until the picture preview's client area has the size asked for.
void SizePreviewClient(const Running& app, int width, int height) {
  const HWND preview = app.Control(kIdGraPreview);
  // The share of the window that the preview gets is not known here, so the size is approached by
  // measuring and correcting, at most six times.
  for (int attempt = 0; attempt < 6; ++attempt) {
    RECT client{};
    GetClientRect(preview, &client);
    if (client.right == width && client.bottom == height) return;
    const SIZE outer = WindowSize(app.main);
    // The window changes by what the client area lacks: with 400 wanted, a client width of 380 and
    // an outer width of 420, the new outer width is 440. Too large a client area gives a negative
    // difference and shrinks the window.
    SetWindowPos(app.main, nullptr, 0, 0, outer.cx + width - client.right, outer.cy + height - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER);
    // Gives the program time to lay out its child windows before they are measured again.
    Sleep(100);
  }
  RECT client{};
  GetClientRect(preview, &client);
  Fail("the preview's client area stays " + std::to_string(client.right) + "x" +
       std::to_string(client.bottom));
}

// The arguments are the states expected. Save, delete, edit and the external editor go together
// with hasItems; the two move buttons depend on the selection and are given one by one.
void CheckListCommands(const Running& app, bool hasItems, bool up, bool down) {
  for (int id : {kToMainSave, kToMainDel, kToMainEdit, kToMainExUp}) {
    // The message names the state found, which is the opposite of the one expected: hasItems true
    // can only fail because a button is disabled.
    Check(app.Enabled(id) == hasItems,
          "tool button " + std::to_string(id) + (hasItems ? " disabled" : " enabled"));
  }
  Check(app.Enabled(kToMainUp) == up, std::string("the up button is ") + (up ? "disabled" : "enabled"));
  Check(app.Enabled(kToMainDown) == down,
        std::string("the down button is ") + (down ? "disabled" : "enabled"));
}

}  // namespace

MIRVANE_SCENARIO(text_selection_preview_and_copy_back) {
  // Clears the settings left by earlier scenarios. This and the setting below come before the
  // program starts, so that the start finds them in place.
  DeleteSettingsKey();
  // The copy back brings the window below to the front; nothing is typed into it.
  WriteSetting("Option", "AutoPaste", "0");
  Running app(programPath);
  const HWND list = app.List(kIdLstClip);

  Step("three captures show newest first");
  for (const char* text : {kApple, kSauce, kOrange}) CopyAndWait(list, text);
  const auto rows = ListBoxRows(list);
  // Row 1 is left out because it holds the two-line text, and the list shows a line break as a
  // mark, so the row does not equal kSauce.
  Check(rows.size() == 3 && rows[0] == kOrange && rows[2] == kApple, "the text history is " + Rows(rows));

  Step("a click and a Ctrl+click select the first and third: the preview joins them with CR LF");
  ClickListBoxRow(list, 0);
  WaitForCaption(app, "ミルベイン-(1/3)");
  // The third argument holds Ctrl down, which adds the row to the selection. The caption then
  // follows the row clicked last, 3/3, though two rows are selected.
  ClickListBoxRow(list, 2, true);
  WaitForCaption(app, "ミルベイン-(3/3)");
  Check(SendMessageW(list, LB_GETSELCOUNT, 0, 0) == 2, "the list does not hold two selected rows");
  // The texts are joined from the top row down, with CR LF between them and none after the last.
  Check(app.Preview() == std::string(kOrange) + "\r\n" + kApple, "the preview shows " + app.Preview());
  // With two rows selected the list commands stay on, but neither move button does.
  CheckListCommands(app, true, false, false);

  Step("Enter copies exactly the joined text back, and the copy is not captured");
  SendKeys({VK_RETURN});
  const std::string joined = std::string(kOrange) + "\r\n" + kApple;
  WaitFor([&] { return ClipboardText() == joined; }, 3000,
          "the joined text on the clipboard, saw " + ClipboardText());
  // There is no event to wait for when nothing should happen, so the pause gives an unwanted
  // capture time to show up before the rows are compared.
  Sleep(400);
  Check(ListBoxRows(list) == rows, "the text history became " + Rows(ListBoxRows(list)));

  Step("with the quote box ticked, every line of the copy gets its mark and CR LF");
  RECT box{};
  GetWindowRect(app.Control(kIdChkInyo), &box);
  // A real click, six pixels in from the left edge and halfway down, so that it lands on the box
  // itself and the program handles it as a user's.
  ClickAt(POINT{box.left + 6, (box.top + box.bottom) / 2});
  WaitFor([&] { return SendMessageW(app.Control(kIdChkInyo), BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000,
          "the quote box to be ticked");
  // A click without Ctrl replaces the two selected rows with this one.
  ClickListBoxRow(list, 1);
  WaitForCaption(app, "ミルベイン-(2/3)");
  // The preview stays without marks even while the quote box is ticked; they are added only to the
  // copy.
  Check(app.Preview() == kSauce, "the preview shows " + app.Preview());
  SendKeys({VK_RETURN});
  // kSauce does not end in a line break, yet the quoted copy does: each line, the last one too,
  // gets its mark in front and CR LF behind.
  WaitFor([&] { return ClipboardText() == ">ソース\r\n>二行目\r\n"; }, 3000,
          "the quoted text on the clipboard, saw " + ClipboardText());
  Sleep(400);
  Check(ListBoxRows(list) == rows, "the text history became " + Rows(ListBoxRows(list)));
}

MIRVANE_SCENARIO(delete_and_clear_text_entries) {
  DeleteSettingsKey();
  Running app(programPath);
  const HWND list = app.List(kIdLstClip);
  // The newest comes first, so the rows are 四, 三, 二, 一, and rows 1 and 2 below are 三 and 二.
  for (const char* text : {"一", "二", "三", "四"}) CopyAndWait(list, text);

  Step("Del removes the two selected entries; the one above the first becomes current");
  ClickListBoxRow(list, 1);
  ClickListBoxRow(list, 2, true);
  // Del must not be sent before the program has taken in both clicks; the joined preview proves
  // that it has.
  WaitFor([&] { return app.Preview() == "三\r\n二"; }, 3000,
          "the two texts in the preview, saw " + app.Preview());
  SendKeys({VK_DELETE});
  WaitFor(
      [&] {
        return ListBoxRows(list) == std::vector<std::string>{"四", "一"};
      },
      3000, "the rows 四 and 一, saw " + Rows(ListBoxRows(list)));
  WaitForCaption(app, "ミルベイン-(1/2)");
  Check(app.Preview() == "四", "the preview shows " + app.Preview());
  Step("one of two entries selected at the top: only down may move it");
  CheckListCommands(app, true, false, true);

  Step("Shift+Del asks; No leaves the list as it was");
  HWND question = AskToClear(app);
  Check(MessageBoxMessage(question) == "履歴リストの内容をすべてクリアします。よろしいですか？",
        "the question reads " + MessageBoxMessage(question));
  PressMessageBoxButton(question, IDNO);
  // The list is read only after the box has gone, when the program has had its answer.
  WaitFor([&] { return FindMessageBox(app.program.ProcessId()) == nullptr; }, 5000, "the question to close");
  Check(ListBoxRows(list) == std::vector<std::string>{"四", "一"},
        "No changed the list: " + Rows(ListBoxRows(list)));
  Check(app.Preview() == "四", "No changed the preview: " + app.Preview());

  Step("Yes empties the list, the preview and the commands, and leaves the caption");
  // The click puts the keys back on the list after the message box, so that Shift+Del reaches it
  // again.
  ClickListBoxRow(list, 0);
  question = AskToClear(app);
  PressMessageBoxButton(question, IDYES);
  WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 0; }, 5000, "an empty list");
  Check(app.Preview().empty(), "the preview still shows " + app.Preview());
  CheckListCommands(app, false, false, false);
  // Clearing does not touch the caption, so it still gives the old place and count. Deleting the
  // last entry is different: fitted_picture_preview expects (0/0) after that.
  Check(app.Caption() == "ミルベイン-(1/2)", "the caption became " + app.Caption());
}

// Ctrl+Z brings back a delete and then a clear, with a capture in between, and the exit keeps
// what came back.
MIRVANE_SCENARIO(ctrl_z_brings_back_deleted_and_cleared_entries) {
  DeleteSettingsKey();
  {
    // The program lives in a block of its own, because the history files are read after it has
    // ended.
    Running app(programPath);
    const HWND list = app.List(kIdLstClip);
    for (const char* text : {"一", "二", "三"}) CopyAndWait(list, text);

    Step("Del removes 二; a capture comes; Ctrl+Z puts 二 back at its place from the top, selected");
    ClickListBoxRow(list, 1);
    SendKeys({VK_DELETE});
    WaitFor(
        [&] {
          return ListBoxRows(list) == std::vector<std::string>{"三", "一"};
        },
        3000, "the rows 三 and 一, saw " + Rows(ListBoxRows(list)));
    CopyAndWait(list, "四");
    ClickListBoxRow(list, 0);
    SendKeys({VK_CONTROL, 'Z'});
    WaitFor(
        [&] {
          // The place is counted from the top: 二 was deleted from index 1 of 三, 二, 一, and the
          // capture made the list 四, 三, 一. Back at index 1, it lands above 三 and no longer below
          // it.
          return ListBoxRows(list) == std::vector<std::string>{"四", "二", "三", "一"};
        },
        3000, "二 back in second place, saw " + Rows(ListBoxRows(list)));
    // Both halves are needed: row 1 is selected, and row 0, clicked before the undo, no longer is.
    // LB_GETSEL gives -1 for a row that does not exist, hence the test for more than zero.
    Check(SendMessageW(list, LB_GETSEL, 1, 0) > 0 && SendMessageW(list, LB_GETSELCOUNT, 0, 0) == 1,
          "二 is not the one selected entry");

    Step("a second Ctrl+Z has nothing left to undo");
    SendKeys({VK_CONTROL, 'Z'});
    Sleep(300);
    // Four rows also show that the capture of 四 is not itself a step that Ctrl+Z takes back.
    Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == 4, "a second Ctrl+Z changed the list");

    Step("Shift+Del and Yes clear the list; Ctrl+Z brings everything back");
    PressMessageBoxButton(AskToClear(app), IDYES);
    WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 0; }, 5000, "an empty list");
    // The question box took the foreground and the focus, so both are given back before the next
    // keys.
    SetForegroundWindow(app.main);
    SetFocus(list);
    SendKeys({VK_CONTROL, 'Z'});
    WaitFor(
        [&] {
          return ListBoxRows(list) == std::vector<std::string>{"四", "二", "三", "一"};
        },
        3000, "the whole list back, saw " + Rows(ListBoxRows(list)));

    Step("the picture list: Del on its last picture, then Ctrl+Z");
    const HWND pictures = app.List(kIdLstGraphic);
    for (const std::uint32_t colour : {0x00FF0000u, 0x0000FF00u}) {
      // One 32-bit value for each pixel of a 4 by 4 picture. The two colours make two different
      // pictures.
      const std::vector<std::uint32_t> pixels(16, colour);
      PutClipboardBitmapHandle(CreateBitmap(4, 4, 1, 32, pixels.data()));
      const LRESULT before = SendMessageW(pictures, LB_GETCOUNT, 0, 0);
      WaitFor([&] { return SendMessageW(pictures, LB_GETCOUNT, 0, 0) > before; }, 5000,
              "the picture captured");
    }
    // The picture list has to be the one shown before its rows can be clicked.
    app.ToGraphicTabByLeftKey();
    // The values are the counts expected after each delete: two pictures, then 1, then 0.
    for (const LRESULT left : {1, 0}) {
      ClickListBoxRow(pictures, 0);
      SendKeys({VK_DELETE});
      WaitFor([&] { return SendMessageW(pictures, LB_GETCOUNT, 0, 0) == left; }, 3000,
              std::to_string(left) + " pictures left");
    }
    SendKeys({VK_CONTROL, 'Z'});
    // One key press takes back one delete, so one picture returns and not both.
    WaitFor([&] { return SendMessageW(pictures, LB_GETCOUNT, 0, 0) == 1; }, 3000, "the last picture back");

    Step("the cleared picture list's menu opens on the empty list and \"元に戻す\" brings it back");
    PressMessageBoxButton(AskToClear(app), IDYES);
    WaitFor([&] { return SendMessageW(pictures, LB_GETCOUNT, 0, 0) == 0; }, 5000, "an empty picture list");
    SetForegroundWindow(app.main);
    SetFocus(pictures);
    // The keyboard's way to a context menu, as the empty list has no row to click on.
    SendKeys({VK_SHIFT, VK_F10});
    // #32768 is the window class Windows gives to menus.
    WaitFor([&] { return FindTopWindow(L"#32768", app.Pid()) != nullptr; }, 3000, "the list's menu");
    SendKeys({'U'});
    WaitFor([&] { return SendMessageW(pictures, LB_GETCOUNT, 0, 0) == 1; }, 3000, "the picture back");
    // An orderly exit is what writes the history files read below. The destructor then finds the
    // program ended and does nothing.
    app.Exit();
  }
  Step("the exit saved what came back");
  const std::wstring folder = FolderOf(programPath);
  std::vector<std::string> saved;
  // The files are numbered from the top of the list, so HsTxt001.dat holds the newest entry.
  for (const wchar_t* name : {L"HsTxt001.dat", L"HsTxt002.dat", L"HsTxt003.dat", L"HsTxt004.dat"})
    saved.push_back(ReadWholeFile(folder + L"History\\" + name));
  Check(saved == std::vector<std::string>{"四", "二", "三", "一"}, "the history files hold " + Rows(saved));
}

MIRVANE_SCENARIO(list_keys_switch_tabs_and_copy_to_saved) {
  DeleteSettingsKey();
  Running app(programPath);
  const HWND clip = app.List(kIdLstClip);
  const HWND saved = app.List(kIdLstText);
  for (const char* text : {"甲", "乙", "丙"}) CopyAndWait(clip, text);
  ClickListBoxRow(clip, 2);
  WaitForCaption(app, "ミルベイン-(3/3)");

  Step("Page Up still moves in the list");
  SendKeys({VK_PRIOR});
  // Three rows fit on one page, so Page Up goes from the last row straight to the first. That
  // leaves 丙 selected, which Ctrl+E copies further down.
  WaitForCaption(app, "ミルベイン-(1/3)");

  Step("E alone opens the editor and copies nothing to the saved texts; Ctrl+E does");
  SendKeys({'E'});
  WaitForCaption(app, "ミルベイン-(編集中)");
  SendKeys({VK_ESCAPE});
  // Edit mode hides the list, so the list being visible again is the sign that Escape has been
  // handled.
  WaitFor([&] { return IsWindowVisible(clip) != FALSE; }, 3000, "the list back after edit mode");
  Check(SendMessageW(saved, LB_GETCOUNT, 0, 0) == 0, "E copied to the saved texts");
  Check(app.Tab() == 0, "E changed the tab");
  SendKeys({VK_CONTROL, 'E'});
  WaitFor([&] { return ListBoxRows(saved) == std::vector<std::string>{"丙"}; }, 3000,
          "丙 in the saved texts, saw " + Rows(ListBoxRows(saved)));

  Step("Left on the first tab goes to the graphic tab, whose view has the status bar");
  SendKeys({VK_LEFT});
  // The tabs are 0 for the text history, 1 for the saved texts and 2 for the graphics. Left from 0
  // wraps round to 2.
  WaitFor([&] { return app.Tab() == 2; }, 3000, "the graphic tab");
  Check(IsWindowVisible(app.List(kIdLstGraphic)) && !IsWindowVisible(clip),
        "the graphic list is not the one shown");
  Check(IsWindowVisible(app.Control(kIdSBar)) && !IsWindowVisible(app.Control(kIdChkInyo)),
        "the graphic tab shows the quote box or hides the status bar");
  Check(IsWindowVisible(app.Control(kIdGraPreview)) && !IsWindowVisible(app.Control(kIdMemo)),
        "the graphic tab shows the text preview");
  WaitForCaption(app, "ミルベイン-(0/0)");

  Step("the keys follow the tab: Left again goes to the saved texts");
  SendKeys({VK_LEFT});
  WaitFor([&] { return app.Tab() == 1; }, 3000, "the saved text tab");
  // The saved text has to be selected first; otherwise an unchanged count after Ctrl+E would prove
  // little.
  ClickListBoxRow(saved, 0);
  WaitForCaption(app, "ミルベイン-(1/1)");
  Step("Ctrl+E on the saved text tab does nothing");
  SendKeys({VK_CONTROL, 'E'});
  Sleep(300);
  Check(SendMessageW(saved, LB_GETCOUNT, 0, 0) == 1, "Ctrl+E copied on the saved text tab");

  Step("Right twice: the graphic tab, then wrapping to the text history");
  SendKeys({VK_RIGHT});
  WaitFor([&] { return app.Tab() == 2; }, 3000, "the graphic tab");
  SendKeys({VK_RIGHT});
  WaitFor([&] { return app.Tab() == 0; }, 3000, "the text history tab");
  Check(IsWindowVisible(clip) && IsWindowVisible(app.Control(kIdChkInyo)) &&
            !IsWindowVisible(app.Control(kIdSBar)),
        "the text history's view is not back");
}

MIRVANE_SCENARIO(fitted_picture_preview) {
  DeleteSettingsKey();
  Running app(programPath);
  const HWND graphic = app.List(kIdLstGraphic);
  const HWND sbar = app.Control(kIdSBar);

  Step("to the graphic tab by the Left key in the empty text history");
  app.ToGraphicTabByLeftKey();
  // The fitted sizes in the cases below hold only for a client area of exactly 400 by 300.
  SizePreviewClient(app, 400, 300);

  struct Case {
    int width, height;
    int fittedWidth, fittedHeight;
  };
  // r = 400/1000 = 0.4 fits the height; r = 400/100 = 4 does not, so r = 300/800.
  for (const Case& c : {Case{1000, 500, 395, 195}, Case{100, 800, 32, 295}}) {
    const std::string size = std::to_string(c.width) + "×" + std::to_string(c.height);
    Step("a captured " + size + " bitmap fits a 400x300 preview");
    const LRESULT before = SendMessageW(graphic, LB_GETCOUNT, 0, 0);
    PutClipboardBitmap(c.width, c.height);
    WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == before + 1; }, 5000,
            "the picture's entry");
    // The newest picture is at row 0, so the same row is clicked in both cases.
    ClickListBoxRow(graphic, 0);
    WaitFor(
        [&] {
          const SIZE s = WindowSize(app.Image());
          // Size and visibility are tested in the same poll, since the picture window may exist
          // before it is shown or has its final size.
          return IsWindowVisible(app.Image()) && s.cx == c.fittedWidth && s.cy == c.fittedHeight;
        },
        3000,
        "the image at " + std::to_string(c.fittedWidth) + "x" + std::to_string(c.fittedHeight) + ", saw " +
            std::to_string(WindowSize(app.Image()).cx) + "x" + std::to_string(WindowSize(app.Image()).cy) +
            " with " + app.Caption() + " " + StatusPanelText(sbar, 2) + " selected row " +
            std::to_string(SendMessageW(graphic, LB_GETCURSEL, 0, 0)));
    // A leading tab is the status bar's own sign for centred text, so it is part of the panel's
    // text.
    Check(StatusPanelText(sbar, 0) == "\t拡縮", "panel 0 reads " + StatusPanelText(sbar, 0));
    Check(StatusPanelText(sbar, 1) == "ビットマップ", "panel 1 reads " + StatusPanelText(sbar, 1));
    Check(StatusPanelText(sbar, 2) == size, "panel 2 reads " + StatusPanelText(sbar, 2));
  }

  Step("a click on the picture shows it at its own size, another fits it again");
  RECT image{};
  GetWindowRect(app.Image(), &image);
  ClickAt(POINT{image.left + 5, image.top + 5});
  // The picture clicked is the last one captured, 100×800. At its own size it is taller than the
  // 300 pixels of the preview and is not cut down to them.
  WaitFor([&] { return WindowSize(app.Image()).cx == 100 && WindowSize(app.Image()).cy == 800; }, 3000,
          "the picture at its own size");
  Check(StatusPanelText(sbar, 0) == "\t実寸", "panel 0 reads " + StatusPanelText(sbar, 0));
  // The window has changed its size, and perhaps its place, so its corner is read again before the
  // second click.
  GetWindowRect(app.Image(), &image);
  ClickAt(POINT{image.left + 5, image.top + 5});
  WaitFor([&] { return WindowSize(app.Image()).cx == 32; }, 3000, "the picture fitted again");

  Step("deleting both pictures leaves no image, empty panels and disabled commands");
  ClickListBoxRow(graphic, 0);
  SendKeys({VK_DELETE});
  WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == 1; }, 3000, "one picture left");
  // The remaining picture is selected without a click. The next Del relies on that, so it waits
  // until the panel shows this picture's size.
  WaitFor([&] { return StatusPanelText(sbar, 2) == "1000×500"; }, 3000, "the remaining picture shown");
  SendKeys({VK_DELETE});
  WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == 0; }, 3000, "no picture left");
  WaitForCaption(app, "ミルベイン-(0/0)");
  Check(!IsWindowVisible(app.Image()), "the image is still shown");
  Check(StatusPanelText(sbar, 1).empty() && StatusPanelText(sbar, 2).empty(),
        "the panels still read " + StatusPanelText(sbar, 1) + " " + StatusPanelText(sbar, 2));
  CheckListCommands(app, false, false, false);
}

// Notepad, the window the main window is left for and comes back from.
struct OtherWindow {
  PROCESS_INFORMATION pi{};
  HWND frame = nullptr;
  OtherWindow() {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // CreateProcessW may write into its command line, so this has to be an array and not a pointer
    // to a literal.
    wchar_t cmd[] = L"notepad.exe";
    if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      Fail("could not start notepad.exe");
    }
    WaitForInputIdle(pi.hProcess, static_cast<DWORD>(ScaledMs(10000)));
    frame = WaitForTopWindow(L"Notepad", pi.dwProcessId, 10000, "Notepad's window");
  }
  // A copy would end the process and close the same handles a second time.
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;
  ~OtherWindow() {
    // Ended by force, so that Notepad cannot hold things up with a question about saving.
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 5000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  void Front() const {
    SetForegroundWindow(frame);
    WaitFor([&] { return GetForegroundWindow() == frame; }, 5000, "Notepad in front");
  }
};

// Whenever the window comes back to the front, the keys go to the control that had the focus.
MIRVANE_SCENARIO(activation_gives_the_keys_back_to_the_list) {
  DeleteSettingsKey();
  Running app(programPath);
  const HWND clip = app.List(kIdLstClip);
  for (const char* text : {"甲", "乙", "丙"}) CopyAndWait(clip, text);
  // Declared after app, so Notepad is closed first and the main window's orderly exit comes last.
  OtherWindow notepad;

  Step("Alt+A from Notepad, then Home and Shift+End");
  notepad.Front();
  // Notepad has the keyboard at this point, so the key has to work across the whole system.
  SendKeys({VK_MENU, 'A'});
  WaitFor([&] { return GetForegroundWindow() == app.main; }, 5000, "the main window in front");
  // No row has been clicked in this scenario: the caption can only change if activation put the
  // focus on the list.
  SendKeys({VK_HOME});
  WaitForCaption(app, "ミルベイン-(1/3)");
  // Shift+End stretches the selection from the first row to the last, and the caption names the
  // end that moved.
  SendKeys({VK_SHIFT, VK_END});
  WaitForCaption(app, "ミルベイン-(3/3)");

  Step("back from Notepad the way Alt+Tab brings it, Home again");
  notepad.Front();
  // This path leaves out the program's own hot key, so the focus has to come back through plain
  // activation.
  SetForegroundWindow(app.main);
  WaitFor([&] { return GetForegroundWindow() == app.main; }, 5000, "the main window in front");
  SendKeys({VK_HOME});
  WaitForCaption(app, "ミルベイン-(1/3)");
}

// Character 13 copies back whichever key types it; Alt+I toggles the quote check.
MIRVANE_SCENARIO(list_keys_copy_back_and_toggle_the_quote) {
  DeleteSettingsKey();
  Running app(programPath);
  const HWND clip = app.List(kIdLstClip);
  for (const char* text : {"甲", "乙", "丙"}) CopyAndWait(clip, text);
  const struct {
    int row;
    // The keys live as long as copies itself. An element copied out to outlive the array would be
    // left with a dangling list.
    std::initializer_list<WORD> keys;
    const char* expected;
    // The rows are 丙, 乙, 甲, so row 1 gives 乙 and row 2 gives 甲. The expected texts differ, so the
    // clipboard left by the first case cannot satisfy the second.
    const char* what;
  } copies[] = {{1, {VK_SHIFT, VK_RETURN}, "乙", "Shift+Enter"}, {2, {VK_CONTROL, 'M'}, "甲", "Ctrl+M"}};
  // A copy back may hand the focus to the program in front before; the click brings the
  // window back, and keys typed before it is in front would go elsewhere.
  const auto selectRow = [&](int row) {
    ClickListBoxRow(clip, row);
    WaitFor([&] { return app.Caption() == "ミルベイン-(" + std::to_string(row + 1) + "/3)"; }, 3000,
            "the row selected");
    WaitFor([&] { return GetForegroundWindow() == app.main; }, 3000, "the main window in front");
  };
  for (const auto& c : copies) {
    Step(std::string(c.what) + " copies the selected row back");
    selectRow(c.row);
    SendKeys(c.keys);
    WaitFor([&] { return ClipboardText() == c.expected; }, 3000,
            std::string(c.expected) + " on the clipboard, saw " + ClipboardText());
  }

  Step("Alt+I toggles the quote check and back");
  selectRow(0);
  const HWND check = app.Control(kIdChkInyo);
  Check(SendMessageW(check, BM_GETCHECK, 0, 0) == BST_UNCHECKED, "the quote check starts checked");
  SendKeys({VK_MENU, 'I'});
  WaitFor([&] { return SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000, "the quote check on");
  SendKeys({VK_MENU, 'I'});
  WaitFor([&] { return SendMessageW(check, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 3000,
          "the quote check off");
}

MIRVANE_SCENARIO(f5_opens_the_preview_text_in_the_editor) {
  DeleteSettingsKey();
  std::string editor = MIRVANE_RECORD_ARGS;
  // The path may come with forward slashes. It is turned to backslashes before it is stored,
  // because the recorded command line is compared with it character by character.
  for (char& c : editor) {
    if (c == '/') c = '\\';
  }
  WriteSetting("Option", "EditExText", editor);
  Running app(programPath);
  const HWND list = app.List(kIdLstClip);
  CopyAndWait(list, kApple);
  CopyAndWait(list, kSauce);

  Step("F5 on the selected two-line text starts the editor on Clip000.txt");
  ClickListBoxRow(list, 0);
  WaitForCaption(app, "ミルベイン-(1/2)");
  Check(app.Preview() == kSauce, "the preview shows " + app.Preview());
  SendKeys({VK_F5});
  const std::wstring folder = FolderOf(programPath);
  const std::wstring record = folder + L"editor-call.txt";
  // The editor is a process of its own, so its record appears some time after F5.
  WaitFor([&] { return FileExists(record); }, 10000, "the editor's record of its command line");
  const std::string file = win::Narrow(folder) + "Clip000.txt";
  std::string folderNoSlash = win::Narrow(folder);
  // FolderOf ends its result with a backslash, but the folder on the record's second line has
  // none.
  folderNoSlash.pop_back();
  const std::string expected = "\"" + editor + "\" \"" + file + "\"\r\n" + folderNoSlash + "\r\n";
  Check(ReadWholeFile(record) == expected,
        "the editor was started as " + ReadWholeFile(record) + " instead of " + expected);
  // The file has to hold the text as it was copied, CR LF included, and not the row with its line
  // break mark.
  Check(ReadWholeFile(win::Wide(file)) == kSauce, "Clip000.txt holds " + ReadWholeFile(win::Wide(file)));
  app.Exit();
}

// A first start fits the window to its tool bar and tabs; Ctrl+Tab turns the tabs, the first
// Down selects the first entry, a line break shows as one mark, and the window menu reaches
// the options.
MIRVANE_SCENARIO(first_window_fits_and_keys_reach_everything) {
  DeleteSettingsKey();
  // RunningProgram and not Running, whose constructor sets the window to 420 by 460 and would hide
  // the width the program chose itself.
  RunningProgram app(programPath);
  const HWND clip = app.List(kIdLstClip);
  const auto tab = [&] { return static_cast<int>(SendMessageW(app.Control(kIdTab), TCM_GETCURSEL, 0, 0)); };

  Step("the first window is wider than the stored default and shows the three tabs whole");
  RECT window{};
  GetWindowRect(app.main, &window);
  Check(window.right - window.left > 250, "the first window is still the stored default's width");
  // Tabs that do not fit get the strip's scroll arrows.
  const HWND arrows = FindWindowExW(app.Control(kIdTab), nullptr, UPDOWN_CLASSW, nullptr);
  Check(!arrows || !IsWindowVisible(arrows), "the tab strip scrolls: its tabs do not fit");

  // Running does this in its constructor; here it has to be done by hand before keys are sent.
  SetForegroundWindow(app.main);
  CopyAndWait(clip, "一行目\r\n二行目");
  CopyAndWait(clip, "三");
  Step("a line break shows as one mark; the text is kept as copied");
  // The pair CR LF becomes a single arrow, U+2193. The text is in row 1 because 三 was copied after
  // it.
  Check(ListBoxWideRow(clip, 1) == L"\u4E00\u884C\u76EE\u2193\u4E8C\u884C\u76EE",
        "the row shows " + ListBoxRow(clip, 1));

  Step("with nothing selected, the first Down selects the first entry");
  ClickListBoxRow(clip, 0);
  ClickListBoxRow(clip, 0, true);  // Ctrl+click takes the one selection away, the caret staying on it
  WaitFor([&] { return SendMessageW(clip, LB_GETSELCOUNT, 0, 0) == 0; }, 3000, "no selection");
  // The caret is already on row 0, so simply moving on by one would select row 1. Down has to
  // select the entry under the caret when nothing is selected.
  SendKeys({VK_DOWN});
  WaitFor([&] { return SendMessageW(clip, LB_GETSELCOUNT, 0, 0) == 1; }, 3000, "one selected entry");
  Check(SendMessageW(clip, LB_GETSEL, 0, 0) > 0, "Down selected another entry than the first");

  Step("Ctrl+Tab, Ctrl+Page Down, Ctrl+Shift+Tab and Ctrl+Page Up turn the tabs");
  // The tabs go 0, 1, 2, 1, 0. Each key waits for the turn before it, so a key that does nothing
  // fails at its own step.
  SendKeys({VK_CONTROL, VK_TAB});
  WaitFor([&] { return tab() == 1; }, 3000, "the saved text tab");
  SendKeys({VK_CONTROL, VK_NEXT});
  WaitFor([&] { return tab() == 2; }, 3000, "the graphic tab");
  SendKeys({VK_CONTROL, VK_SHIFT, VK_TAB});
  WaitFor([&] { return tab() == 1; }, 3000, "the saved text tab again");
  SendKeys({VK_CONTROL, VK_PRIOR});
  WaitFor([&] { return tab() == 0; }, 3000, "the text history tab again");

  Step("the window menu opens the options");
  // Posted and not sent, so the scenario goes on at once and can look for the dialog itself.
  PostMessageW(app.main, WM_SYSCOMMAND, 0x1000, 0);
  const HWND options = WaitForTopWindow(L"TfrmOption", app.Pid(), 5000, "the options dialog");
  PostMessageW(options, WM_CLOSE, 0, 0);
  // The test is also true once the window is destroyed, so it does not matter whether closing
  // hides the dialog or destroys it.
  WaitFor([&] { return !IsWindowVisible(options); }, 5000, "the options dialog to close");
}

}  // namespace mirvane::e2e
