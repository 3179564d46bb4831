// The program's four hot keys: registered from the settings, released at the exit, and their dialog.
#pragma once

#include <windows.h>

#include <memory>

#include "core/settings/settings.h"

namespace mirvane::win {

class TfrmHotKey;
class Win32KeyNames;

class HotKeys {
 public:
  explicit HotKeys(Settings& settings);
  ~HotKeys();

  // The dialog is created with the owner; the keys are not registered yet.
  void Create(HWND owner);
  // A key that cannot be had is reported and the others still registered. Registering
  // while registered, or releasing while released, does nothing.
  void RegisterHotKeys();
  void UnregisterHotKeys();
  bool Registered() const { return registered_; }
  // The hot key dialog: the keys are released while it is open and registered again after.
  void mnuOptHotKeyClick();

 private:
  Settings& settings_;
  HWND owner_ = nullptr;
  bool registered_ = false;
  std::unique_ptr<Win32KeyNames> keyNames_;
  std::unique_ptr<TfrmHotKey> frmHotKey_;
};

}  // namespace mirvane::win
