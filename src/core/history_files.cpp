// History files: loading and saving the three lists as numbered files in the program folder.
#include "history_files.h"

#include <string>
#include <utility>
#include <vector>

#include "comma_text.h"
#include "picture_file.h"
#include "sjis.h"

namespace mirvane {

namespace {

// Keeps the lists on disk as numbered files: one file per text, and for pictures one file each
// plus an index of number, kind and title. Loading walks the numbers or the index lines in order
// and appends at the bottom, which restores the saved order, and passes over what cannot be read.
// Saving works the other way round and lets errors through: new files are written first, a picture
// index after the pictures it names, and leftover files are deleted last. LoadHistories and
// SaveHistories apply this to the three lists under the program folder.
constexpr char kCtrlZ = 26;

std::string Join(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // The test goes by characters because a Shift-JIS trail byte can have the value of "\"; a folder
  // name ending in such a character still needs its separator.
  if (!path.empty() && !sjis::EndsWithChar(path, '\\')) path += '\\';
  path += name;
  return path;
}

std::string Stem(std::string_view path) {
  return std::string(path.substr(0, path.size() - FileExtension(path).size()));
}

std::string Number(int number) {
  std::string digits = std::to_string(number);
  // 7 gives "007" and 1000 stays "1000". Negative numbers are not padded, as the zeros would land
  // before the sign.
  if (number >= 0 && digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return digits;
}

void CreateFolderOf(FileSystem& fs, std::string_view path) {
  const std::string folder = ParentFolder(path);
  if (!folder.empty()) fs.CreateDirectories(folder);
}

}  // namespace

// Remembers the last ".", "\" or ":" and accepts it only if it is a ".": in "C:\my.dir\file" the
// last one is a "\", so there is no extension. Stepping by whole characters keeps trail bytes from
// being taken for any of the three.
std::string_view FileExtension(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); i += sjis::CharLength(path, i)) {
    if (path[i] == '.' || path[i] == '\\' || path[i] == ':') last = i;
  }
  if (last == std::string_view::npos || path[last] != '.') return {};
  return path.substr(last);
}

std::string NumberedFileName(std::string_view base, int number) {
  const std::string_view ext = FileExtension(base);
  std::string name = Stem(base) + Number(number);
  for (std::size_t i = 0; i < ext.size();) {
    const std::size_t len = sjis::CharLength(ext, i);
    // Only single-byte letters are lowered. A trail byte can also lie between 'A' and 'Z', and
    // changing it would turn the character into another one.
    if (len == 1 && ext[i] >= 'A' && ext[i] <= 'Z') {
      name += static_cast<char>(ext[i] - 'A' + 'a');
    } else {
      name.append(ext, i, len);
    }
    i += len;
  }
  return name;
}

std::string ReadFileText(const FileSystem& fs, const std::string& path) { return fs.ReadAll(path); }

void WriteFileText(FileSystem& fs, const std::string& path, std::string_view text) {
  fs.WriteAtomically(path, text);
}

void LoadTextList(const FileSystem& fs, TextList& list, std::string_view base, std::int32_t maxTCnt) {
  ListSettings limits;
  limits.MaxTCnt = maxTCnt;
  for (int n = 1; n <= maxTCnt; ++n) {
    const std::string name = NumberedFileName(base, n);
    // A gap does not end the load; the numbers up to maxTCnt are all tried.
    if (!fs.Exists(name)) continue;
    std::string text;
    try {
      text = ReadFileText(fs, name);
    } catch (const FileError&) {
      continue;
    }
    AddTextItem(list, std::move(text), Position::Bottom, limits);
  }
}

void SaveTextList(FileSystem& fs, const TextList& list, std::string_view base, bool clearFirst,
                  std::int32_t maxTCnt, bool overFg) {
  CreateFolderOf(fs, base);
  // The numbers 0 to MaxTCnt count as free under clearFirst: their old files are replaced
  // or deleted below, but only once every new file is safely written.
  auto taken = [&](int n) { return !(clearFirst && n <= maxTCnt) && fs.Exists(NumberedFileName(base, n)); };
  // One flag for each number from 0 to maxTCnt. Items start at 1, so flag 0 is never set and a
  // file numbered 0 goes whenever clearFirst is on.
  std::vector<bool> used(maxTCnt >= 0 ? static_cast<std::size_t>(maxTCnt) + 1 : 0, false);
  int n = 0;
  for (int i = 0; i < list.Count(); ++i) {
    // Without clearFirst and overFg, two items beside existing files 001 and 003 become 002 and
    // 004; with overFg they become 001 and 002, replacing the old 001.
    ++n;
    while (!overFg && taken(n)) ++n;
    WriteFileText(fs, NumberedFileName(base, n), list.Record(i).Text);
    if (n <= maxTCnt) used[static_cast<std::size_t>(n)] = true;
  }
  if (!clearFirst) return;
  // A failed write throws before this loop is reached, so no old file is deleted unless the whole
  // new set is on disk. An empty list writes nothing and has all these numbers deleted.
  for (int k = 0; k <= maxTCnt; ++k) {
    if (!used[static_cast<std::size_t>(k)]) fs.Delete(NumberedFileName(base, k));
  }
}

std::string IndexLine(int number, std::string_view typeName, std::string_view title) {
  // CR, LF and byte 26 are never trail bytes, so a plain byte scan cannot split a character.
  std::string clean(title);
  for (char& c : clean) {
    if (c == '\r' || c == '\n' || c == kCtrlZ) c = ' ';
  }
  // A title cut inside its last character would take the closing quote for a trail byte.
  const std::size_t last = sjis::LastCharPos(clean);
  // The last character being one byte long and yet a lead byte means that its second byte is
  // missing. An empty title gives npos and is left alone.
  if (last != std::string::npos && last + 1 == clean.size() &&
      sjis::IsLeadByte(static_cast<unsigned char>(clean[last]))) {
    clean.pop_back();
  }
  std::string line = Number(number);
  line += ',';
  line += typeName;
  line += ',';
  line += QuoteCommaField(clean);
  return line;
}

void LoadGraphicHistory(const FileSystem& fs, GraphicList& list, const std::string& indexPath,
                        std::int32_t maxGCnt) {
  if (!fs.Exists(indexPath)) return;
  std::string index;
  try {
    index = fs.ReadAll(indexPath);
  } catch (const FileError&) {
    return;
  }
  // The index is read as a text file, which ends at the first Ctrl+Z.
  const std::size_t eof = index.find(kCtrlZ);
  if (eof != std::string::npos) index.resize(eof);

  ListSettings limits;
  limits.MaxGCnt = maxGCnt;
  const std::string stem = Stem(indexPath);
  sjis::ForEachLine(index, [&](std::string_view line) {
    std::vector<std::string> fields = ReadCommaText(line);
    if (fields.size() < 3) return;
    // The number field is used as text, so it must be spelled as in the file name, "001" and not
    // "1". Any kind other than the bitmap one is looked for as .emf.
    const std::string path = stem + fields[0] + (fields[1] == "ビットマップ" ? ".bmp" : ".emf");
    if (!fs.Exists(path)) return;
    Picture picture;
    try {
      const std::string bytes = fs.ReadAll(path);
      picture = ReadPicture(AsBytes(bytes));
    } catch (const FileError&) {
      return;
    } catch (const PictureFileError&) {
      return;
    }
    AddGraphicItem(list, std::move(picture), fields[2], Position::Bottom, limits);
  });
}

void SaveGraphicHistory(FileSystem& fs, const GraphicList& list, const std::string& indexPath,
                        std::int32_t maxGCnt) {
  CreateFolderOf(fs, indexPath);
  const std::string stem = Stem(indexPath);
  std::string index;
  std::vector<std::string> twins;
  std::vector<bool> used(maxGCnt >= 0 ? static_cast<std::size_t>(maxGCnt) + 1 : 0, false);
  for (int i = 0; i < list.Count(); ++i) {
    const TGrhClipRec& rec = list.Record(i);
    if (rec.Picture.IsEmpty()) continue;
    // The number follows the place in the list, skipped items included: if the second of three has
    // no picture, the files are 001 and 003, and 002 counts as unused below.
    const int n = i + 1;
    const bool bitmap = rec.TypeName == "ビットマップ";
    const std::string name = stem + Number(n);
    // Encoded before the file is touched, so a picture that cannot be encoded leaves the old file
    // of its number in place.
    const std::vector<std::uint8_t> bytes = WritePicture(rec.Picture);
    fs.WriteAtomically(name + (bitmap ? ".bmp" : ".emf"), AsChars(bytes));
    // The number may have held the other kind before. That file is only noted here, since the
    // index on disk may still name it until the new one is written.
    twins.push_back(name + (bitmap ? ".emf" : ".bmp"));
    if (n <= maxGCnt) used[static_cast<std::size_t>(n)] = true;
    index += IndexLine(n, rec.TypeName, rec.Title);
    index += "\r\n";
  }
  fs.WriteAtomically(indexPath, index);
  for (const std::string& twin : twins) fs.Delete(twin);
  // Removes both kinds for each unused number, as either may be left from an earlier save. Numbers
  // above maxGCnt are not looked at.
  for (int k = 1; k <= maxGCnt; ++k) {
    if (used[static_cast<std::size_t>(k)]) continue;
    fs.Delete(stem + Number(k) + ".bmp");
    fs.Delete(stem + Number(k) + ".emf");
  }
}

void LoadHistories(const FileSystem& fs, const HistorySettings& settings, TextList& clipList,
                   TextList& textList, GraphicList& graphicList) {
  // The save switches govern loading as well: with one off, its list is left as passed in. The
  // saved texts have no switch.
  if (settings.SaveText) {
    LoadTextList(fs, clipList, Join(settings.ProgramFolder, kTextHistoryBase), settings.MaxTCnt);
  }
  LoadTextList(fs, textList, Join(settings.ProgramFolder, kSavedTextsBase), settings.MaxTCnt);
  if (settings.SaveGraphic) {
    LoadGraphicHistory(fs, graphicList, Join(settings.ProgramFolder, kGraphicIndexName), settings.MaxGCnt);
  }
}

// A list whose switch is off keeps its old files untouched. The others replace their numbered
// sets, so the lists should be loaded before this runs: saving an empty one deletes its files up
// to the limit.
void SaveHistories(FileSystem& fs, const HistorySettings& settings, const TextList& clipList,
                   const TextList& textList, const GraphicList& graphicList) {
  if (settings.SaveText) {
    SaveTextList(fs, clipList, Join(settings.ProgramFolder, kTextHistoryBase), true, settings.MaxTCnt,
                 settings.OverFg);
  }
  SaveTextList(fs, textList, Join(settings.ProgramFolder, kSavedTextsBase), true, settings.MaxTCnt,
               settings.OverFg);
  if (settings.SaveGraphic) {
    SaveGraphicHistory(fs, graphicList, Join(settings.ProgramFolder, kGraphicIndexName), settings.MaxGCnt);
  }
}

}  // namespace mirvane
