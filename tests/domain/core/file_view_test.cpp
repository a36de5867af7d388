/*
 * Writes files to the temporary directory and checks that FileView shows exactly their bytes, also
 * after the view has been moved or parts of it released. Paths that lead to no readable file must
 * give an empty optional.
 */
#include "domain/core/file_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace zedevid {
namespace {

std::filesystem::path scratch(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("zedevid_file_view_" + std::to_string(::getpid()) + "_" + name);
}

// Whatever way the bytes arrive, the view holds exactly the file's bytes, zero bytes included.
TEST(FileView, HoldsTheWholeFile) {
  std::string large(3 * 1024 * 1024 + 17, '\0');
  // The varied bytes would reveal a stretch that is missing or in the wrong place, which a
  // constant fill would hide.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 2654435761u >> 13);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"one line", "timestamp,open,high,low,close,volume\n"},
      {"no final line end", "a,b\n1,2"},
      {"zero bytes", std::string("a\0b\0", 4)},
      {"several pages", large},
  };
  for (const auto& [name, bytes] : cases) {
    const auto path = scratch(name);
    {
      // The inner scope closes the stream, so all bytes are in the file before it is opened for
      // viewing.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::optional<FileView> view = FileView::open(path.string());
    ASSERT_TRUE(view.has_value()) << name;
    EXPECT_EQ(view->text(), bytes) << name;
    // Moved views keep the bytes; the emptied one holds none.
    FileView moved = std::move(*view);
    EXPECT_EQ(moved.text(), bytes) << name;
    // The optional still holds an object after the move, and its text must be empty instead of
    // pointing at bytes it gave away.
    EXPECT_TRUE(view->text().empty()) << name;
    std::filesystem::remove(path);
  }
}

// Released stretches read back unchanged; a stretch of other memory is not the view's to release.
TEST(FileView, ReleasedPartsReadBackUnchanged) {
  std::string bytes(5 * 4096 + 123, '\0');
  // The pattern repeats every 23 bytes, which does not divide 4096, so neighbouring pages differ.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
  const auto path = scratch("released");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::optional<FileView> view = FileView::open(path.string());
  ASSERT_TRUE(view.has_value());
  // Covers bytes 100 to 12387: with pages of 4096 bytes, two whole pages and a part of the page on
  // either side.
  view->release(view->text().substr(100, 3 * 4096));
  EXPECT_EQ(view->text(), bytes);
  view->release(view->text());
  EXPECT_EQ(view->text(), bytes);
  // Equal bytes at another address: the view must tell its own memory by position, not by content.
  const std::string other = bytes;
  view->release(other);
  EXPECT_EQ(other, bytes);
  std::filesystem::remove(path);
}

TEST(FileView, NothingForWhatIsNotAReadableFile) {
  EXPECT_FALSE(FileView::open(scratch("missing").string()).has_value());
  // A directory exists and yet must be refused like a missing path.
  EXPECT_FALSE(FileView::open(std::filesystem::temp_directory_path().string()).has_value());
  EXPECT_FALSE(FileView::open("").has_value());
}

}  // namespace
}  // namespace zedevid
