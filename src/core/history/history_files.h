// History files: the numbered text files, the graphic history index and its picture files.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/files/file_system.h"
#include "core/history/clip_list.h"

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
// Where history files that could not be loaded are kept, so no save destroys them.
inline constexpr std::string_view kUnreadableFolderName = "History\\unreadable";

// The largest text file of the histories a start reads. A text reaches the lists through the
// clipboard or a drop (which refuses files over 64 MB), and the 32-bit build, whose 2 GB of
// address space must hold the clipboard's UTF-16 copy beside the Shift-JIS form while it
// captures, can never have kept a text of 1 GB; the 64-bit build reads folders the same way.
// A larger file is set aside unread, so a start never spends seconds and gigabytes on it.
inline constexpr std::uint64_t kMaxHistoryTextBytes = std::uint64_t{1} << 30;

// folder and name joined by a "\", unless folder is empty or ends in one (the trail byte 0x5C of
// a double-byte character does not count).
std::string JoinPath(std::string_view folder, std::string_view name);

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

// The numbered files of base that exist with a number from lowest to highest, by number,
// found by listing the folder (so a huge limit costs nothing). A name matches when it is
// exactly what NumberedFileName gives for its number, letter case aside; extension is the
// one to look for, or the base's own when empty.
std::vector<std::pair<int, std::string>> ExistingNumberedFiles(const FileSystem& fs, std::string_view base,
                                                               std::int64_t lowest, std::int64_t highest,
                                                               std::string_view extension = {});

// Moves a file that could not be loaded into the folder, its name kept and " (2)", " (3)" ...
// added before the extension when the name is taken there. False when it cannot be moved.
bool SetAsideFile(FileSystem& fs, const std::string& path, const std::string& folder);

// A text whose Shift-JIS form does not give back what was copied keeps its original in a
// companion file beside its numbered file, same number, extension ".utf8" ("HsTxt001.utf8"):
// a byte order mark, the line "sjis <length> <fingerprint>" naming the exact bytes of the
// numbered file it belongs to, then the original in UTF-8. The numbered files are as they
// always were; a companion that names other bytes is passed over.
// What was copied beside a text (TClipRec::Formats) has a second companion, ".fmt"
// ("HsTxt001.fmt"): the line "sjis <length> <fingerprint>", then ClipFormatsBytes. It goes
// with its text exactly as the ".utf8" companion does, wherever that one is named below.

// Appends the texts of the numbered files 1 to MaxTCnt that exist (position bottom, so
// the duplicate rule and the limit of AddTextItem apply). A file that cannot be read, for
// any reason, or is larger than kMaxHistoryTextBytes, is passed over and, when asideFolder
// is given, moved there with its companion; so is a companion of those numbers that does
// not belong to its file (or has none). A file that cannot be moved either (another program
// holds it) is added to leftInPlace, when given, by its canonical name, for the save to
// leave alone. Returns how many files were moved.
int LoadTextList(FileSystem& fs, TextList& list, std::string_view base, std::int32_t maxTCnt,
                 const std::string& asideFolder = {}, std::vector<std::string>* leftInPlace = nullptr);

// Writes every item as a numbered file, top item first in the numbering; without clearFirst
// (a series of the user's own files) a text with an original is written as TextFileBytes
// gives it, with clearFirst the original goes to the companion. With clearFirst
// the items take the numbers from 1 on and the numbers 0 to MaxTCnt that the new set
// leaves unused are deleted after all files are written; above MaxTCnt, and always
// without clearFirst, a number whose file exists is passed over unless overFg is on, in
// which case that file is replaced.
// With clearFirst the files are written in an order that can only duplicate an entry,
// never lose one: a file is replaced only once what it holds is on disk elsewhere or
// the new set no longer holds it (highest number first, which covers the entries that
// move down; a cycle of moves goes through a spare number); a file and its companion count
// as one content, the companion written first. Companions of numbers that no longer hold
// a text needing one are deleted with them. A file in the way that
// cannot be read is moved into asideFolder when one is given.
// A file that the item at its number was loaded from or last saved to is left alone and
// not read, its companion with it (items never change in place, an edit makes a new one):
// the records remember their file for this, and forget it when a save fails part way. An
// item with an original counts as in its file only while the companion exists. Other files
// are read only when they could hold an item whose file is not known.
// A file of leftInPlace (one the start could not take in) that reads now (held only while
// the start ran) stays where it is, untouched, for the next start to take in at its place;
// one that still does not read is moved into asideFolder if it can be now. While a file
// stays, its number is neither written, replaced nor deleted, its companion with it, and
// the items take the next numbers. So are the numbers above readUpTo
// (the last number the start read) that exist: a limit raised or the history switched on
// during the run does not clear files the start never read.
// Throws FileError on the first file that cannot be written; what is on disk then still
// holds every entry of the old set and of the new set written so far.
void SaveTextList(FileSystem& fs, const TextList& list, std::string_view base, bool clearFirst,
                  std::int32_t maxTCnt, bool overFg, const std::string& asideFolder = {},
                  const std::vector<std::string>& leftInPlace = {}, std::int32_t readUpTo = INT32_MAX);

// One index line: number of three digits or more, kind, quoted title, without the line end.
// Line breaks and byte 26 in the title, which the index cannot hold, become blanks, and a
// lone lead byte at its end, the remains of a cut character, is dropped.
std::string IndexLine(int number, std::string_view typeName, std::string_view title);

// Appends the pictures that the index names (position bottom). Lines with fewer than
// three fields or a number field of anything but digits, and missing picture files, are
// passed over. The number field names the picture file as it is written. A picture file that cannot be read
// or decoded, for any reason, is passed over and, when asideFolder is given, moved there; an index that
// cannot be read is moved there with every numbered picture file, since the next save would otherwise replace
// or delete them. Then the numbered pictures 1 to MaxGCnt that no line names (no index, a damaged line, the
// other kind) follow with no title, so "不明なグラフィック", while the list has room; the others are moved
// there too. Files that cannot be moved go into leftInPlace as LoadTextList's do. Returns how many files were
// moved.
int LoadGraphicHistory(FileSystem& fs, GraphicList& list, const std::string& indexPath, std::int32_t maxGCnt,
                       const std::string& asideFolder = {}, std::vector<std::string>* leftInPlace = nullptr);

// Writes the picture files, then the index unless it already reads so, then deletes the picture files of the
// numbers 1 to MaxGCnt the new set does not use and the other-extension twin of every number it does. An item
// with no picture has no line and no file. The pictures are written in the same losing-nothing order as the
// text files, and before a picture file that the index on disk names is replaced, the index is written again
// naming another copy, so every entry the index named stays loadable. As with the texts, a picture file that
// already holds the item of its number is left alone unread. A picture of leftInPlace stays or goes as a
// text does, and one that stays keeps its index line among the new ones by its number; an index of
// leftInPlace, whose pictures the start set aside, is moved too, and one that still cannot be moved stops
// the save, named. Without indexRead (the history switched on during the run) an
// index on disk is moved into asideFolder first (or stops the save) and every numbered picture keeps its
// number. Throws FileError (and PictureFileError for a bitmap whose fields do not agree with its pixels).
void SaveGraphicHistory(FileSystem& fs, const GraphicList& list, const std::string& indexPath,
                        std::int32_t maxGCnt, const std::string& asideFolder = {},
                        const std::vector<std::string>& leftInPlace = {}, bool indexRead = true);

// What the start did with the files it could not take in, and how far it looked.
struct HistoryLoad {
  int setAside = 0;                      // moved into "History\unreadable"
  std::vector<std::string> leftInPlace;  // could not be moved either; the save leaves them be
  // The last numbers read (0: the history was not read, its setting off); as made here,
  // everything counts as read.
  std::int32_t textHistoryReadUpTo = INT32_MAX;
  std::int32_t savedTextsReadUpTo = INT32_MAX;
  bool graphicHistoryRead = true;
  // What the start says about the journal of the last run; empty when nothing.
  std::string journalNote;
};

// A record of a start that has not read the histories (yet): the save clears none of their files.
inline HistoryLoad NothingRead() {
  HistoryLoad load;
  load.textHistoryReadUpTo = 0;
  load.savedTextsReadUpTo = 0;
  load.graphicHistoryRead = false;
  return load;
}

// Also removes the temporary files that a killed save left in the folders of the histories.
HistoryLoad LoadHistories(FileSystem& fs, const HistorySettings& settings, TextList& clipList,
                          TextList& textList, GraphicList& graphicList);

// The message the window shows once at start when files were set aside.
std::string SetAsideMessage(int count);
// The one message about the files the start could not take in; empty when there were none.
std::string LoadMessage(const HistoryLoad& load);

// Stops at the first failure and passes it on. load is what LoadHistories gave at the start.
void SaveHistories(FileSystem& fs, const HistorySettings& settings, const TextList& clipList,
                   const TextList& textList, const GraphicList& graphicList, const HistoryLoad& load = {});

}  // namespace mirvane
