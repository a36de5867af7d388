/*
 * Splits each candle into upper wick, lower wick, bullish body and bearish body, smooths the four
 * lengths separately, and turns each pair into shares of their sum. The calculator takes candles
 * oldest first, either singly through `add` and `currentValue` or in blocks through
 * `addNewCandles`; both advance the same smoothers and counters, so live updates can follow a
 * whole pass. The indicator packs the colours of a value into a row number beside its four cells,
 * and `rowPlots` unpacks that number again, so the coding in `rowOf` and `rowPlots` has to change
 * together.
 */
#include "domain/indicators/structure/candles_ratios_indicator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <tuple>

#include "domain/candles/candles_feed.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// A period below 1 smooths over one candle.
int usable(int period) { return std::max(period, 1); }

// Readings of 3 and 1 give 0.75 and 0.25. Two zero readings, as from bodies of candles that close
// where they open, give equal halves, since 0 / 0 would put NaN into the curves.
std::pair<double, double> shares(double a, double b) {
  const double sum = a + b;
  if (sum == 0.0) return {0.5, 0.5};
  return {a / sum, b / sum};
}

// The ratios of a candle from the four smoothers' readings (upper and lower wick, bullish and
// bearish body): none before the period is full, or while a smoother has no value.
std::optional<CandlesRatiosValue> ratiosOf(std::int64_t candles, int period, const RollingReading<double>& upper,
                                           const RollingReading<double>& lower, const RollingReading<double>& bullish,
                                           const RollingReading<double>& bearish) {
  if (candles < period || !(upper.present && lower.present && bullish.present && bearish.present)) return std::nullopt;
  CandlesRatiosValue v;
  std::tie(v.upperWickRatio, v.lowerWickRatio) = shares(upper.value, lower.value);
  std::tie(v.bullishBodyRatio, v.bearishBodyRatio) = shares(bullish.value, bearish.value);
  return v;
}

// An absent value becomes 0.0 with `present` false; `ratiosOf` tests `present` first, so that zero
// never enters a ratio.
RollingReading<double> readingOf(const std::optional<double>& v) { return {v.value_or(0.0), v.has_value()}; }

}  // namespace

// The smoothers are built from `period_`, already raised to at least 1, so the warm-up count and
// the smoothing use the same period. Members initialise in declaration order, so `period_` must
// stay declared before them.
RollingCandlesRatios::RollingCandlesRatios(int period, SmoothType smoothType)
    : period_(usable(period)),
      smoothType_(smoothType),
      upper_(period_, smoothType),
      lower_(period_, smoothType),
      bullish_(period_, smoothType),
      bearish_(period_, smoothType) {}

void RollingCandlesRatios::add(const Candle& candle, bool isNewCandle) {
  if (isNewCandle) {
    // `committedCount_` is the count without the newest candle. After 7 candles it holds 6, and
    // however often the seventh is updated the count comes back to 6 + 1 rather than growing.
    committedCount_ = candleCount_;
    ++candleCount_;
  } else {
    candleCount_ = committedCount_ + 1;
  }
  const double o = candle.open(), c = candle.close();
  const double body = std::abs(o - c);
  upper_.addValue(isNewCandle, candle.high() - std::max(o, c));
  lower_.addValue(isNewCandle, std::min(o, c) - candle.low());
  // Each body smoother gets a value for every candle, zero when the candle is of the other
  // direction, so all four advance together. Open 10, high 13, low 9, close 12 feeds 1, 1, 2 and
  // 0; a candle with equal open and close feeds zero to both bodies.
  bullish_.addValue(isNewCandle, c > o ? body : 0.0);
  bearish_.addValue(isNewCandle, o > c ? body : 0.0);
}

std::optional<CandlesRatiosValue> RollingCandlesRatios::currentValue() const {
  if (candleCount_ < period_) return std::nullopt;
  return ratiosOf(candleCount_, period_, readingOf(upper_.currentValue()), readingOf(lower_.currentValue()),
                  readingOf(bullish_.currentValue()), readingOf(bearish_.currentValue()));
}

// Gives what `add` with a new candle followed by `currentValue` would give for each candle, but
// runs one smoother over a whole block at a time. `out` needs room for `count` entries, and the
// fixed blocks keep the buffers on the stack whatever the count.
void RollingCandlesRatios::addNewCandles(const Candle* const* candles, std::size_t count,
                                         std::optional<CandlesRatiosValue>* out) {
  constexpr std::size_t kBlock = 256;
  std::array<std::array<double, kBlock>, 4> series;
  std::array<std::array<RollingReading<double>, kBlock>, 4> readings;
  for (std::size_t from = 0; from < count; from += kBlock) {
    const std::size_t n = std::min(kBlock, count - from);
    for (std::size_t i = 0; i < n; ++i) {
      const Candle& candle = *candles[from + i];
      const double o = candle.open(), c = candle.close();
      const double body = std::abs(o - c);
      series[0][i] = candle.high() - std::max(o, c);
      series[1][i] = std::min(o, c) - candle.low();
      series[2][i] = c > o ? body : 0.0;
      series[3][i] = o > c ? body : 0.0;
    }
    // The order matches `series` above and the arguments of `ratiosOf` below; swapping two entries
    // would exchange their ratios.
    SmoothingSwitcher* smoothers[4] = {&upper_, &lower_, &bullish_, &bearish_};
    for (std::size_t k = 0; k < 4; ++k) {
      smoothers[k]->addNewBarsOf(series[k].data(), n,
                                 [&readings, k](std::size_t i, RollingReading<double> r) { readings[k][i] = r; });
    }
    for (std::size_t i = 0; i < n; ++i) {
      // Counted candle by candle, so with a period of 5 the first value falls on the fifth candle
      // even inside a block, and both counters end ready for an update of the last candle.
      committedCount_ = candleCount_;
      ++candleCount_;
      out[from + i] = ratiosOf(candleCount_, period_, readings[0][i], readings[1][i], readings[2][i], readings[3][i]);
    }
  }
}

void RollingCandlesRatios::reconfigure(int period, SmoothType smoothType) {
  // Raised before the comparison, so going from 1 to 0 is no change and keeps the state. A real
  // change drops everything smoothed so far, and the candles have to be added again from the
  // oldest.
  period = usable(period);
  if (period == period_ && smoothType == smoothType_) return;
  period_ = period;
  smoothType_ = smoothType;
  for (SmoothingSwitcher* s : {&upper_, &lower_, &bullish_, &bearish_}) s->reconfigure(period, smoothType);
  clear();
}

void RollingCandlesRatios::clear() {
  for (SmoothingSwitcher* s : {&upper_, &lower_, &bullish_, &bearish_}) s->clear();
  // The counters go with the smoothers; an old count would let the period test pass on the first
  // candle added afterwards.
  candleCount_ = 0;
  committedCount_ = 0;
}

CandlesRatiosIndicator::CandlesRatiosIndicator(std::int64_t id, Settings settings,
                                               std::shared_ptr<RollingCandlesRatios> calculator)
    : IndicatorKind(IndicatorName::candlesRatios, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<CandlesRatiosIndicator> CandlesRatiosIndicator::make(std::int64_t id,
                                                                     const std::vector<InputIndicator>& inputs) {
  const Settings s = settingsFrom(inputs);
  return Indicator::create<CandlesRatiosIndicator>(inputs, id, s,
                                                   std::make_shared<RollingCandlesRatios>(s.period, s.smoothType));
}

std::vector<InputIndicator> CandlesRatiosIndicator::defaultInputs() { return default_inputs::candlesRatios(); }

const CandlesRatiosIndicator::Bindings& CandlesRatiosIndicator::inputBindings() {
  // Each callback passes both settings because the calculator takes them as a pair, and it reads
  // them from `settings_`, so the new value must be stored before it runs.
  static const Bindings table{
      bind("period", &Settings::period,
           [](CandlesRatiosIndicator& k) { k.calculator_->reconfigure(k.settings_.period, k.settings_.smoothType); }),
      bind("smoothType", &Settings::smoothType,
           [](CandlesRatiosIndicator& k) { k.calculator_->reconfigure(k.settings_.period, k.settings_.smoothType); }),
  };
  return table;
}

void CandlesRatiosIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Rows: 0 before the first value (an empty list); else 1 plus a bit per line drawn green (upper
// wick, lower wick, bullish body, bearish body).
bool CandlesRatiosIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                          PlotHistory&, RowValues& out) {
  RollingCandlesRatios& ratios = *calculator_;
  ratios.add(feed[index], isNewCandle);
  const auto v = ratios.currentValue();
  if (!v) {
    out.use(0);
    return true;
  }
  // The cells follow the order of the lines in `rowPlots`, as do the blocks of the whole pass.
  out.set(rowOf(*v), {v->upperWickRatio, v->lowerWickRatio, v->bullishBodyRatio, v->bearishBodyRatio});
  return true;
}

// Row 0 draws nothing; row 1 + wicks + 4 x body colours the four lines: bit 0 of `wicks` for an
// upper wick ratio above a half, bit 1 for a lower one; `body` 0 where the bullish body ratio is the
// greater, 1 where the bearish one is, 2 where neither is. The rows of unequal bodies (nearly every
// candle) are the first eight, which the history writes the fast way.
std::uint32_t CandlesRatiosIndicator::rowOf(const CandlesRatiosValue& v) {
  // The two shares add up to one, so at most one bit is set; equal wicks set neither.
  const std::uint32_t wicks = (v.upperWickRatio > 0.5 ? 1U : 0U) | (v.lowerWickRatio > 0.5 ? 2U : 0U);
  const std::uint32_t body = v.bullishBodyRatio > v.bearishBodyRatio ? 0U : v.bullishBodyRatio < v.bearishBodyRatio ? 1U : 2U;
  // An upper wick ratio of 0.7 with a bearish body ratio of 0.6 gives 1 + 1 + 4 = row 6. Equal
  // bodies start at row 9.
  return 1 + wicks + 4 * body;
}

// As `calculateRow` on every candle. The drawn rows differ only in their colours, so a block's
// drawn candles go in at once whatever their rows; the candles of no value go in runs of row 0.
bool CandlesRatiosIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const std::size_t length = feed.length();
  if (length == 0) return true;
  constexpr std::size_t kBlock = 256;
  std::array<const Candle*, kBlock> candles;
  std::array<std::optional<CandlesRatiosValue>, kBlock> values;
  std::array<std::uint8_t, kBlock> rowOfCandle;
  std::array<std::array<std::uint64_t, kBlock>, 4> block;
  // The oldest candle sits at the highest position, and smoothing depends on starting there.
  auto read = feed.readFromOldest(static_cast<std::int64_t>(length) - 1);
  for (std::size_t done = 0; done < length;) {
    const std::size_t n = std::min(kBlock, length - done);
    for (std::size_t k = 0; k < n; ++k) {
      // Only addresses are kept, so the candles must stay in place until `addNewCandles` has read
      // the block.
      candles[k] = &read.next();
      CandlesFeed::readAheadOf(*candles[k]);
    }
    calculator_->addNewCandles(candles.data(), n, values.data());
    for (std::size_t k = 0; k < n; ++k) {
      const std::optional<CandlesRatiosValue>& v = values[k];
      rowOfCandle[k] = static_cast<std::uint8_t>(v ? rowOf(*v) : 0);
      // The cells of this candle stay unwritten; its row 0 keeps it out of the stretches that read
      // them.
      if (!v) continue;
      block[0][k] = PlotHistory::bitsOf(v->upperWickRatio);
      block[1][k] = PlotHistory::bitsOf(v->lowerWickRatio);
      block[2][k] = PlotHistory::bitsOf(v->bullishBodyRatio);
      block[3][k] = PlotHistory::bitsOf(v->bearishBodyRatio);
    }
    // Cuts the block where drawn and undrawn candles meet: rows 0 0 0 6 1 become one run of three
    // and one write of two.
    for (std::size_t start = 0; start < n;) {
      const bool drawn = rowOfCandle[start] != 0;
      std::size_t end = start + 1;
      while (end < n && (rowOfCandle[end] != 0) == drawn) ++end;
      if (drawn) {
        const std::array<const std::uint64_t*, 4> cells{block[0].data() + start, block[1].data() + start,
                                                        block[2].data() + start, block[3].data() + start};
        rows.addRows(rowOfCandle.data() + start, end - start, cells);
      } else {
        rows.addRun(0, end - start, {});
      }
      start = end;
    }
    done += n;
  }
  return true;
}

PlotList CandlesRatiosIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  if (row == 0) return plots;
  // As the plain bits: 4 for a greater bullish body ratio, 8 for a greater bearish one.
  const std::uint32_t body = (row - 1) / 4;
  // Row 6 unpacks to wicks 1 and body 1, so the upper wick and bearish body lines are green and
  // the other two red. With equal bodies both body lines are red.
  const std::uint32_t greens = ((row - 1) & 3U) | (body == 0 ? 4U : body == 1 ? 8U : 0U);
  const auto colorOf = [greens](std::uint32_t bit) {
    return (greens & bit) != 0 ? SharedColor{0xFF4CAF50} : SharedColor{0xFFFF0000};
  };
  plots.reserve(4);
  plots.emplace_back(PlotLine("Upper Wick Ratio", std::nullopt, colorOf(1U)));
  plots.emplace_back(PlotLine("Lower Wick Ratio", std::nullopt, colorOf(2U)));
  plots.emplace_back(PlotLine("Bullish Body Ratio", std::nullopt, colorOf(4U)));
  plots.emplace_back(PlotLine("Bearish Body Ratio", std::nullopt, colorOf(8U)));
  return plots;
}

// False also for an index outside the history, a missing value or equal ratios, so a false answer
// does not mean the opposite comparison holds. The names must match the line titles in `rowPlots`.
bool CandlesRatiosIndicator::greater(std::int64_t index, std::string_view a, std::string_view b) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0 || index >= static_cast<std::int64_t>(history->length())) return false;
  const auto x = getValue(index, a);
  const auto y = getValue(index, b);
  return x && y && *x > *y;
}

bool CandlesRatiosIndicator::upperWickRatioIsGreaterThanLowerWickRatio(std::int64_t index) const {
  return greater(index, "Upper Wick Ratio", "Lower Wick Ratio");
}
bool CandlesRatiosIndicator::lowerWickRatioIsGreaterThanUpperWickRatio(std::int64_t index) const {
  return greater(index, "Lower Wick Ratio", "Upper Wick Ratio");
}
bool CandlesRatiosIndicator::bullishBodyRatioIsGreaterThanBearishBodyRatio(std::int64_t index) const {
  return greater(index, "Bullish Body Ratio", "Bearish Body Ratio");
}
bool CandlesRatiosIndicator::bearishBodyRatioIsGreaterThanBullishBodyRatio(std::int64_t index) const {
  return greater(index, "Bearish Body Ratio", "Bullish Body Ratio");
}

}  // namespace zedevid
