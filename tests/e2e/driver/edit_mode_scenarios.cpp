// Scenarios of edit mode: the text editor with its save question, the picture viewer's paging and the
// partial capture cut out of a bitmap.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/edit_tool_bar.h"
#include "app/main_window_ids.h"
#include "dialogs/capture_dialog.h"
#include "harness.h"
#include "platform/win32_clipboard.h"
#include "ui/handles.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {

using namespace win;  // the control identifiers

// The whole caption while a text is edited. The picture viewer keeps the position, such as (1/3),
// in its caption instead.
constexpr char kEditing[] = "ミルベイン-(編集中)";
// Compared in full by WaitForQuestion, so a change to the program's wording has to be made here
// too.
constexpr char kSaveQuestion[] = "編集内容に変更がありました。変更内容を保存しますか？";

// Declared ahead because Running::ClickEditButton calls it.
RECT ButtonRect(HWND toolBar, int id);

// The running program at a fixed place and size, with short ways to the controls that edit mode
// uses. The handles are looked up anew on each call, so a control created late or replaced is
// still found.
struct Running : RunningProgram {
  explicit Running(const std::wstring& path) : RunningProgram(path) {
    SetWindowPos(main, nullptr, 20, 20, 480, 420, SWP_NOZORDER);
    SetForegroundWindow(main);
  }
  // Ends the program for scenarios that leave without Exit, among them those cut short by a failed
  // step. A StepFailure from the wait is swallowed because an exception leaving a destructor would
  // terminate the driver, and would do so in place of reporting the first failure.
  ~Running() {
    if (!program.Running()) return;
    PostTrayExit(main);
    try {
      program.WaitForExit(20000);
    } catch (const StepFailure&) {
    }
  }
  // Both tool bars are children of the rebar and not of the main window, hence the two lookups.
  HWND EditBar() const { return GetDlgItem(Control(kIdRebar), kIdToolBarEdit); }
  HWND MainBar() const { return GetDlgItem(Control(kIdRebar), kIdToolBar); }
  // The editor is found as the first child window of the memo control, not by an id; it is null
  // while there is no child. Image does the same for the preview control.
  HWND Editor() const { return GetWindow(Control(kIdMemo), GW_CHILD); }
  HWND Image() const { return GetWindow(Control(kIdGraPreview), GW_CHILD); }
  // The button is its command id, not its index on the bar. No pointer is involved, so the message
  // can be sent to another process.
  bool EditEnabled(int button) const { return SendMessageW(EditBar(), TB_ISBUTTONENABLED, button, 0) != 0; }
  std::string Caption() const { return WindowText(main); }
  // The edit layout: the edit tool bar instead of the main one, the lists gone.
  bool InEditMode() const {
    // The three conditions hold together, so a change of layout that is half done does not count
    // as edit mode.
    return IsWindowVisible(EditBar()) && !IsWindowVisible(MainBar()) && !IsWindowVisible(Control(kIdTab));
  }
  // A click at a place on the screen and not a WM_COMMAND, so the button has to be visible and
  // uncovered. ButtonRect gives the tool bar's own coordinates, which ClientToScreen turns into
  // the screen's.
  void ClickEditButton(int id) const {
    const RECT r = ButtonRect(EditBar(), id);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(EditBar(), &at);
    ClickAt(at);
  }
};

// A tool button's place; the tool bar writes it through a pointer, which is not carried to
// another process, so the buffer is lent from the program's own memory.
RECT ButtonRect(HWND toolBar, int id) {
  DWORD processId = 0;
  GetWindowThreadProcessId(toolBar, &processId);
  // VM_OPERATION is for lending the buffer and taking it back, VM_READ for copying the rectangle
  // out. The wrapper closes the handle on each way out, a failed Check included.
  win::UniqueKernelHandle process(
      OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  Check(process.get() != nullptr, "cannot open the program's process");
  // The address means something in the program's process alone; here it may be handed on but not
  // read through.
  void* remote =
      VirtualAllocEx(process.get(), nullptr, sizeof(RECT), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  Check(remote != nullptr, "cannot lend a buffer in the program's process");
  // SendMessageW returns after the tool bar has handled the message, so the rectangle is in place
  // when it is read below.
  SendMessageW(toolBar, TB_GETRECT, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(remote));
  RECT r{};
  SIZE_T read = 0;
  const BOOL ok = ReadProcessMemory(process.get(), remote, &r, sizeof r, &read);
  // Given back before the Check, which may leave the function. MEM_RELEASE demands a size of 0.
  VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
  // The lent memory starts out zeroed, so a rectangle that the tool bar did not write is empty and
  // fails here, not as a click in the wrong place.
  Check(ok != FALSE && r.right > r.left, "cannot read the place of button " + std::to_string(id));
  return r;
}

// The caption carries the position, as in (2/3), so waiting for it after a click or a page key
// shows that the program has taken the step before the next input is sent.
void WaitForCaption(const Running& app, std::string_view caption) {
  WaitFor([&] { return app.Caption() == caption; }, 5000,
          "the caption " + std::string(caption) + ", saw " + app.Caption());
}

// Entering and leaving are both waited for, as keys sent during the change could reach the wrong
// control.
void WaitForEditMode(const Running& app, bool on) {
  WaitFor([&] { return app.InEditMode() == on; }, 5000, on ? "edit mode to start" : "edit mode to end");
}

// The count is taken before the copy and has to grow by exactly one, so a copy that adds no entry
// runs into the time limit. Waiting for each text also fixes the order of the entries when several
// are copied in a row.
void CopyAndWait(HWND list, std::string_view text) {
  const LRESULT before = SendMessageW(list, LB_GETCOUNT, 0, 0);
  PutClipboardText(text);
  WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == before + 1; }, 5000,
          "\"" + std::string(text) + "\" to join the list, saw " + Joined(ListBoxRows(list)));
}

// Letters typed as keys: lower case, as the keyboard gives them.
void Type(std::string_view letters) {
  // The virtual key of a letter is its upper-case code, and without Shift it types the small one.
  // This holds for a to z alone: '1' would come out as 0x11, the Ctrl key.
  for (char c : letters) SendKeys({static_cast<WORD>(c - 'a' + 'A')});
}

// Gives back the box still open; the caller has to answer it before the program can go on. The
// wording is checked so that some other message box is not answered in its place.
HWND WaitForQuestion(DWORD pid) {
  HWND box = nullptr;
  WaitFor(
      [&] {
        box = FindMessageBox(pid);
        return box != nullptr;
      },
      5000, "the save question");
  Check(MessageBoxMessage(box) == kSaveQuestion, "the question reads " + MessageBoxMessage(box));
  return box;
}

// A left press at one point, moves and the release at another, through SendInput.
void DragMouse(POINT from, POINT to) {
  // Both points are screen coordinates; callers with a point inside a window convert it first.
  SetCursorPos(from.x, from.y);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &in, sizeof in);
  // Lets the program take the press before the pointer moves.
  Sleep(100);
  for (int step = 1; step <= 4; ++step) {
    // Quarters of the way, multiplied before dividing so that the fourth step lands exactly on the
    // end: from 120 to 20 the stops are 95, 70, 45 and 20.
    SetCursorPos(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
    // The deltas in the zeroed structure stay 0: SetCursorPos has moved the pointer, and this
    // event reports a move at the place where it now is.
    in.mi.dwFlags = MOUSEEVENTF_MOVE;
    SendInput(1, &in, sizeof in);
    Sleep(60);
  }
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &in, sizeof in);
}

// A bitmap whose every pixel tells where it is: red from x, green from y, blue from both.
constexpr int kPatternWidth = 200;
constexpr int kPatternHeight = 150;
// Red alone gives the column, as x stays below 200, and green alone the row, as y * 3 wraps
// without repeating within 150 rows. A shift by one pixel therefore shows. Pixel (20, 30) is red
// 20, green 90, blue 170.
COLORREF PatternPixel(int x, int y) { return RGB(x & 0xFF, (y * 3) & 0xFF, (x + y * 5) & 0xFF); }

HBITMAP MakePatternBitmap() {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = kPatternWidth;
  // A negative height means the top row comes first, the order in which the loop fills the pixels.
  bi.bmiHeader.biHeight = -kPatternHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  std::vector<DWORD> pixels;
  for (int y = 0; y < kPatternHeight; ++y) {
    for (int x = 0; x < kPatternWidth; ++x) {
      const COLORREF c = PatternPixel(x, y);
      // A 32-bit DIB pixel is 0xRRGGBB while a COLORREF is 0xBBGGRR, so red and blue change
      // places. Pixel (20, 30) becomes 0x145AAA.
      pixels.push_back(static_cast<DWORD>(GetRValue(c)) << 16 | static_cast<DWORD>(GetGValue(c)) << 8 |
                       GetBValue(c));
    }
  }
  HDC screen = GetDC(nullptr);
  HBITMAP ddb = CreateCompatibleBitmap(screen, kPatternWidth, kPatternHeight);
  // Fills the bitmap without selecting it into a device context, which SetDIBits forbids for its
  // target.
  SetDIBits(screen, ddb, 0, kPatternHeight, pixels.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  return ddb;
}

HBITMAP MakePlainBitmap(int width, int height, COLORREF colour) {
  HDC screen = GetDC(nullptr);
  // Made to match the screen and not a memory context: a fresh memory context holds a monochrome
  // bitmap, and one made to match it would lose the colour.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all{0, 0, width, height};
  HBRUSH fill = CreateSolidBrush(colour);
  FillRect(dc, &all, fill);
  DeleteObject(fill);
  // The bitmap has to leave the context before it is handed on, since a bitmap still selected
  // cannot be used freely elsewhere.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bitmap;
}

void PutClipboardMetafile() {
  // Without a file name the metafile is kept in memory.
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  Rectangle(dc, 10, 10, 120, 90);
  HENHMETAFILE emf = CloseEnhMetaFile(dc);
  OpenClipboardOrFail();
  // Emptied first, so that the metafile is the one format put there and no earlier bitmap or text
  // is captured with it.
  win::EmptyOpenClipboard();
  // From here on the system owns the metafile, so it is not deleted here.
  SetClipboardData(CF_ENHMETAFILE, emf);
  CloseClipboard();
}

// What a window shows on the screen, as 0xRRGGBB top row first.
std::vector<DWORD> ScreenPixels(HWND window, int width, int height) {
  // Copies from the screen and not from the window, so whatever covers the window would be copied
  // too: the caller brings it in front and gives it time to paint.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, dib);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  BitBlt(dc, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
  // GDI may hold drawing calls back; the flush makes sure the copy is done before the bits are
  // read directly.
  GdiFlush();
  // Copied out while the bitmap lives, as its bits go with DeleteObject. Rows of 32-bit pixels
  // have no padding, so pixel (x, y) is at y * width + x.
  std::vector<DWORD> pixels(static_cast<const DWORD*>(bits),
                            static_cast<const DWORD*>(bits) + static_cast<std::size_t>(width) * height);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
  ReleaseDC(nullptr, screen);
  return pixels;
}

}  // namespace

// One list of three texts goes through all the steps, and the later ones build on what the earlier
// ones saved. The program is ended by Running's destructor.
MIRVANE_SCENARIO(text_editor_saves_in_place_and_asks_before_leaving) {
  DeleteSettingsKey();
  // Written before the program is started on the next line.
  WriteSetting("Option", "AutoPaste", "0");
  Running app(programPath);
  const HWND list = app.List(kIdLstClip);
  // The newest goes on top, so the list reads orange, sauce, apple and row 1 is "sauce".
  for (const char* text : {"apple", "sauce", "orange"}) CopyAndWait(list, text);

  Step("the preview text selects with the mouse and Ctrl+C copies the selection");
  ClickListBoxRow(list, 1);
  WaitForCaption(app, "ミルベイン-(2/3)");
  RECT memo{};
  GetWindowRect(app.Control(kIdMemo), &memo);
  // From left of the first letter to the middle of the text, on its first line.
  DragMouse(POINT{memo.left + 2, memo.top + 10}, POINT{memo.left + 200, memo.top + 10});
  SendKeys({VK_CONTROL, 'C'});
  WaitFor([&] { return ClipboardText() == "sauce"; }, 3000,
          "the selection on the clipboard, saw " + ClipboardText());
  Sleep(300);
  // The program's own copy may move the text to the top or leave it where it was; both orders pass
  // as long as there are still three entries.
  Check(ListBoxRows(list) == std::vector<std::string>{"sauce", "orange", "apple"} ||
            ListBoxRows(list) == std::vector<std::string>{"orange", "sauce", "apple"},
        "the list became " + Joined(ListBoxRows(list)));
  // Since either order is accepted, row 0 may be "sauce" or "orange". It is read once, and the
  // expectations that follow are built from it.
  ClickListBoxRow(list, 0);
  WaitForCaption(app, "ミルベイン-(1/3)");
  const std::string edited = ListBoxRow(list, 0);

  Step("F2 opens the editor on the selected text");
  SendKeys({VK_F2});
  WaitForEditMode(app, true);
  WaitForCaption(app, kEditing);
  Check(IsWindowVisible(app.Editor()), "the editor does not show");
  // A text has no pages to turn and nothing to cut out, so of these four buttons just the save
  // button is on.
  Check(!app.EditEnabled(kToEditPageBack) && !app.EditEnabled(kToEditPageNext) &&
            !app.EditEnabled(kToEditCapu) && app.EditEnabled(kToEditSave),
        "the edit tool bar's states for a text");

  Step("typed text saved with the save button replaces the entry and its line; edit mode stays");
  // Ctrl+End puts the caret behind the text, so that the letters are added and do not land in
  // front of it.
  SendKeys({VK_CONTROL, VK_END});
  Type("xy");
  WaitFor([&] { return WindowText(app.Editor()) == edited + "xy"; }, 3000,
          "the typed text in the editor, saw " + WindowText(app.Editor()));
  app.ClickEditButton(kToEditSave);
  WaitFor([&] { return ListBoxRow(list, 0) == edited + "xy"; }, 3000,
          "the entry replaced, saw " + Joined(ListBoxRows(list)));
  // Still 3 with the new text in row 0: the entry was replaced and not added a second time.
  Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == 3, "the list grew: " + Joined(ListBoxRows(list)));
  Check(app.InEditMode() && app.Caption() == kEditing, "edit mode ended on the save");

  Step("a copy from inside the editor is not captured");
  SendKeys({VK_CONTROL, 'A'});
  SendKeys({VK_CONTROL, 'C'});
  WaitFor([&] { return ClipboardText() == edited + "xy"; }, 3000,
          "the editor's copy, saw " + ClipboardText());
  // There is no event to wait for when nothing should happen, so a fixed pause gives a capture the
  // time to show up.
  Sleep(400);
  Check(SendMessageW(list, LB_GETCOUNT, 0, 0) == 3, "the copy was captured: " + Joined(ListBoxRows(list)));

  Step("Esc after a change asks; Cancel keeps the editor with the change");
  SendKeys({VK_CONTROL, VK_END});
  Type("z");
  SendKeys({VK_ESCAPE});
  HWND box = WaitForQuestion(app.Pid());
  PressMessageBoxButton(box, IDCANCEL);
  WaitFor([&] { return FindMessageBox(app.Pid()) == nullptr; }, 3000, "the question to close");
  // The "xy" is saved already and the "z" is not, so the editor has to show both.
  Check(app.InEditMode() && WindowText(app.Editor()) == edited + "xyz", "Cancel left the editor or its text");

  Step("No restores the text shown before the change and ends edit mode");
  SendKeys({VK_ESCAPE});
  box = WaitForQuestion(app.Pid());
  PressMessageBoxButton(box, IDNO);
  WaitForEditMode(app, false);
  // No goes back to the last saved state, which includes "xy", and not to the text from before the
  // editor was opened.
  WaitFor([&] { return WindowText(app.Control(kIdMemo)) == edited + "xy"; }, 3000,
          "the preview restored, saw " + WindowText(app.Control(kIdMemo)));
  Check(ListBoxRow(list, 0) == edited + "xy", "the entry became " + ListBoxRow(list, 0));
  Check(IsWindowVisible(list), "the list is hidden");

  Step("a double click on the preview text opens the editor; Esc without a change asks nothing");
  // Read anew, as the layout has changed to edit mode and back since the first reading.
  GetWindowRect(app.Control(kIdMemo), &memo);
  DoubleClickAt(POINT{memo.left + 30, memo.top + 30});
  WaitForEditMode(app, true);
  SendKeys({VK_ESCAPE});
  WaitForEditMode(app, false);
  // Looked for after edit mode has ended, the moment by which a question would have had to come.
  Check(FindMessageBox(app.Pid()) == nullptr, "a question came without a change");

  Step("E in the list opens the editor, Yes saves on leaving");
  // Row 2 is "apple" in both of the orders accepted above, and neither the save nor the No has
  // moved it.
  ClickListBoxRow(list, 2);
  WaitForCaption(app, "ミルベイン-(3/3)");
  const std::string third = ListBoxRow(list, 2);
  SendKeys({'E'});
  WaitForEditMode(app, true);
  SendKeys({VK_CONTROL, VK_END});
  Type("q");
  SendKeys({VK_ESCAPE});
  box = WaitForQuestion(app.Pid());
  PressMessageBoxButton(box, IDYES);
  WaitForEditMode(app, false);
  WaitFor([&] { return ListBoxRow(list, 2) == third + "q"; }, 3000,
          "the third entry saved, saw " + Joined(ListBoxRows(list)));
  // After saving on the way out the caption goes back to the bare name, with no position in it.
  WaitForCaption(app, "ミルベイン");

  Step("a new text starts empty and its save adds it at the top");
  // Posted, so the driver does not wait inside the command but watches for its effect.
  PostMessageW(app.main, WM_COMMAND, kMnuNewEdit, 0);
  WaitForEditMode(app, true);
  Check(WindowText(app.Editor()).empty(), "the new text starts with " + WindowText(app.Editor()));
  Type("new");
  app.ClickEditButton(kToEditSave);
  // A new text has no entry to replace, so this save raises the count from 3 to 4.
  WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) == 4 && ListBoxRow(list, 0) == "new"; }, 3000,
          "the new text at the top, saw " + Joined(ListBoxRows(list)));

  Step("the print button only tells that printing is not available");
  app.ClickEditButton(kToEditPrn);
  HWND message = nullptr;
  WaitFor(
      [&] {
        message = FindMessageBox(app.Pid());
        return message != nullptr;
      },
      5000, "the printing message");
  const std::string text = MessageBoxMessage(message);
  // The first sentence has to open the message, the second may stand at some later place in it.
  Check(text.find("このバージョンでは、印刷機能が使えません。") == 0 &&
            text.find("※ 次期バージョンからは、この機能がなくなります。") != std::string::npos,
        "the printing message reads " + text);
  PressMessageBoxButton(message, IDOK);
  WaitFor([&] { return FindMessageBox(app.Pid()) == nullptr; }, 3000, "the message to close");
  // No question comes here because the text was saved and has not been changed since.
  SendKeys({VK_ESCAPE});
  WaitForEditMode(app, false);
}

MIRVANE_SCENARIO(picture_viewer_pages_and_cuts_a_bitmap) {
  DeleteSettingsKey();
  WriteSetting("Option", "AutoPaste", "0");
  Running app(programPath);
  const HWND graphic = app.List(kIdLstGraphic);
  // Takes the count, runs the copy it is given and waits for exactly one more entry, so the three
  // pictures go in one after the other and their order is certain.
  const auto capture = [&](auto put) {
    const LRESULT before = SendMessageW(graphic, LB_GETCOUNT, 0, 0);
    put();
    WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == before + 1; }, 5000,
            "the picture's entry");
  };
  // Newest first: a plain bitmap, the metafile, the pattern.
  capture([] { PutClipboardBitmapHandle(MakePatternBitmap()); });
  capture([] { PutClipboardMetafile(); });
  capture([] { PutClipboardBitmapHandle(MakePlainBitmap(60, 40, RGB(200, 30, 30))); });

  Step("F2 on the first picture opens the viewer at its ends");
  app.ToGraphicTabByLeftKey();
  ClickListBoxRow(graphic, 0);
  WaitForCaption(app, "ミルベイン-(1/3)");
  SendKeys({VK_F2});
  WaitForEditMode(app, true);
  WaitForCaption(app, "ミルベイン-(1/3)");
  Check(!app.EditEnabled(kToEditPageBack) && app.EditEnabled(kToEditPageNext), "paging states at the first");
  // The reverse of the states for a text: a bitmap can be cut but there is nothing to save.
  Check(app.EditEnabled(kToEditCapu) && !app.EditEnabled(kToEditSave), "capture and save states on a bitmap");

  Step("Page Down reaches the metafile: no partial capture there");
  SendKeys({VK_NEXT});
  WaitForCaption(app, "ミルベイン-(2/3)");
  Check(!app.EditEnabled(kToEditCapu), "the capture button is enabled on a metafile");
  Check(app.EditEnabled(kToEditPageBack) && app.EditEnabled(kToEditPageNext), "paging states in the middle");

  Step("paging stops at the last and at the first picture");
  // Paged with the button here and with the keys elsewhere, so both ways are covered.
  app.ClickEditButton(kToEditPageNext);
  WaitForCaption(app, "ミルベイン-(3/3)");
  Check(app.EditEnabled(kToEditPageBack) && !app.EditEnabled(kToEditPageNext), "paging states at the last");
  SendKeys({VK_NEXT});
  // Nothing should change, so there is nothing to wait for: a pause, then the caption is compared.
  Sleep(300);
  Check(app.Caption() == "ミルベイン-(3/3)", "paged past the last: " + app.Caption());
  SendKeys({VK_PRIOR});
  WaitForCaption(app, "ミルベイン-(2/3)");
  SendKeys({VK_PRIOR});
  WaitForCaption(app, "ミルベイン-(1/3)");
  SendKeys({VK_PRIOR});
  Sleep(300);
  Check(app.Caption() == "ミルベイン-(1/3)", "paged past the first: " + app.Caption());

  Step("on the pattern, a drag from (120, 80) to (20, 30) opens the capture dialog");
  SendKeys({VK_NEXT});
  SendKeys({VK_NEXT});
  WaitForCaption(app, "ミルベイン-(3/3)");
  WaitFor([&] { return app.EditEnabled(kToEditCapu); }, 3000, "the capture button enabled on the pattern");
  app.ClickEditButton(kToEditCapu);
  // The button stays down as long as the capture is armed, so the drag waits for it; one that
  // started sooner would not select.
  WaitFor([&] { return SendMessageW(app.EditBar(), TB_ISBUTTONCHECKED, kToEditCapu, 0) != 0; }, 3000,
          "the capture button down");
  // Dragged from the lower right to the upper left, so the dialog has to sort the corners itself.
  POINT from{120, 80};
  POINT to{20, 30};
  // The points are counted from the corner of the image control and stand for the bitmap's own
  // pixels.
  ClientToScreen(app.Image(), &from);
  ClientToScreen(app.Image(), &to);
  DragMouse(from, to);
  const HWND dialog = WaitForTopWindow(L"TfrmCap", app.Pid(), 5000, "the capture dialog");
  const auto item = [&](int id) { return GetDlgItem(dialog, id); };
  Check(WindowText(dialog) == "キャプチャの選択", "the dialog's title is " + WindowText(dialog));
  const auto field = [&](int id) { return WindowText(item(id)); };
  // The smaller coordinates come out as the start and the larger as the end, against the direction
  // of the drag.
  Check(field(TfrmCap::edtStaX) == "20" && field(TfrmCap::edtStaY) == "30" &&
            field(TfrmCap::edtEndX) == "120" && field(TfrmCap::edtEndY) == "80",
        "the corners read " + field(TfrmCap::edtStaX) + "," + field(TfrmCap::edtStaY) + " " +
            field(TfrmCap::edtEndX) + "," + field(TfrmCap::edtEndY));
  // The size is the plain difference, 120 - 20 = 100 and 80 - 30 = 50, so the end corner's column
  // and row are not part of the cut.
  Check(field(TfrmCap::lblHaba) == "100" && field(TfrmCap::lblTaka) == "50",
        "the size reads " + field(TfrmCap::lblHaba) + "x" + field(TfrmCap::lblTaka));

  Step("Right three times in the start X box moves the corner and the width follows; Left three times back");
  SetForegroundWindow(dialog);
  RECT box{};
  GetWindowRect(item(TfrmCap::edtStaX), &box);
  // A click in the box gives it the keyboard; the wait after it makes sure that the keys go to the
  // dialog and not to the main window.
  ClickAt(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  WaitFor([&] { return GetForegroundWindow() == dialog; }, 3000, "the dialog in front");
  for (int i = 0; i < 3; ++i) SendKeys({VK_RIGHT});
  // Each press moves the start by one pixel while the end stays: 20 + 3 = 23, and 120 - 23 = 97.
  WaitFor([&] { return field(TfrmCap::edtStaX) == "23" && field(TfrmCap::lblHaba) == "97"; }, 3000,
          "start X 23 and width 97, saw " + field(TfrmCap::edtStaX) + " and " + field(TfrmCap::lblHaba));
  // Back to 20, because the pixel check at the end counts on the rectangle that starts at (20,
  // 30).
  for (int i = 0; i < 3; ++i) SendKeys({VK_LEFT});
  WaitFor([&] { return field(TfrmCap::edtStaX) == "20" && field(TfrmCap::lblHaba) == "100"; }, 3000,
          "start X back at 20");

  Step("はい adds the cut at the top as 部分キャプチャ, selects it and leaves edit mode");
  GetWindowRect(item(TfrmCap::ButYes), &box);
  ClickAt(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  WaitForEditMode(app, false);
  WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == 4; }, 3000, "four pictures");
  Check(ListBoxRow(graphic, 0).find("部分キャプチャ") != std::string::npos,
        "the top entry reads " + ListBoxRow(graphic, 0));
  // LB_GETSEL gives a positive number for a selected row, 0 for one that is not and -1 on an
  // error, hence > 0.
  Check(SendMessageW(graphic, LB_GETSEL, 0, 0) > 0, "the cut is not selected");
  WaitFor([&] { return StatusPanelText(app.Control(kIdSBar), 2) == "100×50"; }, 3000,
          "the cut shown, panel reads " + StatusPanelText(app.Control(kIdSBar), 2));

  Step("the cut, shown at its own size, holds exactly the pattern's pixels of the rectangle");
  WaitFor(
      [&] {
        // The control has to be exactly 100 by 50, so that one pixel on the screen is one pixel of
        // the cut; a scaled picture could not be compared.
        RECT r{};
        GetClientRect(app.Image(), &r);
        return IsWindowVisible(app.Image()) && r.right == 100 && r.bottom == 50;
      },
      3000, "the cut shown at its own size");
  // The pixels are read off the screen, so the window goes in front and gets half a second to
  // paint.
  SetForegroundWindow(app.main);
  Sleep(500);
  const int width = 100;
  const int height = 50;
  const std::vector<DWORD> pixels = ScreenPixels(app.Image(), width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The cut's corner is the pattern's (20, 30), so its first pixel has to be 0x145AAA.
      const COLORREF want = PatternPixel(x + 20, y + 30);
      // The mask drops the fourth byte of the pixel, which carries no colour.
      const DWORD got = pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
      const DWORD expected = static_cast<DWORD>(GetRValue(want)) << 16 |
                             static_cast<DWORD>(GetGValue(want)) << 8 | GetBValue(want);
      if (got != expected) {
        char values[64];
        std::snprintf(values, sizeof values, ": %06lX, not %06lX", static_cast<unsigned long>(got),
                      static_cast<unsigned long>(expected));
        Fail("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") differs from the pattern" +
             values);
      }
    }
  }
}

}  // namespace mirvane::e2e

namespace mirvane::e2e {

namespace {

// Asks the runner outside Wine to take a picture of a window: its place goes into NAME.ready in the
// program folder, and the runner answers with NAME.done once the picture is taken.
void SaveWindowShot(HWND window, const std::wstring& folder, const std::wstring& name) {
  // The place is read once, so the window has to stay where it is and uncovered until the function
  // returns.
  RECT r{};
  GetWindowRect(window, &r);
  // Written as width x height + left + top: a window of 480 by 420 at (20, 20) gives
  // "480x420+20+20". The folder has to end in a separator.
  WriteWholeFile(folder + name + L".ready", std::to_string(r.right - r.left) + "x" +
                                                std::to_string(r.bottom - r.top) + "+" +
                                                std::to_string(r.left) + "+" + std::to_string(r.top) + "\n");
  // Without a runner that answers, this ends in a failure after the time limit.
  WaitFor([&] { return FileExists(folder + name + L".done"); }, 20000, "the picture to be taken");
}

}  // namespace

// Not a test: leaves pictures of the editor, the picture viewer with a selection and the capture
// dialog, taken by a runner that answers SaveWindowShot's requests. Run by hand: tests/e2e/take-shots DPI.
MIRVANE_SCENARIO(shots_edit_mode) {
  DeleteSettingsKey();
  WriteSetting("Option", "AutoPaste", "0");
  Running app(programPath);
  const std::wstring folder = FolderOf(programPath);
  const HWND list = app.List(kIdLstClip);
  // Tabs within and at the start of lines and Japanese beside Latin letters, so the picture shows
  // how the editor lays them out.
  CopyAndWait(list, "一行目\tタブの後\r\n二行目 with Latin letters\r\n\t\tタブ二つ\r\n四行目");

  Step("the text editor");
  ClickListBoxRow(list, 0);
  SendKeys({VK_F2});
  WaitForEditMode(app, true);
  SendKeys({VK_CONTROL, VK_END});
  // The change is needed for the second picture: without it Esc would leave the editor and ask
  // nothing.
  Type("abc");
  Sleep(500);
  SaveWindowShot(app.main, folder, L"shot-editor");
  SendKeys({VK_ESCAPE});
  HWND box = WaitForQuestion(app.Pid());
  Sleep(300);
  SaveWindowShot(box, folder, L"shot-question");
  // No drops the typed letters and ends edit mode, which gives the list back for the next step.
  PressMessageBoxButton(box, IDNO);
  WaitForEditMode(app, false);

  Step("the picture viewer with a selection, and the capture dialog");
  const HWND graphic = app.List(kIdLstGraphic);
  PutClipboardBitmapHandle(MakePatternBitmap());
  WaitFor([&] { return SendMessageW(graphic, LB_GETCOUNT, 0, 0) == 1; }, 5000, "the picture's entry");
  SetFocus(list);
  ClickListBoxRow(list, 0);
  SendKeys({VK_LEFT});
  // Waits for the list itself to show, as the click that follows needs it on the screen.
  WaitFor([&] { return IsWindowVisible(graphic); }, 3000, "the graphic tab");
  ClickListBoxRow(graphic, 0);
  SendKeys({VK_F2});
  WaitForEditMode(app, true);
  app.ClickEditButton(kToEditCapu);
  // Selects 110 by 80 pixels, (40, 30) to (150, 110), within the 200 by 150 pattern.
  POINT from{150, 110};
  POINT to{40, 30};
  ClientToScreen(app.Image(), &from);
  ClientToScreen(app.Image(), &to);
  DragMouse(from, to);
  const HWND dialog = WaitForTopWindow(L"TfrmCap", app.Pid(), 5000, "the capture dialog");
  RECT main{};
  GetWindowRect(app.main, &main);
  // Moved to the right of the main window, so that neither covers the other in the pictures. The
  // two zeros are ignored because of SWP_NOSIZE, and SWP_NOACTIVATE leaves the active window as it
  // is.
  SetWindowPos(dialog, nullptr, main.right + 10, main.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Sleep(800);
  SaveWindowShot(app.main, folder, L"shot-viewer");
  SaveWindowShot(dialog, folder, L"shot-capture-dialog");
  // Closes the dialog without adding the cut. The helper made for message boxes is given this
  // dialog's own button id.
  PressMessageBoxButton(dialog, TfrmCap::ButNo);
  Sleep(300);
  SendKeys({VK_ESCAPE});
  WaitForEditMode(app, false);
}

}  // namespace mirvane::e2e
