// The main window's tool bar TBarMain in its rebar, the edit tool bar's hidden band, and the drop-down menus
// of the settings and help buttons.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "ui/handles.h"

namespace mirvane::win {

class MainToolBar {
 public:
  MainToolBar() = default;
  MainToolBar(const MainToolBar&) = delete;
  MainToolBar& operator=(const MainToolBar&) = delete;

  void Create(HWND parent);

  HWND Rebar() const { return rebar_; }
  HWND ToolBar() const { return toolBar_; }
  HWND ToolBarEdit() const { return toolBarEdit_; }
  int Height() const;
  // The width the main band needs to show every button, its gripper and borders included.
  int IdealWidth() const;

  // "常に手前に表示する": the window's always-on-top state.
  bool OnTop() const;
  void SetOnTop(bool onTop);
  void EnableButton(int id, bool enabled);
  bool ButtonEnabled(int id) const;

  // The hint of a button (TTN_GETDISPINFO); false for other tools.
  bool GetHint(NMTTDISPINFOW* info);
  // Opens the drop-down menu of the settings or help button below it.
  void ShowDropDown(int id);

 private:
  HWND parent_ = nullptr;
  HWND rebar_ = nullptr;
  HWND toolBar_ = nullptr;
  HWND toolBarEdit_ = nullptr;
  UniqueImageList toolImages_;
  UniqueMenu optMenu_;
  UniqueMenu helpMenu_;
  std::wstring hint_;
};

}  // namespace mirvane::win
