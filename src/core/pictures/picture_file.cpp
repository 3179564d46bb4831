// Picture files: chooses the reader by the leading bytes and writes a picture in the form it is held.
#include "core/pictures/picture_file.h"

#include <algorithm>
#include <utility>

#include "core/pictures/bmp_file.h"
#include "core/pictures/metafile_file.h"
#include "core/pictures/packed_bitmap.h"
#include "core/pictures/png_codec.h"

namespace mirvane {

// Turns raw bytes into a Picture by testing their leading bytes, and turns a Picture back into
// file bytes. ReadPicture tries each form in turn, while ReadPictureOfKind admits only the kind
// its caller names. Both leave the parsing to the reader of the form, and input that matches no
// test ends in a PictureFileError. WritePicture goes the other way, by the kind of content held.
bool LooksLikePng(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return bytes.size() >= 8 && std::equal(kSignature, kSignature + 8, bytes.begin());
}

Picture ReadPng(std::span<const std::uint8_t> bytes) {
  // Decoded once whole, so a file that would fail when shown is refused now instead.
  PngImage png = MakePngImage(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  // The decoded pixels are dropped; the call matters for what it throws. MakePngImage checks the
  // header and that the data does not run on too long, but lets damaged data pass.
  DecodePng(bytes);
  return Picture{std::move(png)};
}

Picture ReadPicture(std::span<const std::uint8_t> bytes) {
  Picture picture;
  // The size test comes first so that empty or one-byte input is never indexed. Once "BM" matches,
  // ReadBmp decides alone: its failure does not lead on to the other forms.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    picture.content = ReadBmp(bytes);
  } else if (LooksLikePng(bytes)) {
    picture = ReadPng(bytes);
  } else if (LooksLikePlaceableMetafile(bytes)) {
    picture.content = ReadPlaceableMetafile(bytes);
  } else if (LooksLikeEnhancedMetafile(bytes)) {
    picture.content = ReadEnhancedMetafile(bytes);
  } else {
    throw PictureFileError("ビットマップでもメタファイルでも PNG でもありません。");
  }
  return picture;
}

Picture ReadPictureOfKind(PictureFileKind kind, std::span<const std::uint8_t> bytes) {
  Picture picture;
  // No signature test here, so refusing bytes that are no BMP is left to ReadBmp.
  if (kind == PictureFileKind::Bitmap) {
    picture.content = ReadBmp(bytes);
  } else if (LooksLikePlaceableMetafile(bytes)) {
    picture.content = ReadPlaceableMetafile(bytes);
  } else if (LooksLikeEnhancedMetafile(bytes)) {
    picture.content = ReadEnhancedMetafile(bytes);
  } else {
    throw PictureFileError("拡張メタファイル（EMF）でもメタファイル（WMF）でもありません。");
  }
  return picture;
}

std::vector<std::uint8_t> WritePicture(const Picture& picture) {
  if (picture.IsBitmap()) return WriteBmp(picture.Bitmap());
  if (picture.IsPackedBitmap()) return PackedBitmapFile(picture.Packed());
  if (picture.IsMetafile()) return picture.Meta().bytes;
  // The kept bytes are copied out without encoding again, so a PNG read and written back is
  // identical.
  if (picture.IsPng()) {
    const auto bytes = picture.Png().Bytes();
    return {bytes.begin(), bytes.end()};
  }
  throw PictureFileError("書き込む画像がありません。");
}

}  // namespace mirvane
