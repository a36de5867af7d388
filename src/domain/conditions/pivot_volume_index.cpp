#include "domain/conditions/pivot_volume_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "domain/candles/candle.h"
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"
#include "domain/indicators/volume/wyckoff_volume_indicator.h"

namespace zedevid {

namespace {

// The middle the scan reads: that of the first pivot of the list with this open time (the high
// when one candle is both).
double middleOf(const PivotPointList& list, const PivotPoint& pivot) {
  const PivotPoint* p = list.atOpenTime(pivot.openTimeMs());
  const Candle& c = p != nullptr ? p->candle : pivot.candle;
  return (c.high() + c.low()) / 2;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void PivotVolumeIndex::restart() {
  checked_.valid = false;
  pivots_.clear();
  ultra_.clear();
  middles_.clear();
  ascending_ = true;
  ++restarts_;
}

void PivotVolumeIndex::add(double middle) {
  if (!std::isnan(middle)) middles_.insert(middle);
}

void PivotVolumeIndex::remove(double middle) {
  if (std::isnan(middle)) return;
  const auto it = middles_.find(middle);
  if (it != middles_.end()) middles_.erase(it);
}

void PivotVolumeIndex::mark(std::int64_t openMs, bool ultra) {
  const auto set = [&](Entry& e) {
    if (e.ultra == ultra) return;
    e.ultra = ultra;
    if (ultra) {
      add(e.middle);
    } else {
      remove(e.middle);
    }
  };
  if (!ascending_) {
    for (Entry& e : pivots_) {
      if (e.openMs == openMs) set(e);
    }
    return;
  }
  auto [first, last] = std::equal_range(pivots_.begin(), pivots_.end(), openMs, [](const auto& a, const auto& b) {
    if constexpr (std::is_same_v<std::decay_t<decltype(a)>, Entry>) {
      return a.openMs < b;
    } else {
      return a < b.openMs;
    }
  });
  for (; first != last; ++first) set(*first);
}

void PivotVolumeIndex::setUltra(const OpenTimeSet& times) {
  while (ultra_.size() > times.size()) {
    mark(ultra_.back(), false);
    ultra_.pop_back();
  }
  while (ultra_.size() < times.size()) {
    const std::int64_t t = times[ultra_.size()];
    ultra_.push_back(t);
    mark(t, true);
  }
}

bool PivotVolumeIndex::reached(const PivotPointHighLowIndicator& pivots, const WyckoffVolumeIndicator& wyckoff,
                               bool highs, std::int64_t index, const Candle& candle) {
  const PivotPointList* list = pivots.pivotsAt(index);
  const OpenTimeSet* times = wyckoff.openTimesOfUltraHighVolumesAt(index);
  if (list == nullptr || times == nullptr) return false;
  const LogView<PivotPoint>& side = highs ? list->highs() : list->lows();

  const auto& pivotHistory = pivots.curvesDataByIndex();
  const auto& wyckoffHistory = wyckoff.curvesDataByIndex();
  // Compared by owner: locking both on every candle costs more than the rest of a quiet one.
  const auto held = [](const std::weak_ptr<PlotHistory>& kept, const std::shared_ptr<PlotHistory>& now) {
    return now && !kept.owner_before(now) && !now.owner_before(kept);
  };
  bool same = held(pivotHistory_, pivotHistory) && held(wyckoffHistory_, wyckoffHistory);
  if (same) {
    const std::size_t p = std::min(pivots_.size(), side.size());
    if (p > 0) {
      const PivotPoint& pivot = side[p - 1];
      const Checked now{pivotHistory->changeCount(), list->highs().size(), list->lows().size(), p, highs, true};
      const bool known = checked_.valid && checked_.changes == now.changes && checked_.highs == now.highs &&
                         checked_.lows == now.lows && checked_.position == now.position &&
                         checked_.highsSide == now.highsSide;
      same = pivots_[p - 1].openMs == pivot.openTimeMs() &&
             (known || sameBits(pivots_[p - 1].middle, middleOf(*list, pivot)));
      if (same) checked_ = now;
    }
    const std::size_t u = std::min(ultra_.size(), times->size());
    if (same && u > 0) same = ultra_[u - 1] == (*times)[u - 1];
  }
  if (!same) {
    restart();
    pivotHistory_ = pivotHistory;
    wyckoffHistory_ = wyckoffHistory;
  }

  setUltra(*times);
  while (pivots_.size() > side.size()) {
    if (pivots_.back().ultra) remove(pivots_.back().middle);
    pivots_.pop_back();
  }
  while (pivots_.size() < side.size()) {
    const PivotPoint& pivot = side[pivots_.size()];
    Entry e{pivot.openTimeMs(), middleOf(*list, pivot), false};
    e.ultra = std::binary_search(ultra_.begin(), ultra_.end(), e.openMs);
    if (e.ultra) add(e.middle);
    if (!pivots_.empty() && e.openMs < pivots_.back().openMs) ascending_ = false;
    pivots_.push_back(e);
  }

  // A middle m is reached when low <= m <= high; a NaN bound reaches none.
  const double low = candle.low();
  const double high = candle.high();
  if (std::isnan(low) || std::isnan(high)) return false;
  const auto it = middles_.lower_bound(low);
  return it != middles_.end() && *it <= high;
}

}  // namespace zedevid
