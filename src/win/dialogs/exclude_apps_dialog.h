// The exclusion list's dialog: the programs whose copies are never kept, added and removed by keys or mouse.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "core/settings/settings.h"
#include "ui/dialog.h"

namespace mirvane::win {

class TfrmExclude : public Dialog {
 public:
  enum Control : int {
    lblMes = 700,
    lblApps,
    lstApps,
    lblNew,
    cboNew,
    ButAdd,
    ButRemove,
    ButHelp,
    ButOK,
    ButCan
  };

  // runningPrograms: the file names the Add field offers (by default those of the programs
  // with windows); OK writes the list into settings.ExcludeApps.
  explicit TfrmExclude(Settings& settings, std::function<std::vector<std::string>()> runningPrograms = {});

  // Created once, hidden, and reused.
  void Create(HWND owner);
  // True when OK stored the list.
  bool ShowExclude();

 protected:
  SIZE Layout() override;
  void OnShow() override;
  void OnCommand(int id, int code, HWND control) override;
  bool OnKey(WPARAM key) override;

 private:
  void ButAddClick();
  void ButRemoveClick();
  void ButOKClick();
  void ShowNames();

  Settings& settings_;
  std::function<std::vector<std::string>()> runningPrograms_;
  std::vector<std::string> names_;  // what lstApps shows
  bool result_ = false;
};

// The file names of the programs that have a visible top-level window, each once, sorted.
std::vector<std::string> ProgramsWithWindows();

}  // namespace mirvane::win
