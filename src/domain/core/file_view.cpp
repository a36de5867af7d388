#include "domain/core/file_view.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "domain/core/memory_hint.h"

namespace zedevid {
namespace {

// The whole stream, for what cannot be mapped; the size is a hint that may be wrong.
std::optional<std::pair<std::unique_ptr<char[]>, std::size_t>> readAll(int fd, std::size_t capacity) {
  // new char[] leaves the bytes uninitialised: no zeroing pass before the read writes them.
  std::unique_ptr<char[]> data(new char[capacity]);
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
    const ssize_t got = ::read(fd, data.get() + size, capacity - size);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  return std::make_pair(std::move(data), size);
}

}  // namespace

std::optional<FileView> FileView::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  const bool known = ::fstat(fd, &info) == 0;
  if (known && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  FileView view;
  if (known && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    void* const at = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (at != MAP_FAILED) {
      // Read front to back: the system reads ahead and drops what was read first.
      (void)::madvise(at, size, MADV_SEQUENTIAL);
      ::close(fd);
      view.data_ = static_cast<const char*>(at);
      view.size_ = size;
      view.mapped_ = true;
      return view;
    }
  }
  const bool regular = known && S_ISREG(info.st_mode);
  auto bytes = readAll(fd, regular && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 64 * 1024);
  ::close(fd);
  if (!bytes) return std::nullopt;
  view.buffer_ = std::move(bytes->first);
  view.data_ = view.buffer_.get();
  view.size_ = bytes->second;
  return view;
}

void FileView::release(std::string_view part) const {
  const auto inside = [&](const char* p) { return std::less_equal<>()(data_, p) && std::less_equal<>()(p, data_ + size_); };
  if (!mapped_ || part.empty() || !inside(part.data()) || !inside(part.data() + part.size())) return;
  const auto pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  // Only the whole pages inside the part: its edges share pages with text still being read.
  const auto begin = reinterpret_cast<std::uintptr_t>(part.data());
  const std::uintptr_t from = (begin + pageSize - 1) & ~(pageSize - 1);
  const std::uintptr_t to = (begin + part.size()) & ~(pageSize - 1);
  // The mapping is private and never written, so dropped pages come back from the file unchanged.
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void FileView::reset() noexcept {
  if (mapped_) ::munmap(const_cast<char*>(data_), size_);
  buffer_.reset();
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

FileView::~FileView() { reset(); }

FileView::FileView(FileView&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)),
      buffer_(std::move(other.buffer_)) {}

FileView& FileView::operator=(FileView&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

}  // namespace zedevid
