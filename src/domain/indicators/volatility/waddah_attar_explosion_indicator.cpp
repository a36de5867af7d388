/*
 * Feeds each candle's close and true range into rolling averages and turns the results into a row
 * number plus up to four plot values. RollingWaddahAttar holds the state between candles, so
 * candles must arrive oldest first, with index 0 the newest. A live tick goes through calculateRow
 * and may repeat the same candle; a full recalculation goes through calculateRowsPass, which feeds
 * every candle as new and expects a calculator already emptied by resetState. Both encode block
 * growth in the row number, which rowPlots decodes into colours, so the three must agree on
 * numbering and plot order.
 */
#include "domain/indicators/volatility/waddah_attar_explosion_indicator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/volatility/length_inputs.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

// ---- RollingWaddahAttar ----

RollingWaddahAttar::RollingWaddahAttar(int channelLength, int fastLength, int sensitivity, int slowLength,
                                       double mult)
    : sensitivity_(sensitivity),
      fast_(clampLength(fastLength)),
      slow_(clampLength(slowLength)),
      bands_(clampLength(channelLength)),
      mult_(mult),
      range_(100) {}

// Flattened, so that the averages' and the bands' adds inline into one body.
[[gnu::flatten]] void RollingWaddahAttar::add(const FeedIndexInput& input) {
  // A repeated tick of the same candle skips this step, so the previous line value and the
  // previous outputs stay those of the candle before, however often the newest one is
  // recalculated.
  const bool isNew = input.isNewCandle;
  const double close = input.candlesFeed[input.index].close();
  if (isNew) {
    prevMacd_ = macd_;
    // Must run before lineFed_ is reset: only the state in which the last candle ended counts, so
    // a finite value that a later tick turned into a gap is not remembered.
    lineSeen_ = lineSeen_ || (lineFed_ && lineFinite_);
    lineFed_ = false;
    latest_ ^= 1U;
  }
  const ValueInput price{isNew, close};
  fast_.add(price);
  slow_.add(price);
  bands_.add(price);
  range_.add(ValueInput{isNew, AverageTrueRange::trueRange(input.candlesFeed, input.index)});
  // The averages' own pairs, without a std::optional in between.
  const RollingReading<double> fast = fast_.seeded().reading();
  const RollingReading<double> slow = slow_.seeded().reading();
  rolling_detail::Maybe macd;
  if (fast.present && slow.present) {
    macd = fast.value - slow.value;
    lineFed_ = true;
    lineFinite_ = std::isfinite(*macd);
  } else {
    // A bar that fed the line before turns into a gap of it.
    lineFinite_ = false;
  }
  macd_ = macd;
  // A signal of length 1 has a value once it took one finite line value.
  const bool lineReady = macd && (lineFinite_ || lineSeen_);
  const RollingReading<double> atr = range_.seeded().reading();
  // The bands as Bollinger bands of the close draw them: both edges finite.
  const rolling_detail::Maybe basis = bands_.meanReading();
  const rolling_detail::Maybe sigma = bands_.deviationReading();
  bool banded = false;
  double explosion = 0.0;
  if (basis && sigma) {
    const double width = *sigma * mult_;
    // With a basis of 100, a deviation of 1.5 and a multiplier of 2 the edges are 103 and 97,
    // which gives an explosion line of 6. Both edges are tested because a NaN or an overflow in
    // the width must not reach the plot.
    const double upper = *basis + width;
    const double lower = *basis - width;
    banded = std::isfinite(upper) && std::isfinite(lower);
    explosion = upper - lower;
  }
  // The slot was already switched for a new candle, so this overwrites the older outputs and
  // leaves the previous candle's intact in the other slot.
  Outputs& out = outputs_[latest_];
  if (!lineReady || !bands_.isInitialized() || !atr.present || !prevMacd_ || !banded) {
    // Copies the ready flag along with the values. Once one candle has figures, each later candle
    // is therefore ready too, repeating its predecessor's figures when it has none of its own.
    out = committed();
    return;
  }
  // A line going from 1.2 to 1.5 at sensitivity 150 gives 45: the up block is 45 and the down
  // block 0. At least one block is always 0, and a NaN difference fails both comparisons and
  // leaves both at 0.
  const double t = (*macd - *prevMacd_) * sensitivity_;
  out.ready = true;
  out.trendUp = t >= 0 ? t : 0.0;
  out.trendDown = t < 0 ? -t : 0.0;
  out.explosionLine = explosion;
  out.deadZoneLine = atr.value * 3.7;
}

// Both output slots are emptied, since a ready one left behind would be passed on to the first
// candles of the next run.
void RollingWaddahAttar::clear() {
  fast_.clear();
  slow_.clear();
  lineFed_ = lineFinite_ = lineSeen_ = false;
  bands_.clear();
  range_.clear();
  prevMacd_.reset();
  macd_.reset();
  outputs_[0] = outputs_[1] = Outputs{};
  latest_ = 0;
}

// ---- WaddahAttarExplosionIndicator ----

WaddahAttarExplosionIndicator::WaddahAttarExplosionIndicator(std::int64_t id, Settings settings,
                                                             std::shared_ptr<RollingWaddahAttar> calculator)
    : IndicatorKind(IndicatorName::waddahAttar, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

// Four of the arguments are plain ints in the constructor's own order, so a swapped pair would
// still compile.
std::shared_ptr<RollingWaddahAttar> WaddahAttarExplosionIndicator::calculatorFor(const Settings& s) {
  return std::make_shared<RollingWaddahAttar>(s.channelLength, s.fastLength, s.sensitivity, s.slowLength, s.mult);
}

std::unique_ptr<WaddahAttarExplosionIndicator> WaddahAttarExplosionIndicator::make(
    std::int64_t id, const std::vector<InputIndicator>& inputs) {
  const Settings s{};
  return Indicator::create<WaddahAttarExplosionIndicator>(inputs, id, s, calculatorFor(s));
}

std::vector<InputIndicator> WaddahAttarExplosionIndicator::defaultInputs() { return default_inputs::waddahAttar(); }

const WaddahAttarExplosionIndicator::Bindings& WaddahAttarExplosionIndicator::inputBindings() {
  // Lengths are checked as they are stored; they reach a calculator with the next copy.
  const After check = [](WaddahAttarExplosionIndicator& k) {
    Settings& s = k.settings_;
    s.fastLength = checkedLength("Waddah Attar Explosion", "FastEMA Length", s.fastLength);
    s.slowLength = checkedLength("Waddah Attar Explosion", "SlowEMA Length", s.slowLength);
    s.channelLength = checkedLength("Waddah Attar Explosion", "BB Channel Length", s.channelLength);
  };
  static const Bindings table{
      bind("Sensitivity", &Settings::sensitivity),
      bind("FastEMA Length", &Settings::fastLength, check),
      bind("SlowEMA Length", &Settings::slowLength, check),
      bind("BB Channel Length", &Settings::channelLength, check),
      bind("BB Stdev Multiplier", &Settings::mult),
      bind("Show Explosion Line", &Settings::showExplosionLine),
      bind("Show Dead Zone Line", &Settings::showDeadZoneLine),
  };
  return table;
}

// The averages continue from whatever they were last fed, so a recalculation from the oldest
// candle needs them emptied.
void WaddahAttarExplosionIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

// Rows: 0 before the first value; else 1 + 1 for a shrinking up block + 2 for a shrinking down block.
bool WaddahAttarExplosionIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                                 PlotHistory&, RowValues& out) {
  RollingWaddahAttar& c = *calculator_;
  c.add(FeedIndexInput{feed, index, isNewCandle});
  if (!c.ready()) {
    // Row 0 has a single plot in rowPlots, hence a single empty value here.
    out.set(0, {std::nullopt});
    return true;
  }
  const double up = c.trendUp();
  const double down = c.trendDown();
  // Without a previous value a block compares with itself; a NaN takes the first colour too.
  const bool upGrows = !(up < c.prevTrendUp().value_or(up));
  const bool downGrows = !(down < c.prevTrendDown().value_or(down));
  // If up falls from 45 to 30 while down stays 0, only up shrinks and the row is 2. Row 4 would
  // need both to shrink, which cannot happen because one of the previous blocks was already 0.
  out.use(1 + (upGrows ? 0U : 1U) + (downGrows ? 0U : 2U));
  if (up > 0) out.setValue(0, up);
  if (down > 0) out.setValue(1, down);
  // Optional lines take the next free position: with the explosion line hidden, the dead zone line
  // moves from 3 to 2. rowPlots leaves out the same plots, which keeps values and names aligned.
  std::size_t next = 2;
  if (drawn_.showExplosionLine) out.setAt(next++, c.explosionLine());
  if (drawn_.showDeadZoneLine) out.setAt(next, c.deadZoneLine());
  return true;
}

// As `calculateRow` on every candle. The drawn rows differ only in the blocks' colours, so a
// block's drawn candles go in at once whatever their rows; the candles before the figures exist go
// in runs of row 0.
bool WaddahAttarExplosionIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const auto length = static_cast<std::int64_t>(feed.length());
  RollingWaddahAttar& c = *calculator_;
  constexpr std::size_t kBlock = 256;
  constexpr std::uint64_t kAbsent = PlotHistory::bitsOf(std::nullopt);
  const std::size_t plots = 2 + (drawn_.showExplosionLine ? 1 : 0) + (drawn_.showDeadZoneLine ? 1 : 0);
  std::array<std::uint8_t, kBlock> rowOf;
  std::array<std::array<std::uint64_t, kBlock>, 4> block;
  const std::array<const std::uint64_t*, 1> none{nullptr};
  // For 600 candles the blocks start at index 599, 343 and 87 and hold 256, 256 and 88 candles.
  // The index is signed so that it can drop below 0 and end the loop, and an empty feed starts at
  // -1.
  for (std::int64_t from = length - 1; from >= 0; from -= static_cast<std::int64_t>(kBlock)) {
    const auto n = static_cast<std::size_t>(std::min<std::int64_t>(from + 1, kBlock));
    for (std::size_t k = 0; k < n; ++k) {
      c.add(FeedIndexInput{feed, from - static_cast<std::int64_t>(k), true});
      if (!c.ready()) {
        // The value cells of this candle stay unwritten, which is fine only because row 0 candles
        // are handed over below without reading them.
        rowOf[k] = 0;
        continue;
      }
      const double up = c.trendUp();
      const double down = c.trendDown();
      const bool upGrows = !(up < c.prevTrendUp().value_or(up));
      const bool downGrows = !(down < c.prevTrendDown().value_or(down));
      rowOf[k] = static_cast<std::uint8_t>(1 + (upGrows ? 0U : 1U) + (downGrows ? 0U : 2U));
      block[0][k] = up > 0 ? PlotHistory::bitsOf(up) : kAbsent;
      block[1][k] = down > 0 ? PlotHistory::bitsOf(down) : kAbsent;
      std::size_t next = 2;
      if (drawn_.showExplosionLine) block[next++][k] = PlotHistory::bitsOf(c.explosionLine());
      if (drawn_.showDeadZoneLine) block[next][k] = PlotHistory::bitsOf(c.deadZoneLine());
    }
    // Splits the block where drawing begins: rows 0, 0, 0, 1, 2 become one run of three empty
    // candles and one batch of two drawn ones.
    for (std::size_t start = 0; start < n;) {
      const bool drawn = rowOf[start] != 0;
      std::size_t end = start + 1;
      while (end < n && (rowOf[end] != 0) == drawn) ++end;
      if (drawn) {
        std::array<const std::uint64_t*, 4> cells{};
        // Each column pointer is moved to the batch's first candle, so that values and row numbers
        // start at the same one.
        for (std::size_t p = 0; p < plots; ++p) cells[p] = block[p].data() + start;
        rows.addRows(rowOf.data() + start, end - start, std::span<const std::uint64_t* const>(cells).first(plots));
      } else {
        rows.addRun(0, end - start, none);
      }
      start = end;
    }
  }
  return true;
}

PlotList WaddahAttarExplosionIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  if (row == 0) {
    plots.emplace_back(PlotLine("UpTrend Block", std::nullopt, SharedColor(0x00000000)));
    return plots;
  }
  // Undoes the offset of 1 that keeps row 0 free. Row 3 gives bits 2, so the up block has its
  // growing colour and the down block its shrinking one.
  const std::uint32_t bits = row - 1;
  plots.reserve(4);
  plots.emplace_back(PlotLine("UpTrend Block", std::nullopt, SharedColor((bits & 1U) == 0 ? 0x8C008000 : 0x8C00FF00),
                              1.0, PlotStyle::histogram));
  plots.emplace_back(PlotLine("DownTrend Block", std::nullopt,
                              SharedColor((bits & 2U) == 0 ? 0x8CFF0000 : 0x8CFFA500), 1.0, PlotStyle::histogram));
  if (drawn_.showExplosionLine) {
    plots.emplace_back(PlotLine("ExplosionLine", std::nullopt, SharedColor(0xFFA0522D)));
  }
  if (drawn_.showDeadZoneLine) {
    plots.emplace_back(PlotLine("DeadZoneLine", std::nullopt, SharedColor(0xFF2196F3), 1.0, PlotStyle::cross));
  }
  return plots;
}

}  // namespace zedevid
