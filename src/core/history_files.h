// History files: the numbered text files, the graphic history index and its picture files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "clip_list.h"
#include "file_system.h"

namespace mirvane {

// The settings the history files read, with their values at the moment of the call.
struct HistorySettings {
  bool SaveText = true;
  bool SaveGraphic = false;
  std::int32_t MaxTCnt = 50;
  std::int32_t MaxGCnt = 30;
  bool OverFg = true;
  std::string ProgramFolder;  // with or without the trailing "\"
};

// Base names under the program folder.
inline constexpr std::string_view kTextHistoryBase = "History\\HsTxt.dat";
inline constexpr std::string_view kSavedTextsBase = "Text\\Mrvn.txt";
inline constexpr std::string_view kGraphicIndexName = "History\\HsGrh.dat";

// The part of a path from its last "." on, when that "." follows the last "\" and ":";
// else empty. Double-byte characters are kept whole.
std::string_view FileExtension(std::string_view path);

// stem + number (at least three digits) + extension in lower case:
// ("History\HsTxt.dat", 1) gives "History\HsTxt001.dat", 1000 gives "...HsTxt1000.dat".
// The stem is the path without its extension; a name without one keeps its whole name.
std::string NumberedFileName(std::string_view base, int number);

// Every byte of the file. Throws FileError.
std::string ReadFileText(const FileSystem& fs, const std::string& path);

// The text's bytes, no line end added, written through a temporary file. Throws FileError.
void WriteFileText(FileSystem& fs, const std::string& path, std::string_view text);

// Appends the texts of the numbered files 1 to MaxTCnt (position bottom, so the duplicate
// rule and the limit of AddTextItem apply). Missing numbers and files that cannot be read
// are passed over.
void LoadTextList(const FileSystem& fs, TextList& list, std::string_view base, std::int32_t maxTCnt);

// Writes every item as a numbered file, top item first. With clearFirst the items take the
// numbers from 1 on and the numbers 0 to MaxTCnt that the new set leaves unused are deleted
// after all files are written; above MaxTCnt, and always without clearFirst, a number whose
// file exists is passed over unless overFg is on, in which case that file is replaced.
// Throws FileError on the first file that cannot be written; files not reached by then,
// and all the old files when clearFirst is set, stay as they were.
void SaveTextList(FileSystem& fs, const TextList& list, std::string_view base, bool clearFirst,
                  std::int32_t maxTCnt, bool overFg);

// One index line: number of three digits or more, kind, quoted title, without the line end.
// Line breaks and byte 26 in the title, which the index cannot hold, become blanks, and a
// lone lead byte at its end, the remains of a cut character, is dropped.
std::string IndexLine(int number, std::string_view typeName, std::string_view title);

// Appends the pictures that the index names (position bottom). Lines with fewer than
// three fields, missing or unreadable picture files and pictures that do not decode
// are passed over. The number field names the picture file as it is written.
void LoadGraphicHistory(const FileSystem& fs, GraphicList& list, const std::string& indexPath,
                        std::int32_t maxGCnt);

// Writes the picture files, then the index, then deletes the picture files of the numbers
// 1 to MaxGCnt the new set does not use and the other-extension twin of every number it
// does. An item with no picture has no line and no file. Throws FileError (and
// PictureFileError for a bitmap whose fields do not agree with its pixels).
void SaveGraphicHistory(FileSystem& fs, const GraphicList& list, const std::string& indexPath,
                        std::int32_t maxGCnt);

void LoadHistories(const FileSystem& fs, const HistorySettings& settings, TextList& clipList,
                   TextList& textList, GraphicList& graphicList);

// Stops at the first failure and passes it on.
void SaveHistories(FileSystem& fs, const HistorySettings& settings, const TextList& clipList,
                   const TextList& textList, const GraphicList& graphicList);

}  // namespace mirvane
