// The options dialog TfrmOption: most of the Settings record on seven tabs.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/option_controls.h"
#include "core/settings/settings.h"
#include "ui/dialog.h"
#include "ui/handles.h"

namespace mirvane::win {

class TfrmOption : public Dialog {
 public:
  enum Control : int {
    PageOption = 500,
    ButHelp,
    ButOK,
    ButCan,
    // "全般"
    chkAppIcon,
    chkStartup,  // beside the Settings record: the Run value
    ChkPaste,
    OptPV,
    optPIns,
    grpSave,
    chkSaveText,
    chkSaveGraphic,
    grpEditor,
    lblExText,
    edtExText,
    butExText,
    lblExGraphic,
    edtExGraphic,
    butExGraphic,
    // "テキスト履歴"
    lblTCnt,
    edtTCnt,
    UpDownTCnt,
    chkMultiEnt,
    lblMultiLine,
    edtMultiLine,
    grpInyo,
    lblInyoS,
    EdtInyoS,
    lblInyoE,
    EdtInyoE,
    chkSetCur,
    chkPasteFormats,
    // "グラフィック履歴"
    lblGCnt,
    edtGCnt,
    UpDownGCnt,
    ChkGraClip,
    grpJpg,
    lblJpg,
    edtJpg,
    UpDownJpg,
    lblJpgPercent,
    // "履歴メニュー"
    lblMCnt,
    edtMCnt,
    UpDownMCnt,
    lblMLen,
    edtMLen,
    UpDownMLen,
    lblMLenBytes,
    grpPopDsp,
    optPopDspC,
    optPopDspM,
    // "カスタムテキスト"
    grpCusFile,
    optCusFile,
    optUserFile,
    lstUserFile,
    ButCusAdd,
    ButCusDel,
    ChkRireAdd,
    ButEdit,
    // "連続保存"
    grpAuto,
    lblFile,
    edtFile,
    lblFileEx,
    lblExct,
    cboExct,
    lblFold,
    edtFold,
    BBtnFold,
    lblDspFile,
    lblDspFileT,
    lblDspFileB,
    lblDspFileJ,
    lblDspFileE,
    chkOverFile,
    // "その他"
    grpWord,
    chkWordSkip,
    grpAct,
    lblActClick,
    cboActClick,
    lblActDblClick,
    cboActDblClick,
    grpDrop,
    lblDropFold,
    edtDropFold,
    lblDropFile,
    edtDropFile,
    LastControl
  };

  // What the dialog calls outside itself; the defaults are the platform's own
  // dialogs and the editor launch, a test puts its own in their place.
  struct Services {
    std::function<void()> updateTrayIcon;
    std::function<void(std::string_view program, std::string_view file)> runEditor;
    std::function<std::optional<std::string>(HWND owner, std::string_view filter, std::string_view fileName)>
        openFile;
    std::function<std::optional<std::string>(HWND owner, std::string_view start)> chooseFolder;
    // Starting with Windows lives in the registry's Run value, not in the record: read at
    // every showing, written by OK when the check changed (a failure stops OK).
    std::function<bool()> startsWithWindows;
    std::function<void(bool)> setStartsWithWindows;
  };

  // OK stores into settings; programFolder ends with "\".
  TfrmOption(Settings& settings, std::string programFolder, Services services);

  // Created once, hidden, and reused; the tab shown last stays chosen.
  void Create(HWND owner);
  // True when OK stored the controls.
  bool ShowOptions();
  int ActivePage() const;
  void SelectPage(int page);
  bool OnKey(WPARAM key) override;

 protected:
  SIZE Layout() override;
  void OnShow() override;
  void OnCommand(int id, int code, HWND control) override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void FormCreate();
  void FormShow();
  void ButOKClick();
  void ButCanClick();
  void ButHelpClick();
  void edtFileChange();
  void BBtnFoldClick();
  void ButEditClick();
  void ButCusAddClick();
  void ButCusDelClick();
  void lstUserFileClick();
  void optCusFileClick();
  void butExTextClick();
  void butExGraphicClick();
  void chkMultiEntClick();

  OptionControls ReadControls() const;
  void ShowPage(int page);
  void SetCheck(int id, bool checked);
  bool Checked(int id) const;
  void SetSpinner(int id, const SpinnerValue& value);
  void ChooseExecutable(int edit);
  void KeepWithinBytes(int edit, std::size_t maxBytes);
  void MatchPageColour();

  // Layout helpers: each places a row at y_ inside the page column and moves y_ down.
  int PageLayout(int page, int x, int width);
  void Row(int height) { y_ += height + rowGap_; }
  void Check(int id, int x, int width);
  void LabelAndControl(int label, int control, int x, int labelWidth, int controlWidth, int height);
  void Spinner(int label, int edit, int upDown, int suffix, int x, int labelWidth);
  int GroupStart();
  void GroupEnd(int id, int top, int x, int width);

  Settings& settings_;
  std::string programFolder_;
  Services services_;
  std::vector<std::string> userFiles_;  // what lstUserFile shows
  bool loading_ = false;
  UniqueIcon folderIcon_;
  UniqueBrush pageBrush_;
  bool result_ = false;
  bool startupShown_ = false;

  // Layout state.
  int y_ = 0;
  int rowGap_ = 0;
  int need_ = 0;  // the widest row seen, from the column's left edge
  int columnLeft_ = 0;
  int editHeight_ = 0;
  int checkHeight_ = 0;
};

}  // namespace mirvane::win
