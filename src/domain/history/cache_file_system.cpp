#include "domain/history/cache_file_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <system_error>

namespace zedevid {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& path) {
  throw fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

// Closes the descriptor however the write ends.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool DiskFileSystem::exists(const fs::path& path) const {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::uintmax_t DiskFileSystem::fileSize(const fs::path& path) const { return fs::file_size(path); }

std::string DiskFileSystem::readAll(const fs::path& path) const {
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) fail("cannot open", path);
  std::string out;
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (!error) out.reserve(static_cast<std::size_t>(size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", path);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

void CacheFileSystem::readBlocks(const fs::path& path, const std::function<void(std::string_view)>& onBlock) const {
  onBlock(readAll(path));
}

void DiskFileSystem::readBlocks(const fs::path& path, const std::function<void(std::string_view)>& onBlock) const {
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) fail("cannot open", path);
  // One block, reused: the file passes through the processor's cache instead of a copy in memory.
  std::vector<char> buffer(256 * 1024);
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", path);
    }
    if (n == 0) break;
    onBlock(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
}

void DiskFileSystem::createDirectories(const fs::path& path) { fs::create_directories(path); }

namespace {

void writeAll(int fd, std::string_view bytes, const fs::path& path) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", path);
    }
    written += static_cast<std::size_t>(n);
  }
}

void flushAndClose(FileDescriptor& file, const fs::path& path) {
  if (::fsync(file.fd) != 0) fail("cannot flush", path);
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0) fail("cannot close", path);
}

}  // namespace

void CacheFileSystem::writeDurableBlocks(const fs::path& path, const std::function<bool(std::string&)>& fill) {
  std::string all;
  std::string block;
  for (;;) {
    block.clear();
    const bool more = fill(block);
    all += block;
    if (!more) break;
  }
  writeDurable(path, all);
}

void DiskFileSystem::writeDurable(const fs::path& path, std::string_view bytes) {
  FileDescriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
  if (file.fd < 0) fail("cannot create", path);
  writeAll(file.fd, bytes, path);
  flushAndClose(file, path);
}

void DiskFileSystem::writeDurableBlocks(const fs::path& path, const std::function<bool(std::string&)>& fill) {
  FileDescriptor file{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
  if (file.fd < 0) fail("cannot create", path);
  std::string block;
  for (;;) {
    block.clear();
    const bool more = fill(block);
    writeAll(file.fd, block, path);
    if (!more) break;
  }
  flushAndClose(file, path);
}

void DiskFileSystem::rename(const fs::path& from, const fs::path& to) { fs::rename(from, to); }

bool DiskFileSystem::remove(const fs::path& path) { return fs::remove(path); }

void DiskFileSystem::syncDirectory(const fs::path& path) {
  FileDescriptor dir{::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) fail("cannot open folder", path);
  if (::fsync(dir.fd) != 0) fail("cannot flush folder", path);
}

std::vector<std::string> DiskFileSystem::list(const fs::path& path) const {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  return names;
}

}  // namespace zedevid
