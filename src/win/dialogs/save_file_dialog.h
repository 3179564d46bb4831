// The platform's save dialog, shown with one of the save set-ups.
#pragma once

#include <windows.h>

#include <optional>

#include "core/files/item_save.h"
#include "core/files/save_dialog_setups.h"

namespace mirvane::win {

// The file name starts empty; the platform asks nothing about existing files, the caller
// does. Nothing when the user cancels. Throws PlatformError when the dialog fails.
std::optional<ChosenFile> ShowSaveFileDialog(HWND owner, const SaveDialogRequest& request);

}  // namespace mirvane::win
