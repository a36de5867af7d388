#pragma once

// The bytes of a whole file, read once, for parsers that take a view of the text. The bytes are read
// into a buffer that is never zeroed first, so a large file costs one copy and no memset. The file is
// read, not mapped: another program cutting the file short during a parse must not kill the process.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zedevid {

class FileView {
 public:
  // The whole file at `path`; none when it cannot be opened or read.
  static std::optional<FileView> open(const std::string& path);

  FileView(FileView&& other) noexcept;
  FileView& operator=(FileView&& other) noexcept;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  ~FileView() = default;

  std::string_view text() const { return std::string_view(data_.get(), size_); }

 private:
  FileView() = default;

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

}  // namespace zedevid
