#pragma once

// Element-wise list comparison: equal lengths and equal elements at every position, stopping at the
// first unequal pair.

#include <cstddef>
#include <vector>

namespace zedevid {

template <typename T>
bool listEquals(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return false;
  if (&a == &b) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

}  // namespace zedevid
