// The settings schema and the load, save and default walks over it.
#include "core/settings/settings.h"

#include <algorithm>
#include <stdexcept>
#include <variant>

namespace mirvane {
namespace {

using FieldRef = std::variant<bool*, std::int32_t*, std::string*>;
using FieldOf = FieldRef (*)(StoredSettings&);

// The member pointer is a template argument, so each instance is a plain function whose address
// fits FieldOf and can stand in the table. The member's own type picks the alternative of
// FieldRef: MaxTCnt yields an std::int32_t*, AppIcon a bool*. SetDefault, Read and Write choose
// their conversion by that alternative.
template <auto Member>
FieldRef HotKeyOrOption(StoredSettings& s) {
  return &(s.settings.*Member);
}
// An array element has no member pointer of its own, so the slot is given by number, counted from
// 0: "GetUserFile1" is UserFile<0>.
template <std::size_t Slot>
FieldRef UserFile(StoredSettings& s) {
  return &s.settings.GetUserFile[Slot];
}
template <auto Member>
FieldRef Window(StoredSettings& s) {
  return &(s.window.*Member);
}
template <auto Member>
FieldRef Font(StoredSettings& s) {
  return &(s.window.font.*Member);
}
template <auto Member>
FieldRef Postin(StoredSettings& s) {
  return &(s.window.placement.*Member);
}

std::string NotepadPath(const SettingsContext& c) { return c.windowsFolder + "\\" + "Notepad.EXE"; }

// A boolean's default is the integer it reads as when missing: 0 or 1.
struct Entry {
  const char* section;
  const char* name;
  // Finds the field inside a given StoredSettings. The type of the pointer it returns also decides
  // which default applies: number for a bool or an integer, text or machineDefault for a string.
  FieldOf field;
  std::int32_t number = 0;
  const char* text = "";
  // When set, it takes the place of text, for defaults that depend on the folders in
  // SettingsContext and so cannot be written in the table.
  std::string (*machineDefault)(const SettingsContext&) = nullptr;
  // An empty stored string then gives the default too. Other strings keep an empty value as a real
  // choice, so a hot key the user cleared does not return as its default.
  bool emptyIsMissing = false;
  // A count below 1 would leave the list unable to hold even the newest entry and
  // let the exit save delete the files of the history it never loaded.
  bool positiveCount = false;
};

// In the order the values are read and written. "Postin" is listed in read
// order; the saver writes it in its own order (see WritePlacement).
const Entry kSchema[] = {
    {"Window", "WinTop", Window<&WindowSettings::WinTop>, 0},
    {"Window", "Inyo", Window<&WindowSettings::Inyo>, 0},
    {"Window", "Preview", Window<&WindowSettings::Preview>, 0},

    {"HotKey", "Active", HotKeyOrOption<&Settings::Active>, 0, "ALT+A"},
    {"HotKey", "PopupR", HotKeyOrOption<&Settings::PopupR>, 0, "ALT+C"},
    {"HotKey", "PopupS", HotKeyOrOption<&Settings::PopupS>, 0, ""},
    {"HotKey", "PopupF", HotKeyOrOption<&Settings::PopupF>, 0, ""},

    {"Option", "ClipViewStop", HotKeyOrOption<&Settings::ClipViewStop>, 0},
    {"Option", "AppIcon", HotKeyOrOption<&Settings::AppIcon>, 0},
    {"Option", "AutoPaste", HotKeyOrOption<&Settings::AutoPaste>, 1},
    {"Option", "PasteMode", HotKeyOrOption<&Settings::PasteMode>, 0},
    {"Option", "SaveText", HotKeyOrOption<&Settings::SaveText>, 1},
    {"Option", "SaveGraphic", HotKeyOrOption<&Settings::SaveGraphic>, 0},
    {"Option", "AutoDir", HotKeyOrOption<&Settings::AutoDir>, 0, ""},
    {"Option", "EditExText", HotKeyOrOption<&Settings::EditExText>, 0, "", NotepadPath},
    {"Option", "EditExGraphic", HotKeyOrOption<&Settings::EditExGraphic>, 0, "", DefaultPictureEditor},
    {"Option", "MaxTCnt", HotKeyOrOption<&Settings::MaxTCnt>, 50, "", nullptr, false, true},
    {"Option", "MultiEnter", HotKeyOrOption<&Settings::MultiEnter>, 1},
    {"Option", "MultiLine", HotKeyOrOption<&Settings::MultiLine>, 0, ""},
    {"Option", "Infu", HotKeyOrOption<&Settings::Infu>, 0, ">"},
    {"Option", "InfuE", HotKeyOrOption<&Settings::InfuE>, 0, ""},
    {"Option", "SetCur", HotKeyOrOption<&Settings::SetCur>, 0},
    {"Option", "PasteFormats", HotKeyOrOption<&Settings::PasteFormats>, 0},
    {"Option", "MaxGCnt", HotKeyOrOption<&Settings::MaxGCnt>, 30, "", nullptr, false, true},
    {"Option", "GraClip", HotKeyOrOption<&Settings::GraClip>, 1},
    {"Option", "JPG", HotKeyOrOption<&Settings::JPG>, 90},
    {"Option", "MaxMCnt", HotKeyOrOption<&Settings::MaxMCnt>, 30},
    {"Option", "MaxmnuLen", HotKeyOrOption<&Settings::MaxmnuLen>, 40},
    {"Option", "PopupDspMode", HotKeyOrOption<&Settings::PopupDspMode>, 0},
    {"Option", "RireAdd", HotKeyOrOption<&Settings::RireAdd>, 1},
    {"Option", "GetCusNo", HotKeyOrOption<&Settings::GetCusNo>, 0},
    {"Option", "GetCusFile", HotKeyOrOption<&Settings::GetCusFile>, 0, "", StandardCustomTextFile, true},
    {"Option", "GetUserFile1", UserFile<0>, 0, ""},
    {"Option", "GetUserFile2", UserFile<1>, 0, ""},
    {"Option", "GetUserFile3", UserFile<2>, 0, ""},
    {"Option", "AutoFile", HotKeyOrOption<&Settings::AutoFile>, 0, "AtCp"},
    {"Option", "AutoBmpex", HotKeyOrOption<&Settings::AutoBmpex>, 1},
    {"Option", "OverFg", HotKeyOrOption<&Settings::OverFg>, 1},
    {"Option", "WordSkip", HotKeyOrOption<&Settings::WordSkip>, 0},
    {"Option", "DropFold", HotKeyOrOption<&Settings::DropFold>, 0, "[DIR]"},
    {"Option", "DropFile", HotKeyOrOption<&Settings::DropFile>, 0, "[FILE]"},
    {"Option", "ActClick", HotKeyOrOption<&Settings::ActClick>, 1},
    {"Option", "ActDblClick", HotKeyOrOption<&Settings::ActDblClick>, 0},
    {"Option", "ExcludeApps", HotKeyOrOption<&Settings::ExcludeApps>, 0, kDefaultExcludedApps},

    {"Font", "Name", Font<&ListFont::Name>, 0, "ＭＳ Ｐゴシック"},
    {"Font", "Size", Font<&ListFont::Size>, 9},
    {"Font", "Bold", Font<&ListFont::Bold>, 0},
    {"Font", "Latalic", Font<&ListFont::Latalic>, 0},

    {"Postin", "Left", Postin<&WindowPlacement::Left>, 0},
    {"Postin", "Top", Postin<&WindowPlacement::Top>, 0},
    {"Postin", "Height", Postin<&WindowPlacement::Height>, 300},
    {"Postin", "Width", Postin<&WindowPlacement::Width>, 250},
    {"Postin", "WinState", Postin<&WindowPlacement::WinState>, 0},
    {"Postin", "HSpl", Postin<&WindowPlacement::HSpl>, 150},
};

// A string_view, so that comparing it with an entry's section compares the characters and not two
// pointers.
const std::string_view kPlacementSection = "Postin";

// Joins several lambdas into one callable, so std::visit picks the one whose parameter matches the
// field's pointer type. A field type without a lambda does not compile.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// clang 14 does not deduce aggregate bases by itself.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

void SetDefault(const Entry& e, StoredSettings& s, const SettingsContext& context) {
  std::visit(Overloaded{[&](bool* b) { *b = e.number != 0; }, [&](std::int32_t* i) { *i = e.number; },
                        [&](std::string* t) { *t = e.machineDefault ? e.machineDefault(context) : e.text; }},
             e.field(s));
}

// Falls back to the default in two stages: a missing value goes through SetDefault, while a number
// that does not parse is replaced by the entry's number further down. A string is taken exactly as
// stored.
void Read(const Entry& e, SettingsStore& store, StoredSettings& s, const SettingsContext& context) {
  const std::optional<std::string> stored = store.ReadString(e.section, e.name);
  if (!stored || (e.emptyIsMissing && stored->empty())) {
    SetDefault(e, s, context);
    return;
  }
  // Parsed before the field's type is known; for a string field the result is simply not used.
  std::optional<std::int32_t> number = ParseStoredInteger(*stored);
  // Dropping the number makes value_or below supply the default: a stored "0" for "MaxTCnt" loads
  // as 50.
  if (e.positiveCount && number && *number < 1) number.reset();
  // Any nonzero number reads as true, so "2" and "-1" both switch the setting on, and the next
  // save writes "1".
  std::visit(Overloaded{[&](bool* b) { *b = number.value_or(e.number) != 0; },
                        [&](std::int32_t* i) { *i = number.value_or(e.number); },
                        [&](std::string* t) { *t = *stored; }},
             e.field(s));
}

// The settings are not const because the field functions return pointers for writing; nothing is
// changed here.
void Write(const Entry& e, SettingsStore& store, StoredSettings& s) {
  std::visit(Overloaded{[&](bool* b) { store.WriteString(e.section, e.name, *b ? "1" : "0"); },
                        [&](std::int32_t* i) { store.WriteString(e.section, e.name, std::to_string(*i)); },
                        [&](std::string* t) { store.WriteString(e.section, e.name, *t); }},
             e.field(s));
}

// Both names must match, since a name alone need not be unique across sections. The throw can only
// mean that a caller in this file names an entry the table does not have.
const Entry& Find(std::string_view section, std::string_view name) {
  for (const Entry& e : kSchema)
    if (e.section == section && e.name == name) return e;
  throw std::logic_error("unknown setting");
}

// "HSpl" goes first; a maximized window writes only "WinState" after it, so
// the restored bounds of an earlier exit survive in the store.
void WritePlacement(SettingsStore& store, StoredSettings& s) {
  Write(Find(kPlacementSection, "HSpl"), store, s);
  Write(Find(kPlacementSection, "WinState"), store, s);
  if (s.window.placement.WinState) return;
  for (const char* name : {"Left", "Top", "Height", "Width"}) Write(Find(kPlacementSection, name), store, s);
}

// The limit is checked after every digit, so value never exceeds 32 bits before the next
// multiplication and cannot wrap in 64, however long the text. With the limit 0x7FFFFFFF,
// "2147483648" fails at its last digit. An empty text is refused, and after a failure value may
// hold a partial result.
bool ParseDigits(std::string_view digits, unsigned base, std::uint64_t limit, std::uint64_t& value) {
  if (digits.empty()) return false;
  value = 0;
  for (const char c : digits) {
    unsigned d;
    if (c >= '0' && c <= '9')
      d = static_cast<unsigned>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = static_cast<unsigned>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = static_cast<unsigned>(c - 'A' + 10);
    else
      return false;
    value = value * base + d;
    if (value > limit) return false;
  }
  return true;
}

}  // namespace

// programFolder already ends in a backslash, so none is added here, unlike the defaults built from
// windowsFolder.
std::string StandardCustomTextFile(const SettingsContext& context) {
  return context.programFolder + "Mirvane.txt";
}

// Hexadecimal spans all 32 bits ("0xFFFFFFFF" is -1); decimal must fit the
// signed range, so an overlong number falls back to the default rather than wrapping.
std::optional<std::int32_t> ParseStoredInteger(std::string_view text) {
  std::uint64_t value = 0;
  // This form takes no sign: "-0x10" goes on to the decimal branch and fails at the "x". A bare
  // "0x" ends the same way.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (!ParseDigits(text.substr(2), 16, 0xFFFFFFFFu, value)) return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Tested after the sign is removed, so "$" can follow one: "-$10" is -16.
  if (!text.empty() && text[0] == '$') {
    // A negative number may be one larger in magnitude, which lets "-2147483648" through while
    // "2147483648" is refused.
    if (!ParseDigits(text.substr(1), 16, 0xFFFFFFFFu, value)) return std::nullopt;
  } else if (!ParseDigits(text, 10, negative ? 0x80000000u : 0x7FFFFFFFu, value)) {
    return std::nullopt;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  // Negated as unsigned, because the magnitude 0x80000000 has no positive signed form. There 0
  // minus the bits gives 0x80000000 again, which converts to the lowest 32-bit integer.
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::string DefaultPictureEditor(const SettingsContext& c) { return c.windowsFolder + "\\" + "Pbrush.EXE"; }

bool IsDefaultPictureEditor(std::string_view editor, const SettingsContext& context) {
  const std::string standard = DefaultPictureEditor(context);
  // Given both ends of both texts, std::equal returns false for different lengths instead of
  // reading past the shorter one.
  return std::equal(editor.begin(), editor.end(), standard.begin(), standard.end(), [](char a, char b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

// Uses the same table as loading, so a setting added to kSchema gets its default here without
// further code.
StoredSettings DefaultSettings(const SettingsContext& context) {
  StoredSettings s;
  for (const Entry& e : kSchema) SetDefault(e, s, context);
  return s;
}

// Every field named in the table is set, from the store or from its default. If the store throws,
// the partly filled record is discarded and the caller gets nothing.
StoredSettings LoadSettings(SettingsStore& store, const SettingsContext& context) {
  StoredSettings s;
  for (const Entry& e : kSchema) Read(e, store, s, context);
  return s;
}

void SaveSettings(SettingsStore& store, const Settings& settings, const WindowSettings& window) {
  // A copy in the shape the field functions expect; the caller's records stay as they are.
  StoredSettings s{settings, window};
  // The placement entries are skipped here because a plain walk would also write the bounds of a
  // maximized window over the restored ones. WritePlacement handles them afterwards.
  for (const Entry& e : kSchema)
    if (e.section != kPlacementSection) Write(e, store, s);
  WritePlacement(store, s);
}

}  // namespace mirvane
