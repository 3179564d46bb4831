// Code page 932 <-> UTF-16 conversion.
#include "ui/text.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "core/text/path_text.h"

namespace mirvane::win {

namespace {

constexpr UINT kShiftJis = 932;

std::wstring PlainWide(std::string_view cp932) {
  if (cp932.empty()) return {};
  const int n = MultiByteToWideChar(kShiftJis, 0, cp932.data(), static_cast<int>(cp932.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(kShiftJis, 0, cp932.data(), static_cast<int>(cp932.size()), out.data(), n);
  return out;
}

// Which UTF-16 units code page 932 turns into bytes that read back as the same unit, told by
// converting all of them there and back once. Surrogates never do: no code page 932 character
// lies outside the basic plane.
const std::vector<unsigned char>& KeptByCodePage932() {
  static const std::vector<unsigned char> keeps = [] {
    std::wstring all;
    for (unsigned c = 1; c < 0x10000; ++c) {
      if (c < 0xD800 || c > 0xDFFF) all.push_back(static_cast<wchar_t>(c));
    }
    const std::wstring back = PlainWide(Narrow(all));
    std::vector<unsigned char> out(0x10000, 0);
    out[0] = 1;
    // Every unit becomes one character and back, '?' for those code page 932 lacks.
    if (back.size() == all.size()) {
      for (std::size_t i = 0; i < all.size(); ++i) out[all[i]] = back[i] == all[i] ? 1 : 0;
    }
    return out;
  }();
  return keeps;
}

class Win32TextCodec : public TextCodec {
 public:
  std::u16string ToUnicode(std::string_view sjis) const override { return U16Of(PlainWide(sjis)); }
  std::string ToShiftJis(std::u16string_view unicode) const override { return Narrow(WideOf(unicode)); }
};

}  // namespace

std::wstring Wide(std::string_view cp932) {
  if (!HasPathEscapes(cp932)) return PlainWide(cp932);
  return WideOf(UnicodeFromPathText(cp932, Cp932Codec()));
}

std::string NarrowPath(std::wstring_view wide) { return PathTextFromUnicode(U16Of(wide), Cp932Codec()); }

namespace {
std::string ToCodePage(UINT codePage, std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}
}  // namespace

std::string Narrow(std::wstring_view wide) { return ToCodePage(kShiftJis, wide); }

std::string Utf8(std::wstring_view wide) { return ToCodePage(CP_UTF8, wide); }

const TextCodec& Cp932Codec() {
  static const Win32TextCodec codec;
  return codec;
}

std::wstring WideOf(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string U16Of(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

std::wstring WideText(const CapturedText& text) {
  return text.Original.empty() ? Wide(text.Text) : WideOf(text.Original);
}

CapturedText CaptureWide(std::wstring_view wide) {
  // A text of characters code page 932 gives back as themselves needs no original: one scan
  // and one conversion instead of a conversion, the way back and a comparison, which for a
  // capture of megabytes is the difference the user waits for.
  const std::vector<unsigned char>& keeps = KeptByCodePage932();
  const bool plain = std::all_of(wide.begin(), wide.end(), [&](wchar_t c) { return keeps[c] != 0; });
  if (plain) return CapturedText{Narrow(wide), {}};
  return CaptureUnicode(U16Of(wide), Cp932Codec());
}

}  // namespace mirvane::win
