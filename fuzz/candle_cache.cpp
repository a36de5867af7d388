// A candle cache folder edited by hand: the dataset's CSV file and its sidecar (the input's two
// parts, cut at the first NUL). Loading gives candles or nothing, the record is read or rebuilt;
// nothing throws.

#include <map>
#include <memory>
#include <stdexcept>

#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/history/cache_file_system.h"
#include "domain/history/cached_dataset_metadata.h"
#include "domain/history/local_candle_cache_service.h"
#include "fuzz_support.h"

namespace {

// The cache's files in memory: the disk's flushes would slow every run down.
class MemoryFiles final : public zedevid::CacheFileSystem {
 public:
  std::map<std::filesystem::path, std::string> files;

  bool exists(const std::filesystem::path& path) const override { return files.count(path) > 0; }
  std::uintmax_t fileSize(const std::filesystem::path& path) const override { return at(path).size(); }
  std::string readAll(const std::filesystem::path& path) const override { return at(path); }
  void createDirectories(const std::filesystem::path&) override {}
  void writeDurable(const std::filesystem::path& path, std::string_view bytes) override {
    files[path] = std::string(bytes);
  }
  void rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    files[to] = at(from);
    files.erase(from);
  }
  bool remove(const std::filesystem::path& path) override { return files.erase(path) > 0; }
  void syncDirectory(const std::filesystem::path&) override {}
  std::vector<std::string> list(const std::filesystem::path&) const override {
    std::vector<std::string> names;
    for (const auto& [path, bytes] : files) names.push_back(path.filename().string());
    return names;
  }

 private:
  const std::string& at(const std::filesystem::path& path) const {
    const auto it = files.find(path);
    if (it == files.end()) throw std::runtime_error("no such file: " + path.string());
    return it->second;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zedevid;
  const auto parts = fuzz::parts(fuzz::text(data, size), '\0', 2);
  const std::filesystem::path folder = "/cache";
  const Resolution resolution = size % 2 ? Resolution::HOUR : Resolution::MINUTE;
  auto files = std::make_shared<MemoryFiles>();
  const std::string name = LocalCandleCacheService::getFileName("binance", "BTCUSDT", resolution);
  files->files[folder / name] = std::string(parts[0]);
  if (!parts[1].empty()) files->files[folder / (name + ".meta.json")] = std::string(parts[1]);

  LocalCandleCacheService cache(folder, files, [] { return DateTime::utc(2024, 6, 1); });
  if (const auto candles = cache.loadDataset("binance", resolution, "BTCUSDT")) {
    for (std::size_t i = 0; i < candles->size(); ++i) {
      if (i > 0 && !(*candles)[i - 1].openTime().isBefore((*candles)[i].openTime())) __builtin_trap();
    }
  }
  (void)cache.getCachedMetadata("binance", resolution, "BTCUSDT");
  try {
    (void)CachedDatasetMetadata::fromJson(decodeJson(parts[1]));
  } catch (const FormatException&) {
  }
  return 0;
}
