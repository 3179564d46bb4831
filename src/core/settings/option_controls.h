// What the options dialog's controls hold, and how they are filled from and stored into the Settings record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/settings.h"

namespace mirvane {

struct SpinnerRange {
  std::int32_t min;
  std::int32_t max;
};
inline constexpr SpinnerRange kTCntRange{1, 100};
inline constexpr SpinnerRange kGCntRange{1, 30};
inline constexpr SpinnerRange kJpgRange{1, 100};
inline constexpr SpinnerRange kMCntRange{1, 30};
inline constexpr SpinnerRange kMLenRange{2, 80};

// A spinner cannot show a stored value outside its range (one written into the
// registry by hand), so it shows the nearest end, and OK stores what it shows: the
// dialog never keeps a value other than the one the user saw.
struct SpinnerValue {
  std::int32_t position = 0;
  friend bool operator==(const SpinnerValue&, const SpinnerValue&) = default;
};

// Edit limits, in bytes of code page 932 like every length the program counts.
inline constexpr std::size_t kQuoteEditMaxBytes = 250;   // edtMultiLine, EdtInyoS, EdtInyoE
inline constexpr std::size_t kFileNameEditMaxBytes = 8;  // edtFile

inline constexpr int kMaxUserFiles = 3;

// The contents of cboExct (stored as index + 1) and of the two tray action lists.
extern const std::array<const char*, 6> kBmpFormatNames;
extern const std::array<const char*, 4> kTrayActionNames;

// The help context of each tab, in tab order.
inline constexpr std::array<int, 7> kOptionHelpContexts{27, 50, 41, 45, 37, 49, 56};

inline constexpr std::string_view kNoUserFileSelected = "ｶｽﾀﾑﾃｷｽﾄのﾕｰｻﾞｰ指定ﾌｧｲﾙが選択されていません。";
inline constexpr std::string_view kNoMoreUserFiles = "これ以上ﾕｰｻﾞｰﾌｧｲﾙを指定できません";

// Every control of the dialog that shows a setting, by the control's name. A
// drop-down list's index is -1 when it shows no choice: a stored code outside
// the list is shown so and stored back unchanged until the user picks one.
struct OptionControls {
  // "全般"
  bool chkAppIcon = false;
  bool ChkPaste = false;
  bool optPIns = false;  // else OptPV
  bool chkSaveText = false;
  bool chkSaveGraphic = false;
  std::string edtExText;
  std::string edtExGraphic;
  // "テキスト履歴"
  SpinnerValue UpDownTCnt;
  bool chkMultiEnt = false;
  std::string edtMultiLine;
  std::string EdtInyoS;
  std::string EdtInyoE;
  bool chkSetCur = false;
  bool chkPasteFormats = false;
  // "グラフィック履歴"
  SpinnerValue UpDownGCnt;
  bool ChkGraClip = false;
  SpinnerValue UpDownJpg;
  // "履歴メニュー"
  SpinnerValue UpDownMCnt;
  SpinnerValue UpDownMLen;
  bool optPopDspM = false;  // else optPopDspC
  // "カスタムテキスト"
  bool optUserFile = false;  // else optCusFile
  std::vector<std::string> lstUserFile;
  int lstUserFileIndex = -1;  // the selected entry
  bool ChkRireAdd = false;
  // "連続保存"
  std::string edtFile;
  int cboExct = -1;
  std::string edtFold;
  bool chkOverFile = false;
  // "その他"
  bool chkWordSkip = false;
  int cboActClick = -1;
  int cboActDblClick = -1;
  std::string edtDropFold;
  std::string edtDropFile;

  friend bool operator==(const OptionControls&, const OptionControls&) = default;
};

OptionControls ControlsFromSettings(const Settings& settings);

// The one check before storing: a user file chosen but none selected. nullopt
// when the controls may be stored, else the message to show.
std::optional<std::string_view> CheckOptionControls(const OptionControls& controls);

// Stores every control into its setting; the custom text file follows the
// choice (the standard file is standardCustomFile), and the user files fill
// the slots from the first one in list order.
void StoreOptionControls(const OptionControls& controls, const std::string& standardCustomFile,
                         Settings& settings);

// The four save examples of the "連続保存" tab: text, bitmap, JPEG, metafile.
struct SaveExamples {
  std::string text, bitmap, jpeg, metafile;
  friend bool operator==(const SaveExamples&, const SaveExamples&) = default;
};
SaveExamples SaveExamplesFor(std::string_view fileName);

// Appends a user custom text file unless the list is full or holds the path
// already (letters compared without regard to case).
enum class AddUserFileResult { Added, Full, AlreadyListed };
AddUserFileResult AddUserFile(std::vector<std::string>& list, std::string path);

// Paths compared with ASCII letters folded; the trail byte of a double-byte
// character is never folded.
bool SamePathIgnoringCase(std::string_view a, std::string_view b);

}  // namespace mirvane
