#include "domain/core/file_view.h"

#include <fstream>
#include <iterator>
#include <utility>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define ZEDEVID_FILE_VIEW_MAPS 1
#endif

namespace zedevid {

std::optional<FileView> FileView::open(const std::string& path) {
#ifdef ZEDEVID_FILE_VIEW_MAPS
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  if (known && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    void* at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at != MAP_FAILED) {
      ::close(fd);
      // Parsers read front to back: read ahead generously.
      (void)::madvise(at, size, MADV_SEQUENTIAL);
      FileView view;
      view.data_ = static_cast<const char*>(at);
      view.size_ = size;
      view.mapped_ = true;
      return view;
    }
  }
  ::close(fd);
#endif
  // Empty files, devices and pipes, and systems without mapping: one read of the whole stream.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  FileView view;
  view.buffer_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return view;
}

FileView::FileView(FileView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)),
      buffer_(std::move(other.buffer_)) {}

FileView& FileView::operator=(FileView&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

FileView::~FileView() { release(); }

void FileView::release() noexcept {
#ifdef ZEDEVID_FILE_VIEW_MAPS
  if (mapped_) ::munmap(const_cast<char*>(data_), size_);
#endif
  mapped_ = false;
  data_ = nullptr;
  size_ = 0;
  buffer_.clear();
}

}  // namespace zedevid
