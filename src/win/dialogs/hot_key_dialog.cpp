// The hot key dialog: four hot key controls, the collision check and the stored text forms.
#include "dialogs/hot_key_dialog.h"

#include <commctrl.h>

#include <algorithm>
#include <initializer_list>

#include "platform/html_help.h"
#include "res/resource.h"
#include "ui/application.h"
#include "ui/message_box.h"

namespace mirvane::win {

namespace {

// Edits the four system-wide hot keys, converting between their stored texts, Shortcut values and
// the packed number a hot key control works with. HotKeyShow releases the registered keys, runs
// the dialog and registers them again. FormShow fills the controls from the settings at each
// showing, and ButOKClick writes them back only if no two keys collide. KeyOf, KeyText and SetKey
// are the bridge between a control and its text.
constexpr int kHelpContext = 30;

// These keys share their scan codes with the numeric keypad; without the
// extended flag the control would name them after the keypad keys.
bool IsExtendedKey(std::uint8_t key) {
  // VK_PRIOR to VK_DOWN is one unbroken run: Page Up, Page Down, End, Home and the four arrows.
  // VK_LWIN to VK_APPS covers both Windows keys and the menu key.
  return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT || key == VK_DELETE ||
         (key >= VK_LWIN && key <= VK_APPS) || key == VK_DIVIDE || key == VK_NUMLOCK;
}

// HKM_SETHOTKEY / HKM_GETHOTKEY: the virtual key in the low byte, HOTKEYF_* in the high byte.
WPARAM ToHotKeyValue(const Shortcut& shortcut) {
  // Zero empties the control, so an unset shortcut shows as no key.
  if (shortcut.IsEmpty()) return 0;
  BYTE flags = 0;
  if (shortcut.shift) flags |= HOTKEYF_SHIFT;
  if (shortcut.ctrl) flags |= HOTKEYF_CONTROL;
  if (shortcut.alt) flags |= HOTKEYF_ALT;
  if (IsExtendedKey(shortcut.key)) flags |= HOTKEYF_EXT;
  // Ctrl+Alt+Delete, for instance: the key is 0x2E and the flags are 0x02 | 0x04 | 0x08 (extended)
  // = 0x0E, which gives 0x0E2E.
  return MAKEWORD(shortcut.key, flags);
}

// The reverse of ToHotKeyValue. The extended flag is not kept, since IsExtendedKey derives it
// again from the key.
Shortcut FromHotKeyValue(LRESULT value) {
  Shortcut shortcut;
  shortcut.key = LOBYTE(LOWORD(value));
  // Leaves before the modifiers are read, so modifiers held without a key count as no hot key.
  if (shortcut.IsEmpty()) return {};
  const BYTE flags = HIBYTE(LOWORD(value));
  shortcut.shift = (flags & HOTKEYF_SHIFT) != 0;
  shortcut.ctrl = (flags & HOTKEYF_CONTROL) != 0;
  shortcut.alt = (flags & HOTKEYF_ALT) != 0;
  return shortcut;
}

// Create and Layout loop over this table, but FormShow and ButOKClick name the four controls one
// by one. A further hot key has to be added in all of these places.
const struct {
  int group;
  const char* caption;
  int control;
} kHotKeys[] = {{TfrmHotKey::grpActive, "ｱﾌﾟﾘｹｰｼｮﾝをｱｸﾃｨﾌﾞにする", TfrmHotKey::ActiveKey},
                {TfrmHotKey::grpPopupR, "履歴ﾒﾆｭｰを表示する", TfrmHotKey::PopupRKey},
                {TfrmHotKey::grpPopupS, "ｶｽﾀﾑﾒﾆｭｰを表示する", TfrmHotKey::PopupSKey},
                {TfrmHotKey::grpPopupF, "検索ｳｨﾝﾄﾞｳを表示する", TfrmHotKey::PopupFKey}};

constexpr const char* kExplanation =
    "ここでは、ﾎｯﾄｷｰの設定を行います。設定したいところにカーソルを移動して、設定するｷｰを押して下さい。";

}  // namespace

TfrmHotKey::TfrmHotKey(Settings& settings, const KeyNames& keyNames)
    : settings_(settings), keyNames_(keyNames) {}

void TfrmHotKey::Create(HWND owner) {
  // The hot key window class must be registered before AddControl can create a control of it.
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_HOTKEY_CLASS};
  InitCommonControlsEx(&icc);
  CreateDialogWindow(L"TfrmHotKey", "ﾎｯﾄｷｰの設定", owner);
  AddControl(L"STATIC", "", SS_ICON | SS_REALSIZECONTROL, ImaKey);
  AddControl(L"STATIC", kExplanation, SS_LEFT, lblMes);
  for (const auto& hotKey : kHotKeys) {
    AddControl(L"BUTTON", hotKey.caption, BS_GROUPBOX, hotKey.group);
    HWND control = AddControl(HOTKEY_CLASSW, "", WS_TABSTOP, hotKey.control);
    // A letter alone or with Shift alone would take ordinary typing away from
    // every program; the control makes it an Alt combination instead.
    SendMessageW(control, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_ALT, 0));
  }
  AddControl(L"BUTTON", "ﾍﾙﾌﾟ(&H)", BS_PUSHBUTTON | WS_TABSTOP, ButHelp);
  AddControl(L"BUTTON", "&OK", BS_PUSHBUTTON | WS_TABSTOP, ButOK);
  AddControl(L"BUTTON", "ｷｬﾝｾﾙ", BS_PUSHBUTTON | WS_TABSTOP, ButCan);
  SetButtons(ButOK, ButCan);
}

// A registered hot key would be caught by the system before the focused control saw it, hence the
// release first. Registration also follows when ShowModal throws, and the exception then travels
// on. After OK the settings already hold the new texts when registerHotKeys runs.
bool TfrmHotKey::HotKeyShow(const std::function<void()>& unregisterHotKeys,
                            const std::function<void()>& registerHotKeys) {
  result_ = false;
  unregisterHotKeys();
  try {
    ShowModal();
  } catch (...) {
    registerHotKeys();
    throw;
  }
  registerHotKeys();
  return result_;
}

SIZE TfrmHotKey::Layout() {
  const int margin = Scale(12);
  const int gap = Scale(8);
  const int line = LineHeight();
  const int iconSize = Scale(32);

  int buttonWidth = Scale(80);
  for (const char* caption : {"ﾍﾙﾌﾟ(&H)", "&OK", "ｷｬﾝｾﾙ"}) {
    buttonWidth = std::max(buttonWidth, TextWidth(caption) + Scale(20));
  }
  const int buttonHeight = std::max(Scale(25), line + Scale(10));
  // Here width is the span between the margins; both margins are added only in the returned size.
  int width = std::max(Scale(320), 3 * buttonWidth + 2 * gap + Scale(24));
  for (const auto& hotKey : kHotKeys) width = std::max(width, TextWidth(hotKey.caption) + Scale(24));

  UniqueIcon icon(static_cast<HICON>(
      LoadImageW(Application::Instance(), MAKEINTRESOURCEW(IDI_MIRVANE), IMAGE_ICON, iconSize, iconSize, 0)));
  SendMessageW(Item(ImaKey), STM_SETICON,
               reinterpret_cast<WPARAM>(icon ? icon.get() : LoadIconW(nullptr, IDI_APPLICATION)), 0);
  // Moved in only after the control has its new icon, because this releases the one it showed
  // before.
  icon_ = std::move(icon);
  Place(ImaKey, margin, margin, iconSize, iconSize);

  const int textX = margin + iconSize + Scale(12);
  // The text runs from beside the icon to the right margin. At 96 DPI and the least width, textX
  // is 12 + 32 + 12 = 56 and textWidth is 12 + 320 - 56 = 276.
  const int textWidth = margin + width - textX;
  const int textHeight = WrappedTextHeight(kExplanation, textWidth);
  Place(lblMes, textX, margin, textWidth, textHeight);
  int y = margin + std::max(iconSize, textHeight) + gap;

  const int controlHeight = line + Scale(8);
  // Caption line, hot key control and space below it. With a 16 pixel line the control is 24 high
  // and the box 16 + 4 + 24 + 10 = 54.
  const int groupHeight = line + Scale(4) + controlHeight + Scale(10);
  for (const auto& hotKey : kHotKeys) {
    Place(hotKey.group, margin, y, width, groupHeight);
    Place(hotKey.control, margin + Scale(12), y + line + Scale(4), width - Scale(24), controlHeight);
    y += groupHeight + Scale(6);
  }

  y += Scale(6);
  Place(ButHelp, margin, y, buttonWidth, buttonHeight);
  Place(ButOK, margin + width - 2 * buttonWidth - gap, y, buttonWidth, buttonHeight);
  Place(ButCan, margin + width - buttonWidth, y, buttonWidth, buttonHeight);
  y += buttonHeight + margin;
  return SIZE{width + 2 * margin, y};
}

void TfrmHotKey::OnShow() { FormShow(); }

void TfrmHotKey::OnCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return;
  switch (id) {
    case ButOK:
      ButOKClick();
      break;
    case ButCan:
      ButCanClick();
      break;
    case ButHelp:
      ButHelpClick();
      break;
  }
}

// Loading from the settings each time removes whatever was typed before a cancel.
void TfrmHotKey::FormShow() {
  SetKey(ActiveKey, settings_.Active);
  SetKey(PopupRKey, settings_.PopupR);
  SetKey(PopupSKey, settings_.PopupS);
  SetKey(PopupFKey, settings_.PopupF);
}

void TfrmHotKey::ButOKClick() {
  // Checked before anything is written: on a collision the dialog stays open with the typed keys,
  // and all four settings keep their old texts.
  if (HotKeysCollide({KeyOf(ActiveKey), KeyOf(PopupRKey), KeyOf(PopupSKey), KeyOf(PopupFKey)})) {
    MessageBoxText(hwnd(), "ホットキーが衝突しているため、登録できません。", Application::Title(), MB_OK);
    return;
  }
  settings_.Active = KeyText(ActiveKey);
  settings_.PopupR = KeyText(PopupRKey);
  settings_.PopupS = KeyText(PopupSKey);
  settings_.PopupF = KeyText(PopupFKey);
  result_ = true;
  EndModal();
}

// Ends the dialog with result_ still false, as HotKeyShow set it.
void TfrmHotKey::ButCanClick() { EndModal(); }

void TfrmHotKey::ButHelpClick() { ShowHelpContext(hwnd(), kHelpContext); }

Shortcut TfrmHotKey::KeyOf(int control) const {
  return FromHotKeyValue(SendMessageW(Item(control), HKM_GETHOTKEY, 0, 0));
}

std::string TfrmHotKey::KeyText(int control) const { return ShortcutToText(KeyOf(control), keyNames_); }

// A text that parses to an empty Shortcut clears the control, because ToHotKeyValue turns it into
// 0.
void TfrmHotKey::SetKey(int control, std::string_view text) {
  SendMessageW(Item(control), HKM_SETHOTKEY, ToHotKeyValue(TextToShortcut(text, keyNames_)), 0);
}

}  // namespace mirvane::win
