// A code page for the search tests made of one repertoire written twice: the narrow literal (code page
// 932 bytes, as the build compiles it) and the UTF-16 literal, character by character; "?" for the rest.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/text/sjis.h"
#include "core/text/unicode_text.h"

namespace mirvane::testing {

// Converts between Shift-JIS and UTF-16 by looking characters up in two maps, one for each
// direction. The constructor fills both through Add, so whatever one direction knows the other
// turns back. Characters outside the repertoire become "?", which lets the search tests tell a
// lossy text from its original.
class LiteralTextCodec : public TextCodec {
 public:
  LiteralTextCodec() {
    // The two literals of an Add call must list the same characters in the same order; one missing
    // or extra character would shift the pairs after it.
    Add(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~",
        u" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~");
    Add("　ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗ"
        "ｘｙｚ"
        "０１２３４５６７８９！？（）＿",
        u"　ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖ"
        u"ｗｘｙｚ"
        u"０１２３４５６７８９！？（）＿");
    Add("ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでとどなにぬねのはばぱひ"
        "びぴ"
        "ふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわゐゑをん",
        u"ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでとどなにぬねのはばぱ"
        u"ひびぴ"
        u"ふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわゐゑをん");
    Add("ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅテデトドナニヌネノハバパヒ"
        "ビピ"
        "フブプヘベペホボポマミムメモャヤュユョヨラリルレロヮワヰヱヲンヴヵヶー゛゜",
        u"ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅテデトドナニヌネノハバパ"
        u"ヒビピ"
        u"フブプヘベペホボポマミムメモャヤュユョヨラリルレロヮワヰヱヲンヴヵヶー゛゜");
    Add("｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ",
        u"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ");
    Add("日本語検索表示陰挨拶画面接続、。「」", u"日本語検索表示陰挨拶画面接続、。「」");
  }

  std::u16string ToUnicode(std::string_view sjis) const override {
    std::u16string out;
    for (std::size_t i = 0; i < sjis.size();) {
      // Steps by whole characters, so an unknown two-byte character gives one "?" and its second
      // byte is not looked up separately.
      const std::size_t n = sjis::CharLength(sjis, i);
      const auto found = toUnicode_.find(std::string(sjis.substr(i, n)));
      out += found == toUnicode_.end() ? u'?' : found->second;
      i += n;
    }
    return out;
  }
  std::string ToShiftJis(std::u16string_view unicode) const override {
    std::string out;
    for (const char16_t c : unicode) {
      const auto found = toShiftJis_.find(c);
      out += found == toShiftJis_.end() ? std::string("?") : found->second;
    }
    return out;
  }

 private:
  void Add(std::string_view sjis, std::u16string_view unicode) {
    std::size_t i = 0;
    for (const char16_t c : unicode) {
      // Pairs one UTF-16 unit with one Shift-JIS character of one or two bytes: "ア" moves i by 2,
      // "ｱ" by 1.
      const std::size_t n = sjis::CharLength(sjis, i);
      toShiftJis_[c] = std::string(sjis.substr(i, n));
      toUnicode_[std::string(sjis.substr(i, n))] = c;
      i += n;
    }
  }

  std::map<char16_t, std::string> toShiftJis_;
  std::map<std::string, char16_t> toUnicode_;
};

}  // namespace mirvane::testing
