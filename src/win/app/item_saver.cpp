// The save commands' Win32 side.
#include "app/item_saver.h"

#include "core/files/continuous_save.h"
#include "dialogs/save_file_dialog.h"
#include "platform/win32_file_system.h"
#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/text.h"

namespace mirvane::win {

// Bridges the save functions of the core to Windows. Each public method builds a SaveContext and
// hands it to the core function of the same name, which gets this object for its prompts. Context
// must run first, since it stores the owner window that the dialogs use. The file system is either
// created here or borrowed, and ownFs_ is declared before fs_ so that the reference can bind to
// it.
ItemSaver::ItemSaver() : ownFs_(std::make_unique<Win32FileSystem>()), fs_(*ownFs_) {}

ItemSaver::ItemSaver(FileSystem& fs) : fs_(fs) {}

ItemSaver::~ItemSaver() = default;

// A relative folder is the program folder's, as the series written to it will be.
bool FolderExists(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = GetFileAttributesW(FullPath(path).c_str());
  // The first test is needed: INVALID_FILE_ATTRIBUTES has all bits set, so for a missing path the
  // directory bit alone would look present (0xFFFFFFFF & 0x10 = 0x10).
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

SaveContext ItemSaver::Context(HWND owner, const Settings& settings) {
  owner_ = owner;
  return SaveContext{fs_, *this, dialog_, renderer_, FolderExists, settings, Application::ProgramFolder()};
}

void ItemSaver::SaveTextAs(HWND owner, const Settings& settings, std::string_view text) {
  SaveContext ctx = Context(owner, settings);
  // The namespace is spelled out because the plain name would find this member instead of the core
  // function.
  mirvane::SaveTextAs(ctx, text);
}

void ItemSaver::SavePictureAs(HWND owner, const Settings& settings, const GraphicList& list, int index) {
  SaveContext ctx = Context(owner, settings);
  mirvane::SavePictureAs(ctx, list, index);
}

void ItemSaver::SaveTextSeries(HWND owner, const Settings& settings, const TextList& list) {
  SaveContext ctx = Context(owner, settings);
  mirvane::SaveTextSeries(ctx, list);
}

void ItemSaver::SaveBitmapSeries(HWND owner, const Settings& settings, const GraphicList& list) {
  SaveContext ctx = Context(owner, settings);
  mirvane::SaveBitmapSeries(ctx, list);
}

void ItemSaver::SaveMetafileSeries(HWND owner, const Settings& settings, const GraphicList& list) {
  SaveContext ctx = Context(owner, settings);
  mirvane::SaveMetafileSeries(ctx, list);
}

std::optional<ChosenFile> ItemSaver::AskFileName(const SaveDialogRequest& request) {
  return ShowSaveFileDialog(owner_, request);
}

bool ItemSaver::AskOverwrite(std::string_view question) {
  // Only an explicit Yes allows overwriting; a box that could not be shown returns 0 and counts as
  // No.
  return MessageBoxText(owner_, question, Application::Title(), MB_YESNO | MB_ICONWARNING) == IDYES;
}

void ItemSaver::ShowMessage(std::string_view text) { win::ShowMessage(text); }

// Calls must come in pairs, true then false. A second true in a row would store the wait cursor as
// the normal one, and the closing false would then leave it showing.
void ItemSaver::SetBusy(bool busy) {
  if (busy) {
    normalCursor_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  } else {
    SetCursor(normalCursor_);
  }
}

}  // namespace mirvane::win
