#include "domain/indicators/volatility/rolling_channels.h"

#include <cmath>
#include <utility>

#include "domain/candles/candles_feed.h"

namespace zedevid {

namespace {

std::optional<double> finiteOrNone(double v) { return std::isfinite(v) ? std::optional<double>(v) : std::nullopt; }

}  // namespace

// ---- RollingBollingerBands ----

RollingBollingerBands::RollingBollingerBands(int length, double stdDev)
    : length_(clampLength(length)), stdDev_(stdDev), window_(length_) {}

void RollingBollingerBands::reconfigure(const BollingerConfig& config) {
  stdDev_ = config.stdDev;
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  window_ = RollingMeanStDev(length_);
  clear();
}

void RollingBollingerBands::clear() {
  window_.clear();
  result_ = {};
}

// ---- RollingKeltnerChannels ----

RollingKeltnerChannels::Width RollingKeltnerChannels::widthOf(const std::string& bandsStyle) {
  if (bandsStyle == "True Range") return Width::trueRange;
  if (bandsStyle == "Average True Range") return Width::averageTrueRange;
  if (bandsStyle == "Range") return Width::range;
  return Width::none;
}

RollingKeltnerChannels::RollingKeltnerChannels(int atrLength, std::string bandsStyle, CandleSource source, int length,
                                               bool useEma, double multiplier)
    : length_(clampLength(length)),
      multiplier_(multiplier),
      source_(source),
      useEma_(useEma),
      bandsStyle_(std::move(bandsStyle)),
      width_(widthOf(bandsStyle_)),
      atrLength_(clampLength(atrLength)),
      basisEma_(length_),
      basisSma_(length_),
      range_(atrLength_),
      rangeAverage_(length_) {}

void RollingKeltnerChannels::add(const FeedIndexInput& input) {
  const Candle& candle = input.candlesFeed[input.index];
  const ValueInput price{input.isNewCandle, candle.getSourceValue(source_)};
  std::optional<double> basis;
  if (useEma_) {
    basisEma_.add(price);
    basis = basisEma_.currentValue();
  } else {
    basisSma_.add(price);
    basis = basisSma_.currentValue();
  }
  std::optional<double> range;
  switch (width_) {
    case Width::trueRange: range = AverageTrueRange::trueRange(input.candlesFeed, input.index); break;
    case Width::averageTrueRange:
      range_.add(ValueInput{input.isNewCandle, AverageTrueRange::trueRange(input.candlesFeed, input.index)});
      range = range_.currentValue();
      break;
    case Width::range:
      rangeAverage_.add(ValueInput{input.isNewCandle, candle.high() - candle.low()});
      range = rangeAverage_.currentValue();
      break;
    case Width::none: break;
  }
  if (!basis || !range || std::isnan(*range)) {
    result_ = {};
    return;
  }
  result_.basis = *basis;
  result_.upper = finiteOrNone(*basis + multiplier_ * *range);
  result_.lower = finiteOrNone(*basis - multiplier_ * *range);
}

void RollingKeltnerChannels::reconfigure(const KeltnerConfig& config) {
  multiplier_ = config.multiplier;
  const int length = clampLength(config.length);
  const int atrLength = clampLength(config.atrLength);
  if (length == length_ && config.useEma == useEma_ && config.bandsStyle == bandsStyle_ && atrLength == atrLength_) {
    return;
  }
  length_ = length;
  useEma_ = config.useEma;
  bandsStyle_ = config.bandsStyle;
  width_ = widthOf(bandsStyle_);
  atrLength_ = atrLength;
  basisEma_ = RollingEMA(length_);
  basisSma_ = RollingSMA(length_);
  range_ = RunningMovingAverage(atrLength_);
  rangeAverage_ = RunningMovingAverage(length_);
  clear();
}

void RollingKeltnerChannels::clear() {
  basisEma_.clear();
  basisSma_.clear();
  range_.clear();
  rangeAverage_.clear();
  result_ = {};
}

// ---- RollingDonchianChannels ----

template <typename Better>
void RollingDonchianChannels::Side<Better>::commit() {
  if (!pending) return;
  window.push(pendingValue);
  if (committed < length) ++committed;
  committedValue = value;
}

template <typename Better>
void RollingDonchianChannels::Side<Better>::hold(double x) {
  pendingValue = x;
  pending = std::isfinite(x);
  if (!pending) return;
  value = committed + 1 >= length ? rolling_detail::Maybe(window.with(x)) : committedValue;
}

template <typename Better>
void RollingDonchianChannels::Side<Better>::clear() {
  window.clear();
  committed = 0;
  pending = false;
  value.reset();
  committedValue.reset();
}

RollingDonchianChannels::RollingDonchianChannels(int length)
    : length_(clampLength(length)),
      highs_(static_cast<std::size_t>(length_)),
      lows_(static_cast<std::size_t>(length_)) {}

void RollingDonchianChannels::add(const HighLowInput& input) {
  if (input.isNewCandle || !barOpen_) {
    highs_.commit();
    lows_.commit();
    barOpen_ = true;
  }
  highs_.hold(input.high);
  lows_.hold(input.low);
  const rolling_detail::Maybe high = highs_.current();
  const rolling_detail::Maybe low = lows_.current();
  if (!high || !low) {
    result_ = {};
    return;
  }
  result_.upper = *high;
  result_.lower = *low;
  result_.basis = (*high + *low) / 2;
}

void RollingDonchianChannels::reconfigure(const LengthConfig& config) {
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  highs_ = Side<rolling_detail::Greater>(static_cast<std::size_t>(length_));
  lows_ = Side<rolling_detail::Less>(static_cast<std::size_t>(length_));
  clear();
}

void RollingDonchianChannels::clear() {
  highs_.clear();
  lows_.clear();
  barOpen_ = false;
  result_ = {};
}

// ---- RollingTurtleTradeChannels ----

void RollingTurtleTradeChannels::Side::clear() {
  committed = 0;
  pending = false;
  entry = kNaN;
  exit = kNaN;
}

RollingTurtleTradeChannels::RollingTurtleTradeChannels()
    : highs_(entryLength_, exitLength_),
      lows_(entryLength_, exitLength_),
      windows_(static_cast<std::size_t>(entryLength_ - 1), static_cast<std::size_t>(exitLength_ - 1)) {}

inline void RollingTurtleTradeChannels::commit() {
  // A price that is no number commits nothing; the other one still does.
  if (highs_.pending && lows_.pending) [[likely]] {
    windows_.push(highs_.pendingValue, lows_.pendingValue);
  } else if (highs_.pending) {
    windows_.pushHigh(highs_.pendingValue);
  } else if (lows_.pending) {
    windows_.pushLow(lows_.pendingValue);
  }
  highs_.committed += highs_.pending ? 1 : 0;
  lows_.committed += lows_.pending ? 1 : 0;
}

// Flattened, so that both sides' windows inline into one body.
[[gnu::flatten]] void RollingTurtleTradeChannels::add(const TurtleInput& input) {
  // The first add after a clear opens the first candle whatever it says.
  const bool appended = input.isNewCandle || barIndex_ < 0;
  // The signal bars in locals: a live update starts again from those of the previous candle.
  SignalBars last = saved_;
  if (appended) {
    last = last_;
    saved_ = last;
    ++barIndex_;
    prevUpper_ = highs_.entry;
    prevLower_ = lows_.entry;
    prevExitUpper_ = highs_.exit;
    prevExitLower_ = lows_.exit;
    commit();
  }
  const double high = input.candle.high();
  const double low = input.candle.low();
  // The forming values against the windows; a window short of its length has no channel yet.
  highs_.pendingValue = high;
  highs_.pending = std::isfinite(high);
  highs_.entry = highs_.pending && highs_.committed + 1 >= highs_.entryLength ? windows_.highestWith(0, high) : kNaN;
  highs_.exit = highs_.pending && highs_.committed + 1 >= highs_.exitLength ? windows_.highestWith(1, high) : kNaN;
  lows_.pendingValue = low;
  lows_.pending = std::isfinite(low);
  lows_.entry = lows_.pending && lows_.committed + 1 >= lows_.entryLength ? windows_.lowestWith(0, low) : kNaN;
  lows_.exit = lows_.pending && lows_.committed + 1 >= lows_.exitLength ? windows_.lowestWith(1, low) : kNaN;

  bool longEntry = false, shortEntry = false, longExit = false, shortExit = false;
  double k1 = kNaN, k2 = kNaN;
  // All four are numbers: two unordered tests of pairs instead of four of one value each.
  const bool prevEntryChannel = !std::isunordered(prevUpper_, prevLower_);
  const bool prevExitChannel = !std::isunordered(prevExitUpper_, prevExitLower_);
  const bool prevChannels = prevEntryChannel & prevExitChannel;
  if (highs_.entryInitialized() && highs_.exitInitialized() && prevChannels) {
    // Comparisons with NaN are false. No short circuits: whether a price breaks a channel is a
    // coin toss for the branch predictor. A signal bar is -1 (none yet) or a bar index, and an exit
    // only ever follows its entry (both -1 before the first entry, never the same bar after it), so
    // a side is open exactly when its entry is later than its exit.
    longEntry = (high >= prevUpper_) & (last.longExit >= last.longEntry);
    shortEntry = (low <= prevLower_) & (last.shortExit >= last.shortEntry);
    longExit = (low <= prevExitLower_) & (last.longEntry > last.longExit);
    shortExit = (high >= prevExitUpper_) & (last.shortEntry > last.shortExit);
    // The signal bars move by conditional moves: g++ branched on each signal, and the signals come
    // at random.
    const std::int64_t bar = barIndex_;
    auto moveTo = [bar](std::int64_t& at, bool signal) {
      at = __builtin_expect_with_probability(signal, true, 0.5) ? bar : at;
    };
    moveTo(last.longEntry, longEntry);
    moveTo(last.shortEntry, shortEntry);
    moveTo(last.longExit, longExit);
    moveTo(last.shortExit, shortExit);
    // Ties count as long; with no entry at all the trend is short. A missing short entry (-1) is
    // below every long one.
    const bool isLong = (last.longEntry != -1) & (last.longEntry >= last.shortEntry);
    k1 = isLong ? lows_.entry : highs_.entry;
    k2 = isLong ? lows_.exit : highs_.exit;
  }
  last_ = last;
  longEntry_ = longEntry;
  shortEntry_ = shortEntry;
  longExit_ = longExit;
  shortExit_ = shortExit;
  k1_ = k1;
  k2_ = k2;
}

void RollingTurtleTradeChannels::reconfigure(const TurtleConfig& config) {
  const int entry = clampLength(config.entryLength);
  const int exit = clampLength(config.exitLength);
  if (entry == entryLength_ && exit == exitLength_) return;
  entryLength_ = entry;
  exitLength_ = exit;
  highs_ = Side(entryLength_, exitLength_);
  lows_ = Side(entryLength_, exitLength_);
  windows_ = rolling_detail::PairedBlockRange(static_cast<std::size_t>(entryLength_ - 1),
                                              static_cast<std::size_t>(exitLength_ - 1));
  clear();
}

void RollingTurtleTradeChannels::clear() {
  highs_.clear();
  lows_.clear();
  windows_.clear();
  prevUpper_ = prevLower_ = prevExitUpper_ = prevExitLower_ = kNaN;
  k1_ = k2_ = kNaN;
  barIndex_ = -1;
  last_ = SignalBars{};
  saved_ = SignalBars{};
  longEntry_ = shortEntry_ = longExit_ = shortExit_ = false;
}

}  // namespace zedevid
