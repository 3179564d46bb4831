// Picture files: recognises BMP, PNG, enhanced metafile and placeable Windows metafile bytes by content.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/pictures/picture.h"

namespace mirvane {

// The largest picture file the program reads, dropped or from its history: a bitmap of 50
// million pixels (about 8660 x 5770, half as much again as an 8K screen) at 32 bits a pixel,
// with room for its headers. A larger metafile or PNG holds nothing a person copies, and would
// hold the window and take gigabytes while it is read; it is refused from its size and
// header before anything more is read.
inline constexpr std::uint64_t kMaxPictureFileBytes = 50'000'000ull * 4 + 64 * 1024;

// Bytes that are not a picture this program can hold, or a picture whose size and
// count fields do not agree with its data.
class PictureFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The eight bytes every PNG starts with.
bool LooksLikePng(std::span<const std::uint8_t> bytes);

// A PNG kept as its bytes, after it was decoded once whole. Throws PngError.
Picture ReadPng(std::span<const std::uint8_t> bytes);

// Decides the form by the leading bytes, not by any file name. Throws PictureFileError.
Picture ReadPicture(std::span<const std::uint8_t> bytes);

// What a file's name promises it holds.
enum class PictureFileKind { Bitmap, Metafile };

// Reads the bytes strictly as that kind: a bitmap only as a BMP file, a metafile
// as an enhanced or a placeable Windows metafile. Bytes of the other kind are
// refused as a picture with a wrong name would be. Throws PictureFileError.
Picture ReadPictureOfKind(PictureFileKind kind, std::span<const std::uint8_t> bytes);

// The picture in the form it is held: a bitmap as a BMP file, an enhanced metafile as
// its EMF bytes, a placeable Windows metafile as its own bytes, a PNG as its bytes. Throws PictureFileError
// for an empty picture or a bitmap whose fields do not agree with its pixels.
std::vector<std::uint8_t> WritePicture(const Picture& picture);

inline std::span<const std::uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

inline std::string_view AsChars(std::span<const std::uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace mirvane
