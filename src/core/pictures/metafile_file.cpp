// Enhanced metafile and placeable Windows metafile recognisers.
#include "core/pictures/metafile_file.h"
#include "core/little_endian.h"

#include <cstdlib>
#include <limits>
#include <string>

namespace mirvane {

namespace {

using le::S32;
using le::U16;
using le::U32;

constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEof = 14;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// The smallest header accepted. ReadEnhancedMetafile tests for it first, which covers every fixed
// field it reads, the last being the four bytes at offset 64.
constexpr std::size_t kEmfHeaderSize = 88;
constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableHeaderSize = 22;
constexpr std::size_t kMetaHeaderSize = 18;

// Bounding box coordinates may be negative, so the word is read as signed: 0xFFFF becomes -1, not
// 65535.
std::int16_t S16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(U16(b, at));
}

// The argument is the tail of a sentence that opens with the format's name. Because this never
// returns, code after a failed check can rely on the condition it tested.
[[noreturn]] void FailEmf(const std::string& what) {
  throw PictureFileError("拡張メタファイル（EMF）" + what);
}
[[noreturn]] void FailWmf(const std::string& what) { throw PictureFileError("メタファイル（WMF）" + what); }

// extent * 96 / unitsPerInch, rounded half away from zero as MulDiv does.
std::int32_t ToPixels(std::int64_t extent, std::int64_t unitsPerInch, const char* form) {
  // The sign is dropped, so a mirrored frame still gets a positive size. For 21000 units at 2540
  // per inch: 2016000 + 1270 = 2017270, divided by 2540 gives 794 pixels. unitsPerInch must not be
  // 0.
  const std::int64_t px = (std::llabs(extent) * 96 + unitsPerInch / 2) / unitsPerInch;
  if (px > std::numeric_limits<std::int32_t>::max()) {
    throw PictureFileError(std::string(form) + "の画像の枠が大きすぎます。");
  }
  return static_cast<std::int32_t>(px);
}

}  // namespace

bool LooksLikeEnhancedMetafile(std::span<const std::uint8_t> bytes) {
  // The length is tested first, since 44 bytes are needed to reach the end of the signature at
  // offset 40.
  return bytes.size() >= 44 && U32(bytes, 0) == kEmrHeader && U32(bytes, 40) == kEmfSignature;
}

bool LooksLikePlaceableMetafile(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && U32(bytes, 0) == kPlaceableKey;
}

std::optional<std::uint64_t> MetafileDeclaredBytes(std::span<const std::uint8_t> head) {
  // The field at 48 ends at byte 52, so a recognised head of 44 to 51 bytes passes on to nullopt.
  if (LooksLikeEnhancedMetafile(head) && head.size() >= 52) return U32(head, 48);
  // The metafile header counts its size in 16-bit words. It is widened before doubling so that a
  // large count cannot wrap.
  if (LooksLikePlaceableMetafile(head) && head.size() >= kPlaceableHeaderSize + 10)
    return kPlaceableHeaderSize + std::uint64_t{U32(head, kPlaceableHeaderSize + 6)} * 2;
  return std::nullopt;
}

Metafile ReadEnhancedMetafile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kEmfHeaderSize) FailEmf("のヘッダーが途中で切れています。");
  if (!LooksLikeEnhancedMetafile(bytes)) FailEmf("ではありません。");
  const std::uint32_t headerSize = U32(bytes, 4);
  const std::uint32_t total = U32(bytes, 48);
  if (headerSize < kEmfHeaderSize || headerSize % 4 != 0)
    FailEmf("のヘッダーレコードの大きさが正しくありません。");
  // Bytes beyond the declared total are accepted here and left out of the stored copy.
  if (total > bytes.size()) {
    FailEmf("が途中で切れています（" + std::to_string(total) + " バイトのうち " +
            std::to_string(bytes.size()) + " バイト）。");
  }
  if (headerSize > total) FailEmf("のヘッダーレコードがデータの終わりを越えています。");
  const std::uint32_t descChars = U32(bytes, 60);
  const std::uint32_t descOffset = U32(bytes, 64);
  // The description must lie between the fixed header fields and the end of the header record. The
  // sum is taken in 64 bits, so a huge offset or length cannot wrap round and pass. With no
  // characters the offset is ignored.
  if (descChars != 0 &&
      (descOffset < kEmfHeaderSize || descOffset + std::uint64_t{descChars} * 2 > headerSize)) {
    FailEmf("の説明文がヘッダーレコードの外にはみ出しています。");
  }

  bool ended = false;
  // The walk starts at 0 because the header is itself a record. Each size is at least 8 and at
  // most what remains, so pos always advances and total - pos cannot go below zero.
  for (std::uint64_t pos = 0; pos < total;) {
    if (total - pos < 8) FailEmf("の最後のレコードが途中で切れています。");
    const std::uint32_t type = U32(bytes, static_cast<std::size_t>(pos));
    const std::uint32_t size = U32(bytes, static_cast<std::size_t>(pos) + 4);
    if (size < 8 || size % 4 != 0)
      FailEmf("のレコードの大きさ（" + std::to_string(size) + " バイト）が正しくありません。");
    if (size > total - pos) FailEmf("のレコードがデータの終わりを越えています。");
    pos += size;
    // The walk stops at the first end record. Bytes between it and the declared total are not
    // examined, though they are kept.
    if (type == kEmrEof) {
      ended = true;
      break;
    }
  }
  if (!ended) FailEmf("に終わりのレコードがありません。");

  Metafile meta;
  meta.form = Metafile::Form::Enhanced;
  // Widened before subtracting, as the difference of two 32-bit edges may not fit in 32 bits.
  const std::int64_t frameWidth = std::int64_t{S32(bytes, 32)} - S32(bytes, 24);
  const std::int64_t frameHeight = std::int64_t{S32(bytes, 36)} - S32(bytes, 28);
  // The frame is in hundredths of a millimetre, and an inch has 2540 of them.
  meta.width = ToPixels(frameWidth, 2540, "拡張メタファイル（EMF）");
  meta.height = ToPixels(frameHeight, 2540, "拡張メタファイル（EMF）");
  meta.bytes.assign(bytes.begin(), bytes.begin() + total);
  return meta;
}

Metafile ReadPlaceableMetafile(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kPlaceableHeaderSize + kMetaHeaderSize) FailWmf("のヘッダーが途中で切れています。");
  if (!LooksLikePlaceableMetafile(bytes)) FailWmf("ではありません。");
  std::uint16_t checksum = 0;
  // The checksum is the XOR of the ten words before it, bytes 0 to 19.
  for (std::size_t at = 0; at < 20; at += 2) checksum ^= U16(bytes, at);
  if (checksum != U16(bytes, 20)) FailWmf("のヘッダーのチェックサムが合いません。");
  const std::uint16_t unitsPerInch = U16(bytes, 14);
  // ToPixels divides by this value, so zero has to be refused here.
  if (unitsPerInch == 0) FailWmf("の 1 インチあたりの単位数が 0 です。");

  // From here on offsets count from the metafile header, not from the start of the file.
  const auto meta = bytes.subspan(kPlaceableHeaderSize);
  const std::uint16_t type = U16(meta, 0);
  // The header gives its own length in words, so 18 bytes must appear as 9.
  if ((type != 1 && type != 2) || U16(meta, 2) != kMetaHeaderSize / 2)
    FailWmf("のヘッダーが正しくありません。");
  const std::uint64_t total = std::uint64_t{U32(meta, 6)} * 2;
  if (total < kMetaHeaderSize) FailWmf("の大きさが正しくありません。");
  if (total > meta.size()) {
    FailWmf("が途中で切れています（" + std::to_string(total) + " バイトのうち " +
            std::to_string(meta.size()) + " バイト）。");
  }

  bool ended = false;
  // Unlike the enhanced form, the header is no record, so the walk starts after it. The smallest
  // record is three words: a 32-bit size, itself counted in words, and a 16-bit function number.
  for (std::uint64_t pos = kMetaHeaderSize; pos < total;) {
    if (total - pos < 6) FailWmf("の最後のレコードが途中で切れています。");
    const std::uint64_t size = std::uint64_t{U32(meta, static_cast<std::size_t>(pos))} * 2;
    const std::uint16_t function = U16(meta, static_cast<std::size_t>(pos) + 4);
    if (size < 6) FailWmf("のレコードの大きさが正しくありません。");
    if (size > total - pos) FailWmf("のレコードがデータの終わりを越えています。");
    pos += size;
    if (function == 0) {
      ended = true;
      break;
    }
  }
  if (!ended) FailWmf("に終わりのレコードがありません。");

  Metafile result;
  result.form = Metafile::Form::Placeable;
  const std::int64_t boxWidth = std::int64_t{S16(bytes, 10)} - S16(bytes, 6);
  const std::int64_t boxHeight = std::int64_t{S16(bytes, 12)} - S16(bytes, 8);
  result.width = ToPixels(boxWidth, unitsPerInch, "メタファイル（WMF）");
  result.height = ToPixels(boxHeight, unitsPerInch, "WMF");
  // total leaves out the placeable header, so its 22 bytes are added to keep both parts.
  result.bytes.assign(bytes.begin(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(kPlaceableHeaderSize + total));
  return result;
}

}  // namespace mirvane
