#include "domain/indicators/oscillators/money_flow_calculators.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "domain/candles/candles_feed.h"
#include "domain/indicators/oscillators/branch_free_selects.h"
#include "domain/indicators/rolling/mean_deviation.h"

namespace zedevid {

// ---- RollingCci ----

namespace {

// The sum of |p[i] - mean| over n values in four lanes, value i in lane i mod 4 until the last full
// group of four and the rest in lane 0, added as ((0 + 1) + (2 + 3)): the terms are all of one sign,
// so the order of the additions moves only the last bits. With SSE2 the lanes are two pairs of
// one register each, the same additions in the same order as the plain loop below.
double cciDeviations(const double* p, std::size_t n, double mean) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128d m = _mm_set1_pd(mean);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
  __m128d lanes01 = _mm_setzero_pd();
  __m128d lanes23 = _mm_setzero_pd();
  for (; i + 4 <= n; i += 4) {
    lanes01 = _mm_add_pd(lanes01, _mm_and_pd(_mm_sub_pd(_mm_loadu_pd(p + i), m), magnitude));
    lanes23 = _mm_add_pd(lanes23, _mm_and_pd(_mm_sub_pd(_mm_loadu_pd(p + i + 2), m), magnitude));
  }
  double d0 = _mm_cvtsd_f64(lanes01);
  const double d1 = _mm_cvtsd_f64(_mm_unpackhi_pd(lanes01, lanes01));
  const double d2 = _mm_cvtsd_f64(lanes23);
  const double d3 = _mm_cvtsd_f64(_mm_unpackhi_pd(lanes23, lanes23));
#else
  double d0 = 0.0;
  double d1 = 0.0;
  double d2 = 0.0;
  double d3 = 0.0;
  for (; i + 4 <= n; i += 4) {
    d0 += std::abs(p[i] - mean);
    d1 += std::abs(p[i + 1] - mean);
    d2 += std::abs(p[i + 2] - mean);
    d3 += std::abs(p[i + 3] - mean);
  }
#endif
  for (; i < n; ++i) d0 += std::abs(p[i] - mean);
  return (d0 + d1) + (d2 + d3);
}

// Lanes over neighbouring bars: lane b of a group is bar j + b.
typedef double CciLanes2 __attribute__((vector_size(16)));
typedef std::int64_t CciMasks2 __attribute__((vector_size(16)));
#if defined(__x86_64__)
typedef double CciLanes8 __attribute__((vector_size(64)));
typedef std::int64_t CciMasks8 __attribute__((vector_size(64)));
#endif

// The CCIs of `count` bars (at least the lanes' width) whose windows are full: bar j's committed
// window at a[j + 1, j + length), its price at a[length + j], its mean in means[j], and flat[j] all
// ones where its window is flat. Each bar's deviations take the additions of `cciDeviations` in
// their order, with the lanes over bars instead of over the window; a last group that would not
// fill the lanes overlaps the one before it and writes the same figures again.
template <typename Lanes, typename Masks>
[[gnu::always_inline]] inline void cciLanes(const double* a, std::size_t length, const double* means,
                                            const std::int64_t* flat, double scale, double* out, std::size_t count) {
  constexpr std::size_t kWidth = sizeof(Lanes) / sizeof(double);
  const std::size_t older = length - 1;
  const std::size_t grouped = older - older % 4;
  Masks magnitude;
  Lanes scales;
  for (std::size_t b = 0; b < kWidth; ++b) {
    magnitude[b] = 0x7FFFFFFFFFFFFFFF;
    scales[b] = scale;
  }
  const auto load = [](Lanes& to, const double* from) { std::memcpy(&to, from, sizeof to); };
  for (std::size_t done = 0; done < count;) {
    const std::size_t j = std::min(done, count - kWidth);
    Lanes mean;
    load(mean, means + j);
    const double* p = a + j + 1;
    Lanes d0{};
    Lanes d1{};
    Lanes d2{};
    Lanes d3{};
    std::size_t i = 0;
    for (; i < grouped; i += 4) {
      Lanes x0;
      Lanes x1;
      Lanes x2;
      Lanes x3;
      load(x0, p + i);
      load(x1, p + i + 1);
      load(x2, p + i + 2);
      load(x3, p + i + 3);
      d0 += (Lanes)((Masks)(x0 - mean) & magnitude);
      d1 += (Lanes)((Masks)(x1 - mean) & magnitude);
      d2 += (Lanes)((Masks)(x2 - mean) & magnitude);
      d3 += (Lanes)((Masks)(x3 - mean) & magnitude);
    }
    for (; i < older; ++i) {
      Lanes x;
      load(x, p + i);
      d0 += (Lanes)((Masks)(x - mean) & magnitude);
    }
    Lanes price;
    load(price, a + length + j);
    const Lanes diff = price - mean;
    const Lanes deviations = ((d0 + d1) + (d2 + d3)) + (Lanes)((Masks)diff & magnitude);
    Masks zero;
    std::memcpy(&zero, flat + j, sizeof zero);
    zero |= deviations == Lanes{};
    const Lanes cci = (Lanes)((Masks)(diff * scales / deviations) & ~zero);
    std::memcpy(out + j, &cci, sizeof cci);
    done = j + kWidth;
  }
}

[[gnu::noinline]] void cciLanesPlain(const double* a, std::size_t length, const double* means,
                                     const std::int64_t* flat, double scale, double* out, std::size_t count) {
  cciLanes<CciLanes2, CciMasks2>(a, length, means, flat, scale, out, count);
}

#if defined(__x86_64__)
// The same in eight lanes where the machine has the wider vector unit; lanes round as scalars do.
[[gnu::noinline, gnu::target("avx512f")]] void cciLanesWide(const double* a, std::size_t length, const double* means,
                                                            const std::int64_t* flat, double scale, double* out,
                                                            std::size_t count) {
  cciLanes<CciLanes8, CciMasks8>(a, length, means, flat, scale, out, count);
}
#endif

// values[k] = values[k] / 3 for the first whole groups of lanes; how many it did.
template <typename Lanes>
[[gnu::always_inline]] inline std::size_t thirdsIn(double* values, std::size_t n) {
  constexpr std::size_t kWidth = sizeof(Lanes) / sizeof(double);
  Lanes three;
  for (std::size_t b = 0; b < kWidth; ++b) three[b] = 3.0;
  std::size_t k = 0;
  for (; k + kWidth <= n; k += kWidth) {
    Lanes v;
    std::memcpy(&v, values + k, sizeof v);
    v /= three;
    std::memcpy(values + k, &v, sizeof v);
  }
  return k;
}

#if defined(__x86_64__)
[[gnu::noinline, gnu::target("avx512f")]] std::size_t thirdsWide(double* values, std::size_t n) {
  return thirdsIn<CciLanes8>(values, n);
}
#endif

// `cciLanes` for any count, a lone bar as the bar-by-bar step works it out.
void cciOfFullWindows(const double* a, std::size_t length, const double* means, const std::int64_t* flat,
                      double scale, double* out, std::size_t count) {
#if defined(__x86_64__)
  if (count >= 8 && rolling_detail::wideVectors()) {
    cciLanesWide(a, length, means, flat, scale, out, count);
    return;
  }
#endif
  if (count >= 2) {
    cciLanesPlain(a, length, means, flat, scale, out, count);
    return;
  }
  if (count == 1) {
    const double mean = means[0];
    const double price = a[length];
    const double deviations = cciDeviations(a + 1, length - 1, mean) + std::abs(price - mean);
    out[0] = flat[0] != 0 || deviations == 0.0 ? 0.0 : (price - mean) * scale / deviations;
  }
}

}  // namespace

RollingCci::RollingCci(CandleSource source, int length)
    : length_(clampLength(length)),
      perLength_(1.0 / length_),
      cciScale_(length_ / 0.015),
      source_(source),
      line_(2 * static_cast<std::size_t>(length_), 0.0),
      average_(makeAverage(SmoothType::sma, 14)),
      smaSum_(14),
      smaDivisor_(14),
      deviation_(14) {}

SmoothType RollingCci::mapMaType(const std::string& text) {
  if (text == "SMA" || text == kBollingerType) return SmoothType::sma;
  if (text == "EMA") return SmoothType::ema;
  if (text == "SMMA (RMA)") return SmoothType::rma;
  if (text == "WMA") return SmoothType::wma;
  if (text == "VWMA") return SmoothType::vwma;
  return SmoothType::none;
}

RollingCci::Average RollingCci::makeAverage(SmoothType type, int length) {
  switch (type) {
    case SmoothType::ema: return RollingEMA(length);
    case SmoothType::rma: return RunningMovingAverage(length);
    case SmoothType::wma: return RollingWMA(length);
    case SmoothType::vwma: return RollingVWMA(length);
    case SmoothType::none: return RollingIdentity();
    default: return RollingSMA(length);
  }
}

RollingReading<double> RollingCci::smooth(bool isNewCandle, double cci, double volume) {
  return std::visit(
      [&](auto& average) {
        if constexpr (std::is_same_v<std::decay_t<decltype(average)>, RollingVWMA>) {
          average.add(VolumeValueInput{isNewCandle, cci, volume});
        } else {
          average.add(ValueInput{isNewCandle, cci});
        }
        return average.reading();
      },
      average_);
}

void RollingCci::resetOutputs() {
  cci_.reset();
  smoothingMa_.reset();
  bbUpper_.reset();
  bbLower_.reset();
}

void RollingCci::thirds(double* values, std::size_t n) {
  std::size_t k = 0;
#if defined(__x86_64__)
  if (rolling_detail::wideVectors()) k = thirdsWide(values, n);
#endif
  k += thirdsIn<CciLanes2>(values + k, n - k);
  for (; k < n; ++k) values[k] = values[k] / 3;
}

// Inline into both callers: in a run it would otherwise take the window out of registers.
[[gnu::always_inline]] inline void RollingCci::commit(Window& w, double* line, std::size_t n, double v) {
  w.committed += w.committed < n ? 1 : 0;
  // The newest committed price before this one sits just before `next` (or at 2n - 1); a window
  // of one holds no earlier price.
  w.run = w.committed > 1 && v == line[w.next + n - 1] ? w.run + 1 : 1;
  // The sum holds the newest length - 1 prices: the one committed length - 1 commits ago leaves.
  w.sum += v;
  w.spread += std::abs(v);
  if (w.committed >= n && n > 1) {
    const double leaving = line[w.next + 1];
    w.sum -= leaving;
    w.spread += std::abs(leaving);
  } else if (n == 1) {
    w.sum = 0.0;
  }
  line[w.next] = v;
  line[w.next + n] = v;
  w.next = w.next + 1 == n ? 0 : w.next + 1;
  // The rounding `sum` may carry stays a few units in the last place of the window's own sum.
  if (++w.sinceResync >= n || !(w.spread <= 64.0 * std::abs(w.sum))) resync(w, line, n);
}

void RollingCci::resync(Window& w, const double* line, std::size_t n) {
  const std::size_t held = std::min(w.committed, n - 1);
  const double* p = line + w.next + n - held;
  double sum = 0.0;
  for (std::size_t i = 0; i < held; ++i) sum += p[i];
  w.sum = sum;
  double spread = 0.0;
  for (std::size_t i = 0; i < held; ++i) spread += std::abs(p[i]);
  w.spread = spread;
  w.sinceResync = 0;
}

void RollingCci::step(const FeedIndexInput& input) {
  const Candle& candle = input.candlesFeed[input.index];
  stepWith(input.isNewCandle, candle.getSourceValue(source_), candle.volume());
}

void RollingCci::stepWith(bool isNewCandle, double price, double volume) {
  const auto n = static_cast<std::size_t>(length_);
  if (isNewCandle) {
    fedThisBar_ = false;
    if (pending_) {
      pending_ = false;
      commit(w_, line_.data(), n, held_);
    }
    barOpen_ = true;
    smaSum_.commit();
  } else if (!barOpen_) {
    return;
  }
  held_ = price;
  pending_ = std::isfinite(price);
  if (!pending_ || count() < n) {
    // A bar whose earlier version fed the average and the deviation becomes a gap there too.
    if (fedThisBar_) {
      if (simpleAverage_) {
        smaSum_.skip();
      } else {
        smooth(false, kNaN, kNaN);
      }
      if (bands_) deviation_.add(ValueInput{false, kNaN});
    }
    resetOutputs();
    return;
  }
  // The newest length - 1 committed prices, oldest first, and this one.
  const std::size_t older = n - 1;
  const double* p = line_.data() + w_.next + 1;
  const double mean = (w_.sum + price) * perLength_;
  const double deviations = cciDeviations(p, older, mean) + std::abs(price - mean);
  const bool flat = older == 0 || (w_.run >= older && p[older - 1] == price);
  // (price - mean) / (0.015 x deviations / length) as one division. Equal prices leave a mean that
  // rounding may set a hair off them; their deviation is 0.
  const double cci = flat || deviations == 0.0 ? 0.0 : (price - mean) * cciScale_ / deviations;
  cci_ = cci;

  RollingReading<double> ma;
  if (simpleAverage_) [[likely]] {
    smaSum_.feed(cci);
    ma = RollingReading<double>{smaSum_.current() / smaDivisor_, smaSum_.full()};
  } else {
    ma = smooth(!fedThisBar_, cci, volume);
  }
  if (noAverage_ || !ma.present) {
    smoothingMa_.reset();
  } else {
    smoothingMa_ = ma.value;
  }
  if (bands_) deviation_.add(ValueInput{!fedThisBar_, cci});
  fedThisBar_ = true;
  if (bands_ && smoothingMa_ && deviation_.currentValue() && deviation_.isInitialized()) {
    const double sd = *deviation_.currentValue();
    bbUpper_ = *smoothingMa_ + sd * bbMult_;
    bbLower_ = *smoothingMa_ - sd * bbMult_;
  } else {
    bbUpper_.reset();
    bbLower_.reset();
  }
}

void RollingCci::runBlock(Block& block, std::size_t n) {
  double* const price = block.price();
  if (!simpleAverage_ || bands_ || noAverage_) {
    block.dense = false;
    for (std::size_t k = 0; k < n; ++k) {
      stepWith(true, price[k], volumeWeighted_ ? block.volume[k] : kNaN);
      block.cci[k] = *cci_;
      block.ma[k] = *smoothingMa_;
      block.upper[k] = *bbUpper_;
      block.lower[k] = *bbLower_;
      block.present[k] = static_cast<std::uint8_t>((cci_ ? Block::kCci : 0) | (smoothingMa_ ? Block::kMa : 0) |
                                                   (bbUpper_ ? Block::kUpper : 0) | (bbLower_ ? Block::kLower : 0));
    }
    return;
  }
  // `stepWith` of new bars under the simple average without bands, the window, the held price and
  // the average's lane in locals.
  const auto length = static_cast<std::size_t>(length_);
  const std::size_t older = length - 1;
  double* line = line_.data();
  Window w = w_;
  bool pending = pending_;
  double held = held_;
  oscillator_detail::SumLane::Run sma = smaSum_.beginRun();
  const double smaDivisor = smaDivisor_;
  constexpr std::uint8_t kBoth = Block::kCci | Block::kMa;
  std::uint8_t every = kBoth;
  // A stretch's means, and whether each bar's window is flat (all ones) or not (zero).
  std::array<double, kBlock> means;
  std::array<std::int64_t, kBlock> flat;
  for (std::size_t k = 0; k < n;) {
    if (pending && older > 0 && w.committed >= older && std::isfinite(price[k])) {
      // A stretch of bars with full windows up to the next gap: the sums bar after bar, then the
      // deviations and the CCIs over neighbouring bars at once, then the average. Its windows lie
      // in one array: the newest length - 1 committed prices before it (whose oldest is the first
      // to leave the sums), the held price, the stretch's prices. Bars before it are done, so the
      // window may be written over their prices.
      const std::size_t from = k;
      double* const a = price + from - length;
      std::copy(line + w.next + 1, line + w.next + length, a);
      a[older] = held;
      // `commit` of each bar's held price over the array, the window full from the first: bar j
      // commits a[older + j] after a[older + j - 1], and a[j] leaves the sum.
      double sum = w.sum;
      double spread = w.spread;
      std::size_t run = w.run;
      std::size_t sinceResync = w.sinceResync;
      const double perLength = perLength_;
      for (; k < n && std::isfinite(price[k]); ++k) {
        const std::size_t j = k - from;
        const double v = a[older + j];
        const double leaving = a[j];
        run = v == a[older + j - 1] ? run + 1 : 1;
        sum += v;
        spread += std::abs(v);
        sum -= leaving;
        spread += std::abs(leaving);
        if (++sinceResync >= length || !(spread <= 64.0 * std::abs(sum))) [[unlikely]] {
          // As `resync`: the newest length - 1 committed prices, oldest first.
          const double* p = a + j + 1;
          sum = 0.0;
          for (std::size_t i = 0; i < older; ++i) sum += p[i];
          spread = 0.0;
          for (std::size_t i = 0; i < older; ++i) spread += std::abs(p[i]);
          sinceResync = 0;
        }
        const double x = price[k];
        means[k] = (sum + x) * perLength;
        flat[k] = run >= older && v == x ? -1 : 0;
      }
      const std::size_t count = k - from;
      held = price[k - 1];
      w.sum = sum;
      w.spread = spread;
      w.run = run;
      w.sinceResync = sinceResync;
      w.committed = length;
      // The line as the commits leave it: each of the newest committed prices at its slot and
      // `length` past it.
      w.next = (w.next + count) % length;
      std::size_t slot = w.next;
      for (std::size_t t = 0; t < std::min(count, length); ++t) {
        slot = slot == 0 ? older : slot - 1;
        const double v = a[older + count - 1 - t];
        line[slot] = v;
        line[slot + length] = v;
      }
      cciOfFullWindows(a, length, means.data() + from, flat.data() + from, cciScale_, block.cci.data() + from, count);
      for (std::size_t j = from; j < k; ++j) {
        sma.commit();
        sma.feed(block.cci[j]);
        std::uint8_t has = Block::kCci;
        if (sma.full()) {
          block.ma[j] = sma.current / smaDivisor;
          has = kBoth;
        }
        block.present[j] = has;
        every &= has;
      }
      continue;
    }
    const double x = price[k];
    if (pending) {
      pending = false;
      commit(w, line, length, held);
    }
    sma.commit();
    held = x;
    pending = std::isfinite(x);
    const std::size_t counted = pending && w.committed < length ? w.committed + 1 : w.committed;
    std::uint8_t has = 0;
    if (pending && counted >= length) {
      const double* p = line + w.next + 1;
      const double mean = (w.sum + x) * perLength_;
      const double deviations = cciDeviations(p, older, mean) + std::abs(x - mean);
      const bool flatWindow = older == 0 || (w.run >= older && p[older - 1] == x);
      const double value = flatWindow || deviations == 0.0 ? 0.0 : (x - mean) * cciScale_ / deviations;
      block.cci[k] = value;
      has = Block::kCci;
      sma.feed(value);
      if (sma.full()) {
        block.ma[k] = sma.current / smaDivisor;
        has = kBoth;
      }
    }
    block.present[k] = has;
    every &= has;
    ++k;
  }
  block.dense = every == kBoth;
  smaSum_.endRun(sma);
  if (n > 0) {
    barOpen_ = true;
    const std::uint8_t last = block.present[n - 1];
    cci_ = (last & Block::kCci) != 0 ? rolling_detail::Maybe(block.cci[n - 1]) : rolling_detail::Maybe();
    smoothingMa_ = (last & Block::kMa) != 0 ? rolling_detail::Maybe(block.ma[n - 1]) : rolling_detail::Maybe();
    // A bar with a value fed the average; one without left it unfed.
    fedThisBar_ = cci_.has_value();
    bbUpper_.reset();
    bbLower_.reset();
  }
  w_ = w;
  pending_ = pending;
  held_ = held;
}

void RollingCci::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  perLength_ = 1.0 / length_;
  cciScale_ = length_ / 0.015;
  line_.assign(2 * static_cast<std::size_t>(length_), 0.0);
  clear();
}

void RollingCci::updateSmoothing(int maLength, const std::string& maType, double bbMult) {
  const int length = clampLength(maLength);
  if (maType == maType_ && length == maLength_ && bbMult == bbMult_) return;
  maType_ = maType;
  maLength_ = length;
  bbMult_ = bbMult;
  noAverage_ = maType_ == "None";
  bands_ = maType_ == kBollingerType;
  simpleAverage_ = mapMaType(maType_) == SmoothType::sma;
  volumeWeighted_ = mapMaType(maType_) == SmoothType::vwma;
  average_ = makeAverage(mapMaType(maType_), maLength_);
  smaSum_ = oscillator_detail::SumLane(maLength_);
  smaDivisor_ = maLength_;
  deviation_.reconfigure(LengthConfig{maLength_});
  clear();
}

void RollingCci::clear() {
  barOpen_ = false;
  pending_ = false;
  std::fill(line_.begin(), line_.end(), 0.0);
  w_ = Window{};
  std::visit([](auto& average) { average.clear(); }, average_);
  smaSum_.clear();
  deviation_.clear();
  fedThisBar_ = false;
  resetOutputs();
}

// ---- RollingMoneyFlowIndex ----

RollingMoneyFlowIndex::RollingMoneyFlowIndex(CandleSource source, int length)
    : length_(clampLength(length)), source_(source), flows_(static_cast<std::size_t>(length_)) {}

void RollingMoneyFlowIndex::step(const Candle& candle, bool isNewCandle) {
  // The close, which most owners read, without the call.
  const double price = source_ == CandleSource::close ? candle.close() : candle.getSourceValue(source_);
  const double volume = candle.volume();
  if (isNewCandle) {
    // A gap candle is no reference: the next one compares with the last finite price.
    if (barOpen_ && std::isfinite(barPrice_)) reference_ = barPrice_;
    barOpen_ = true;
  } else if (!barOpen_) {
    return;
  }
  barPrice_ = price;
  if (!std::isfinite(price) || !std::isfinite(volume)) {
    barPrice_ = kNaN;
    flows_.addGap(isNewCandle);
    value_.reset();
    return;
  }
  double positive = 0.0;
  double flow = 0.0;
  double rising = 0.0;
  double falling = 0.0;
  if (reference_ && price != *reference_) {
    const double reference = *reference_;
    flow = price * volume;
    // Candles without volume carry no flow and count on neither side.
    const double counted = flow != 0.0 ? 1.0 : 0.0;
    // Selects: a random walk rises on every other candle.
    positive = rolling_detail::pickIfGreater(price, reference, flow, 0.0);
    rising = rolling_detail::pickIfGreater(price, reference, counted, 0.0);
    falling = rolling_detail::pickIfGreater(price, reference, 0.0, counted);
  }
  // A flow that overflows makes the candle a gap.
  flows_.add(isNewCandle, {positive, flow, rising, falling});
  if (!flows_.pending() || !isInitialized()) {
    value_.reset();
    return;
  }
  const bool anyRising = flows_.current(2) != 0.0;
  const bool anyFalling = flows_.current(3) != 0.0;
  if (!anyRising && !anyFalling) {
    value_ = 50.0;
  } else if (!anyFalling) {
    value_ = 100.0;
  } else if (!anyRising) {
    value_ = 0.0;
  } else {
    const double total = flows_.current(1);
    value_ = total != 0.0 ? flows_.current(0) / total * 100.0 : 50.0;
  }
}

void RollingMoneyFlowIndex::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  flows_ = rolling_detail::WindowSums<4>(static_cast<std::size_t>(length_));
}

void RollingMoneyFlowIndex::clear() {
  flows_.clear();
  barOpen_ = false;
  reference_.reset();
  barPrice_ = kNaN;
  value_.reset();
}

}  // namespace zedevid
