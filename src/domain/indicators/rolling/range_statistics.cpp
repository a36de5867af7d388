#include "domain/indicators/rolling/range_statistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <limits>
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

// ---- Runs of ranks over one merged order ----

namespace {

// The first places of x[0 .. count - 1] in a (n >= 1 values, ascending), eight searches side by
// side: they do not wait on each other, so their chains of loads overlap (four left the core idle
// between loads).
void lowerBoundsOf(const double* a, std::size_t n, const double* x, std::size_t count, std::uint32_t* out) {
  auto finish = [a](const double* base, double v) {
    return static_cast<std::uint32_t>(base - a) + (*base < v ? 1U : 0U);
  };
  constexpr std::size_t kChains = 8;
  std::size_t j = 0;
  for (; j + kChains <= count; j += kChains) {
    std::array<const double*, kChains> b;
    std::array<double, kChains> v;
    for (std::size_t c = 0; c < kChains; ++c) {
      b[c] = a;
      v[c] = x[j + c];
    }
    for (std::size_t len = n; len > 1;) {
      const std::size_t half = len / 2;
      for (std::size_t c = 0; c < kChains; ++c) b[c] = b[c][half] < v[c] ? b[c] + half : b[c];
      len -= half;
    }
    for (std::size_t c = 0; c < kChains; ++c) out[j + c] = finish(b[c], v[c]);
  }
  for (; j < count; ++j) {
    const double* b = a;
    for (std::size_t len = n; len > 1;) {
      const std::size_t half = len / 2;
      b = b[half] < x[j] ? b + half : b;
      len -= half;
    }
    out[j] = finish(b, x[j]);
  }
}

// The place of the r-th (from 0) set bit of a word that has more than r.
inline std::size_t selectInWord(std::uint64_t word, std::size_t r) {
  for (; r != 0; --r) word &= word - 1;
  return static_cast<std::size_t>(std::countr_zero(word));
}

}  // namespace

bool SortedWindow::rankRun(const ValueRing& ring, double held, const double* values, std::size_t m, std::size_t rank0,
                           std::size_t rank1, double* out0, double* out1, RunScratch& s) {
  const std::size_t n = sorted_.size();
  double* a = sorted_.data();
  const std::size_t arriving = m + 1;
  const std::size_t slots = n + arriving;
  const std::size_t words = (slots + 63) / 64;
  s.arrivals.resize(arriving);
  s.merged.resize(slots);
  s.slotRing.resize(slots);
  s.owner.resize(slots);
  s.bits.resize(words);
  s.gaps.resize(arriving);
  s.newSlots.resize(arriving);
  s.sorting.resize(arriving);
  s.shared.resize(arriving);
  s.starts.resize(n + 1);
  s.filled.assign(n + 1, 0);
  s.committedPlace.resize(n);
  s.indexOf.resize(n);
  s.ringOf.resize(n);
  // Value j arrives with bar j - 1.
  double* arrivals = s.arrivals.data();
  arrivals[0] = held;
  std::copy_n(values, m, arrivals + 1);
  bool plain = true;
  for (std::size_t j = 0; j < arriving; ++j) plain &= std::isfinite(arrivals[j]) & (arrivals[j] != 0.0);
  if (!plain) return false;
  std::uint32_t zero = 0;
  const double noZero = 0.0;
  lowerBoundsOf(a, n, &noZero, 1, &zero);
  if (zero < n && a[zero] == 0.0) return false;
  if (!s.tracked) {
    // Each ring value's place, found once; of equal values it would be open which is whose.
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (a[i + 1] == a[i]) return false;
    }
    lowerBoundsOf(a, n, ring.slots().data(), n, s.indexOf.data());
    for (std::size_t slot = 0; slot < n; ++slot) s.ringOf[s.indexOf[slot]] = static_cast<std::uint32_t>(slot);
    s.tracked = true;
  }
  lowerBoundsOf(a, n, arrivals, arriving, s.gaps.data());
  for (std::size_t j = 0; j < arriving; ++j) ++s.filled[s.gaps[j]];
  // Gap i's arrivals take the places from starts[i], committed value i the place after them.
  double* merged = s.merged.data();
  std::uint32_t* slotRing = s.slotRing.data();
  std::uint32_t* committedPlace = s.committedPlace.data();
  std::uint32_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    s.starts[i] = at;
    at += s.filled[i];
    s.filled[i] = 0;
    merged[at] = a[i];
    slotRing[at] = s.ringOf[i];
    committedPlace[i] = at;
    ++at;
  }
  s.starts[n] = at;
  s.filled[n] = 0;
  // Bar j's commit pushes value j into the slot of the ring's j-th oldest (value m stays held).
  const std::size_t capacity = ring.capacity();
  const std::size_t oldestSlot = ring.slotOf(0);
  auto ringSlot = [&](std::size_t j) {
    const std::size_t slot = oldestSlot + j;
    return static_cast<std::uint32_t>(slot >= capacity ? slot - capacity : slot);
  };
  // Each gap's arrivals in arrival order, then sorted where a gap took more than one: a trend past
  // the window's ends sends whole runs of the run to one gap, falling or rising.
  std::uint32_t* owner = s.owner.data();
  std::uint32_t* newSlots = s.newSlots.data();
  // The gaps that take a second arrival, listed without a branch.
  std::uint32_t* shared = s.shared.data();
  std::size_t sharedCount = 0;
  for (std::size_t j = 0; j < arriving; ++j) {
    const std::uint32_t g = s.gaps[j];
    const std::uint32_t count = s.filled[g]++;
    const std::uint32_t place = s.starts[g] + count;
    merged[place] = arrivals[j];
    owner[place] = static_cast<std::uint32_t>(j);
    newSlots[j] = place;
    shared[sharedCount] = g;
    sharedCount += count == 1 ? 1 : 0;
  }
  RunScratch::Arrival* sorting = s.sorting.data();
  for (std::size_t at = 0; at < sharedCount; ++at) {
    const std::uint32_t g = shared[at];
    const std::uint32_t count = s.filled[g];
    const std::uint32_t first = s.starts[g];
    for (std::uint32_t k = 0; k < count; ++k) sorting[k] = {merged[first + k], owner[first + k]};
    if (count <= 8) {
      // Most gaps take a few, in no order a branch could learn: each one's place is counted.
      for (std::uint32_t k = 0; k < count; ++k) {
        const double v = sorting[k].value;
        std::uint32_t place = first;
        for (std::uint32_t i = 0; i < count; ++i) {
          place += (sorting[i].value < v) | ((sorting[i].value == v) & (i < k)) ? 1 : 0;
        }
        merged[place] = v;
        owner[place] = sorting[k].index;
        newSlots[sorting[k].index] = place;
      }
      continue;
    }
    std::sort(sorting, sorting + count,
              [](const RunScratch::Arrival& x, const RunScratch::Arrival& y) { return x.value < y.value; });
    for (std::uint32_t k = 0; k < count; ++k) {
      merged[first + k] = sorting[k].value;
      owner[first + k] = sorting[k].index;
      newSlots[sorting[k].index] = first + k;
    }
  }
  for (std::size_t j = 0; j < arriving; ++j) slotRing[newSlots[j]] = ringSlot(j);
  // The ranked window before bar 0: the committed values but the ring's oldest, and `held`.
  std::uint64_t* bits = s.bits.data();
  std::fill_n(bits, words, ~std::uint64_t{0});
  if (slots % 64 != 0) bits[words - 1] = (std::uint64_t{1} << (slots % 64)) - 1;
  auto set = [bits](std::size_t place) { bits[place >> 6] |= std::uint64_t{1} << (place & 63); };
  auto unset = [bits](std::size_t place) { bits[place >> 6] &= ~(std::uint64_t{1} << (place & 63)); };
  for (std::size_t j = 1; j < arriving; ++j) unset(newSlots[j]);
  unset(committedPlace[s.indexOf[oldestSlot]]);
  // The set place before `place` and the one after it (both exist where they are asked for).
  auto before = [bits](std::size_t place) {
    std::size_t w = place >> 6;
    std::uint64_t word = bits[w] & ((std::uint64_t{1} << (place & 63)) - 1);
    while (word == 0) word = bits[--w];
    return (w << 6) + 63 - static_cast<std::size_t>(std::countl_zero(word));
  };
  auto after = [bits](std::size_t place) {
    std::size_t w = place >> 6;
    std::uint64_t word = bits[w] & ((~std::uint64_t{0} << (place & 63)) << 1);
    while (word == 0) word = bits[++w];
    return (w << 6) + static_cast<std::size_t>(std::countr_zero(word));
  };
  auto select = [bits](std::size_t r) {
    std::size_t w = 0;
    for (;; ++w) {
      const auto c = static_cast<std::size_t>(std::popcount(bits[w]));
      if (r < c) break;
      r -= c;
    }
    return (w << 6) + selectInWord(bits[w], r);
  };
  std::size_t p0 = select(rank0);
  std::size_t p1 = select(rank1);
  // Bar t sends out the ring's (t + 1)-th oldest: the oldest left with the commit before the run.
  // Their places first, so that the bars' steps wait on nothing but each other.
  std::uint32_t* leaving = s.gaps.data();
  const std::uint32_t* indexOf = s.indexOf.data();
  for (std::size_t t = 0; t < m; ++t) leaving[t] = committedPlace[indexOf[ringSlot(t + 1)]];
  for (std::size_t t = 0; t < m; ++t) {
    const std::size_t in = newSlots[t + 1];
    const std::size_t out = leaving[t];
    // An arrival below a ranked place moves its rank up by one, a departure at or below it down.
    set(in);
    if (in < p0) p0 = before(p0);
    if (in < p1) p1 = before(p1);
    unset(out);
    if (out <= p0) p0 = after(p0);
    if (out <= p1) p1 = after(p1);
    out0[t] = merged[p0];
    out1[t] = merged[p1];
  }
  // The committed window after the run: the last bar's value is held, the value it sent out is
  // the ring's oldest again.
  const std::uint32_t oldest = ringSlot(m);
  unset(newSlots[m]);
  set(committedPlace[indexOf[oldest]]);
  std::uint32_t* ringOf = s.ringOf.data();
  std::uint32_t* index = s.indexOf.data();
  std::uint32_t k = 0;
  for (std::size_t w = 0; w < words; ++w) {
    for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) {
      const std::size_t place = (w << 6) + static_cast<std::size_t>(std::countr_zero(word));
      const std::uint32_t slot = slotRing[place];
      a[k] = merged[place];
      ringOf[k] = slot;
      index[slot] = k;
      ++k;
    }
  }
  removed_ = index[oldest];
  return true;
}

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
  scratch_.tracked = false;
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
  a.scratch_.tracked = false;
  b.scratch_.tracked = false;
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

void RollingPercentileBands::addNewBars(const double* values, std::size_t count, double* lowerOut, double* upperOut) {
  // Below this window a run is too short to pay for its merge.
  constexpr std::size_t kRunFromWindow = 32;
  constexpr std::size_t kLongestRun = 512;
  const std::size_t window = rangeStatisticsToSize(length_);
  std::size_t i = 0;
  while (i < count) {
    std::size_t m = std::min({count - i, window - 1, kLongestRun});
    if (window >= kRunFromWindow && m >= 2 && bar_.pending() && bar_.ring().full()) {
      if (sorted_.rankRun(bar_.ring(), bar_.pendingValue(), values + i, m, lowerRank_, upperRank_, lowerOut + i,
                          upperOut + i, scratch_)) {
        auto run = bar_.beginRun();
        bool unused = false;
        for (std::size_t j = 0; j < m; ++j) {
          run.commit(unused);
          run.holdFinite(values[i + j]);
        }
        bar_.endRun(run);
        lower_ = lowerOut[i + m - 1];
        upper_ = upperOut[i + m - 1];
        i += m;
        continue;
      }
    } else {
      m = 1;
    }
    // Bar by bar, the whole stretch a run could not take (its checks would fail again).
    for (const std::size_t end = i + m; i < end; ++i) {
      add(ValueInput{true, values[i]});
      lowerOut[i] = lower_.value_or(kNaN);
      upperOut[i] = upper_.value_or(kNaN);
    }
  }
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
  scratch_.tracked = false;
  bar_.clear();
  sorted_.clear();
  lower_.reset();
  upper_.reset();
}

}  // namespace zedevid
