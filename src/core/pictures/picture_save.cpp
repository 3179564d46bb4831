// The picture writer of the item saves and the numbered series.
#include "core/pictures/picture_save.h"

#include "core/history/history_files.h"
#include "core/pictures/bmp_file.h"
#include "core/pictures/jpeg_codec.h"
#include "core/pictures/packed_bitmap.h"
#include "core/pictures/picture_alpha.h"
#include "core/pictures/picture_convert.h"
#include "core/pictures/picture_file.h"
#include "core/pictures/png_codec.h"

namespace mirvane {

namespace {

// Builds the bytes of a saved picture and writes them to a file. The name's extension is looked at
// first, then the kind of picture held, and the format code last. PictureFileBytes makes the whole
// file in memory, and SavePicture hands it to the file system only once that has succeeded, so a
// failed conversion touches no file.
bool HasExtension(std::string_view name, std::string_view upper) {
  const std::string_view ext = FileExtension(name);
  if (ext.size() != upper.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    char c = ext[i];
    // Only the name's letters are folded, so `upper` must be passed in capitals: ".jPg" matches
    // ".JPG", while ".jpeg" already failed on its length.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

}  // namespace

bool IsJpegName(std::string_view name) { return HasExtension(name, ".JPG"); }
bool IsPngName(std::string_view name) { return HasExtension(name, ".PNG"); }

std::vector<std::uint8_t> PictureFileBytes(const Picture& picture, int code, std::string_view name,
                                           int quality, const MetafileRenderer& renderer) {
  if (picture.IsEmpty()) throw PictureFileError("この項目には画像がありません。");
  const bool jpegName = IsJpegName(name);
  if (IsPngName(name)) {
    if (picture.IsPng()) return WritePicture(picture);
    if (picture.IsMetafile()) return EncodePng(renderer.Render(picture.Meta()));
    // The pointer BitmapOf returns lives until the end of the full expression, so the bitmap stays
    // valid while it is encoded.
    return EncodePng(*BitmapOf(picture));
  }
  // Metafiles return in this block, so the bitmap code below never meets one.
  if (picture.IsMetafile()) {
    if (!jpegName) return WritePicture(picture);
    return EncodeJpeg(renderer.Render(picture.Meta()), quality);
  }
  // Files that know no alpha get the picture as it shows over white.
  DibImage flattened;
  if (picture.IsPng()) flattened = OpaqueBitmap(picture.Png());
  // Owns a share of the bitmap for as long as `bitmap` refers to it. For a PNG it is null, and the
  // next line then picks `flattened` without dereferencing it.
  const std::shared_ptr<const DibImage> held = picture.IsPng() ? nullptr : BitmapOf(picture);
  const DibImage& bitmap = picture.IsPng() ? flattened : *held;
  // Must stay ahead of the general JPEG test: with code 4 and `quality` 75, a ".jpg" name still
  // gets kQuantizingQuality.
  if (code == kFormatColours256) {
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(bitmap, kQuantizingQuality);
    if (jpegName) return jpeg;
    return DecodeJpegQuantizedToBmp(jpeg, kQuantizedColours);
  }
  if (jpegName) return EncodeJpeg(bitmap, quality);
  switch (code) {
    case kFormatMonochrome:
      return WriteBmpInForm(bitmap, BitmapForm::Monochrome);
    case kFormatColours16:
      return WriteBmpInForm(bitmap, BitmapForm::Colors16);
    case kFormatRgb24:
      return WriteBmpInForm(bitmap, BitmapForm::Rgb24);
    default:
      // WritePicture would return a PNG's own bytes under a name that is not ".png", so the
      // flattened bitmap is written instead.
      return picture.IsPng() ? WriteBmp(bitmap) : WritePicture(picture);
  }
}

void SavePicture(FileSystem& fs, const GraphicList& list, int index, int code, const std::string& name,
                 int quality, const MetafileRenderer& renderer) {
  // The error box names the file: a series stops at the one that failed.
  std::vector<std::uint8_t> bytes;
  // Only the conversion is inside the try: errors from the write below, and other exception types,
  // pass on without the name added.
  try {
    bytes = PictureFileBytes(list.Record(index).Picture, code, name, quality, renderer);
  } catch (const PngError& e) {
    throw PngError(name + "\r\n" + e.what());
  } catch (const PictureFileError& e) {
    throw PictureFileError(name + "\r\n" + e.what());
  } catch (const JpegError& e) {
    throw JpegError(name + "\r\n" + e.what());
  }
  fs.WriteAtomically(name, AsChars(bytes));
}

}  // namespace mirvane
