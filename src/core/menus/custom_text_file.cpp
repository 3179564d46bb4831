// Custom text files: the line format, the loaded tables and the groups in the popup menu.
#include "core/menus/custom_text_file.h"

#include <exception>

#include "core/text/sjis.h"

namespace mirvane {
namespace {

// Lines end at CR LF or a lone CR; a lone LF belongs to the line.
template <typename Fn>
void ForEachFileLine(std::string_view data, Fn&& fn) {
  std::size_t start = 0;
  while (start < data.size()) {
    const std::size_t cr = data.find('\r', start);
    // The callback returns false to stop early. Without a further CR the rest of the data is the
    // last line; a CR at the very end adds no empty line after it.
    if (!fn(data.substr(start, cr == std::string_view::npos ? cr : cr - start))) return;
    if (cr == std::string_view::npos) return;
    start = cr + 1;
    if (start < data.size() && data[start] == '\n') ++start;
  }
}

bool IsHeader(std::string_view line) {
  return line.size() >= 2 && sjis::StartsWithChar(line, '[') && sjis::EndsWithChar(line, ']');
}

// "/E" as the last two characters: when the last character is a single-byte
// "E", the rest ends at a character boundary and its last character must be "/".
bool EndsWithEndMark(std::string_view line) {
  // The first test fails on an empty line, so size() - 1 cannot wrap.
  return sjis::EndsWithChar(line, 'E') && sjis::EndsWithChar(line.substr(0, line.size() - 1), '/');
}

}  // namespace

CustomTables ParseCustomText(std::string_view bytes) {
  CustomTables tables;
  const std::string_view data = bytes.substr(0, bytes.find('\x1A'));
  // Group 0 means that no header has been seen yet; entries found there are parsed but not stored.
  int group = 0;
  int next = 1;
  bool multi = false;
  std::string caption;
  std::string text;

  ForEachFileLine(data, [&](std::string_view line) {
    // Comment lines and headers are recognised before the multi-line state is looked at, so inside
    // a multi-line text a comment is skipped and a header discards the unfinished entry.
    if (sjis::StartsWithChar(line, ';')) return true;
    if (IsHeader(line)) {
      if (group == kCustomGroups) return false;
      ++group;
      tables.CustomCaptions[group][0] = std::string(line.substr(1, line.size() - 2));
      next = 1;
      multi = false;
      caption.clear();
      text.clear();
      return true;
    }
    if (multi) {
      // An end mark on its own line keeps the line break before it: "a", "/E" gives "a" plus CR
      // LF, while "a", "b/E" gives "a", CR LF, "b".
      if (line == "/E") {
        multi = false;
      } else if (EndsWithEndMark(line)) {
        text += line.substr(0, line.size() - 2);
        multi = false;
      } else {
        text += line;
        text += "\r\n";
      }
    } else if (const std::size_t bars = sjis::Find(line, "||"); bars != std::string_view::npos) {
      caption = sjis::TrimRightBlanks(line.substr(0, bars));
      text = sjis::TrimLeftBlanks(line.substr(bars + 2));
    } else if (sjis::EndsWithChar(line, '|')) {
      caption = line.substr(0, line.size() - 1);
      text.clear();
      multi = true;
    } else {
      caption = line;
      text = line;
    }
    if (!multi) {
      // Entries with empty text use up no slot, which keeps the stored ones free of gaps. Entries
      // after the 30th are dropped.
      if (group > 0 && next <= kCustomEntries && !text.empty()) {
        tables.CustomCaptions[group][next] = std::move(caption);
        tables.CustomTexts[group][next] = std::move(text);
        ++next;
      }
      caption.clear();
      text.clear();
    }
    return true;
  });
  return tables;
}

bool CustomTextStore::LoadCustomFile(std::string_view path) {
  std::string bytes;
  FileDate date = 0;
  try {
    // Read before the content, so if the file's date moves in between, the older date is cached
    // and the next load reads the file again.
    date = files_.GetFileDate(path);
    if (date == 0) {
      messages_.ShowMessage("指定された[" + std::string(path) + "]のカスタムファイルがありません");
      return false;
    }
    if (date == customFileDate_ && path == customFilePath_) return true;
    bytes = files_.ReadAll(path);
  } catch (const std::exception& e) {
    messages_.ShowMessage(e.what());
    return false;
  }
  // Reached only after a successful read; tables and cache key change together.
  tables_ = ParseCustomText(bytes);
  customFileDate_ = date;
  customFilePath_ = std::string(path);
  return true;
}

void AppendCustomGroups(const CustomTables& tables, int maxMenuLen, MenuModel& menu) {
  for (int g = 1; g <= kCustomGroups; ++g) {
    const auto& captions = tables.CustomCaptions[g];
    const auto& texts = tables.CustomTexts[g];
    if (captions[0].empty()) break;
    MenuItem& group = menu.Add(CutCaption(captions[0], maxMenuLen));
    // The first empty text ends the group. The reference to the group stays valid because the loop
    // adds only children, no top-level items.
    for (int j = 1; j < kCustomSlots && !texts[j].empty(); ++j) {
      group.AddChild(CutCaption(captions[j], maxMenuLen), g, true);
    }
  }
}

bool BuildCustomMenu(CustomTextStore& store, std::string_view path, int maxMenuLen, MenuModel& menu) {
  const bool ok = store.LoadCustomFile(path);
  // Runs even when the load failed, and then appends the groups of the last file that loaded.
  AppendCustomGroups(store.Tables(), maxMenuLen, menu);
  return ok;
}

}  // namespace mirvane
