// Fixtures of the list and history file tests: limits, lists from texts, and what a list holds.
#pragma once

#include <string>
#include <vector>

#include "core/history/clip_list.h"

namespace mirvane::testing {

inline ListSettings Limits(int maxT = 50, int maxG = 30) {
  ListSettings s;
  s.MaxTCnt = maxT;
  s.MaxGCnt = maxG;
  return s;
}

// Appended in order, as the history loader does.
inline TextList MakeTexts(const std::vector<std::string>& texts) {
  TextList list;
  for (const std::string& t : texts) AddTextItem(list, t, Position::Bottom, Limits());
  return list;
}

inline std::vector<std::string> Texts(const TextList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Record(i).Text);
  return out;
}

inline std::vector<std::string> Titles(const GraphicList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Record(i).Title);
  return out;
}

}  // namespace mirvane::testing
