#include "domain/indicators/rolling/range_statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <span>

#include "domain/candles/candles_feed.h"

namespace zedevid {

namespace {

std::size_t rangeStatisticsToSize(int n) { return static_cast<std::size_t>(n); }

typedef double RankLanes __attribute__((vector_size(16)));
typedef std::int64_t RankMasks __attribute__((vector_size(16)));

typedef double WideRankLanes __attribute__((vector_size(32)));
typedef std::int64_t WideRankMasks __attribute__((vector_size(32)));

// `countBelow` four values a compare, on processors with 256-bit lanes: the scan is most of a
// rank's instructions, and a count is the same however the compares are grouped.
__attribute__((target("avx2"))) std::size_t countBelowWide(const double* a, std::size_t n, double x) {
  const WideRankLanes xs{x, x, x, x};
  WideRankMasks c0{};
  WideRankMasks c1{};
  WideRankMasks c2{};
  WideRankMasks c3{};
  // Loads written out: a helper returning the lanes would not take this function's target.
  WideRankLanes v0;
  WideRankLanes v1;
  WideRankLanes v2;
  WideRankLanes v3;
  std::size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    std::memcpy(&v0, a + i, sizeof v0);
    std::memcpy(&v1, a + i + 4, sizeof v1);
    std::memcpy(&v2, a + i + 8, sizeof v2);
    std::memcpy(&v3, a + i + 12, sizeof v3);
    c0 -= (WideRankMasks)(v0 < xs);
    c1 -= (WideRankMasks)(v1 < xs);
    c2 -= (WideRankMasks)(v2 < xs);
    c3 -= (WideRankMasks)(v3 < xs);
  }
  for (; i + 4 <= n; i += 4) {
    std::memcpy(&v0, a + i, sizeof v0);
    c0 -= (WideRankMasks)(v0 < xs);
  }
  const WideRankMasks c = (c0 + c1) + (c2 + c3);
  auto below = static_cast<std::size_t>((c[0] + c[1]) + (c[2] + c[3]));
  for (; i < n; ++i) below += a[i] < x ? 1 : 0;
  return below;
}

bool hasWideCompares() {
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return wide;
}

// How many of `values` are strictly below x: two values a compare, four compares side by side (a
// true compare is all ones, -1, so each lane's count goes down by the masks).
std::size_t countBelow(std::span<const double> values, double x) {
  static const bool wide = hasWideCompares();
  if (wide) return countBelowWide(values.data(), values.size(), x);
  const double* a = values.data();
  const std::size_t n = values.size();
  const RankLanes xs{x, x};
  RankMasks c0{};
  RankMasks c1{};
  RankMasks c2{};
  RankMasks c3{};
  const auto load = [a](std::size_t i) {
    RankLanes v;
    std::memcpy(&v, a + i, sizeof v);
    return v;
  };
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    c0 -= (RankMasks)(load(i) < xs);
    c1 -= (RankMasks)(load(i + 2) < xs);
    c2 -= (RankMasks)(load(i + 4) < xs);
    c3 -= (RankMasks)(load(i + 6) < xs);
  }
  const RankMasks c = (c0 + c1) + (c2 + c3);
  auto below = static_cast<std::size_t>(c[0] + c[1]);
  for (; i < n; ++i) below += a[i] < x ? 1 : 0;
  return below;
}

// below[i] = how many of window[i], ..., window[i + length - 1] are strictly below xs[i], for i
// under m: the counts of a run, each of its own stretch of one series. One loop over the windows,
// where a window's last length % 4 values take one compare of its last four with the lanes counted
// before masked off. x > v (ordered, quiet) is v < x, false for NaN either way; in that order the
// compare reads v from memory. (Written out: a helper would not take this function's target.)
__attribute__((target("avx2"))) void countWindowsBelowWide(const double* series, std::size_t length,
                                                           const double* xs, std::size_t m, std::uint32_t* below) {
  if (length < 4) {
    for (std::size_t i = 0; i < m; ++i) below[i] = static_cast<std::uint32_t>(countBelowWide(series + i, length, xs[i]));
    return;
  }
  const std::size_t sixteens = length / 16 * 16;
  const std::size_t fours = length / 4 * 4;
  const std::size_t rest = length % 4;
  const WideRankMasks tail{rest >= 4 ? -1 : 0, rest >= 3 ? -1 : 0, rest >= 2 ? -1 : 0, rest >= 1 ? -1 : 0};
  for (std::size_t w = 0; w < m; ++w) {
    const double* a = series + w;
    const __m256d xv = _mm256_set1_pd(xs[w]);
    WideRankMasks c0{};
    WideRankMasks c1{};
    WideRankMasks c2{};
    WideRankMasks c3{};
    std::size_t i = 0;
    for (; i < sixteens; i += 16) {
      c0 -= (WideRankMasks)_mm256_cmp_pd(xv, _mm256_loadu_pd(a + i), _CMP_GT_OQ);
      c1 -= (WideRankMasks)_mm256_cmp_pd(xv, _mm256_loadu_pd(a + i + 4), _CMP_GT_OQ);
      c2 -= (WideRankMasks)_mm256_cmp_pd(xv, _mm256_loadu_pd(a + i + 8), _CMP_GT_OQ);
      c3 -= (WideRankMasks)_mm256_cmp_pd(xv, _mm256_loadu_pd(a + i + 12), _CMP_GT_OQ);
    }
    for (; i < fours; i += 4) c0 -= (WideRankMasks)_mm256_cmp_pd(xv, _mm256_loadu_pd(a + i), _CMP_GT_OQ);
    c1 -= (WideRankMasks)_mm256_cmp_pd(xv, _mm256_loadu_pd(a + length - 4), _CMP_GT_OQ) & tail;
    const WideRankMasks c = (c0 + c1) + (c2 + c3);
    below[w] = static_cast<std::uint32_t>((c[0] + c[1]) + (c[2] + c[3]));
  }
}

void countWindowsBelow(const double* series, std::size_t length, const double* xs, std::size_t m,
                       std::uint32_t* below) {
  static const bool wide = hasWideCompares();
  if (wide) {
    countWindowsBelowWide(series, length, xs, m, below);
    return;
  }
  for (std::size_t i = 0; i < m; ++i) {
    below[i] = static_cast<std::uint32_t>(countBelow(std::span<const double>(series + i, length), xs[i]));
  }
}

}  // namespace

// ---- AverageTrueRange ----

AverageTrueRange::AverageTrueRange(int length, SmoothType smoothType)
    : length_(clampLength(length)), smoothType_(smoothType), smoother_(length_, smoothType) {}

void AverageTrueRange::reconfigure(const AtrConfig& config) {
  const int length = clampLength(config.length);
  const SmoothType kind = config.smoothType.value_or(smoothType_);
  if (length == length_ && kind == smoothType_) return;
  length_ = length;
  smoothType_ = kind;
  smoother_.reconfigure(length_, smoothType_);
  value_.reset();
}

void AverageTrueRange::clear() {
  smoother_.clear();
  value_.reset();
}

// ---- RollingRsi ----

RollingRsi::RollingRsi(int period) : period_(clampLength(period)), gains_(period_), losses_(period_) {}

void RollingRsi::reconfigure(const LengthConfig& config) {
  const int period = clampLength(config.length);
  if (period == period_) return;
  period_ = period;
  gains_.reconfigure(LengthConfig{period});
  losses_.reconfigure(LengthConfig{period});
  gains_.clear();
  losses_.clear();
  previousClose_.reset();
  lastClose_.reset();
  barOpen_ = false;
  value_.reset();
}

void RollingRsi::clear() {
  gains_.clear();
  losses_.clear();
  previousClose_.reset();
  lastClose_.reset();
  barOpen_ = false;
  value_.reset();
}

// ---- RollingStDev ----

RollingStDev::RollingStDev(int length)
    : length_(clampLength(length)), perValue_(1.0 / length_), bar_(rangeStatisticsToSize(length_)) {}

bool RollingStDev::isInitialized() const {
  return bar_.pending() ? bar_.ring().size() + 1 >= rangeStatisticsToSize(length_) : bar_.ring().full();
}

void RollingStDev::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  perValue_ = 1.0 / length_;
  bar_.ring().resize(rangeStatisticsToSize(length));
  sums_.resync(bar_.ring(), length_);
  value_.reset();
}

void RollingStDev::clear() {
  bar_.clear();
  sums_.clear();
  value_.reset();
}

// ---- RollingROC ----

RollingROC::RollingROC(int period) : period_(clampLength(period)), bar_(rangeStatisticsToSize(period_)) {}

void RollingROC::add(const ValueInput& input) {
  bar_.open(input.isNewCandle, [this](double, bool) { committedValue_ = value_; });
  const double x = input.value;
  bar_.hold(x);
  if (!bar_.pending()) return;
  if (bar_.ring().full()) {
    const double base = bar_.ring().oldest();
    value_ = base == 0.0 ? 0.0 : (x - base) / base * 100;
  } else {
    value_ = committedValue_;
  }
}

bool RollingROC::isInitialized() const { return bar_.ring().full() && bar_.pending(); }

void RollingROC::reconfigure(const LengthConfig& config) {
  const int period = clampLength(config.length);
  if (period == period_) return;
  period_ = period;
  bar_.ring().resize(rangeStatisticsToSize(period));
}

void RollingROC::clear() {
  bar_.clear();
  committedValue_.reset();
  value_.reset();
}

// ---- Window extremes ----

namespace rolling_detail {

template <typename Better>
WindowExtremeCalculation<Better>::WindowExtremeCalculation(int length)
    : length_(clampLength(length)), bar_(rangeStatisticsToSize(length_)), extreme_(rangeStatisticsToSize(length_ - 1)) {}

template <typename Better>
void WindowExtremeCalculation<Better>::add(const ValueInput& input) {
  bar_.open(input.isNewCandle, [this](double v, bool) {
    extreme_.push(v);
    committedValue_ = value_;
  });
  const double x = input.value;
  bar_.hold(x);
  if (!bar_.pending()) return;
  value_ = bar_.ring().size() + 1 >= rangeStatisticsToSize(length_) ? rolling_detail::Maybe(extreme_.with(x)) : committedValue_;
}

template <typename Better>
bool WindowExtremeCalculation<Better>::isInitialized() const {
  return bar_.pending() ? bar_.ring().size() + 1 >= rangeStatisticsToSize(length_) : bar_.ring().full();
}

template <typename Better>
void WindowExtremeCalculation<Better>::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  ValueRing& window = bar_.ring();
  window.resize(rangeStatisticsToSize(length));
  extreme_ = BlockExtreme<Better>(rangeStatisticsToSize(length - 1));
  const std::size_t k = std::min(window.size(), rangeStatisticsToSize(length - 1));
  for (std::size_t i = window.size() - k; i < window.size(); ++i) extreme_.push(window.fromOldest(i));
}

template <typename Better>
void WindowExtremeCalculation<Better>::clear() {
  bar_.clear();
  extreme_.clear();
  committedValue_.reset();
  value_.reset();
}

template class WindowExtremeCalculation<Greater>;
template class WindowExtremeCalculation<Less>;

}  // namespace rolling_detail

// ---- RollingWindowRange ----

RollingWindowRange::RollingWindowRange(int length)
    : window_(rangeStatisticsToSize(clampLength(length))), block_(window_ - 1) {}

void RollingWindowRange::clear() {
  committed_ = 0;
  block_.clear();
  barOpen_ = false;
  pending_ = false;
}

// ---- RollingPercentileRank ----

RollingPercentileRank::RollingPercentileRank(int length)
    : length_(clampLength(length)),
      scans_(length_ <= kScanUpTo),
      bar_(rangeStatisticsToSize(length_)),
      sorted_(scans_ ? 1 : rangeStatisticsToSize(length_)) {}

void RollingPercentileRank::add(const ValueInput& input) {
  const double x = input.value;
  if (scans_) {
    bar_.open(input.isNewCandle);
    bar_.hold(x);
    if (!bar_.pending()) {
      value_.reset();
      return;
    }
    // The newest length - 1 committed values: every slot, less the ring's oldest when it is full
    // and the +0.0 of the slots it has not filled yet.
    const rolling_detail::ValueRing& ring = bar_.ring();
    std::size_t below = countBelow(ring.slots(), x);
    if (ring.full()) {
      below -= ring.oldest() < x ? 1 : 0;
    } else if (0.0 < x) {
      below -= ring.capacity() - ring.size();
    }
    const std::size_t k = std::min(ring.size() + 1, rangeStatisticsToSize(length_));
    value_ = static_cast<double>(below) / static_cast<double>(k) * 100;
    return;
  }
  const bool finite = std::isfinite(x);
  const bool leaves = bar_.ring().full();
  // A commit counts the newest bar on the way.
  std::size_t below = 0;
  bool counted = false;
  bar_.open(input.isNewCandle, [&](double v, bool) {
    if (finite) {
      below = sorted_.commitAndCount(v, leaves, bar_.ring(), x);
      counted = true;
    } else {
      sorted_.commit(v, leaves, bar_.ring());
    }
  });
  bar_.hold(x);
  if (!bar_.pending()) {
    value_.reset();
    return;
  }
  if (!counted) below = sorted_.countBelow(x);
  // The newest bar against the newest length - 1 committed ones (all of them while the ring fills).
  const std::size_t k = std::min(bar_.ring().size() + 1, rangeStatisticsToSize(length_));
  value_ = static_cast<double>(below) / static_cast<double>(k) * 100;
}

void RollingPercentileRank::addNewBars(std::size_t count, const double* values, rolling_detail::Maybe* out) {
  std::size_t i = 0;
  while (i < count) {
    // A full ring with a held value: each finite bar commits the one before and is counted against
    // the newest length - 1 committed values. Those are the values just before it in the series of
    // the ring (oldest first), the held value and the run's bars, so the counts of a block read one
    // copy of that series and none waits on another.
    if (scans_ && bar_.pending() && bar_.ring().full()) {
      const std::size_t window = rangeStatisticsToSize(length_) - 1;
      std::size_t m = 0;
      while (m < kRankBlock && i + m < count && std::isfinite(values[i + m])) ++m;
      if (m != 0) {
        auto run = bar_.beginRun();
        const std::size_t capacity = run.ring.capacity;
        // The newest `window` committed values once the held one is in: the ring less its two
        // oldest, then the held value (none of either for a window of one).
        std::array<double, kScanUpTo + kRankBlock> series;
        std::size_t at = run.ring.next;
        for (std::size_t j = 0; j < capacity; ++j) {
          if (j >= 2 && window != 0) series[j - 2] = run.ring.slots[at];
          at = at + 1 == capacity ? 0 : at + 1;
        }
        if (window != 0) series[window - 1] = run.held;
        std::copy_n(values + i, m - 1, series.begin() + static_cast<std::ptrdiff_t>(window));
        std::array<std::uint32_t, kRankBlock> below;
        countWindowsBelow(series.data(), window, values + i, m, below.data());
        const auto k = static_cast<double>(rangeStatisticsToSize(length_));
        for (std::size_t j = 0; j < m; ++j) out[i + j] = static_cast<double>(below[j]) / k * 100;
        // The ring as the bars' commits leave it: the held value, then each bar but the last.
        for (std::size_t j = 0; j < m; ++j) {
          run.ring.slots[run.ring.next] = j == 0 ? run.held : values[i + j - 1];
          run.ring.next = run.ring.next + 1 == capacity ? 0 : run.ring.next + 1;
        }
        run.held = values[i + m - 1];
        bar_.endRun(run);
        value_ = out[i + m - 1];
        i += m;
        continue;
      }
    }
    add(ValueInput{true, values[i]});
    out[i] = value_;
    ++i;
  }
}

void RollingPercentileRank::clear() {
  bar_.clear();
  sorted_.clear();
  value_.reset();
}

// ---- RollingPercentileNearestRank ----

namespace {

// The ordinal rank ceil(P / 100 x n) less one, from 0 to n - 1; P x n is formed first, so that
// whole percentages of whole windows give whole ranks exactly.
std::size_t nearestRank(double percentage, int length) {
  const auto n = static_cast<double>(length);
  double rank = std::ceil(percentage * n / 100);
  if (!(rank >= 1)) rank = 1;  // also a NaN percentage
  if (rank > n) rank = n;
  return static_cast<std::size_t>(rank) - 1;
}

}  // namespace

RollingPercentileNearestRank::RollingPercentileNearestRank(int length, double percentage)
    : length_(clampLength(length)),
      rank_(nearestRank(percentage, length_)),
      bar_(rangeStatisticsToSize(length_)),
      sorted_(rangeStatisticsToSize(length_)) {}

double RollingPercentileNearestRank::add(const ValueInput& input) {
  const bool leaves = bar_.ring().full();
  bar_.open(input.isNewCandle, [&](double v, bool) { sorted_.commit(v, leaves, bar_.ring()); });
  const double x = input.value;
  bar_.hold(x);
  if (!bar_.pending() || bar_.ring().size() + 1 < rangeStatisticsToSize(length_)) [[unlikely]] {
    value_.reset();
    return kNaN;
  }
  const double v = sorted_.rankedWith(x, rank_);
  value_ = v;
  return v;
}

bool RollingPercentileNearestRank::isInitialized() const {
  return bar_.pending() ? bar_.ring().size() + 1 >= rangeStatisticsToSize(length_) : bar_.ring().full();
}

void RollingPercentileNearestRank::clear() {
  bar_.clear();
  sorted_.clear();
  value_.reset();
}

// ---- RollingPercentileBands ----

RollingPercentileBands::RollingPercentileBands(int length, double lowerPercentage, double upperPercentage)
    : length_(clampLength(length)),
      lowerRank_(nearestRank(lowerPercentage, length_)),
      upperRank_(nearestRank(upperPercentage, length_)),
      bar_(rangeStatisticsToSize(length_)),
      sorted_(rangeStatisticsToSize(length_)) {}

void RollingPercentileBands::add(const ValueInput& input) {
  const bool leaves = bar_.ring().full();
  bar_.open(input.isNewCandle, [&](double v, bool) { sorted_.commit(v, leaves, bar_.ring()); });
  rank(input.value);
}

void RollingPercentileBands::addPair(RollingPercentileBands& a, const ValueInput& inputA, RollingPercentileBands& b,
                                     const ValueInput& inputB) {
  struct Commit {
    bool due = false;
    bool leaves = false;
    double value = 0.0;
  };
  Commit ca{false, a.bar_.ring().full(), 0.0};
  Commit cb{false, b.bar_.ring().full(), 0.0};
  a.bar_.open(inputA.isNewCandle, [&](double v, bool) {
    ca.due = true;
    ca.value = v;
  });
  b.bar_.open(inputB.isNewCandle, [&](double v, bool) {
    cb.due = true;
    cb.value = v;
  });
  if (ca.due && cb.due) {
    rolling_detail::SortedWindow::commitPair(a.sorted_, ca.value, ca.leaves, a.bar_.ring(), b.sorted_, cb.value,
                                             cb.leaves, b.bar_.ring());
  } else {
    if (ca.due) a.sorted_.commit(ca.value, ca.leaves, a.bar_.ring());
    if (cb.due) b.sorted_.commit(cb.value, cb.leaves, b.bar_.ring());
  }
  a.rank(inputA.value);
  b.rank(inputB.value);
}

void RollingPercentileBands::rank(double x) {
  bar_.hold(x);
  if (!bar_.pending() || bar_.ring().size() + 1 < rangeStatisticsToSize(length_)) [[unlikely]] {
    lower_.reset();
    upper_.reset();
    return;
  }
  lower_ = sorted_.rankedWith(x, lowerRank_);
  upper_ = sorted_.rankedWith(x, upperRank_);
}

void RollingPercentileBands::clear() {
  bar_.clear();
  sorted_.clear();
  lower_.reset();
  upper_.reset();
}

}  // namespace zedevid
