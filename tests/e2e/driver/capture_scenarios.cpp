// Scenarios of clipboard capture, the history files and the settings left in the registry.
#include <vector>

#include "core/settings/settings.h"
#include "harness.h"
#include "platform/win32_clipboard.h"
#include "ui/handles.h"
#include "ui/text.h"

namespace mirvane::e2e {

namespace {

// What a list box shows of a text: its first 255 bytes.
std::string DisplayHead(const std::string& text) { return text.substr(0, 255); }

// Copies a text and waits until the history list shows it at the top.
void CopyAndWait(HWND list, std::string_view text) {
  // The wait compares the whole row with the text, so it suits texts short enough to be shown in
  // full. A text that is already at the top ends the wait at once and proves nothing about the new
  // copy.
  PutClipboardText(text);
  WaitFor([&] { return SendMessageW(list, LB_GETCOUNT, 0, 0) > 0 && ListBoxRow(list, 0) == text; }, 5000,
          "\"" + std::string(text) + "\" at the top of the text history, saw " + Joined(ListBoxRows(list)));
}

// A window of our own that another program's copy seems to come from.
class SourceWindow {
 public:
  explicit SourceWindow(std::string_view title) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MirvaneE2ESource";
    RegisterClassW(&wc);
    hwnd_ =
        CreateWindowExW(0, L"MirvaneE2ESource", win::Wide(title).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        300, 300, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // A copy without an owner is credited to the window in front, so this window must get there
    // before the copy is made.
    SetForegroundWindow(hwnd_);
  }
  ~SourceWindow() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_;
};

// A bitmap with a pattern no two pixels of which are alike along a row.
struct TestBitmap {
  // An odd width makes the row padding count: 37 pixels of 3 bytes are 111 bytes, stored as 112.
  int width = 37, height = 11;
  std::vector<unsigned char> rgb;  // top row first, r g b
  TestBitmap() {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // No value wraps around in a byte: x * 7 reaches 252, y * 23 reaches 230, and 255 - x * 3
        // goes down to 147.
        rgb.push_back(static_cast<unsigned char>(x * 7));
        rgb.push_back(static_cast<unsigned char>(y * 23));
        rgb.push_back(static_cast<unsigned char>(255 - x * 3));
      }
  }
};

void PutClipboardBitmap(const TestBitmap& bmp) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = bmp.width;
  // A negative height makes the rows run from the top, the order of bmp.rgb, so y needs no turning
  // below.
  bi.bmiHeader.biHeight = -bmp.height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Rows of a DIB are padded to a multiple of 4 bytes: (111 + 3) & ~3 = 112.
  const int stride = (bmp.width * 3 + 3) & ~3;
  for (int y = 0; y < bmp.height; ++y)
    for (int x = 0; x < bmp.width; ++x) {
      unsigned char* p = static_cast<unsigned char*>(bits) + y * stride + x * 3;
      const unsigned char* s = &bmp.rgb[(y * bmp.width + x) * 3];
      // A 24-bit DIB stores blue, green, red, so the first and third bytes change places.
      p[0] = s[2];
      p[1] = s[1];
      p[2] = s[0];
    }
  // The clipboard takes a device-dependent bitmap, as a paint program would give it.
  HBITMAP ddb = CreateCompatibleBitmap(screen, bmp.width, bmp.height);
  HDC src = CreateCompatibleDC(screen), dst = CreateCompatibleDC(screen);
  HGDIOBJ o1 = SelectObject(src, dib), o2 = SelectObject(dst, ddb);
  BitBlt(dst, 0, 0, bmp.width, bmp.height, src, 0, 0, SRCCOPY);
  // Both bitmaps must be out of their device contexts first: one is deleted below and the other is
  // handed to the clipboard.
  SelectObject(src, o1);
  SelectObject(dst, o2);
  DeleteDC(src);
  DeleteDC(dst);
  DeleteObject(dib);
  ReleaseDC(nullptr, screen);
  // Unlike the DIB, ddb is not deleted here, as its handle is passed on for the clipboard.
  PutClipboardBitmapHandle(ddb);
}

// Reads a BMP file's pixels as top-row-first r g b (24 and 32 bits per pixel).
std::vector<unsigned char> BmpPixels(const std::string& file, int& width, int& height) {
  // 54 bytes are the 14-byte file header and the 40-byte information header, which covers the
  // fixed offsets read below.
  Check(file.size() > 54 && file[0] == 'B' && file[1] == 'M', "the picture file is no BMP");
  auto u32 = [&](std::size_t at) {
    // Each byte goes through unsigned char first; a plain char of 0x80 or more would be widened as
    // a negative number and spoil the higher bytes.
    return static_cast<unsigned>(static_cast<unsigned char>(file[at])) |
           static_cast<unsigned>(static_cast<unsigned char>(file[at + 1])) << 8 |
           static_cast<unsigned>(static_cast<unsigned char>(file[at + 2])) << 16 |
           static_cast<unsigned>(static_cast<unsigned char>(file[at + 3])) << 24;
  };
  const unsigned offset = u32(10);
  width = static_cast<int>(u32(18));
  // The height is signed: below zero it says that the rows run from the top, otherwise they run
  // from the bottom.
  const int rawHeight = static_cast<int>(u32(22));
  height = rawHeight < 0 ? -rawHeight : rawHeight;
  const int bpp = static_cast<unsigned char>(file[28]) | static_cast<unsigned char>(file[29]) << 8;
  Check(bpp == 24 || bpp == 32, "unexpected bit depth " + std::to_string(bpp));
  const int bytes = bpp / 8;
  // For 37 pixels this gives 112 bytes at 24 bits and 148 at 32, where no padding is needed.
  const int stride = (width * bytes + 3) & ~3;
  // With this holding, the reads in the loop below stay inside the file.
  Check(file.size() >= offset + static_cast<std::size_t>(stride) * height, "the BMP pixel data is cut short");
  std::vector<unsigned char> rgb;
  for (int y = 0; y < height; ++y) {
    // For a height of 11 stored bottom up, the top row y = 0 is stored row 10.
    const int row = rawHeight < 0 ? y : height - 1 - y;
    for (int x = 0; x < width; ++x) {
      const std::size_t at =
          offset + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(x) * bytes;
      // The file holds blue, green, red; the result is turned to the order of TestBitmap. The
      // fourth byte of a 32-bit pixel is skipped.
      rgb.push_back(static_cast<unsigned char>(file[at + 2]));
      rgb.push_back(static_cast<unsigned char>(file[at + 1]));
      rgb.push_back(static_cast<unsigned char>(file[at]));
    }
  }
  return rgb;
}

// The list boxes, by the control identifiers the main window gives them.
constexpr int kLstClip = 104;
constexpr int kLstGraphic = 106;

using Running = RunningProgram;

std::wstring History(const std::wstring& folder, const wchar_t* name) { return folder + L"History\\" + name; }

// Every default, as the registry holds it after the first exit.
struct StoredDefault {
  const char* section;
  const char* name;
  const char* value;  // nullptr: depends on the machine
};
// Sections and names are looked up as spelt here, "Latalic" and "Postin" included. A name tidied
// up in the program alone would be reported as missing, and settings stored under the old name
// would no longer be found.
constexpr StoredDefault kDefaults[] = {
    {"Window", "WinTop", "0"},
    {"Window", "Inyo", "0"},
    {"Window", "Preview", "0"},
    {"HotKey", "Active", "ALT+A"},
    {"HotKey", "PopupR", "ALT+C"},
    {"HotKey", "PopupS", ""},
    {"Option", "ClipViewStop", "0"},
    {"Option", "AppIcon", "0"},
    {"Option", "AutoPaste", "1"},
    {"Option", "PasteMode", "0"},
    {"Option", "SaveText", "1"},
    {"Option", "SaveGraphic", "0"},
    {"Option", "AutoDir", ""},
    {"Option", "EditExText", nullptr},
    {"Option", "EditExGraphic", nullptr},
    {"Option", "MaxTCnt", "50"},
    {"Option", "MultiEnter", "1"},
    {"Option", "MultiLine", ""},
    {"Option", "Infu", ">"},
    {"Option", "InfuE", ""},
    {"Option", "SetCur", "0"},
    {"Option", "MaxGCnt", "30"},
    {"Option", "GraClip", "1"},
    {"Option", "JPG", "90"},
    {"Option", "MaxMCnt", "30"},
    {"Option", "MaxmnuLen", "40"},
    {"Option", "PopupDspMode", "0"},
    {"Option", "RireAdd", "1"},
    {"Option", "GetCusNo", "0"},
    {"Option", "GetCusFile", nullptr},
    {"Option", "GetUserFile1", ""},
    {"Option", "GetUserFile2", ""},
    {"Option", "GetUserFile3", ""},
    {"Option", "AutoFile", "AtCp"},
    {"Option", "AutoBmpex", "1"},
    {"Option", "OverFg", "1"},
    {"Option", "WordSkip", "0"},
    {"Option", "DropFold", "[DIR]"},
    {"Option", "DropFile", "[FILE]"},
    {"Option", "ActClick", "1"},
    {"Option", "ActDblClick", "0"},
    {"Option", "ExcludeApps", kDefaultExcludedApps},
    {"Font", "Name", "ＭＳ Ｐゴシック"},
    {"Font", "Size", "9"},
    {"Font", "Bold", "0"},
    {"Font", "Latalic", "0"},
    {"Postin", "HSpl", "180"},  // the first start gives the list a fair share of a window sized to its tabs
    {"Postin", "WinState", "0"},
};

}  // namespace

MIRVANE_SCENARIO(text_history_survives_restart) {
  DeleteSettingsKey();
  const std::wstring folder = programPath.substr(0, programPath.find_last_of(L'\\') + 1);

  Step("a text on the clipboard before the start is not captured");
  PutClipboardText("before the start");
  {
    Running app(programPath);
    // That nothing happens cannot be waited for, so the program gets half a second in which a
    // wrong capture would show.
    Sleep(500);
    Check(SendMessageW(app.List(kLstClip), LB_GETCOUNT, 0, 0) == 0,
          "the text history holds " + Joined(ListBoxRows(app.List(kLstClip))));

    Step("copy A, B, A: the repeated A moves to the top");
    CopyAndWait(app.List(kLstClip), "A");
    CopyAndWait(app.List(kLstClip), "B");
    CopyAndWait(app.List(kLstClip), "A");
    // The list runs A, then B A, then A B: the second copy of A moves its entry and adds none,
    // which is also why no third file may exist below.
    const auto lines = ListBoxRows(app.List(kLstClip));
    Check(lines == std::vector<std::string>{"A", "B"}, "the text history is " + Joined(lines));

    Step("the exit command writes the settings and the histories and ends the program");
    app.Exit();
  }
  // The files are numbered from the top of the list, so 001 is the newest text. They are read
  // after the exit, which writes them.
  Check(ReadWholeFile(History(folder, L"HsTxt001.dat")) == "A", "HsTxt001.dat does not hold A");
  Check(ReadWholeFile(History(folder, L"HsTxt002.dat")) == "B", "HsTxt002.dat does not hold B");
  Check(!FileExists(History(folder, L"HsTxt003.dat")), "HsTxt003.dat was written");
  // The exit must leave nothing in the Text folder, so whatever name is found there fails the
  // scenario.
  for (const std::wstring& name : ListFolder(folder + L"Text")) Fail("Text\\ holds " + win::Narrow(name));

  Step("the registry holds every default under its section");
  for (const StoredDefault& d : kDefaults) {
    std::string value;
    Check(ReadSetting(d.section, d.name, value), std::string("missing ") + d.section + "\\" + d.name);
    // A default that depends on the machine has no value here, and then its presence is all that
    // is checked.
    if (d.value) Check(value == d.value, std::string(d.section) + "\\" + d.name + " is \"" + value + "\"");
  }
  std::string cusFile;
  ReadSetting("Option", "GetCusFile", cusFile);
  Check(cusFile == win::Narrow(folder) + "Mirvane.txt",
        "GetCusFile is " + cusFile + ", expected " + win::Narrow(folder) + "Mirvane.txt");

  Step("start again, copy C, exit: the files are C, A, B");
  {
    Running app(programPath);
    const auto lines = ListBoxRows(app.List(kLstClip));
    Check(lines == std::vector<std::string>{"A", "B"}, "the text history came back as " + Joined(lines));
    CopyAndWait(app.List(kLstClip), "C");
    app.Exit();
  }
  // The new text takes 001 and the two older ones each move down by one number.
  Check(ReadWholeFile(History(folder, L"HsTxt001.dat")) == "C", "HsTxt001.dat does not hold C");
  Check(ReadWholeFile(History(folder, L"HsTxt002.dat")) == "A", "HsTxt002.dat does not hold A");
  Check(ReadWholeFile(History(folder, L"HsTxt003.dat")) == "B", "HsTxt003.dat does not hold B");
}

// Run from a folder whose name code page 932 cannot spell (run-scenario names it so).
MIRVANE_SCENARIO(history_survives_restart_in_a_folder_outside_code_page_932) {
  DeleteSettingsKey();
  const std::wstring folder = FolderOf(programPath);
  // The name must not survive the way to code page 932 and back. If it did, the folder would be an
  // ordinary one and the scenario would prove nothing.
  Check(win::Wide(win::Narrow(folder)) != folder,
        "the program folder " + win::Narrow(folder) + " is spelt in code page 932 after all");

  Step("start: the standard custom text file beside the program is found, no message");
  {
    Running app(programPath);
    Check(FindMessageBox(app.Pid()) == nullptr, "a message box is open");
    CopyAndWait(app.List(kLstClip), "A");
    CopyAndWait(app.List(kLstClip), "B");
    Step("exit: the histories are written into the folder");
    app.Exit();
  }
  Check(ReadWholeFile(History(folder, L"HsTxt001.dat")) == "B", "HsTxt001.dat does not hold B");
  Check(ReadWholeFile(History(folder, L"HsTxt002.dat")) == "A", "HsTxt002.dat does not hold A");
  std::string cusFile;
  ReadSetting("Option", "GetCusFile", cusFile);
  // In an ordinary folder the stored value is the full path. Code page 932 cannot spell this
  // folder, so the bare file name is expected.
  Check(cusFile == "Mirvane.txt", "GetCusFile is " + cusFile);

  Step("start again: the history came back; copy C and exit");
  {
    Running app(programPath);
    const auto lines = ListBoxRows(app.List(kLstClip));
    Check(lines == std::vector<std::string>{"B", "A"}, "the text history came back as " + Joined(lines));
    CopyAndWait(app.List(kLstClip), "C");
    app.Exit();
  }
  Check(ReadWholeFile(History(folder, L"HsTxt001.dat")) == "C", "HsTxt001.dat does not hold C");
  Check(ReadWholeFile(History(folder, L"HsTxt003.dat")) == "A", "HsTxt003.dat does not hold A");
}

MIRVANE_SCENARIO(bad_counts_and_unloadable_files_keep_the_history) {
  DeleteSettingsKey();
  const std::wstring folder = FolderOf(programPath);
  // The program has not run yet, so the folder may not exist, and the files below need it.
  CreateDirectoryW((folder + L"History").c_str(), nullptr);
  WriteWholeFile(History(folder, L"HsTxt001.dat"), "first");
  WriteWholeFile(History(folder, L"HsTxt002.dat"), "second");
  WriteWholeFile(History(folder, L"HsGrh.dat"), "001,ビットマップ,\"cut short\"\r\n");
  // The length is given because the bytes contain zeros, at the first of which a plain literal
  // would end. The picture stops right after the 14-byte file header.
  const std::string truncated("BM\x46\0\0\0\0\0\0\0\x36\0\0\0", 14);
  WriteWholeFile(History(folder, L"HsGrh001.bmp"), truncated);
  WriteSetting("Option", "SaveGraphic", "1");
  WriteSetting("Option", "MaxTCnt", "-5");
  // The highest value of a 32-bit int: a limit that adds even 1 to it would overflow.
  WriteSetting("Option", "MaxGCnt", "2147483647");

  Step("a count below 1 reads as the default: the history loads whole and is kept at exit");
  {
    Running app(programPath);
    Step("the start says once that a file was set aside");
    const HWND box = WaitForTopWindow(L"#32770", app.Pid(), 5000, "the message about the file set aside");
    Check(MessageBoxMessage(box) ==
              "読み込めない履歴ファイルが1個あったため、History\\unreadable に移しました。",
          "the message reads: " + MessageBoxMessage(box));
    PressMessageBoxButton(box, IDOK);
    // The message must be gone before the scenario goes on to the list and the exit.
    WaitFor([&] { return !IsWindow(box); }, 5000, "the message to close");
    const auto lines = ListBoxRows(app.List(kLstClip));
    // Had -5 been taken as a limit, the two texts would have been dropped here and their files
    // lost at the exit.
    Check(lines == std::vector<std::string>{"first", "second"}, "the text history is " + Joined(lines));
    app.Exit();
  }
  Check(ReadWholeFile(History(folder, L"HsTxt001.dat")) == "first", "HsTxt001.dat does not hold first");
  Check(ReadWholeFile(History(folder, L"HsTxt002.dat")) == "second", "HsTxt002.dat does not hold second");
  std::string maxTCnt;
  ReadSetting("Option", "MaxTCnt", maxTCnt);
  // The exit stores the count that was used, so the bad value is gone from the registry as well.
  Check(maxTCnt == "50", "MaxTCnt was saved as " + maxTCnt);

  Step("the picture the readers refuse is set aside, not deleted");
  Check(!FileExists(History(folder, L"HsGrh001.bmp")), "HsGrh001.bmp is still in History");
  // The picture is compared byte for byte, since setting it aside must not change it.
  Check(ReadWholeFile(History(folder, L"unreadable\\HsGrh001.bmp")) == truncated,
        "History\\unreadable\\HsGrh001.bmp does not hold the picture");

  Step("the highest counts: the history loads, a copy is taken, the exit saves");
  WriteSetting("Option", "MaxTCnt", "2147483647");
  {
    Running app(programPath);
    Sleep(300);
    Check(FindMessageBox(app.Pid()) == nullptr, "a message shows at a start with nothing set aside");
    const auto lines = ListBoxRows(app.List(kLstClip));
    Check(lines == std::vector<std::string>{"first", "second"}, "the text history is " + Joined(lines));
    CopyAndWait(app.List(kLstClip), "third");
    app.Exit();
  }
  Check(ReadWholeFile(History(folder, L"HsTxt001.dat")) == "third", "HsTxt001.dat does not hold third");
  // The list is third, first, second, so "second" has moved from 002 to 003 and nothing was cut
  // off.
  Check(ReadWholeFile(History(folder, L"HsTxt003.dat")) == "second", "HsTxt003.dat does not hold second");
}

namespace {
// A 1 x 1 bitmap of one colour, as a BMP file.
std::string TinyBmp(unsigned char r, unsigned char g, unsigned char b) {
  // The pieces add up to 58 bytes: 14 of file header, 24 + 16 of information header and 4 of pixel
  // data. Lengths are given because the zeros inside would end a plain literal.
  std::string bmp("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0", 14);
  bmp += std::string("\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0\x04\0\0\0", 24);
  bmp += std::string(16, '\0');
  // The one pixel takes 3 bytes, blue first, and a zero pads the row to 4.
  bmp += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), '\0'};
  return bmp;
}
}  // namespace

// A folder as a killed save, a lost index and a backup program leave it: nothing in it is lost.
MIRVANE_SCENARIO(damaged_and_held_history_folder_loses_nothing) {
  DeleteSettingsKey();
  WriteSetting("Option", "SaveGraphic", "1");
  const std::wstring folder = FolderOf(programPath);
  CreateDirectoryW((folder + L"History").c_str(), nullptr);
  WriteWholeFile(History(folder, L"HsTxt001.dat"), "one");
  WriteWholeFile(History(folder, L"HsTxt002.dat"), "held");
  WriteWholeFile(History(folder, L"HsTxt003.dat"), "three");
  WriteWholeFile(History(folder, L"HsTxt012.dat.208-18-0.tmp"), "what a killed save left");
  const std::string red = TinyBmp(255, 0, 0), blue = TinyBmp(0, 0, 255);
  WriteWholeFile(History(folder, L"HsGrh001.bmp"), red);
  WriteWholeFile(History(folder, L"HsGrh002.bmp"), blue);  // and no HsGrh.dat

  {
    Step("another program holds HsTxt002.dat without sharing through the start and the exit");
    // A share mode of 0 makes other attempts to open the file fail while the handle lives. It is
    // declared before the program and so destroyed after it, which keeps the file held through the
    // exit and its saving.
    win::UniqueFile held(CreateFileW(History(folder, L"HsTxt002.dat").c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    Check(held.get() != INVALID_HANDLE_VALUE && held.get() != nullptr, "could not hold HsTxt002.dat");
    Running app(programPath);
    Step("the start says once which file it could not read");
    const HWND box = WaitForTopWindow(L"#32770", app.Pid(), 5000, "the message about the held file");
    const std::string message = MessageBoxMessage(box);
    // rfind from position 0 tests that the message starts with this sentence; the path of the file
    // is looked for anywhere in it.
    Check(message.rfind("次の履歴ファイルは、ほかのプログラムが使用中などの理由で読み込めませんでした。",
                        0) == 0 &&
              message.find("\\History\\HsTxt002.dat") != std::string::npos,
          "the message reads: " + message);
    PressMessageBoxButton(box, IDOK);
    WaitFor([&] { return !IsWindow(box); }, 5000, "the message to close");
    auto lines = ListBoxRows(app.List(kLstClip));
    // The held text is left out of the list, but its number 002 stays taken on the disk.
    Check(lines == std::vector<std::string>{"one", "three"}, "the text history is " + Joined(lines));
    Step("the pictures without an index come back untitled");
    lines = ListBoxRows(app.List(kLstGraphic));
    Check(lines == std::vector<std::string>{"不明なグラフィック", "不明なグラフィック"},
          "the graphic history is " + Joined(lines));
    CopyAndWait(app.List(kLstClip), "new");
    app.Exit();
  }
  Step("after the exit: the held file, both pictures and every text are on disk");
  // The list at the exit is new, one, three. "new" takes 001, the held file keeps 002, so "one"
  // goes to 003 and "three" to 004. Numbering straight through would have aimed "one" at the held
  // file.
  Check(ReadWholeFile(History(folder, L"HsTxt002.dat")) == "held", "HsTxt002.dat was replaced");
  Check(ReadWholeFile(History(folder, L"HsTxt001.dat")) == "new", "HsTxt001.dat does not hold new");
  Check(ReadWholeFile(History(folder, L"HsTxt003.dat")) == "one", "HsTxt003.dat does not hold one");
  Check(ReadWholeFile(History(folder, L"HsTxt004.dat")) == "three", "HsTxt004.dat does not hold three");
  Check(ReadWholeFile(History(folder, L"HsGrh001.bmp")) == red, "HsGrh001.bmp is not the red picture");
  Check(ReadWholeFile(History(folder, L"HsGrh002.bmp")) == blue, "HsGrh002.bmp is not the blue picture");
  // The exit writes a fresh index with the titles the entries were shown under, so the next start
  // finds both pictures listed.
  Check(ReadWholeFile(History(folder, L"HsGrh.dat")) ==
            "001,ビットマップ,\"不明なグラフィック\"\r\n002,ビットマップ,\"不明なグラフィック\"\r\n",
        "the index reads " + ReadWholeFile(History(folder, L"HsGrh.dat")));
  Check(!FileExists(History(folder, L"HsTxt012.dat.208-18-0.tmp")),
        "the killed save's temporary file is left");

  Step("let go, the file comes back at its place at the next start");
  {
    Running app(programPath);
    Sleep(300);
    Check(FindMessageBox(app.Pid()) == nullptr, "a message shows at a start with nothing left out");
    const auto lines = ListBoxRows(app.List(kLstClip));
    // The files are now read in the order of their numbers, so "held" comes second, where its
    // number puts it.
    Check(lines == std::vector<std::string>{"new", "held", "one", "three"},
          "the text history is " + Joined(lines));
    app.Exit();
  }
}

MIRVANE_SCENARIO(bitmap_history_is_saved) {
  DeleteSettingsKey();
  WriteSetting("Option", "SaveGraphic", "1");
  const std::wstring folder = programPath.substr(0, programPath.find_last_of(L'\\') + 1);
  const TestBitmap bitmap;
  {
    Running app(programPath);
    Step("copy a bitmap from a window titled コピー元の窓");
    SourceWindow source("コピー元の窓");
    // The entry takes its title from the window in front at the copy, so copying before the window
    // is there could give another title.
    WaitFor([&] { return GetForegroundWindow() == source.hwnd(); }, 5000, "the source window in front");
    PutClipboardBitmap(bitmap);
    WaitFor([&] { return SendMessageW(app.List(kLstGraphic), LB_GETCOUNT, 0, 0) == 1; }, 5000,
            "one entry in the graphic history");
    Check(ListBoxRow(app.List(kLstGraphic), 0) == "コピー元の窓",
          "the graphic entry is titled " + ListBoxRow(app.List(kLstGraphic), 0));
    app.Exit();
  }
  Step("the index and the picture file");
  const std::string index = ReadWholeFile(History(folder, L"HsGrh.dat"));
  Check(index == "001,ビットマップ,\"コピー元の窓\"\r\n", "HsGrh.dat holds: " + index);
  int width = 0, height = 0;
  // BmpPixels also sets width and height, and gives the rows from the top whichever way the file
  // stores them.
  const auto pixels = BmpPixels(ReadWholeFile(History(folder, L"HsGrh001.bmp")), width, height);
  Check(width == bitmap.width && height == bitmap.height,
        "the picture is " + std::to_string(width) + "x" + std::to_string(height));
  // The match is exact, which needs a screen of at least 24 bits per pixel: the copied bitmap is
  // made in the screen's format, and fewer bits would round the colours.
  Check(pixels == bitmap.rgb, "the saved pixels differ from the copied ones");
}

namespace {
// A clipboard viewer of our own, joined before the program so that it comes after it in the chain.
class ChainWatcher {
 public:
  ChainWatcher() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ChainWatcher::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MirvaneE2EViewer";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, L"MirvaneE2EViewer", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    // Proc finds its object through this pointer, so it must be set before the window joins the
    // chain; until then messages go to DefWindowProcW.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    next_ = SetClipboardViewer(hwnd_);
    // Joining the chain makes Windows send the new viewer a first WM_DRAWCLIPBOARD. It is taken in
    // here and the count then cleared, so that Changes counts later changes alone.
    Pump();
    changes_ = 0;
  }
  ~ChainWatcher() {
    // The window leaves the chain while it still exists, so that the viewer before it is linked to
    // next_ and not to a dead window.
    ChangeClipboardChain(hwnd_, next_);
    DestroyWindow(hwnd_);
  }
  int Changes() {
    // Messages sent by other programs reach the window while this thread looks at its queue.
    // Without pumping, the count would stand still however often the clipboard changed.
    Pump();
    return changes_;
  }

 private:
  static void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<ChainWatcher*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self && m == WM_DRAWCLIPBOARD) {
      ++self->changes_;
      // Each viewer has to pass the message on, or those behind it hear nothing of the change.
      if (self->next_) SendMessageW(self->next_, m, w, l);
      return 0;
    }
    if (self && m == WM_CHANGECBCHAIN) {
      // w is the window that leaves and l the one behind it. If the leaver is our neighbour, we
      // link past it; otherwise the news goes on down the chain.
      if (reinterpret_cast<HWND>(w) == self->next_) {
        self->next_ = reinterpret_cast<HWND>(l);
      } else if (self->next_) {
        SendMessageW(self->next_, m, w, l);
      }
      return 0;
    }
    return DefWindowProcW(h, m, w, l);
  }
  HWND hwnd_ = nullptr;
  HWND next_ = nullptr;
  int changes_ = 0;
};
}  // namespace

MIRVANE_SCENARIO(paused_and_private_changes_are_not_captured) {
  DeleteSettingsKey();
  WriteSetting("Option", "ClipViewStop", "1");
  // A new viewer joins at the front, so the program, started later, gets each change first and
  // must pass it on to this one.
  ChainWatcher watcher;
  {
    Running app(programPath);
    Step("monitoring paused: nothing is captured, the next viewer still hears of the change");
    const int before = watcher.Changes();
    PutClipboardText("while paused");
    // This shows that the change went through the program, so the empty list below is the work of
    // the pause and not of a message that never came.
    WaitFor([&] { return watcher.Changes() > before; }, 5000, "the next viewer to see the change");
    Sleep(300);
    Check(SendMessageW(app.List(kLstClip), LB_GETCOUNT, 0, 0) == 0,
          "captured while paused: " + Joined(ListBoxRows(app.List(kLstClip))));
    app.Exit();
  }
  // Written after the exit, because the exit stores the program's own settings and would put the
  // old value back.
  WriteSetting("Option", "ClipViewStop", "0");
  {
    Running app(programPath);
    Step("a text marked private is not captured");
    const UINT exclude = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
    OpenClipboardOrFail();
    // The marker travels with the content, as a password manager puts it.
    win::EmptyOpenClipboard();
    const wchar_t secret[] = L"secret";
    // sizeof counts the closing zero too, which CF_UNICODETEXT needs: 7 characters of 2 bytes make
    // 14.
    HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, sizeof secret);
    memcpy(GlobalLock(text), secret, sizeof secret);
    GlobalUnlock(text);
    SetClipboardData(CF_UNICODETEXT, text);
    // The one byte is left unset, as the presence of the format has to be enough.
    SetClipboardData(exclude, GlobalAlloc(GMEM_MOVEABLE, 1));
    CloseClipboard();
    Sleep(300);
    // An ordinary copy that arrives shows that monitoring is running, so the private text was left
    // out on purpose.
    CopyAndWait(app.List(kLstClip), "public");

    Step("a history block of anything but a whole DWORD of 1 keeps the text out too");
    const UINT history = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory");
    // The first block holds a 1 but is 2 bytes long, too short for a DWORD; the second has the
    // full 4 bytes but holds 2.
    for (const std::string& block : {std::string("\x01\0", 2), std::string("\x02\0\0\0", 4)}) {
      OpenClipboardOrFail();
      win::EmptyOpenClipboard();
      HGLOBAL marked = GlobalAlloc(GMEM_MOVEABLE, sizeof secret);
      memcpy(GlobalLock(marked), secret, sizeof secret);
      GlobalUnlock(marked);
      SetClipboardData(CF_UNICODETEXT, marked);
      HGLOBAL value = GlobalAlloc(GMEM_MOVEABLE, block.size());
      memcpy(GlobalLock(value), block.data(), block.size());
      GlobalUnlock(value);
      SetClipboardData(history, value);
      CloseClipboard();
      Sleep(300);
    }
    CopyAndWait(app.List(kLstClip), "public again");
    const auto lines = ListBoxRows(app.List(kLstClip));
    // Exactly two rows: neither the private text nor either of the two marked ones got in between.
    Check(lines == std::vector<std::string>{"public again", "public"},
          "the text history is " + Joined(lines));
    app.Exit();
  }
}

// A program on the exclusion list (this driver, named as a path in any case) copies: nothing
// of it is kept, in the list or on disk; a copy with no owner, from the window in front, is.
MIRVANE_SCENARIO(copies_of_excluded_programs_are_never_kept) {
  DeleteSettingsKey();
  // The entry for this driver has a folder, capitals and a blank around it, and an empty entry
  // follows the last semicolon; it must still match the running driver.
  WriteSetting("Option", "ExcludeApps", "KeePass.exe; C:\\tools\\MIRVANE_E2E.EXE ;");
  // A message-only window is enough to own the clipboard, and through it the copy can be traced to
  // this driver's process.
  const HWND owner =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  {
    Running app(programPath);
    // With the program itself in front, the owner window is what ties the copy to the driver. A
    // check that went by the front window alone would keep the text and fail.
    SetForegroundWindow(app.main);
    Step("a copy owned by a program on the list is not kept");
    PutClipboardWideText(L"\u79D8\u5BC6\u306E\u30D1\u30B9\u30EF\u30FC\u30C9", owner);  // 秘密のパスワード
    Sleep(500);
    Check(SendMessageW(app.List(kLstClip), LB_GETCOUNT, 0, 0) == 0,
          "kept from an excluded program: " + Joined(ListBoxRows(app.List(kLstClip))));
    Step("a copy from the program in front, not on the list, is kept");
    CopyAndWait(app.List(kLstClip), "public");

    Step("the window menu opens the list's dialog; a name typed with Enter and OK joins the list");
    // Posted, not sent: SendMessageW would return only when the command has been handled, which
    // could hold the driver up for as long as the dialog is open.
    PostMessageW(app.main, WM_SYSCOMMAND, 0x1030, 0);
    const HWND dialog = WaitForTopWindow(L"TfrmExclude", app.Pid(), 5000, "the exclusion dialog");
    const HWND field = GetDlgItem(dialog, 704);  // cboNew
    SetWindowTextW(field, L"C:\\Apps\\Vault.exe");
    SetForegroundWindow(dialog);
    Sleep(200);
    SendKeys({VK_MENU, 'N'});  // the field's label: "追加するプログラム(&N)"
    Sleep(200);
    SendKeys({VK_RETURN});
    // Two entries come from the setting and the third is the typed one. Enter in the filled field
    // must add it and leave the dialog open.
    WaitFor([&] { return SendMessageW(GetDlgItem(dialog, 702), LB_GETCOUNT, 0, 0) == 3; }, 3000,
            "Vault.exe in the dialog's list");
    SendKeys({VK_RETURN});  // OK, the default button
    WaitFor([&] { return !IsWindowVisible(dialog); }, 5000, "the dialog to close");
    app.Exit();
  }
  Step("nothing of the excluded copy is on disk");
  const std::wstring history = FolderOf(programPath) + L"History\\";
  // The program has exited by now, so what it saves at the end is searched as well.
  for (const std::wstring& name : ListFolder(history)) {
    const std::string bytes = ReadWholeFile(history + name);
    // The bytes are "秘密", the first two characters of the copied text, in Shift-JIS.
    Check(bytes.find("\x94\xE9\x96\xA7") == std::string::npos, "the secret is in " + win::Narrow(name));
  }
  std::string stored;
  ReadSetting("Option", "ExcludeApps", stored);
  // The driver's path is cut to the file name with its capitals kept, the blanks and the empty
  // entry are gone, and the path typed in the dialog is stored as its name too.
  Check(stored == "KeePass.exe;MIRVANE_E2E.EXE;Vault.exe", "the stored list became " + stored);
}

}  // namespace mirvane::e2e

namespace mirvane::e2e {

// Not a test: prints how long a 10 MB text takes from the clipboard change to
// the top of the text history (the 10 ms timer included). Run by hand:
//   run-scenario mirvane_e2e.exe Mirvane.exe WORKDIR bench_capture
MIRVANE_SCENARIO(bench_capture) {
  DeleteSettingsKey();
  Running app(programPath);
  std::string big(10 * 1024 * 1024, 'x');
  // A line break every 64 bytes, beginning with the first byte, makes 163840 breaks, so the text
  // is long in lines as well as in bytes.
  for (std::size_t i = 0; i < big.size(); i += 64) big[i] = '\n';
  for (int round = 0; round < 5; ++round) {
    // Each round has its own letter, from 'a' to 'e'. The same text again would already be at the
    // top, and the loop below would end at once.
    big[1] = static_cast<char>('a' + round);
    const std::string head = DisplayHead(big);
    LARGE_INTEGER freq, before, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&before);
    PutClipboardText(big);
    QueryPerformanceCounter(&t0);
    // Polled closely: the harness's 50 ms waits would blur the figure.
    for (;;) {
      // The time is taken before the row is read, so the last reading of the list is not part of
      // the figure.
      QueryPerformanceCounter(&t1);
      // Eight bytes are enough, because the letter that changes from round to round is the second
      // one.
      if (ListBoxRow(app.List(kLstClip), 0).substr(0, 8) == head.substr(0, 8)) break;
      // The division is in whole seconds, so the wait is given up once 31 of them have passed.
      if ((t1.QuadPart - t0.QuadPart) / freq.QuadPart > 30) Fail("the 10 MB text did not reach the list");
      Sleep(1);
    }
    // The program hears of the change while the copying program closes the
    // clipboard, so the timer runs partly inside the first figure.
    Log("capture of a 10 MB text: clipboard closed to list " +
        std::to_string((t1.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart) + " ms; copy started to list " +
        std::to_string((t1.QuadPart - before.QuadPart) * 1000.0 / freq.QuadPart) + " ms");
  }
  app.Exit();
}

}  // namespace mirvane::e2e
