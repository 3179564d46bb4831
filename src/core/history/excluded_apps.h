// Programs whose copies are never kept: the "ExcludeApps" list and the look-up made at each change.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace mirvane {

// The stored list as the user means it: each name cut to its file name (a path typed or
// pasted keeps only its last part), blanks around it dropped, empty names and repeats
// (compared without case) left out, in the order first given. Names are separated by ";".
std::vector<std::string> ExcludedAppNames(std::string_view stored);
std::string JoinExcludedAppNames(const std::vector<std::string>& names);

// The look-up made at every clipboard change: a hash of the folded names, so a list of
// thousands costs no more than a short one.
class ExcludedApps {
 public:
  explicit ExcludedApps(std::string_view stored = {});
  // program: the owner's file name or full path; an empty one (no owner found) is never excluded.
  bool Contains(std::string_view program) const;

 private:
  std::unordered_set<std::string> folded_;
};

}  // namespace mirvane
