// The save commands' Win32 side: the save dialog, the overwrite question, the busy cursor and what they keep.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/files/file_system.h"
#include "core/files/item_save.h"
#include "core/files/save_dialog_setups.h"
#include "core/history/clip_list.h"
#include "core/settings/settings.h"
#include "platform/gdi_metafile_renderer.h"

namespace mirvane::win {

// Owned by the main window for its whole life, since the save dialog keeps its last filter
// index and folder from one save to the next. Every call takes the settings, lists and
// texts as they are at that moment and shows its dialogs over `owner`.
class ItemSaver : private SavePrompts {
 public:
  // Files go through the Win32 file system.
  ItemSaver();
  // Files go through fs, which must outlive the saver.
  explicit ItemSaver(FileSystem& fs);
  ~ItemSaver() override;
  ItemSaver(const ItemSaver&) = delete;
  ItemSaver& operator=(const ItemSaver&) = delete;

  void SaveTextAs(HWND owner, const Settings& settings, std::string_view text);
  void SavePictureAs(HWND owner, const Settings& settings, const GraphicList& list, int index);
  void SaveTextSeries(HWND owner, const Settings& settings, const TextList& list);
  void SaveBitmapSeries(HWND owner, const Settings& settings, const GraphicList& list);
  void SaveMetafileSeries(HWND owner, const Settings& settings, const GraphicList& list);

  const SaveDialogState& DialogState() const { return dialog_; }

 private:
  SaveContext Context(HWND owner, const Settings& settings);

  std::optional<ChosenFile> AskFileName(const SaveDialogRequest& request) override;
  bool AskOverwrite(std::string_view question) override;
  void ShowMessage(std::string_view text) override;
  void SetBusy(bool busy) override;

  std::unique_ptr<FileSystem> ownFs_;
  FileSystem& fs_;
  GdiMetafileRenderer renderer_;
  SaveDialogState dialog_;
  HWND owner_ = nullptr;
  HCURSOR normalCursor_ = nullptr;
};

// True for an existing folder (with or without a trailing "\").
bool FolderExists(const std::string& path);

}  // namespace mirvane::win
