// Programs whose copies are never kept.
#include "core/history/excluded_apps.h"

#include "core/text/sjis.h"

namespace mirvane {

namespace {

// After the last "\" or "/" that is a character of its own, not the trail byte of a
// double-byte character (0x5C is one in "ソ").
std::string_view FileNameOf(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i += sjis::CharLength(path, i)) {
    if (path[i] == '\\' || path[i] == '/') start = i + 1;
  }
  return path.substr(start);
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && sjis::IsBlank(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && sjis::IsBlank(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// File names on Windows ignore the case of ASCII letters; double-byte characters are left whole.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size(); i += sjis::CharLength(out, i)) {
    if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::vector<std::string> ExcludedAppNames(std::string_view stored) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  while (!stored.empty()) {
    const std::size_t end = stored.find(';');
    const std::string_view name = Trimmed(FileNameOf(Trimmed(stored.substr(0, end))));
    stored = end == std::string_view::npos ? std::string_view() : stored.substr(end + 1);
    if (!name.empty() && seen.insert(Folded(name)).second) names.emplace_back(name);
  }
  return names;
}

std::string JoinExcludedAppNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ';';
    joined += name;
  }
  return joined;
}

ExcludedApps::ExcludedApps(std::string_view stored) {
  for (const std::string& name : ExcludedAppNames(stored)) folded_.insert(Folded(name));
}

bool ExcludedApps::Contains(std::string_view program) const {
  const std::string_view name = FileNameOf(program);
  return !name.empty() && folded_.count(Folded(name)) != 0;
}

}  // namespace mirvane
