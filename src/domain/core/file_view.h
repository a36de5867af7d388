#pragma once

// The bytes of a whole file, read once, for parsers that take a view of the text. Where the system
// allows, the file is mapped instead of copied: a large file then costs neither the copy into the
// process nor the zeroing of fresh pages for it, and its pages are shared with the file cache.

#include <cstddef>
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
  ~FileView();

  std::string_view text() const { return mapped_ ? std::string_view(data_, size_) : std::string_view(buffer_); }

 private:
  FileView() = default;
  void release() noexcept;

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  // The copy, where the file could not be mapped.
  std::string buffer_;
};

}  // namespace zedevid
