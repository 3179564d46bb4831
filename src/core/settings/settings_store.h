// Where the settings live: named string values grouped in sections, and an in-memory store for tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform_error.h"

namespace mirvane {

// Every value is a string, numbers and booleans included. A read or write the
// platform refuses throws PlatformError.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // nullopt when the section or the value does not exist; an existing empty
  // value is an empty string, not nullopt.
  virtual std::optional<std::string> ReadString(std::string_view section, std::string_view name) = 0;
  virtual void WriteString(std::string_view section, std::string_view name, std::string_view value) = 0;
};

class MemorySettingsStore : public SettingsStore {
 public:
  struct Write {
    std::string section;
    std::string name;
    std::string value;
    friend bool operator==(const Write&, const Write&) = default;
  };

  std::optional<std::string> ReadString(std::string_view section, std::string_view name) override {
    ThrowIfListed(failingReads_, section, name);
    const auto it = values_.find(Key(section, name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

  void WriteString(std::string_view section, std::string_view name, std::string_view value) override {
    ThrowIfListed(failingWrites_, section, name);
    values_[Key(section, name)] = std::string(value);
    writes_.push_back({std::string(section), std::string(name), std::string(value)});
  }

  // Puts a value in place without logging it as a write.
  void Set(std::string_view section, std::string_view name, std::string_view value) {
    values_[Key(section, name)] = std::string(value);
  }

  std::optional<std::string> Get(std::string_view section, std::string_view name) const {
    const auto it = values_.find(Key(section, name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

  // Every successful WriteString in call order.
  const std::vector<Write>& Writes() const { return writes_; }
  void ClearWrites() { writes_.clear(); }

  // From now on, reading / writing that value throws PlatformError(message).
  void FailReads(std::string_view section, std::string_view name, std::string message = "read failed") {
    failingReads_[Key(section, name)] = std::move(message);
  }
  void FailWrites(std::string_view section, std::string_view name, std::string message = "write failed") {
    failingWrites_[Key(section, name)] = std::move(message);
  }

 private:
  using KeyType = std::pair<std::string, std::string>;

  static KeyType Key(std::string_view section, std::string_view name) {
    return {std::string(section), std::string(name)};
  }

  static void ThrowIfListed(const std::map<KeyType, std::string>& list, std::string_view section,
                            std::string_view name) {
    const auto it = list.find(Key(section, name));
    if (it != list.end()) throw PlatformError(it->second);
  }

  std::map<KeyType, std::string> values_;
  std::vector<Write> writes_;
  std::map<KeyType, std::string> failingReads_;
  std::map<KeyType, std::string> failingWrites_;
};

}  // namespace mirvane
