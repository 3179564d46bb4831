// Saving the preview text or a picture to a file the user names in the save dialog.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/file_system.h"
#include "core/files/save_dialog_setups.h"
#include "core/history/clip_list.h"
#include "core/pictures/picture_save.h"
#include "core/settings/settings.h"

namespace mirvane {

struct ChosenFile {
  std::string name;
  int filterIndex = 1;
};

// What the save commands ask of the user and show on the way.
class SavePrompts {
 public:
  virtual ~SavePrompts() = default;
  // The save dialog; nothing when it is cancelled.
  virtual std::optional<ChosenFile> AskFileName(const SaveDialogRequest& request) = 0;
  // The overwrite question with a warning icon; true for Yes.
  virtual bool AskOverwrite(std::string_view question) = 0;
  virtual void ShowMessage(std::string_view text) = 0;
  // The busy cursor, on during the long file work, back off afterwards also on error.
  virtual void SetBusy(bool busy) = 0;
};

// Everything a save command works with, the settings as they are at the moment of the call.
struct SaveContext {
  FileSystem& fs;
  SavePrompts& prompts;
  SaveDialogState& dialog;
  const MetafileRenderer& renderer;
  std::function<bool(const std::string&)> folderExists;
  const Settings& settings;
  std::string programFolder;
};

inline constexpr std::string_view kBitmapTypeName = "ビットマップ";
inline constexpr std::string_view kMetafileTypeName = "エンハンスドメタファイル";
inline constexpr std::string_view kPngTypeName = "PNG";

// The full name, then the question on lines of their own.
std::string OverwriteQuestion(std::string_view path);

// Asks for a name (text set-up) and, for an existing file, whether to replace it; then
// writes the text's bytes as they are. Throws FileError.
void SaveTextAs(SaveContext& ctx, std::string_view text);

// The bitmap set-up for a bitmap item, whose chosen filter entry is the format code; the
// metafile set-up for any other, always written as held (under a ".jpg" name, drawn
// and written as a JPEG). Throws like SavePicture.
void SavePictureAs(SaveContext& ctx, const GraphicList& list, int index);

// Shows the dialog in the set-up and keeps the filter index it was left with.
std::optional<ChosenFile> AskSaveName(SaveContext& ctx, SaveSetup setup);

class BusyScope {
 public:
  explicit BusyScope(SavePrompts& prompts) : prompts_(prompts) { prompts_.SetBusy(true); }
  ~BusyScope() { prompts_.SetBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  SavePrompts& prompts_;
};

}  // namespace mirvane
