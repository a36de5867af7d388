#pragma once

// Hints about large blocks of memory that the system may act on or ignore.

#include <cstddef>

namespace zedevid {

// Asks for huge pages behind the whole 2 MiB pages of [data, data + bytes). Filling a large fresh
// list is mostly the first touch of its pages, and a huge page is touched once instead of 512
// times. No effect where the system does not offer them; the memory's contents are not changed.
void adviseHugePages(const void* data, std::size_t bytes);

}  // namespace zedevid
