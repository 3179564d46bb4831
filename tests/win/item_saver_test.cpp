// The save dialog, the overwrite question and the series through the Win32 side, and metafiles drawn for
// JPEG.
#include "app/item_saver.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/continuous_save.h"
#include "core/pictures/picture_save.h"
#include "dialogs/save_file_dialog.h"
#include "platform/gdi_metafile_renderer.h"
#include "platform/metafile_gdi.h"
#include "platform/win32_file_system.h"
#include "ui/text.h"

namespace mirvane::win {
namespace {

// The tests open real save dialogs and message boxes, which block the caller until they close. A
// DialogScript created just before the call therefore works from a timer: it finds each new dialog
// of the thread and passes it to the next handler, usually one built by TypeName or Answer. The
// script's scope ends right after the call, where its destructor checks that every expected dialog
// appeared. Saved files go to a TempFolder and are read back to judge the result, while the
// metafile test needs no dialog and inspects pixels.
constexpr int kFileNameEdit = 0x480;   // edt1 of the older common dialog template
constexpr int kFileNameCombo = 0x47C;  // cmb13, the file name box of the newer one
constexpr int kFilterCombo = 0x470;    // cmb1
constexpr int kMessageText = 0xFFFF;   // the message box's text
constexpr int kMessageIcon = 0x440;    // the message box's icon

// A throwaway folder under the temporary folder, removed with its files.
class TempFolder {
 public:
  TempFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The temporary path already ends in a backslash. Process id and counter keep folders apart
    // between parallel runs and between tests: the first one of process 1234 ends in
    // mirvane-save-1234-1.
    wide_ = std::wstring(temp) + L"mirvane-save-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++count_);
    CreateDirectoryW(wide_.c_str(), nullptr);
    path = Narrow(wide_);
  }
  ~TempFolder() {
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((wide_ + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        // The search also returns the entries "." and "..", for which DeleteFileW simply fails.
        DeleteFileW((wide_ + L"\\" + data.cFileName).c_str());
      } while (FindNextFileW(find, &data));
      // The search handle has to be closed first, as an open one keeps the folder from being
      // removed.
      FindClose(find);
    }
    RemoveDirectoryW(wide_.c_str());
  }
  std::string File(const std::string& name) const { return path + "\\" + name; }

  std::string path;

 private:
  std::wstring wide_;
  static inline int count_ = 0;
};

BOOL CALLBACK FindVisibleDialog(HWND h, LPARAM found) {
  wchar_t cls[16]{};
  GetClassNameW(h, cls, 16);
  // #32770 is the window class Windows gives to dialogs and message boxes alike. TRUE continues
  // the enumeration, FALSE ends it at the first match.
  if (std::wstring(cls) != L"#32770" || !IsWindowVisible(h)) return TRUE;
  *reinterpret_cast<HWND*>(found) = h;
  return FALSE;
}

// The visible dialog or message box of this thread.
HWND ThreadDialog() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindVisibleDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring TextOf(HWND h) {
  wchar_t text[1024]{};
  GetWindowTextW(h, text, 1024);
  return text;
}

// Posted rather than sent, so the handler and its timer tick return before the dialog acts on the
// button and perhaps opens the next box.
void Press(HWND dialog, int id) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

using Handler = std::function<void(HWND)>;

// Handles the dialogs and message boxes this thread opens, one handler each in turn, from
// a timer that runs inside their modal loops. A dialog still open once the handlers are
// used up is cancelled and fails the test, so a test never hangs on one.
class DialogScript {
 public:
  explicit DialogScript(std::vector<Handler> handlers) : handlers_(std::move(handlers)) {
    // A timer callback without a window gets no user pointer, so it finds the script through this
    // static. Only one script can therefore be active at a time.
    current_ = this;
    timer_ = SetTimer(nullptr, 0, 50, &DialogScript::Tick);
  }
  DialogScript(const DialogScript&) = delete;
  DialogScript& operator=(const DialogScript&) = delete;
  ~DialogScript() {
    KillTimer(nullptr, timer_);
    current_ = nullptr;
    // Catches a dialog that was expected but did not open, such as a missing overwrite question.
    EXPECT_EQ(next_, handlers_.size()) << "fewer dialogs opened than expected";
  }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    DialogScript* self = current_;
    if (!self) return;
    const HWND dialog = ThreadDialog();
    // A dialog stays visible for some ticks after its handler ran; comparing with the last one
    // keeps it from using up the next handler.
    if (!dialog || dialog == self->last_) return;
    if (self->next_ < self->handlers_.size()) {
      // The dialog is noted and the index advanced before the handler body runs, so a tick
      // arriving inside the handler does not start it again.
      self->last_ = dialog;
      self->handlers_[self->next_++](dialog);
    } else if (++self->idle_ == 40) {
      ADD_FAILURE() << "a dialog was left open";
      Press(dialog, IDCANCEL);
    }
  }

  static inline DialogScript* current_ = nullptr;
  std::vector<Handler> handlers_;
  std::size_t next_ = 0;
  HWND last_ = nullptr;
  int idle_ = 0;
  UINT_PTR timer_ = 0;
};

// Types a name into the save dialog and presses Save.
Handler TypeName(const std::wstring& name) {
  return [name](HWND dialog) {
    // The box with the newer template's id is used if the dialog has it, otherwise the older edit
    // field.
    SetDlgItemTextW(dialog, GetDlgItem(dialog, kFileNameCombo) ? kFileNameCombo : kFileNameEdit,
                    name.c_str());
    Press(dialog, IDOK);
  };
}

// Answers a message box after checking its text, icon and buttons.
Handler Answer(const std::string& text, UINT icon, int button) {
  return [text, icon, button](HWND box) {
    EXPECT_EQ(TextOf(GetDlgItem(box, kMessageText)), Wide(text));
    const HICON shown = reinterpret_cast<HICON>(SendDlgItemMessageW(box, kMessageIcon, STM_GETICON, 0, 0));
    // With any other icon value just the text is compared. The warning must offer Yes and No
    // without Cancel.
    if (icon == MB_ICONWARNING) {
      EXPECT_EQ(shown, LoadIconW(nullptr, IDI_WARNING));
      EXPECT_NE(GetDlgItem(box, IDYES), nullptr);
      EXPECT_NE(GetDlgItem(box, IDNO), nullptr);
      EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
    }
    Press(box, button);
  };
}

std::string Content(const std::string& path) { return Win32FileSystem().ReadAll(path); }

TEST(SaveFileDialogTest, ShowsTheSetupAndGivesTheChosenNameAndFilterEntry) {
  TempFolder dir;
  SaveDialogState state;
  // Filter indexes count from 1 and the combo box from 0, so the remembered 6 must show up as
  // selection 5, the JPG entry.
  state.Chosen(6);
  SaveDialogRequest request = state.Prepare(SaveSetup::BitmapSeries, dir.path);
  request.initialDir = dir.path;
  std::wstring title;
  std::vector<std::wstring> entries;
  int selected = -1;
  std::optional<ChosenFile> chosen;
  {
    DialogScript script({[&](HWND dialog) {
      title = TextOf(dialog);
      const HWND combo = GetDlgItem(dialog, kFilterCombo);
      const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        wchar_t text[256]{};
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
      }
      selected = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
      // Comes last in the handler because it presses Save; title and entries have to be read while
      // the dialog is open.
      TypeName(L"pic.jpg")(dialog);
    }});
    chosen = ShowSaveFileDialog(nullptr, request);
  }
  EXPECT_EQ(title, Wide("ビットマップの連続保存するﾌｧｲﾙ名を指定してください"));
  // The entries are indexed up to 7 below, so a shorter list must end the test here.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries[0], Wide("ﾃﾞﾊﾞｲｽ ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)"));
  EXPECT_EQ(entries[5], Wide("JPG ﾌｧｲﾙ       (*.Jpg)"));
  EXPECT_EQ(entries[7], Wide("PNG ﾌｧｲﾙ       (*.png)"));  // added last: the stored indexes keep their entries
  EXPECT_EQ(selected, 5);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->name, dir.File("pic.jpg"));
  EXPECT_EQ(chosen->filterIndex, 6);

  // A name typed without extension takes the default one; Cancel gives nothing.
  const SaveDialogRequest text = SaveDialogState().Prepare(SaveSetup::Text, dir.path);
  {
    DialogScript script({TypeName(L"memo")});
    chosen = ShowSaveFileDialog(nullptr, text);
  }
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->name, dir.File("memo.txt"));
  {
    DialogScript script({[](HWND dialog) { Press(dialog, IDCANCEL); }});
    EXPECT_FALSE(ShowSaveFileDialog(nullptr, text));
  }
}

TEST(ItemSaverTest, AnExistingFileIsReplacedOnlyAfterYes) {
  TempFolder dir;
  Win32FileSystem().WriteAtomically(dir.File("a.txt"), "old");
  Settings settings;
  settings.AutoDir = dir.path;
  ItemSaver saver;
  const std::string question = dir.File("a.txt") + "\rこのﾌｧｲﾙは既に存在します。\r\r上書きしますか？";
  {
    // Two handlers for two dialogs in turn: the name, then the question. After No the save has to
    // end, since a third dialog would find no handler and fail the test.
    DialogScript script({TypeName(L"a.txt"), Answer(question, MB_ICONWARNING, IDNO)});
    saver.SaveTextAs(nullptr, settings, "new");
  }
  EXPECT_EQ(Content(dir.File("a.txt")), "old");
  {
    DialogScript script({TypeName(L"a.txt"), Answer(question, MB_ICONWARNING, IDYES)});
    saver.SaveTextAs(nullptr, settings, "new テキスト");
  }
  EXPECT_EQ(Content(dir.File("a.txt")), "new テキスト");
}

TEST(ItemSaverTest, SeriesFromTheSettingsGoIntoAutoDirWithoutAQuestion) {
  TempFolder dir;
  Settings settings;
  settings.AutoDir = dir.path;
  settings.AutoFile = "AtCp";
  settings.OverFg = true;
  settings.AutoBmpex = kFormatJpeg;
  settings.JPG = 90;
  ListSettings limits;
  TextList texts;
  AddTextItem(texts, "first", Position::Bottom, limits);
  AddTextItem(texts, "second", Position::Bottom, limits);
  GraphicList graphics;
  DibImage bitmap;
  bitmap.width = 8;
  bitmap.height = 8;
  bitmap.pixels.assign(bitmap.Stride() * 8, 0x40);
  AddGraphicItem(graphics, Picture{bitmap}, "b", Position::Bottom, limits);

  ItemSaver saver;
  // No script surrounds these two calls, so they must finish without opening a dialog.
  saver.SaveTextSeries(nullptr, settings, texts);
  saver.SaveBitmapSeries(nullptr, settings, graphics);
  EXPECT_EQ(Content(dir.File("AtCp001.txt")), "first");
  EXPECT_EQ(Content(dir.File("AtCp002.txt")), "second");
  // FF D8 opens every JPEG file, which shows that the bitmap was really encoded and not just given
  // the extension. Its number starts at 001 again, apart from the texts.
  EXPECT_EQ(Content(dir.File("AtCp001.jpg")).substr(0, 2), "\xFF\xD8");
  {
    // The list holds a single bitmap and no metafile, so this series has nothing to write and says
    // so.
    DialogScript script({Answer(std::string(kNothingToSave), 0, IDOK)});
    saver.SaveMetafileSeries(nullptr, settings, graphics);
  }
}

TEST(GdiMetafileRendererTest, DrawsTheMetafileAtItsOwnSizeOnWhite) {
  // The frame is measured in hundredths of a millimetre: 2540 is 25.4 mm, one inch each way. The
  // green corner below is in device units instead.
  const RECT frame{0, 0, 2540, 2540};
  const HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  const RECT corner{0, 0, 30, 30};
  const HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(recorder, &corner, green);
  DeleteObject(green);
  const UniqueEnhMetafile handle(CloseEnhMetaFile(recorder));
  const Metafile metafile = MetafileFromHandle(handle.get());

  const DibImage drawn = GdiMetafileRenderer().Render(metafile);
  EXPECT_EQ(drawn.width, metafile.width);
  EXPECT_EQ(drawn.height, metafile.height);
  // The pixel lookup steps three bytes per pixel, so it depends on this depth.
  ASSERT_EQ(drawn.bitCount, 24);
  auto at = [&](int x, int y) {
    // Rows are stored bottom-up and colours as blue, green, red. In an image 96 high, y = 2 is
    // stored row 93.
    const std::uint8_t* p = drawn.pixels.data() + (drawn.height - 1 - y) * drawn.Stride() + 3 * x;
    return RGB(p[2], p[1], p[0]);
  };
  EXPECT_EQ(at(2, 2), RGB(0, 255, 0));
  // Nothing was recorded near the opposite corner, so the white there comes from the renderer's
  // background.
  EXPECT_EQ(at(drawn.width - 2, drawn.height - 2), RGB(255, 255, 255));
}

}  // namespace
}  // namespace mirvane::win
