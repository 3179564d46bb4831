// A tool bar made from a table of buttons, with images drawn for two sizes; its buttons' hints and menus.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <span>
#include <string>

#include "ui/handles.h"

namespace mirvane::win {

struct ToolButtonSpec {
  int id;
  int image;  // index in the strip; -1 for a separator, -2 for a wider divider
  BYTE style;
  const char* hint;
};

// Fills an empty tool bar with its buttons and their images, taken from the strip drawn at 16 pixels
// or, from 144 DPI on, the one drawn at 24 (bitmap resources, magenta where the bar shows through);
// the buttons are sized to hold them. The tool bar only borrows the image list: the caller keeps it
// for as long as the tool bar lives.
UniqueImageList SetUpToolBar(HWND toolBar, std::span<const ToolButtonSpec> buttons, int strip16, int strip24);

// Answers TTN_GETDISPINFO with the hint of the button it asks about; false for other tools. The text
// lives in `text` until the next call.
bool ToolButtonHint(std::span<const ToolButtonSpec> buttons, NMTTDISPINFOW* info, std::wstring& text);

// Opens a button's drop-down menu below the button; the chosen command goes to `target`.
void ShowButtonMenu(HWND toolBar, int id, HMENU menu, HWND target);

}  // namespace mirvane::win
