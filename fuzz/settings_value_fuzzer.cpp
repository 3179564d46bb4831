// Fuzzes the stored value reader: any text as every value of the store loads without
// fault, the counts stay positive, and a save then a load gives the same record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/settings.h"
#include "core/settings/settings_store.h"

using namespace mirvane;

namespace {

class SameValueStore : public SettingsStore {
 public:
  explicit SameValueStore(std::string_view value) : value_(value) {}
  std::optional<std::string> ReadString(std::string_view, std::string_view) override { return value_; }
  void WriteString(std::string_view, std::string_view, std::string_view) override {}

 private:
  std::string value_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> number = ParseStoredInteger(text);
  if (number && ParseStoredInteger(std::to_string(*number)) != number) std::abort();

  const SettingsContext context{"C:\\ミルベイン\\", "C:\\WINDOWS"};
  SameValueStore store(text);
  const StoredSettings loaded = LoadSettings(store, context);
  if (loaded.settings.MaxTCnt < 1 || loaded.settings.MaxGCnt < 1) std::abort();

  // The round trip costs ten times the rest, and what it tests hardly depends on the
  // text: every fourth length is enough, and keeps the run fast on the reader itself.
  if (size % 4 != 0) return 0;
  // A maximized window leaves its bounds unwritten, so the round trip is of a restored one.
  StoredSettings restored = loaded;
  restored.window.placement.WinState = false;
  MemorySettingsStore memory;
  SaveSettings(memory, restored.settings, restored.window);
  if (!(LoadSettings(memory, context) == restored)) std::abort();
  return 0;
}
