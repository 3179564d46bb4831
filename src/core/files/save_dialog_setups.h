// The set-ups of the one save dialog that every item save and numbered series shares.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mirvane {

enum class SaveSetup { Text, BitmapItem, MetafileItem, TextSeries, BitmapSeries, MetafileSeries, PngItem };

struct SaveDialogSetup {
  SaveSetup setup;
  std::string_view title;
  std::string_view defaultExt;
  std::string_view filter;     // description|pattern|description|pattern...
  bool resetsFilterIndex;      // to the first entry; else the index the dialog last had
  bool startsInAutoDir;        // else the folder the dialog last started in
  int resetFilterIndexTo = 1;  // the entry resetsFilterIndex chooses
};

extern const std::vector<SaveDialogSetup> kSaveDialogSetups;

const SaveDialogSetup& SaveDialogSetupOf(SaveSetup setup);

// The description and pattern pairs of a filter string.
std::vector<std::pair<std::string, std::string>> SplitFilter(std::string_view filter);

// What one showing of the dialog gets: the file name box always starts empty.
struct SaveDialogRequest {
  std::string_view title;
  std::string_view defaultExt;
  std::string_view filter;
  int filterIndex = 1;     // 1-based
  std::string initialDir;  // empty: the platform's default folder
};

// The dialog's fields that outlive one use, as the shared dialog keeps them.
class SaveDialogState {
 public:
  // Applies the set-up's rules to the kept fields and gives the request to show.
  SaveDialogRequest Prepare(SaveSetup setup, const std::string& autoDir);
  // The filter index the user left the dialog with, kept for the next use.
  void Chosen(int filterIndex) { filterIndex_ = filterIndex; }

  int FilterIndex() const { return filterIndex_; }
  const std::string& InitialDir() const { return initialDir_; }

 private:
  int filterIndex_ = 1;
  std::string initialDir_;
};

}  // namespace mirvane
