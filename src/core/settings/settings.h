// The Settings record, the main window state kept beside it, and their loading from and saving to a store.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/settings_store.h"

namespace mirvane {

// Sections "HotKey" and "Option". Field names are the value names in the store.
// Until a load fills it, every field is zero, false or empty.
// The password managers a first start excludes; the user edits the list.
inline constexpr const char* kDefaultExcludedApps =
    "KeePass.exe;KeePassXC.exe;1Password.exe;Bitwarden.exe;Dashlane.exe;Enpass.exe;RoboForm.exe;"
    "NordPass.exe;Keeper.exe;LastPass.exe";

struct Settings {
  // HotKey: shortcut text forms; empty means the hot key is not set.
  std::string Active;
  std::string PopupR;
  std::string PopupS;
  std::string PopupF;  // the search window at the caret

  // Option
  bool ClipViewStop = false;
  bool AppIcon = false;
  bool AutoPaste = false;
  std::int32_t PasteMode = 0;  // 0 Ctrl+V, 1 Shift+Ins
  bool SaveText = false;
  bool SaveGraphic = false;
  std::string AutoDir;
  std::string EditExText;
  std::string EditExGraphic;
  std::int32_t MaxTCnt = 0;
  bool MultiEnter = false;
  std::string MultiLine;
  std::string Infu;
  std::string InfuE;
  bool SetCur = false;
  // The menus at the caret paste what was copied beside a text too (HTML, RTF, files).
  bool PasteFormats = false;
  std::int32_t MaxGCnt = 0;
  bool GraClip = false;
  std::int32_t JPG = 0;
  std::int32_t MaxMCnt = 0;
  std::int32_t MaxmnuLen = 0;
  std::int32_t PopupDspMode = 0;  // 0 caret, 1 mouse cursor
  bool RireAdd = false;
  std::int32_t GetCusNo = 0;  // 0 standard custom text file, 1..3 user file slot; stored as is, not checked
  std::string GetCusFile;
  std::array<std::string, 3> GetUserFile;  // "GetUserFile1".."GetUserFile3"; empty = free slot
  std::string AutoFile;
  std::int32_t AutoBmpex = 0;
  bool OverFg = false;
  bool WordSkip = false;
  std::string DropFold;
  std::string DropFile;
  std::int32_t ActClick = 0;
  std::int32_t ActDblClick = 0;
  // Programs whose copies are never kept: file names separated by ";", compared without case.
  std::string ExcludeApps;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// Section "Font": the font of the text history list.
struct ListFont {
  std::string Name;
  std::int32_t Size = 0;  // points
  bool Bold = false;
  bool Latalic = false;  // italic; the value name is spelled so in the store

  friend bool operator==(const ListFont&, const ListFont&) = default;
};

// Section "Postin": the main window's placement.
struct WindowPlacement {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Height = 0;
  std::int32_t Width = 0;
  bool WinState = false;  // maximized
  std::int32_t HSpl = 0;  // height of the list area above the splitter

  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// Sections "Window", "Font" and "Postin": main window state kept in the same store.
struct WindowSettings {
  bool WinTop = false;   // always-on-top button down
  bool Inyo = false;     // paste-with-quote-marks check box
  bool Preview = false;  // pictures at actual size (true) or fitted (false)
  ListFont font;
  WindowPlacement placement;

  friend bool operator==(const WindowSettings&, const WindowSettings&) = default;
};

// Everything the store holds.
struct StoredSettings {
  Settings settings;
  WindowSettings window;

  friend bool operator==(const StoredSettings&, const StoredSettings&) = default;
};

// Machine facts some defaults are built from.
struct SettingsContext {
  std::string programFolder;  // with its trailing "\"
  std::string windowsFolder;  // as GetWindowsDirectoryA gives it, no trailing "\"
};

// The program folder followed by "Mirvane.txt".
std::string StandardCustomTextFile(const SettingsContext& context);

// The picture editor a first start stores: Paint by its old name in the Windows folder.
std::string DefaultPictureEditor(const SettingsContext& context);
// Whether editor names that default, in any case (file names on Windows ignore it).
bool IsDefaultPictureEditor(std::string_view editor, const SettingsContext& context);

// Every value at its default, as a load from an empty store gives.
StoredSettings DefaultSettings(const SettingsContext& context);

// Reads every value in the stored order; a missing value (or an unparsable
// number) gives its default, and so does a list limit ("MaxTCnt", "MaxGCnt")
// below 1. Other numbers are taken as stored. A store failure propagates.
StoredSettings LoadSettings(SettingsStore& store, const SettingsContext& context);

// Writes every value in the stored order. window.placement.WinState says
// whether the window is maximized now: then only "WinState" follows "HSpl",
// and the stored "Left", "Top", "Height" and "Width" keep the values of an
// earlier save. A store failure propagates and leaves the later values unwritten.
void SaveSettings(SettingsStore& store, const Settings& settings, const WindowSettings& window);

// The stored integer form: decimal with optional sign, hexadecimal after
// "0x"/"0X" (text longer than two bytes) or "$". nullopt when the text does
// not parse or leaves the 32-bit range.
std::optional<std::int32_t> ParseStoredInteger(std::string_view text);

}  // namespace mirvane
