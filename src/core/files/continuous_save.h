// Numbered series: every text of a list, or every bitmap or metafile of the graphic history, one file each.
#pragma once

#include <string>
#include <string_view>

#include "core/files/item_save.h"
#include "core/history/clip_list.h"

namespace mirvane {

inline constexpr std::string_view kNothingToSave = "履歴リスト内に対象となるものがありません";

// The series' base name from the settings: AutoFile in AutoDir when that names an existing
// folder, else in the program folder, followed by the extension.
std::string SeriesBaseFromSettings(const SaveContext& ctx, std::string_view extension);

// Every text of the list, top first, not only the selected ones. With AutoFile set the
// names come from the settings, else from the dialog (stop when it is cancelled). With
// OverFg the numbers run 1, 2, 3 and replace what is there; without it a number whose
// file exists is passed over. Throws FileError at the first file that cannot be
// written; the files written before it stay.
void SaveTextSeries(SaveContext& ctx, const TextList& list);

// Every bitmap item, top first, in the format AutoBmpex (".jpg" for the JPEG format,
// ".bmp" else) or the dialog's choice. Metafile items use up no number. With no bitmap
// item, a message and nothing written.
void SaveBitmapSeries(SaveContext& ctx, const GraphicList& list);

// Every metafile item, as held, under ".emf" or the dialog's extension.
void SaveMetafileSeries(SaveContext& ctx, const GraphicList& list);

}  // namespace mirvane
