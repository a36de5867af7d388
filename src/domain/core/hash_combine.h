#pragma once

// Folds one field's hash into a running seed, so that equal fields in different places (open ==
// close) do not cancel. Hashes live in memory only; nothing stores them.

#include <cstddef>

namespace zedevid {

inline void hashCombine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

}  // namespace zedevid
