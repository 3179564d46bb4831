// A small code page for the tests: ASCII, a few Japanese characters, and "?" for the rest,
// one per UTF-16 unit as the system converts; the yen sign is taken to a backslash.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "core/text/unicode_text.h"

namespace mirvane::testing {

class FakeTextCodec : public TextCodec {
 public:
  std::u16string ToUnicode(std::string_view sjis) const override {
    std::u16string out;
    for (std::size_t i = 0; i < sjis.size();) {
      bool found = false;
      for (const auto& [u, s] : kTable) {
        if (sjis.substr(i, s.size()) == s) {
          out += u;
          i += s.size();
          found = true;
          break;
        }
      }
      if (found) continue;
      const auto c = static_cast<unsigned char>(sjis[i++]);
      out += c < 0x80 ? static_cast<char16_t>(c) : u'\u30FB';
    }
    return out;
  }
  std::string ToShiftJis(std::u16string_view unicode) const override {
    std::string out;
    for (const char16_t c : unicode) {
      std::string_view mapped;
      for (const auto& [u, s] : kTable) {
        if (u == c) mapped = s;
      }
      if (!mapped.empty()) {
        out += mapped;
      } else if (c == u'\u00A5') {
        out += '\\';
      } else {
        out += c < 0x80 ? static_cast<char>(c) : '?';
      }
    }
    return out;
  }

 private:
  static constexpr std::pair<char16_t, std::string_view> kTable[] = {
      {u'絵', "絵"}, {u'文', "文"}, {u'字', "字"}, {u'と', "と"}, {u'体', "体"}, {u'「', "「"},
      {u'」', "」"}, {u'日', "日"}, {u'本', "本"}, {u'語', "語"}, {u'の', "の"}, {u'テ', "テ"},
      {u'キ', "キ"}, {u'ス', "ス"}, {u'ト', "ト"}, {u'ﾒ', "ﾒ"},   {u'ｰ', "ｰ"},   {u'ﾙ', "ﾙ"},
      {u'ｱ', "ｱ"},   {u'ﾃ', "ﾃ"},   {u'ｽ', "ｽ"},   {u'ｩ', "ｩ"},
  };
};

}  // namespace mirvane::testing
