// Picture files: chooses the reader by the leading bytes and writes a picture in the form it is held.
#include "core/pictures/picture_file.h"

#include "core/pictures/bmp_file.h"
#include "core/pictures/metafile_file.h"

namespace mirvane {

Picture ReadPicture(std::span<const std::uint8_t> bytes) {
  Picture picture;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    picture.content = ReadBmp(bytes);
  } else if (LooksLikePlaceableMetafile(bytes)) {
    picture.content = ReadPlaceableMetafile(bytes);
  } else if (LooksLikeEnhancedMetafile(bytes)) {
    picture.content = ReadEnhancedMetafile(bytes);
  } else {
    throw PictureFileError("ビットマップでもメタファイルでもありません。");
  }
  return picture;
}

Picture ReadPictureOfKind(PictureFileKind kind, std::span<const std::uint8_t> bytes) {
  Picture picture;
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
  if (picture.IsMetafile()) return picture.Meta().bytes;
  throw PictureFileError("書き込む画像がありません。");
}

}  // namespace mirvane
