// The pixels of the pictures used last, kept decoded: one cache for every encoded form.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/pictures/picture.h"

namespace mirvane {

using EncodedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The decoded pixels of the picture whose encoded bytes these are, decoded now when they are
// not among the two used last. Pictures are known by their shared bytes themselves: the
// cache holds them too, so no other picture can come to have the same address while it is
// here. For the window's thread only. decode's exceptions pass through.
std::shared_ptr<const DibImage> RecentDecoded(const EncodedBytes& bytes,
                                              const std::function<DibImage()>& decode);

// The decoded pixels when they are among the two used last, without changing which those are;
// nullptr otherwise.
std::shared_ptr<const DibImage> RecentlyDecoded(const EncodedBytes& bytes);

// Puts pixels already at hand (a picture just encoded) among the recent ones.
void RememberDecoded(const EncodedBytes& bytes, std::shared_ptr<const DibImage> image);

}  // namespace mirvane
