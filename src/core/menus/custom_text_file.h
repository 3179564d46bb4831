// Custom text files: the line format, the loaded tables with their cache key, and the groups in the popup
// menu.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/menus/menu_model.h"

namespace mirvane {

inline constexpr int kCustomGroups = 30;   // groups 1 to 30
inline constexpr int kCustomEntries = 30;  // entries 1 to 30 of a group
inline constexpr int kCustomSlots = 32;    // slots 0 to 31; slot 31 always stays empty

// CustomCaptions[g][0] is the title of group g, [g][1..30] the captions of its
// entries; CustomTexts[g][1..30] their texts. Row 0 is not used. An empty
// text marks a slot without an entry; entries are stored from 1 without gaps.
struct CustomTables {
  using Rows = std::vector<std::array<std::string, kCustomSlots>>;
  Rows CustomCaptions = Rows(kCustomGroups + 1);
  Rows CustomTexts = Rows(kCustomGroups + 1);
};

// Reads a whole custom text file. Lines end at CR LF or a lone CR (a lone LF
// stays in the line), byte 0x1A ends the file, and a 31st group header ends
// the reading: it and everything after it are ignored.
CustomTables ParseCustomText(std::string_view bytes);

// The file's last-write stamp: a nonzero value that moves in the 2-second
// steps of the file system's local date-time, or 0 when the file is missing.
using FileDate = std::int64_t;

class CustomFileSource {
 public:
  virtual ~CustomFileSource() = default;
  // 0 when the file does not exist. May throw for a file that exists but
  // cannot be opened; the message is then shown like a read failure.
  virtual FileDate GetFileDate(std::string_view path) = 0;
  // All bytes of the file; throws (with the platform's error text) on failure.
  virtual std::string ReadAll(std::string_view path) = 0;
};

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowMessage(std::string_view text) = 0;
};

// The custom texts of the current custom text file, re-read only when its
// path or date-time changes.
class CustomTextStore {
 public:
  CustomTextStore(CustomFileSource& files, MessageSink& messages) : files_(files), messages_(messages) {}

  // Makes the tables hold the file at path. A missing file shows its message;
  // a file that cannot be read shows the platform's error text. Either way the
  // old tables and cache key stay and the result is false.
  bool LoadCustomFile(std::string_view path);

  const CustomTables& Tables() const { return tables_; }
  const std::string& CustomFilePath() const { return customFilePath_; }
  FileDate CustomFileDate() const { return customFileDate_; }

 private:
  CustomFileSource& files_;
  MessageSink& messages_;
  CustomTables tables_;
  std::string customFilePath_;
  FileDate customFileDate_ = 0;
};

// Appends the groups of tables to the top level of menu: one item per group up
// to the first empty title, its entries as pasteable children tagged with the
// group number. Captions keep their first maxMenuLen bytes, cut with no regard
// to character boundaries.
void AppendCustomGroups(const CustomTables& tables, int maxMenuLen, MenuModel& menu);

// LoadCustomFile, then the groups appended to menu; the result of the load
// decides whether the menu is shown.
bool BuildCustomMenu(CustomTextStore& store, std::string_view path, int maxMenuLen, MenuModel& menu);

}  // namespace mirvane
