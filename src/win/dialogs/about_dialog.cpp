// The version dialog.
#include "dialogs/about_dialog.h"

#include <algorithm>
#include <string>

#include "res/resource.h"
#include "ui/application.h"
#include "version.h"

namespace mirvane::win {

namespace {

constexpr const char* kVersion = "バージョン " MIRVANE_VERSION_TEXT;
constexpr const char* kNote =
    "クリップボードに入ったテキストとグラフィックを履歴に残し、\r\n"
    "ホットキーのメニューからいつでも貼り付けられる常駐ソフトです。";

}  // namespace

// Makes the controls without positions; Layout places them. SS_NOPREFIX lets an ampersand in a
// text show as itself instead of underlining the next letter.
void TfrmAbout::Create(HWND owner) {
  CreateDialogWindow(L"TfrmAbout", "バージョン情報", owner);
  AddControl(L"STATIC", "", SS_ICON | SS_REALSIZECONTROL, ImaIcon);
  AddControl(L"STATIC", Application::Title(), SS_LEFT | SS_NOPREFIX, lblName);
  AddControl(L"STATIC", kVersion, SS_LEFT | SS_NOPREFIX, lblVersion);
  AddControl(L"STATIC", kNote, SS_LEFT | SS_NOPREFIX, lblNote);
  AddControl(L"BUTTON", "&OK", BS_PUSHBUTTON | WS_TABSTOP, ButOK);
  // Esc and the close box close it as OK does.
  SetButtons(ButOK, ButOK);
}

// Works out sizes from the current scale and dialog font and returns the extent the controls need.
// It can run again, replacing the icon and the name font made before.
SIZE TfrmAbout::Layout() {
  const int margin = Scale(14);
  const int iconSize = Scale(48);
  const int line = LineHeight();

  UniqueIcon icon(static_cast<HICON>(
      LoadImageW(Application::Instance(), MAKEINTRESOURCEW(IDI_MIRVANE), IMAGE_ICON, iconSize, iconSize, 0)));
  // If the resource does not load, the system's application icon stands in. That one is shared and
  // must not be destroyed, so it does not go into icon_.
  SendMessageW(Item(ImaIcon), STM_SETICON,
               reinterpret_cast<WPARAM>(icon ? icon.get() : LoadIconW(nullptr, IDI_APPLICATION)), 0);
  // Assigned after STM_SETICON, so the control already shows the new icon when the previous one is
  // released.
  icon_ = std::move(icon);
  Place(ImaIcon, margin, margin, iconSize, iconSize);

  // The name stands out in a larger bold face of the dialog font.
  LOGFONTW description{};
  // The base font is read from lblVersion, not lblName: the name label may already carry the
  // enlarged face, and starting from it would grow the name at each layout, say 12, 18, 27.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(Item(lblVersion), WM_GETFONT, 0, 0)), sizeof description,
             &description);
  // lfHeight may be negative, meaning character height; the factor works for either sign, so -12
  // becomes -18.
  description.lfHeight = description.lfHeight * 3 / 2;
  description.lfWeight = FW_BOLD;
  UniqueFont nameFont(CreateFontIndirectW(&description));
  if (nameFont) SendMessageW(Item(lblName), WM_SETFONT, reinterpret_cast<WPARAM>(nameFont.get()), FALSE);
  nameFont_ = std::move(nameFont);
  const int nameHeight = line * 3 / 2 + Scale(4);
  // TextWidth measures in the dialog font, so the width is enlarged by the same 3/2, with some
  // extra for the bold strokes.
  const int nameWidth = TextWidth(Application::Title()) * 3 / 2 + Scale(24);

  const int textX = margin + iconSize + Scale(14);
  // The literal repeats the second line of kNote so that it fits without wrapping; the two have to
  // be changed together.
  const int textWidth =
      std::max({Scale(300), TextWidth(kVersion), nameWidth,
                TextWidth("ホットキーのメニューからいつでも貼り付けられる常駐ソフトです。") + Scale(8)});
  int y = margin;
  Place(lblName, textX, y, textWidth, nameHeight);
  y += nameHeight + Scale(2);
  Place(lblVersion, textX, y, textWidth, line);
  y += line + Scale(10);
  const int noteHeight = WrappedTextHeight(kNote, textWidth);
  Place(lblNote, textX, y, textWidth, noteHeight);
  y += noteHeight + Scale(14);

  const int buttonWidth = std::max(Scale(88), TextWidth("OK") + Scale(24));
  const int buttonHeight = std::max(Scale(25), line + Scale(10));
  const int width = textX + textWidth + margin;
  Place(ButOK, width - margin - buttonWidth, y, buttonWidth, buttonHeight);
  y += buttonHeight + margin;
  return SIZE{width, y};
}

void TfrmAbout::OnCommand(int id, int code, HWND) {
  if (id == ButOK && code == BN_CLICKED) EndModal();
}

}  // namespace mirvane::win
