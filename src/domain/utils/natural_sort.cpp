#include "domain/utils/natural_sort.h"

#include <optional>

#include "domain/core/number_text.h"

namespace zedevid {
namespace {

bool naturalSortIsDigit(char c) { return c >= '0' && c <= '9'; }

// The maximal run of digits or of non-digits at `pos`.
std::string_view runAt(std::string_view s, std::size_t pos) {
  const bool digits = naturalSortIsDigit(s[pos]);
  std::size_t end = pos + 1;
  while (end < s.size() && naturalSortIsDigit(s[end]) == digits) ++end;
  return s.substr(pos, end - pos);
}

}  // namespace

int naturalCompare(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const std::string_view ra = runAt(a, i);
    const std::string_view rb = runAt(b, j);
    i += ra.size();
    j += rb.size();
    const std::optional<std::int64_t> na = naturalSortIsDigit(ra[0]) ? tryParseInt(ra) : std::nullopt;
    const std::optional<std::int64_t> nb = naturalSortIsDigit(rb[0]) ? tryParseInt(rb) : std::nullopt;
    if (na && nb) {
      if (*na != *nb) return *na < *nb ? -1 : 1;
      continue;
    }
    const int c = ra.compare(rb);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  const bool aDone = i >= a.size();
  const bool bDone = j >= b.size();
  if (aDone && bDone) return 0;
  return aDone ? -1 : 1;
}

}  // namespace zedevid
