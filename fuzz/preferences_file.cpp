// The preferences file as another program or a crash may leave it: read as a JSON object or as an
// empty store; every getter answers or refuses a value of another kind; a change writes it anew.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "domain/core/errors.h"
#include "domain/storage/preferences_store.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  static const std::filesystem::path folder = [] {
    auto p = std::filesystem::temp_directory_path() / ("zedevid_fuzz_preferences_" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  const std::filesystem::path file = folder / "preferences.json";
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 static_cast<std::streamsize>(size));
  PreferencesStore store(file);
  for (const std::string& key : store.keys()) {
    if (!store.containsKey(key)) __builtin_trap();
    try {
      (void)store.getString(key);
    } catch (const TypeError&) {
    }
    try {
      (void)store.getStringList(key);
    } catch (const TypeError&) {
    }
    try {
      (void)store.getBool(key);
    } catch (const TypeError&) {
    }
    try {
      (void)store.getInt(key);
    } catch (const TypeError&) {
    }
    try {
      (void)store.getDouble(key);
    } catch (const TypeError&) {
    }
  }
  try {
    store.setString("selected_locale", "fr");
  } catch (const PreferencesStoreError&) {
  }
  if (store.getString("selected_locale") != std::optional<std::string>("fr")) __builtin_trap();
  if (!PreferencesStore(file).containsKey("selected_locale")) __builtin_trap();
  return 0;
}
