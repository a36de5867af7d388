#pragma once

// The file operations of the candle cache, behind a small interface so that tests can make any one
// of them fail and see what a crash at that step leaves behind. `DiskFileSystem` is the real one:
// a durable write is written under a fresh name, flushed to the disk and closed before it counts,
// and a rename replaces its target in one step (POSIX rename), which is what the cache's pair
// commit relies on. Every failure throws `std::filesystem::filesystem_error` or `std::runtime_error`.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zedevid {

class CacheFileSystem {
 public:
  virtual ~CacheFileSystem() = default;

  virtual bool exists(const std::filesystem::path& path) const = 0;
  virtual std::uintmax_t fileSize(const std::filesystem::path& path) const = 0;
  virtual std::string readAll(const std::filesystem::path& path) const = 0;
  // Hands the file's bytes to `onBlock` in order, in blocks of any size; this default reads the
  // whole file at once.
  virtual void readBlocks(const std::filesystem::path& path, const std::function<void(std::string_view)>& onBlock) const;
  virtual void createDirectories(const std::filesystem::path& path) = 0;
  // Creates `path` (which must not exist) with `bytes` and flushes it to the disk.
  virtual void writeDurable(const std::filesystem::path& path, std::string_view bytes) = 0;
  // The same for bytes produced block by block: `fill` appends the next block to its (emptied)
  // argument and answers false once nothing is left. Streams where the file system allows it; this
  // default gathers the blocks and writes them with `writeDurable`.
  virtual void writeDurableBlocks(const std::filesystem::path& path, const std::function<bool(std::string&)>& fill);
  // Replaces `to` with `from` in one step.
  virtual void rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Whether a file was removed.
  virtual bool remove(const std::filesystem::path& path) = 0;
  // Flushes the folder's entries (the renames in it) to the disk.
  virtual void syncDirectory(const std::filesystem::path& path) = 0;
  // The names (not paths) of the entries of a folder.
  virtual std::vector<std::string> list(const std::filesystem::path& path) const = 0;
};

class DiskFileSystem final : public CacheFileSystem {
 public:
  bool exists(const std::filesystem::path& path) const override;
  std::uintmax_t fileSize(const std::filesystem::path& path) const override;
  std::string readAll(const std::filesystem::path& path) const override;
  void readBlocks(const std::filesystem::path& path, const std::function<void(std::string_view)>& onBlock) const override;
  void createDirectories(const std::filesystem::path& path) override;
  void writeDurable(const std::filesystem::path& path, std::string_view bytes) override;
  void writeDurableBlocks(const std::filesystem::path& path, const std::function<bool(std::string&)>& fill) override;
  void rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool remove(const std::filesystem::path& path) override;
  void syncDirectory(const std::filesystem::path& path) override;
  std::vector<std::string> list(const std::filesystem::path& path) const override;
};

}  // namespace zedevid
