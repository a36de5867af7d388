#pragma once

// The bytes of a whole file, for parsers that take a view of the text. A regular file is mapped,
// not copied: a long candle file then costs neither a copy nor fresh zeroed pages, and the parts a
// parser is done with can be given back while it reads on. Anything else (a pipe, a device) is read
// into a buffer. A mapped file that another program cuts short while it is read ends the process
// (the system's bus error); the command-line tool that reads its input this way accepts that.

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
  ~FileView();

  std::string_view text() const { return std::string_view(data_, size_); }

  // Says the bytes of `part` (a stretch of `text()`) are not needed for a while: a mapped file's
  // pages there leave the process's memory and are read again from the file if touched. The text
  // itself does not change.
  void release(std::string_view part) const;

 private:
  FileView() = default;
  void reset() noexcept;

  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace zedevid
