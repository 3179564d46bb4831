// The save dialog set-ups as one table, with the rules for what the dialog keeps between uses.
#include "core/files/save_dialog_setups.h"

#include <stdexcept>

#include "core/pictures/picture_save.h"
#include "core/text/sjis.h"

namespace mirvane {

namespace {

constexpr std::string_view kItemTitle = "保存するﾌｧｲﾙ名を指定してください";
constexpr std::string_view kTextFilter = "ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt|すべてのﾌｧｲﾙ (*.*)|*.*";
constexpr std::string_view kMetafileFilter = "ｴﾝﾊﾝｽﾄﾞﾒﾀﾌｧｲﾙ (*.emf)|*.emf|すべてのﾌｧｲﾙ (*.*)|*.*";
// The blanks line the descriptions up in the dialog's list; they are part of the texts.
constexpr std::string_view kBitmapFilter =
    "ﾃﾞﾊﾞｲｽ ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp|"
    "白黒   ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp|"
    "16色   ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp|"
    "256色  ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp|"
    "24ﾋﾞｯﾄ ﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp|"
    "JPG ﾌｧｲﾙ       (*.Jpg)|*.jpg|"
    "すべてのﾌｧｲﾙ (*.*)|*.*|"
    "PNG ﾌｧｲﾙ       (*.png)|*.png";

}  // namespace

const std::vector<SaveDialogSetup> kSaveDialogSetups = {
    {SaveSetup::Text, kItemTitle, "txt", kTextFilter, false, true},
    {SaveSetup::BitmapItem, kItemTitle, "bmp", kBitmapFilter, true, true},
    {SaveSetup::MetafileItem, kItemTitle, "emf", kMetafileFilter, false, true},
    {SaveSetup::TextSeries, "連続保存するﾌｧｲﾙ名を指定してください", "txt", kTextFilter, false, true},
    {SaveSetup::BitmapSeries, "ビットマップの連続保存するﾌｧｲﾙ名を指定してください", "bmp", kBitmapFilter,
     false, false},
    {SaveSetup::MetafileSeries, "メタファイルの連続保存するﾌｧｲﾙ名を指定してください", "emf", kMetafileFilter,
     false, false},
    // A picture with alpha opens on the PNG entry, the one form that keeps its alpha.
    {SaveSetup::PngItem, kItemTitle, "png", kBitmapFilter, true, true, kFormatPng},
};

const SaveDialogSetup& SaveDialogSetupOf(SaveSetup setup) {
  for (const SaveDialogSetup& s : kSaveDialogSetups) {
    if (s.setup == setup) return s;
  }
  throw std::logic_error("no save dialog set-up");
}

// "|" can be the trail byte of a double-byte character, so the scan steps by characters.
std::vector<std::pair<std::string, std::string>> SplitFilter(std::string_view filter) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = sjis::Find(filter, "|", start);
    parts.emplace_back(
        filter.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

SaveDialogRequest SaveDialogState::Prepare(SaveSetup setup, const std::string& autoDir) {
  const SaveDialogSetup& s = SaveDialogSetupOf(setup);
  if (s.resetsFilterIndex) filterIndex_ = s.resetFilterIndexTo;
  if (s.startsInAutoDir) initialDir_ = autoDir;
  SaveDialogRequest request;
  request.title = s.title;
  request.defaultExt = s.defaultExt;
  request.filter = s.filter;
  request.filterIndex = filterIndex_;
  request.initialDir = initialDir_;
  return request;
}

}  // namespace mirvane
