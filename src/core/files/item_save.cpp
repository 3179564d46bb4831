// The item saves behind the save dialog: the preview text and one picture.
#include "core/files/item_save.h"

#include "core/history/history_files.h"

namespace mirvane {

// Runs the two item saves through the same steps: ask for a name, ask before replacing, then
// write. A cancelled dialog or a refused overwrite ends the command silently with nothing written,
// while errors from the writing pass to the caller.
std::string OverwriteQuestion(std::string_view path) {
  std::string text(path);
  text += "\rこのﾌｧｲﾙは既に存在します。\r\r上書きしますか？";
  return text;
}

std::optional<ChosenFile> AskSaveName(SaveContext& ctx, SaveSetup setup) {
  // Prepare may already change the kept filter index and folder, and a cancelled dialog does not
  // undo that; only the user's own filter choice is dropped.
  std::optional<ChosenFile> chosen = ctx.prompts.AskFileName(ctx.dialog.Prepare(setup, ctx.settings.AutoDir));
  if (chosen) ctx.dialog.Chosen(chosen->filterIndex);
  return chosen;
}

namespace {

// The question appears only when the file exists; a new name is accepted without a prompt.
bool MayWrite(SaveContext& ctx, const std::string& name) {
  return !ctx.fs.Exists(name) || ctx.prompts.AskOverwrite(OverwriteQuestion(name));
}

}  // namespace

void SaveTextAs(SaveContext& ctx, std::string_view text) {
  const std::optional<ChosenFile> chosen = AskSaveName(ctx, SaveSetup::Text);
  if (!chosen || !MayWrite(ctx, chosen->name)) return;
  WriteFileText(ctx.fs, chosen->name, text);
}

void SavePictureAs(SaveContext& ctx, const GraphicList& list, int index) {
  const std::string& kind = list.Record(index).TypeName;
  const bool png = kind == kPngTypeName;
  const bool bitmap = png || kind == kBitmapTypeName;
  const std::optional<ChosenFile> chosen = AskSaveName(ctx, png      ? SaveSetup::PngItem
                                                            : bitmap ? SaveSetup::BitmapItem
                                                                     : SaveSetup::MetafileItem);
  if (!chosen || !MayWrite(ctx, chosen->name)) return;
  BusyScope busy(ctx.prompts);
  // The bitmap filter's entries double as format codes. The metafile filter's entries do not, so
  // its index is replaced by a fixed format.
  SavePicture(ctx.fs, list, index, bitmap ? chosen->filterIndex : kFormatDevice, chosen->name,
              ctx.settings.JPG, ctx.renderer);
}

}  // namespace mirvane
