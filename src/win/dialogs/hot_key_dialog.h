// The hot key dialog TfrmHotKey: the four system-wide hot keys typed into hot key controls.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/settings/settings.h"
#include "core/settings/shortcut.h"
#include "ui/dialog.h"
#include "ui/handles.h"

namespace mirvane::win {

class TfrmHotKey : public Dialog {
 public:
  enum Control : int {
    ImaKey = 300,
    lblMes,
    grpActive,
    ActiveKey,
    grpPopupR,
    PopupRKey,
    grpPopupS,
    PopupSKey,
    ButHelp,
    ButOK,
    ButCan,
    // Added later, after the others: their numbers stay.
    grpPopupF,
    PopupFKey
  };

  // OK writes the hot key texts into settings; keyNames reads and writes them.
  TfrmHotKey(Settings& settings, const KeyNames& keyNames);

  // Created once, hidden, and reused.
  void Create(HWND owner);

  // The hot keys are released while the dialog is open, so they can be typed
  // into it, and registered again afterwards whatever the user did. True when
  // OK stored new texts.
  bool HotKeyShow(const std::function<void()>& unregisterHotKeys,
                  const std::function<void()>& registerHotKeys);

 protected:
  SIZE Layout() override;
  void OnShow() override;
  void OnCommand(int id, int code, HWND control) override;

 private:
  void FormShow();
  void ButOKClick();
  void ButCanClick();
  void ButHelpClick();
  Shortcut KeyOf(int control) const;
  std::string KeyText(int control) const;
  void SetKey(int control, std::string_view text);

  Settings& settings_;
  const KeyNames& keyNames_;
  UniqueIcon icon_;
  bool result_ = false;
};

}  // namespace mirvane::win
