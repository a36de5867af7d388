#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

namespace zedevid {

// Natural order of texts: runs of digits compare as numbers, other runs as texts (code-unit order,
// case-sensitive); a digit run too long for 64 bits compares as text; with a common prefix of runs,
// the text with fewer runs comes first. Negative, zero or positive.
int naturalCompare(std::string_view a, std::string_view b);

// Sorts `items` in place by the text that `keyOf` gives for each.
template <typename T, typename KeyOf>
void naturalSort(std::vector<T>& items, KeyOf keyOf) {
  std::stable_sort(items.begin(), items.end(),
                   [&](const T& x, const T& y) { return naturalCompare(keyOf(x), keyOf(y)) < 0; });
}

}  // namespace zedevid
