// JPEG encoding and decoding through libjpeg, with its fatal errors turned into JpegError.
#include "core/pictures/jpeg_codec.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

// jerror.h needs jpeglib.h before it.
#include <jerror.h>

#include "core/pictures/bmp_file.h"
#include "core/pictures/dib_rows.h"
#include "core/pictures/picture_file.h"

// The encoder and decoder read and write the DIB's blue, green, red order directly.
#ifndef JCS_EXTENSIONS
#error "libjpeg-turbo's extended colour spaces are needed"
#endif

namespace mirvane {

namespace {

// libjpeg ends a fatal error by calling error_exit, which must not return. It jumps back
// to the function that armed `jump`. Those functions hold no C++ objects with
// destructors, so the jump skips none; every allocation lives in their callers.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings would go to stderr, which a Windows program does not have.
void OutputMessage(j_common_ptr) {}

void InstallErrorManager(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  err.message[0] = '\0';
}

[[noreturn]] void Fail(const ErrorManager& err) {
  throw JpegError(std::string("JPEG の処理に失敗しました（") + err.message + "）。");
}

// Collects the compressed bytes in a vector. Growing the vector may throw, which must not
// pass through libjpeg's C frames, so the failure is turned into a libjpeg error instead.
struct VectorDestination {
  static constexpr std::size_t kChunk = 16 * 1024;
  jpeg_destination_mgr pub;
  std::vector<std::uint8_t>* out;
  JOCTET chunk[kChunk];

  static void Init(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
    self->pub.next_output_byte = self->chunk;
    self->pub.free_in_buffer = kChunk;
  }

  static bool Append(VectorDestination* self, std::size_t n) {
    try {
      self->out->insert(self->out->end(), self->chunk, self->chunk + n);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  static boolean Empty(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
    if (!Append(self, kChunk)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    Init(cinfo);
    return TRUE;
  }

  static void Term(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
    if (!Append(self, kChunk - self->pub.free_in_buffer)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  }
};

struct Encoder {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  VectorDestination dest{};
  bool created = false;
  ~Encoder() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  bool created = false;
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// Rows go to libjpeg in the DIB's own blue, green, red order, so a 24-bit picture (and a
// plain 32-bit one) is read in place with no copy at all; other depths are expanded into
// `row` one row at a time.
bool RunEncode(Encoder& enc, const DibImage& image, int quality, JSAMPLE* row) {
  jpeg_compress_struct& cinfo = enc.cinfo;
  cinfo.err = &enc.err.pub;
  if (setjmp(enc.err.jump)) return false;
  jpeg_create_compress(&cinfo);
  enc.created = true;
  enc.dest.pub.init_destination = VectorDestination::Init;
  enc.dest.pub.empty_output_buffer = VectorDestination::Empty;
  enc.dest.pub.term_destination = VectorDestination::Term;
  cinfo.dest = &enc.dest.pub;
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  const bool direct24 = image.bitCount == 24;
  const bool direct32 = image.bitCount == 32 && image.compression != 3;
  cinfo.input_components = direct32 ? 4 : 3;
  cinfo.in_color_space = direct32 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::uint8_t* stored = RowFromTop(image, static_cast<std::int32_t>(cinfo.next_scanline));
    JSAMPROW in = row;
    if (direct24 || direct32) {
      // libjpeg only reads the rows it is given.
      in = const_cast<JSAMPROW>(stored);
    } else {
      RowToBgr(image, stored, row);
    }
    jpeg_write_scanlines(&cinfo, &in, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

// colours 0: full colour, decoded straight into the DIB's blue, green, red order.
bool StartDecode(Decoder& dec, std::span<const std::uint8_t> bytes, int colours) {
  jpeg_decompress_struct& cinfo = dec.cinfo;
  cinfo.err = &dec.err.pub;
  if (setjmp(dec.err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  dec.created = true;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (colours > 0) {
    cinfo.out_color_space = JCS_RGB;
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = colours;
    cinfo.two_pass_quantize = TRUE;
    cinfo.dither_mode = JDITHER_FS;
  } else {
    cinfo.out_color_space = JCS_EXT_BGR;
  }
  // With two-pass quantisation this also runs the first pass, so the colour map is
  // complete when it returns.
  jpeg_start_decompress(&cinfo);
  return true;
}

// Rows arrive top first and go straight into their place in a bottom-up bitmap whose
// last row starts at `bottom`.
bool ReadRows(Decoder& dec, std::uint8_t* bottom, std::size_t stride) {
  jpeg_decompress_struct& cinfo = dec.cinfo;
  if (setjmp(dec.err.jump)) return false;
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = bottom - cinfo.output_scanline * stride;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

// The size, depth and palette of the picture being decoded.
DibImage Shape(const Decoder& dec, int colours) {
  DibImage shape;
  shape.width = static_cast<std::int32_t>(dec.cinfo.output_width);
  shape.height = static_cast<std::int32_t>(dec.cinfo.output_height);
  shape.bitCount = colours > 0 ? 8 : 24;
  const std::uint64_t size = std::uint64_t{shape.Stride()} * static_cast<std::uint64_t>(shape.height);
  if (size > std::numeric_limits<std::size_t>::max() / 2) throw JpegError("JPEG の画像が大きすぎます。");
  if (colours > 0) {
    shape.palette.resize(static_cast<std::size_t>(dec.cinfo.actual_number_of_colors));
    for (int i = 0; i < dec.cinfo.actual_number_of_colors; ++i) {
      RgbQuad& q = shape.palette[static_cast<std::size_t>(i)];
      q.red = dec.cinfo.colormap[0][i];
      q.green = dec.cinfo.colormap[1][i];
      q.blue = dec.cinfo.colormap[2][i];
    }
  }
  return shape;
}

void CheckSize(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > std::numeric_limits<unsigned long>::max())
    throw JpegError("JPEG のデータが大きすぎます。");
}

DibImage Decode(std::span<const std::uint8_t> bytes, int colours) {
  CheckSize(bytes);
  Decoder dec;
  InstallErrorManager(dec.err);
  if (!StartDecode(dec, bytes, colours)) Fail(dec.err);
  DibImage image = Shape(dec, colours);
  const std::size_t stride = image.Stride();
  image.pixels.resize(stride * static_cast<std::size_t>(image.height));
  if (!ReadRows(dec, image.pixels.data() + (static_cast<std::size_t>(image.height) - 1) * stride, stride)) {
    Fail(dec.err);
  }
  return image;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const DibImage& image, int quality) {
  if (image.width <= 0 || image.height <= 0) throw JpegError("画素のないビットマップは JPEG にできません。");
  if (!IsValidBitCount(image.bitCount))
    throw JpegError("ピクセルあたり " + std::to_string(image.bitCount) +
                    " ビットのビットマップは JPEG にできません。");
  const std::uint64_t need = std::uint64_t{image.Stride()} * static_cast<std::uint64_t>(image.height);
  if (need > image.pixels.size()) throw JpegError("ビットマップの画素データが大きさに足りません。");

  std::vector<std::uint8_t> out;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(image.width) * 3);
  Encoder enc;
  InstallErrorManager(enc.err);
  enc.dest.out = &out;
  if (!RunEncode(enc, image, quality, row.data())) Fail(enc.err);
  return out;
}

DibImage DecodeJpeg(std::span<const std::uint8_t> bytes) { return Decode(bytes, 0); }

namespace {

void CheckColours(int colours) {
  if (colours < 2 || colours > 256) throw JpegError("減色の色数は 2 から 256 の間でなければなりません。");
}

}  // namespace

DibImage DecodeJpegQuantized(std::span<const std::uint8_t> bytes, int colours) {
  CheckColours(colours);
  return Decode(bytes, colours);
}

std::vector<std::uint8_t> DecodeJpegQuantizedToBmp(std::span<const std::uint8_t> bytes, int colours) {
  CheckColours(colours);
  CheckSize(bytes);
  Decoder dec;
  InstallErrorManager(dec.err);
  if (!StartDecode(dec, bytes, colours)) Fail(dec.err);
  const DibImage shape = Shape(dec, colours);
  std::vector<std::uint8_t> file;
  try {
    file = WriteBmpFrame(shape);
  } catch (const PictureFileError& e) {
    throw JpegError(e.what());
  }
  const std::size_t stride = shape.Stride();
  std::uint8_t* bottom = file.data() + file.size() - stride;
  if (!ReadRows(dec, bottom, stride)) Fail(dec.err);
  return file;
}

}  // namespace mirvane
