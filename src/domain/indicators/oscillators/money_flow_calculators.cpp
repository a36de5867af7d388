#include "domain/indicators/oscillators/money_flow_calculators.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "domain/candles/candles_feed.h"
#include "domain/indicators/oscillators/branch_free_selects.h"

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
  if (!simpleAverage_ || bands_ || noAverage_) {
    for (std::size_t k = 0; k < n; ++k) {
      stepWith(true, block.price[k], block.volume[k]);
      block.cci[k] = cci_;
      block.ma[k] = smoothingMa_;
      block.upper[k] = bbUpper_;
      block.lower[k] = bbLower_;
    }
    return;
  }
  // `stepWith` of new bars under the simple average without bands, the window and the held price
  // in locals.
  const auto length = static_cast<std::size_t>(length_);
  const std::size_t older = length - 1;
  double* line = line_.data();
  Window w = w_;
  bool pending = pending_;
  double held = held_;
  rolling_detail::Maybe cci = cci_;
  rolling_detail::Maybe ma = smoothingMa_;
  for (std::size_t k = 0; k < n; ++k) {
    const double price = block.price[k];
    if (pending) {
      pending = false;
      commit(w, line, length, held);
    }
    smaSum_.commit();
    held = price;
    pending = std::isfinite(price);
    const std::size_t counted = pending && w.committed < length ? w.committed + 1 : w.committed;
    if (!pending || counted < length) {
      cci.reset();
      ma.reset();
    } else {
      const double* p = line + w.next + 1;
      const double mean = (w.sum + price) * perLength_;
      const double deviations = cciDeviations(p, older, mean) + std::abs(price - mean);
      const bool flat = older == 0 || (w.run >= older && p[older - 1] == price);
      const double value = flat || deviations == 0.0 ? 0.0 : (price - mean) * cciScale_ / deviations;
      cci = value;
      smaSum_.feed(value);
      if (smaSum_.full()) {
        ma = smaSum_.current() / smaDivisor_;
      } else {
        ma.reset();
      }
    }
    block.cci[k] = cci;
    block.ma[k] = ma;
    block.upper[k] = rolling_detail::Maybe();
    block.lower[k] = rolling_detail::Maybe();
  }
  if (n > 0) {
    barOpen_ = true;
    // A bar with a value fed the average; one without left it unfed.
    fedThisBar_ = cci.has_value();
    bbUpper_.reset();
    bbLower_.reset();
  }
  w_ = w;
  pending_ = pending;
  held_ = held;
  cci_ = cci;
  smoothingMa_ = ma;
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

void RollingMoneyFlowIndex::step(const FeedIndexInput& input) {
  const Candle& candle = input.candlesFeed[input.index];
  const double price = candle.getSourceValue(source_);
  const double volume = candle.volume();
  if (input.isNewCandle) {
    // A gap candle is no reference: the next one compares with the last finite price.
    if (barOpen_ && std::isfinite(barPrice_)) reference_ = barPrice_;
    barOpen_ = true;
  } else if (!barOpen_) {
    return;
  }
  barPrice_ = price;
  if (!std::isfinite(price) || !std::isfinite(volume)) {
    barPrice_ = kNaN;
    flows_.addGap(input.isNewCandle);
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
  flows_.add(input.isNewCandle, {positive, flow, rising, falling});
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
