/*
 * Looks pivots up by open time and copies the lazy lists of a structure into standard containers.
 * The lookups share one binary search, which relies on each side's view being ascending by open
 * time. The copies own their items, so they stay usable after the snapshot is gone.
 */
#include "domain/indicators/structure/pivot_structure.h"

namespace zedevid {

namespace {

// Index of the first pivot at or after `openTimeMs` in an ascending view.
std::size_t lowerBound(const LogView<PivotPoint>& v, std::int64_t openTimeMs) {
  std::size_t lo = 0;
  // The answer stays within [lo, hi]; with times 10, 20, 30 a search for 20 gives 1 and a search
  // for 31 gives 3, the size.
  std::size_t hi = v.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (v[mid].openTimeMs() < openTimeMs) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

const PivotPoint* findAt(const LogView<PivotPoint>& v, std::int64_t openTimeMs) {
  const std::size_t i = lowerBound(v, openTimeMs);
  // The index can equal the size, so it is tested before the element is read.
  return i < v.size() && v[i].openTimeMs() == openTimeMs ? &v[i] : nullptr;
}

}  // namespace

const PivotPoint* PivotPointList::atOpenTime(std::int64_t openTimeMs) const {
  // The high comes first in list order when one candle is both.
  if (const PivotPoint* p = findAt(highs_->pivots, openTimeMs)) return p;
  return findAt(lows_->pivots, openTimeMs);
}

std::vector<PivotPoint> PivotPointList::toVector() const {
  std::vector<PivotPoint> out;
  out.reserve(size());
  forEach([&out](const PivotPoint& p) { out.push_back(p); });
  return out;
}

bool PivotOpenTimes::contains(std::int64_t openTimeMs) const {
  return pivots_ != nullptr && findAt(*pivots_, openTimeMs) != nullptr;
}

std::set<std::int64_t> PivotOpenTimes::toSet() const {
  std::set<std::int64_t> out;
  // The times ascend, so hinting at the end spares a tree search per insert.
  for (std::size_t i = 0; i < size(); ++i) out.insert(out.end(), (*this)[i]);
  return out;
}

std::vector<TrendLine> TrendLineList::toVector() const {
  std::vector<TrendLine> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
  return out;
}

std::vector<EqualHighsLows> EqualHighsLowsList::toVector() const {
  std::vector<EqualHighsLows> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
  return out;
}

}  // namespace zedevid
