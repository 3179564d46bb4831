// The numbered series of texts, bitmaps and metafiles.
#include "core/files/continuous_save.h"

#include <optional>

#include "core/history/history_files.h"
#include "core/text/sjis.h"

namespace mirvane {

namespace {

// An empty folder is the program folder when code page 932 cannot spell it: the name
// stays relative and the file system puts it there, not at the root of the drive.
std::string InFolder(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string path(folder);
  if (!sjis::EndsWithChar(path, '\\')) path += '\\';
  path += name;
  return path;
}

// The bitmap series takes the pictures with alpha too: they are bitmaps to the user.
bool OfKind(const TGrhClipRec& rec, std::string_view typeName) {
  return rec.TypeName == typeName || (typeName == kBitmapTypeName && rec.TypeName == kPngTypeName);
}

bool HasKind(const GraphicList& list, std::string_view typeName) {
  for (int i = 0; i < list.Count(); ++i) {
    if (OfKind(list.Record(i), typeName)) return true;
  }
  return false;
}

// Every item of the kind, numbered in list order.
void SavePictureSeries(SaveContext& ctx, const GraphicList& list, std::string_view typeName,
                       const std::string& base, int code) {
  BusyScope busy(ctx.prompts);
  int n = 0;
  for (int i = 0; i < list.Count(); ++i) {
    if (!OfKind(list.Record(i), typeName)) continue;
    ++n;
    while (!ctx.settings.OverFg && ctx.fs.Exists(NumberedFileName(base, n))) ++n;
    SavePicture(ctx.fs, list, i, code, NumberedFileName(base, n), ctx.settings.JPG, ctx.renderer);
  }
}

}  // namespace

std::string SeriesBaseFromSettings(const SaveContext& ctx, std::string_view extension) {
  const std::string& dir = ctx.settings.AutoDir;
  const bool useAutoDir = !dir.empty() && ctx.folderExists && ctx.folderExists(dir);
  std::string base = InFolder(useAutoDir ? dir : ctx.programFolder, ctx.settings.AutoFile);
  base += extension;
  return base;
}

void SaveTextSeries(SaveContext& ctx, const TextList& list) {
  std::string base;
  if (ctx.settings.AutoFile.empty()) {
    const std::optional<ChosenFile> chosen = AskSaveName(ctx, SaveSetup::TextSeries);
    if (!chosen) return;
    base = chosen->name;
  } else {
    base = SeriesBaseFromSettings(ctx, ".txt");
  }
  BusyScope busy(ctx.prompts);
  // No limit applies: without clearing first, every item is written and no file deleted.
  SaveTextList(ctx.fs, list, base, false, 0, ctx.settings.OverFg);
}

void SaveBitmapSeries(SaveContext& ctx, const GraphicList& list) {
  if (!HasKind(list, kBitmapTypeName)) {
    ctx.prompts.ShowMessage(kNothingToSave);
    return;
  }
  std::string base;
  int code = ctx.settings.AutoBmpex;
  if (ctx.settings.AutoFile.empty()) {
    const std::optional<ChosenFile> chosen = AskSaveName(ctx, SaveSetup::BitmapSeries);
    if (!chosen) return;
    base = chosen->name;
    code = chosen->filterIndex;
  } else {
    base = SeriesBaseFromSettings(ctx, code == kFormatJpeg ? ".jpg" : code == kFormatPng ? ".png" : ".bmp");
  }
  SavePictureSeries(ctx, list, kBitmapTypeName, base, code);
}

void SaveMetafileSeries(SaveContext& ctx, const GraphicList& list) {
  if (!HasKind(list, kMetafileTypeName)) {
    ctx.prompts.ShowMessage(kNothingToSave);
    return;
  }
  std::string base;
  if (ctx.settings.AutoFile.empty()) {
    const std::optional<ChosenFile> chosen = AskSaveName(ctx, SaveSetup::MetafileSeries);
    if (!chosen) return;
    base = chosen->name;
  } else {
    base = SeriesBaseFromSettings(ctx, ".emf");
  }
  SavePictureSeries(ctx, list, kMetafileTypeName, base, kFormatDevice);
}

}  // namespace mirvane
