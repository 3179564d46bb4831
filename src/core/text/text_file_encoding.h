// Which encoding a text file from outside is in: byte order marks, UTF-8 and Shift-JIS told apart.
#pragma once

#include <string>

#include "core/text/unicode_text.h"

namespace mirvane {

// A text file's bytes as the lists take them.
//
// - A UTF-8 byte order mark (EF BB BF), a UTF-16 one (FF FE little endian, FE FF big
//   endian): the rest in that encoding, the mark itself dropped.
// - No mark: plain ASCII, or bytes that are not well-formed UTF-8, are Shift-JIS and
//   taken as they are.
// - No mark, well-formed UTF-8 with some non-ASCII character: UTF-8, unless the bytes
//   are also well-formed Shift-JIS that code page 932 gives back unchanged and the
//   UTF-8 reading is implausible: it holds a C1 control or a private-use character, or
//   letters of two scripts other than Latin and Japanese (which go with any text).
//   Short runs of half-width katakana are the usual way a Shift-JIS text passes for
//   UTF-8, and they read as a jumble of Cyrillic, Hebrew, Arabic... there.
//
// A marked file whose rest is not well-formed in its encoding is taken byte for byte,
// as every file was before, so nothing of it is lost. Whatever code page 932 cannot
// hold is kept as the original (CaptureUnicode).
CapturedText DecodeTextFile(std::string bytes, const TextCodec& codec);

}  // namespace mirvane
