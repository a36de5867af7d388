#include "domain/core/file_view.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/stat.h>

#include "domain/core/memory_hint.h"

namespace zedevid {

std::optional<FileView> FileView::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  struct stat info {};
  const bool known = ::fstat(::fileno(file), &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return std::nullopt;
  }
  // The size is a hint: a file that grows or shrinks while it is read gives the bytes actually read.
  std::size_t capacity = known && S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 64 * 1024;
  // new char[] leaves the bytes uninitialised: no zeroing pass before the read writes them.
  std::unique_ptr<char[]> data(new char[capacity]);
  // Large pages: on a long file the faults of small ones cost more than the copy.
  adviseHugePages(data.get(), capacity);
  std::size_t size = 0;
  for (;;) {
    if (size == capacity) {
      const std::size_t grown = capacity * 2;
      std::unique_ptr<char[]> larger(new char[grown]);
      std::memcpy(larger.get(), data.get(), size);
      data = std::move(larger);
      capacity = grown;
    }
    const std::size_t got = std::fread(data.get() + size, 1, capacity - size, file);
    size += got;
    if (got == 0) break;
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return std::nullopt;
  FileView view;
  view.data_ = std::move(data);
  view.size_ = size;
  return view;
}

FileView::FileView(FileView&& other) noexcept : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}

FileView& FileView::operator=(FileView&& other) noexcept {
  if (this != &other) {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace zedevid
