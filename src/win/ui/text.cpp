// Code page 932 <-> UTF-16 conversion.
#include "ui/text.h"

#include <windows.h>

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

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(kShiftJis, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(kShiftJis, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr,
                      nullptr);
  return out;
}

const TextCodec& Cp932Codec() {
  static const Win32TextCodec codec;
  return codec;
}

std::wstring WideOf(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::u16string U16Of(std::wstring_view text) { return std::u16string(text.begin(), text.end()); }

std::wstring WideText(const CapturedText& text) {
  return text.Original.empty() ? Wide(text.Text) : WideOf(text.Original);
}

CapturedText CaptureWide(std::wstring_view wide) { return CaptureUnicode(U16Of(wide), Cp932Codec()); }

}  // namespace mirvane::win
