// JPEG encoding and decoding through libjpeg, with its fatal errors turned into JpegError.
#include "jpeg_codec.h"

#include <jpeglib.h>

#include <array>
#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>

// jerror.h needs jpeglib.h before it.
#include <jerror.h>

namespace mirvane {

namespace {

// libjpeg ends a fatal error by calling error_exit, which must not return. It jumps back
// to the function that armed `jump`. Those functions hold no C++ objects with
// destructors, so the jump skips none; every allocation lives in their callers.
struct ErrorManager {
  // Must stay the first member: ErrorExit casts the jpeg_error_mgr pointer that libjpeg holds back
  // to the whole ErrorManager.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  // Written by ErrorExit just before the jump and read by Fail after it, so the text outlives the
  // libjpeg call that failed.
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings would go to stderr, which a Windows program does not have.
void OutputMessage(j_common_ptr) {}

// jpeg_std_error fills in every handler, so the two replacements must come after it. This has to
// run before RunEncode or StartDecode, which only attach err to the codec.
void InstallErrorManager(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  err.message[0] = '\0';
}

[[noreturn]] void Fail(const ErrorManager& err) { throw JpegError(std::string("JPEG: ") + err.message); }

// Collects the compressed bytes in a vector. Growing the vector may throw, which must not
// pass through libjpeg's C frames, so the failure is turned into a libjpeg error instead.
struct VectorDestination {
  static constexpr std::size_t kChunk = 16 * 1024;
  // First member for the same reason as in ErrorManager: libjpeg passes only this part around, and
  // the callbacks cast it back to reach out and chunk.
  jpeg_destination_mgr pub;
  std::vector<std::uint8_t>* out;
  JOCTET chunk[kChunk];

  static void Init(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
    self->pub.next_output_byte = self->chunk;
    self->pub.free_in_buffer = kChunk;
  }

  // Reports a failed allocation as a result instead of raising the libjpeg error here, so the
  // longjmp starts after the catch block has ended and not from inside it.
  static bool Append(VectorDestination* self, std::size_t n) {
    try {
      self->out->insert(self->out->end(), self->chunk, self->chunk + n);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  // libjpeg calls this when the chunk is full. The whole chunk is stored without looking at
  // free_in_buffer, which libjpeg does not promise to be accurate at this point. Init then makes
  // the same buffer available again.
  static boolean Empty(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
    if (!Append(self, kChunk)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    Init(cinfo);
    return TRUE;
  }

  static void Term(j_compress_ptr cinfo) {
    auto* self = reinterpret_cast<VectorDestination*>(cinfo->dest);
    // The last chunk is usually only partly filled: with 16000 of 16384 bytes still free, 384
    // bytes are appended.
    if (!Append(self, kChunk - self->pub.free_in_buffer)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  }
};

// Lives in the frame of EncodeJpeg, outside the one that calls setjmp, so its destructor releases
// libjpeg's memory both on a normal return and when Fail throws.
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
  // Set once jpeg_create_decompress has returned, so the destructor leaves a struct alone that
  // libjpeg never finished setting up.
  bool created = false;
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

// One channel of a bit-field pixel scaled to 0..255.
std::uint8_t Channel(std::uint32_t value, std::uint32_t mask) {
  // An empty mask has 32 trailing zeros, and shifting a 32-bit value by 32 is undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const std::uint32_t top = mask >> shift;
  // Adding half of top rounds to the nearest value. For mask 0x7C00 the shift is 10 and top is 31,
  // so a field value of 16 gives (16 * 255 + 15) / 31 = 132. The product is 64-bit because a wide
  // mask times 255 would overflow 32 bits.
  return static_cast<std::uint8_t>((static_cast<std::uint64_t>((value & mask) >> shift) * 255 + top / 2) /
                                   top);
}

// Turns one stored row of a DibImage into R, G, B triples.
void RowToRgb(const DibImage& image, const std::uint8_t* src, JSAMPLE* dst) {
  const int w = image.width;
  const auto& pal = image.palette;
  auto fromPalette = [&](unsigned index, JSAMPLE* px) {
    // An index past the end of the palette yields a default RgbQuad instead of reading out of
    // bounds.
    const RgbQuad q = index < pal.size() ? pal[index] : RgbQuad{};
    px[0] = q.red;
    px[1] = q.green;
    px[2] = q.blue;
  };
  const bool fields = image.compression == 3;
  // 16 bits without bit fields are 5-5-5.
  const std::array<std::uint32_t, 3> masks16 =
      fields ? image.masks : std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F};
  for (int x = 0; x < w; ++x) {
    JSAMPLE* px = dst + 3 * x;
    switch (image.bitCount) {
      case 1:
        // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 and shifts by 5.
        fromPalette((src[x >> 3] >> (7 - (x & 7))) & 1u, px);
        break;
      case 4:
        // The even pixel is the high half of the byte: x = 2 shifts byte 1 by 4, x = 3 takes its
        // low half.
        fromPalette((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu, px);
        break;
      case 8:
        fromPalette(src[x], px);
        break;
      case 16: {
        const std::uint32_t v = src[2 * x] | (src[2 * x + 1] << 8);
        px[0] = Channel(v, masks16[0]);
        px[1] = Channel(v, masks16[1]);
        px[2] = Channel(v, masks16[2]);
        break;
      }
      case 24:
        px[0] = src[3 * x + 2];
        px[1] = src[3 * x + 1];
        px[2] = src[3 * x];
        break;
      case 32:
        if (fields) {
          const std::uint32_t v = src[4 * x] | (src[4 * x + 1] << 8) | (src[4 * x + 2] << 16) |
                                  (static_cast<std::uint32_t>(src[4 * x + 3]) << 24);
          px[0] = Channel(v, image.masks[0]);
          px[1] = Channel(v, image.masks[1]);
          px[2] = Channel(v, image.masks[2]);
        } else {
          // Without bit fields the bytes are blue, green, red, and the fourth one is ignored.
          px[0] = src[4 * x + 2];
          px[1] = src[4 * x + 1];
          px[2] = src[4 * x];
        }
        break;
    }
  }
}

// Returns false after any fatal libjpeg error, with the message left in enc.err. The caller must
// have installed the error manager, set dest.out and provided a row of three samples per pixel.
bool RunEncode(Encoder& enc, const DibImage& image, int quality, JSAMPLE* row) {
  jpeg_compress_struct& cinfo = enc.cinfo;
  cinfo.err = &enc.err.pub;
  // Armed before the first libjpeg call, since jpeg_create_compress can already fail. The first
  // pass returns 0; a jump from ErrorExit comes back here with 1.
  if (setjmp(enc.err.jump)) return false;
  jpeg_create_compress(&cinfo);
  enc.created = true;
  enc.dest.pub.init_destination = VectorDestination::Init;
  enc.dest.pub.empty_output_buffer = VectorDestination::Empty;
  enc.dest.pub.term_destination = VectorDestination::Term;
  cinfo.dest = &enc.dest.pub;
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, and resets the quality, so jpeg_set_quality has to
  // follow it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = image.Stride();
  while (cinfo.next_scanline < cinfo.image_height) {
    const std::size_t y = cinfo.next_scanline;
    // libjpeg wants the top row first. In a bottom-up bitmap of height 4, scanline 0 is therefore
    // stored row 3.
    const std::size_t stored = image.topDown ? y : static_cast<std::size_t>(image.height) - 1 - y;
    RowToRgb(image, image.pixels.data() + stored * stride, row);
    // Advances next_scanline, which is what ends the loop.
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Writes the remaining data and calls Term; until then the output vector lacks its last partial
  // chunk.
  jpeg_finish_compress(&cinfo);
  return true;
}

// Leaves the decoder ready for ReadRows. libjpeg reads straight from bytes, so they must stay
// alive until ReadRows is done. A colours value of 0 asks for full colour.
bool StartDecode(Decoder& dec, std::span<const std::uint8_t> bytes, int colours) {
  jpeg_decompress_struct& cinfo = dec.cinfo;
  cinfo.err = &dec.err.pub;
  if (setjmp(dec.err.jump)) return false;
  jpeg_create_decompress(&cinfo);
  dec.created = true;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  // jpeg_read_header sets the default output settings, so these overrides must come after it and
  // before jpeg_start_decompress.
  cinfo.out_color_space = JCS_RGB;
  if (colours > 0) {
    cinfo.quantize_colors = TRUE;
    cinfo.desired_number_of_colors = colours;
    cinfo.two_pass_quantize = TRUE;
    cinfo.dither_mode = JDITHER_FS;
  }
  // Fixes the output size and component count. With two-pass quantizing it also builds the colour
  // map, so Decode can size the palette before any row is read.
  jpeg_start_decompress(&cinfo);
  return true;
}

// Rows arrive top first; the bitmap is stored bottom-up. RGB becomes the DIB's BGR.
bool ReadRows(Decoder& dec, DibImage& image, JSAMPLE* row) {
  jpeg_decompress_struct& cinfo = dec.cinfo;
  // Armed again because the frame that StartDecode armed is gone, and jumping into it would be
  // undefined.
  if (setjmp(dec.err.jump)) return false;
  const std::size_t stride = image.Stride();
  const bool indexed = image.bitCount == 8;
  while (cinfo.output_scanline < cinfo.output_height) {
    const std::size_t y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
    std::uint8_t* dst = image.pixels.data() + (static_cast<std::size_t>(image.height) - 1 - y) * stride;
    if (indexed) {
      std::memcpy(dst, row, static_cast<std::size_t>(image.width));
    } else {
      for (std::int32_t x = 0; x < image.width; ++x) {
        dst[3 * x] = row[3 * x + 2];
        dst[3 * x + 1] = row[3 * x + 1];
        dst[3 * x + 2] = row[3 * x];
      }
    }
  }
  // Has to run before jpeg_finish_decompress, which releases the memory holding the colour map.
  if (indexed) {
    for (int i = 0; i < cinfo.actual_number_of_colors; ++i) {
      RgbQuad& q = image.palette[static_cast<std::size_t>(i)];
      q.red = cinfo.colormap[0][i];
      q.green = cinfo.colormap[1][i];
      q.blue = cinfo.colormap[2][i];
    }
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

// The work is split in two so that the pixel, palette and row buffers, whose sizes are known only
// after StartDecode, are allocated here, outside the functions that a longjmp leaves.
DibImage Decode(std::span<const std::uint8_t> bytes, int colours) {
  // unsigned long has 32 bits on Windows even where size_t has 64, so the cast in StartDecode
  // could otherwise cut the length.
  if (bytes.size() > std::numeric_limits<unsigned long>::max())
    throw JpegError("JPEG: the data is too large");
  Decoder dec;
  InstallErrorManager(dec.err);
  if (!StartDecode(dec, bytes, colours)) Fail(dec.err);

  DibImage image;
  image.width = static_cast<std::int32_t>(dec.cinfo.output_width);
  image.height = static_cast<std::int32_t>(dec.cinfo.output_height);
  image.bitCount = colours > 0 ? 8 : 24;
  const std::uint64_t size = std::uint64_t{image.Stride()} * static_cast<std::uint64_t>(image.height);
  if (size > std::numeric_limits<std::size_t>::max()) throw JpegError("JPEG: the picture is too large");
  image.pixels.resize(static_cast<std::size_t>(size));
  if (colours > 0) image.palette.resize(static_cast<std::size_t>(dec.cinfo.actual_number_of_colors));
  // One sample per pixel when quantized, three for RGB.
  std::vector<JSAMPLE> row(static_cast<std::size_t>(image.width) *
                           static_cast<std::size_t>(dec.cinfo.output_components));
  if (!ReadRows(dec, image, row.data())) Fail(dec.err);
  return image;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const DibImage& image, int quality) {
  if (image.width <= 0 || image.height <= 0) throw JpegError("JPEG: the bitmap has no pixels");
  if (!IsValidBitCount(image.bitCount))
    throw JpegError("JPEG: unsupported bit count " + std::to_string(image.bitCount));
  const std::uint64_t need = std::uint64_t{image.Stride()} * static_cast<std::uint64_t>(image.height);
  // Ensures that every stored row RunEncode addresses lies inside pixels; the product is taken in
  // 64 bits so it cannot wrap in a 32-bit size_t.
  if (need > image.pixels.size()) throw JpegError("JPEG: the bitmap holds fewer pixel bytes than its size");

  std::vector<std::uint8_t> out;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(image.width) * 3);
  Encoder enc;
  InstallErrorManager(enc.err);
  enc.dest.out = &out;
  if (!RunEncode(enc, image, quality, row.data())) Fail(enc.err);
  return out;
}

DibImage DecodeJpeg(std::span<const std::uint8_t> bytes) { return Decode(bytes, 0); }

DibImage DecodeJpegQuantized(std::span<const std::uint8_t> bytes, int colours) {
  // Indices are stored in one byte, hence at most 256. Zero must not get through, because Decode
  // takes it as a request for 24-bit output.
  if (colours < 2 || colours > 256) throw JpegError("JPEG: the colour count must lie between 2 and 256");
  return Decode(bytes, colours);
}

}  // namespace mirvane
