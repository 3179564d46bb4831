// The one exception type for failures the platform reports (registry, files, clipboard, shell).
#pragma once

#include <stdexcept>
#include <string>

namespace mirvane {

// what() holds the platform's own message as code page 932 bytes, ready for
// the application's standard error box.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace mirvane
