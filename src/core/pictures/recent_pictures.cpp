// The two most recently used decoded pictures.
#include "core/pictures/recent_pictures.h"

#include <array>
#include <utility>

namespace mirvane {

namespace {

struct Entry {
  EncodedBytes bytes;
  std::shared_ptr<const DibImage> image;
};

std::array<Entry, 2>& Recent() {
  static std::array<Entry, 2> recent;
  return recent;
}

}  // namespace

void RememberDecoded(const EncodedBytes& bytes, std::shared_ptr<const DibImage> image) {
  auto& recent = Recent();
  recent[1] = {bytes, std::move(image)};
  std::swap(recent[0], recent[1]);
}

std::shared_ptr<const DibImage> RecentlyDecoded(const EncodedBytes& bytes) {
  for (const Entry& entry : Recent()) {
    if (entry.bytes && entry.bytes == bytes) return entry.image;
  }
  return nullptr;
}

std::shared_ptr<const DibImage> RecentDecoded(const EncodedBytes& bytes,
                                              const std::function<DibImage()>& decode) {
  auto& recent = Recent();
  for (std::size_t i = 0; i < recent.size(); ++i) {
    if (recent[i].bytes && recent[i].bytes == bytes) {
      if (i != 0) std::swap(recent[0], recent[i]);
      return recent[0].image;
    }
  }
  // The oldest goes before the decode, so at most two are held while it runs.
  recent[1] = {};
  auto image = std::make_shared<const DibImage>(decode());
  RememberDecoded(bytes, image);
  return image;
}

}  // namespace mirvane
