// The options dialog's controls filled from the Settings record and stored back into it.
#include "core/settings/option_controls.h"

#include <algorithm>
#include <utility>

#include "core/text/sjis.h"

namespace mirvane {

// Moves option values between the Settings record and OptionControls, a plain copy of what the
// dialog's controls hold. ControlsFromSettings fills the copy, CheckOptionControls tells whether
// it may be stored, and StoreOptionControls writes it back. The store goes into an existing
// record, so settings without a control here, such as the hot keys, ClipViewStop and ExcludeApps,
// keep their values. Numbers are brought into range on the way in, while list codes that fit no
// entry survive the round trip untouched. The order of the two name lists is part of the stored
// format, since a position in them is what gets saved.
const std::array<const char*, 6> kBmpFormatNames{"ﾃﾞﾊﾞｲｽ ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)", "白黒   ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)",
                                                 "16色   ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)", "256色  ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)",
                                                 "24ﾋﾞｯﾄ ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)", "JPG ﾌｧｲﾙ       (*.Jpg)"};

const std::array<const char*, 4> kTrayActionNames{"ミルベインを開く", "履歴メニューを表示する",
                                                  "カスタムテキストを編集する", "クリップボードの監視切替え"};

namespace {

// With kJpgRange a stored 0 shows as 1 and a stored 500 as 100.
SpinnerValue Spinner(std::int32_t stored, SpinnerRange range) {
  return {std::clamp(stored, range.min, range.max)};
}

void StoreSpinner(const SpinnerValue& spinner, std::int32_t& stored) { stored = spinner.position; }

int Choice(std::int32_t code, std::size_t count) {
  return code >= 0 && static_cast<std::size_t>(code) < count ? code : -1;
}

// A negative index means nothing was picked, so the stored code stays. An AutoBmpex of 9 becomes
// index -1 through Choice and is still 9 after storing.
void StoreChoice(int index, std::int32_t offset, std::int32_t& stored) {
  if (index >= 0) stored = index + offset;
}

char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

OptionControls ControlsFromSettings(const Settings& s) {
  OptionControls c;
  c.chkAppIcon = s.AppIcon;
  c.ChkPaste = s.AutoPaste;
  c.optPIns = s.PasteMode != 0;
  c.chkSaveText = s.SaveText;
  c.chkSaveGraphic = s.SaveGraphic;
  c.edtExText = s.EditExText;
  c.edtExGraphic = s.EditExGraphic;

  c.UpDownTCnt = Spinner(s.MaxTCnt, kTCntRange);
  c.chkMultiEnt = s.MultiEnter;
  c.edtMultiLine = s.MultiLine;
  c.EdtInyoS = s.Infu;
  c.EdtInyoE = s.InfuE;
  c.chkSetCur = s.SetCur;
  c.chkPasteFormats = s.PasteFormats;

  c.UpDownGCnt = Spinner(s.MaxGCnt, kGCntRange);
  c.ChkGraClip = s.GraClip;
  c.UpDownJpg = Spinner(s.JPG, kJpgRange);
  c.UpDownMCnt = Spinner(s.MaxMCnt, kMCntRange);
  c.UpDownMLen = Spinner(s.MaxmnuLen, kMLenRange);
  c.optPopDspM = s.PopupDspMode != 0;

  // Any nonzero number counts as a user file, even 5 or the number of an empty slot. No list entry
  // is then selected, and CheckOptionControls refuses the controls until one is.
  c.optUserFile = s.GetCusNo != 0;
  // Empty slots are left out of the list: with only slot 2 filled and GetCusNo 2, the list has one
  // entry and its index is 0.
  for (int slot = 1; slot <= kMaxUserFiles; ++slot) {
    const std::string& file = s.GetUserFile[slot - 1];
    if (file.empty()) continue;
    // The entry this slot adds, not list position slot - 1: with an empty slot
    // before it the two differ, and the other would select a different file.
    if (slot == s.GetCusNo) c.lstUserFileIndex = static_cast<int>(c.lstUserFile.size());
    c.lstUserFile.push_back(file);
  }
  c.ChkRireAdd = s.RireAdd;

  c.edtFile = s.AutoFile;
  // Codes start at 1 here, so 1 selects the first format and 6 the JPG entry, while 0 gives -1, no
  // choice.
  c.cboExct = Choice(s.AutoBmpex - 1, kBmpFormatNames.size());
  c.edtFold = s.AutoDir;
  c.chkOverFile = s.OverFg;

  c.chkWordSkip = s.WordSkip;
  c.edtDropFold = s.DropFold;
  c.edtDropFile = s.DropFile;
  c.cboActClick = Choice(s.ActClick, kTrayActionNames.size());
  c.cboActDblClick = Choice(s.ActDblClick, kTrayActionNames.size());
  return c;
}

std::optional<std::string_view> CheckOptionControls(const OptionControls& c) {
  const bool selected =
      c.lstUserFileIndex >= 0 && static_cast<std::size_t>(c.lstUserFileIndex) < c.lstUserFile.size();
  if (c.optUserFile && !selected) return kNoUserFileSelected;
  return std::nullopt;
}

void StoreOptionControls(const OptionControls& c, const std::string& standardCustomFile, Settings& s) {
  s.AppIcon = c.chkAppIcon;
  s.AutoPaste = c.ChkPaste;
  s.PasteMode = c.optPIns ? 1 : 0;
  s.SaveText = c.chkSaveText;
  s.SaveGraphic = c.chkSaveGraphic;
  s.EditExText = c.edtExText;
  s.EditExGraphic = c.edtExGraphic;

  StoreSpinner(c.UpDownTCnt, s.MaxTCnt);
  s.MultiEnter = c.chkMultiEnt;
  s.MultiLine = c.edtMultiLine;
  s.Infu = c.EdtInyoS;
  s.InfuE = c.EdtInyoE;
  s.SetCur = c.chkSetCur;
  s.PasteFormats = c.chkPasteFormats;

  StoreSpinner(c.UpDownGCnt, s.MaxGCnt);
  s.GraClip = c.ChkGraClip;
  StoreSpinner(c.UpDownJpg, s.JPG);
  StoreSpinner(c.UpDownMCnt, s.MaxMCnt);
  StoreSpinner(c.UpDownMLen, s.MaxmnuLen);
  s.PopupDspMode = c.optPopDspM ? 1 : 0;

  s.RireAdd = c.ChkRireAdd;
  s.AutoFile = c.edtFile;
  StoreChoice(c.cboExct, 1, s.AutoBmpex);
  s.AutoDir = c.edtFold;
  s.OverFg = c.chkOverFile;

  s.WordSkip = c.chkWordSkip;
  StoreChoice(c.cboActClick, 0, s.ActClick);
  StoreChoice(c.cboActDblClick, 0, s.ActDblClick);
  s.DropFold = c.edtDropFold;
  s.DropFile = c.edtDropFile;

  const bool selected =
      c.lstUserFileIndex >= 0 && static_cast<std::size_t>(c.lstUserFileIndex) < c.lstUserFile.size();
  // Without a valid selection the standard file is taken, so GetCusNo and GetCusFile always change
  // together.
  if (c.optUserFile && selected) {
    // The number follows the list, not the slot the file was loaded from. A file alone in slot 2
    // is stored as number 1, which matches the slots filled below.
    s.GetCusNo = c.lstUserFileIndex + 1;
    s.GetCusFile = c.lstUserFile[static_cast<std::size_t>(c.lstUserFileIndex)];
  } else {
    s.GetCusNo = 0;
    s.GetCusFile = standardCustomFile;
  }

  // The used slots are always the first ones.
  for (std::size_t slot = 0; slot < s.GetUserFile.size(); ++slot) {
    // Slots past the end of the list are emptied, otherwise a file removed from the list would
    // come back at the next load.
    s.GetUserFile[slot] = slot < c.lstUserFile.size() ? c.lstUserFile[slot] : std::string();
  }
}

SaveExamples SaveExamplesFor(std::string_view fileName) {
  // Without a file name the first example carries a note that the save dialog is shown, and the
  // other three stay blank.
  if (fileName.empty()) return {"保存ダイアログを表示", "", "", ""};
  const std::string name(fileName);
  return {name + "001.txt", name + "001.bmp    or", name + "001.jpg", name + "001.emf"};
}

// The text is walked by the characters of a. A double-byte character must match in both bytes,
// because its second byte can have the value of an ASCII letter and folding it would make two
// different characters equal.
bool SamePathIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size();) {
    const std::size_t length = sjis::CharLength(a, i);
    if (length == 2) {
      if (a.substr(i, 2) != b.substr(i, 2)) return false;
    } else if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
    i += length;
  }
  return true;
}

// The limit is tested first, so a full list answers Full even for a path it already holds.
AddUserFileResult AddUserFile(std::vector<std::string>& list, std::string path) {
  if (list.size() >= static_cast<std::size_t>(kMaxUserFiles)) return AddUserFileResult::Full;
  for (const std::string& listed : list) {
    if (SamePathIgnoringCase(listed, path)) return AddUserFileResult::AlreadyListed;
  }
  list.push_back(std::move(path));
  return AddUserFileResult::Added;
}

}  // namespace mirvane
