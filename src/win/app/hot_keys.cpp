// The program's hot keys: what the settings name, registered with the system under the ids WM_HOTKEY reports.
#include "app/hot_keys.h"

#include <string>
#include <utility>

#include "app/main_window_ids.h"
#include "core/settings/shortcut.h"
#include "dialogs/hot_key_dialog.h"
#include "platform/win32_key_names.h"
#include "ui/message_box.h"

namespace mirvane::win {

// Turns the four key texts of the settings into system hot keys for the owner window and gives
// them back. Create comes first, as it supplies the window, the key names and the dialog the rest
// relies on. The flag registered_ makes both directions repeatable, and the dialog gets them as
// callbacks. Both read the settings as they stand, so keys must be released before a text is
// emptied.
HotKeys::HotKeys(Settings& settings) : settings_(settings) {}
// Defined here because deleting the two unique_ptr members needs their full types, which the
// header only declares.
HotKeys::~HotKeys() = default;

void HotKeys::Create(HWND owner) {
  owner_ = owner;
  keyNames_ = std::make_unique<Win32KeyNames>();
  frmHotKey_ = std::make_unique<TfrmHotKey>(settings_, *keyNames_);
  frmHotKey_->Create(owner);
}

void HotKeys::RegisterHotKeys() {
  if (registered_) return;
  // Set even if some keys fail below, so that a later UnregisterHotKeys still releases those that
  // were registered.
  registered_ = true;
  const std::pair<const std::string*, int> keys[] = {{&settings_.Active, kHotKeyActive},
                                                     {&settings_.PopupR, kHotKeyPopupR},
                                                     {&settings_.PopupS, kHotKeyPopupS},
                                                     {&settings_.PopupF, kHotKeyPopupF}};
  for (const auto& [text, id] : keys) {
    if (text->empty()) continue;
    const Shortcut shortcut = TextToShortcut(*text, *keyNames_);
    if (!RegisterHotKey(owner_, id, HotKeyModifiers(shortcut), shortcut.key)) {
      ShowMessage(*text + "=RegisterHotKey();に設定に失敗しました");
    }
  }
}

void HotKeys::UnregisterHotKeys() {
  if (!registered_) return;
  registered_ = false;
  // For a key whose registration failed this call merely returns FALSE, so failures need no
  // record.
  if (!settings_.Active.empty()) UnregisterHotKey(owner_, kHotKeyActive);
  if (!settings_.PopupR.empty()) UnregisterHotKey(owner_, kHotKeyPopupR);
  if (!settings_.PopupS.empty()) UnregisterHotKey(owner_, kHotKeyPopupS);
  if (!settings_.PopupF.empty()) UnregisterHotKey(owner_, kHotKeyPopupF);
}

void HotKeys::mnuOptHotKeyClick() {
  frmHotKey_->HotKeyShow([this] { UnregisterHotKeys(); }, [this] { RegisterHotKeys(); });
}

}  // namespace mirvane::win
