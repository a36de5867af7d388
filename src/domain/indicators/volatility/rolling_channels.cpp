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
    : length_(clampLength(length)), stdDev_(stdDev), average_(length_), deviation_(length_) {}

void RollingBollingerBands::add(const ValueInput& input) {
  average_.add(input);
  deviation_.add(input);
  const std::optional<double> basis = average_.currentValue();
  const std::optional<double> sigma = deviation_.currentValue();
  // A candle without a basis (warm-up, or a price that is no number) has no bands.
  if (!basis || !sigma) {
    result_ = {};
    return;
  }
  result_.basis = *basis;
  result_.upper = finiteOrNone(*basis + *sigma * stdDev_);
  result_.lower = finiteOrNone(*basis - *sigma * stdDev_);
}

void RollingBollingerBands::reconfigure(const BollingerConfig& config) {
  stdDev_ = config.stdDev;
  const int length = clampLength(config.length);
  if (length == length_) return;
  length_ = length;
  average_.reconfigure(LengthConfig{length_});
  deviation_.reconfigure(LengthConfig{length_});
  clear();
}

void RollingBollingerBands::clear() {
  average_.clear();
  deviation_.clear();
  result_ = {};
}

// ---- RollingKeltnerChannels ----

namespace {

SmoothType basisKind(bool useEma) { return useEma ? SmoothType::ema : SmoothType::sma; }

}  // namespace

RollingKeltnerChannels::RollingKeltnerChannels(int atrLength, std::string bandsStyle, CandleSource source, int length,
                                               bool useEma, double multiplier)
    : length_(clampLength(length)),
      multiplier_(multiplier),
      source_(source),
      useEma_(useEma),
      bandsStyle_(std::move(bandsStyle)),
      atrLength_(clampLength(atrLength)),
      basis_(length_, basisKind(useEma_)),
      range_(atrLength_, SmoothType::rma),
      rangeAverage_(length_, SmoothType::rma) {}

void RollingKeltnerChannels::add(const FeedIndexInput& input) {
  const Candle& candle = input.candlesFeed[input.index];
  const std::optional<double> basis = basis_.addValue(input.isNewCandle, candle.getSourceValue(source_));
  std::optional<double> range;
  if (bandsStyle_ == "True Range") {
    range = AverageTrueRange::trueRange(input.candlesFeed, input.index);
  } else if (bandsStyle_ == "Average True Range") {
    range_.add(input);
    range = range_.currentValue();
  } else if (bandsStyle_ == "Range") {
    range = rangeAverage_.addValue(input.isNewCandle, candle.high() - candle.low());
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
  atrLength_ = atrLength;
  basis_.reconfigure(length_, basisKind(useEma_));
  range_.reconfigure(AtrConfig{atrLength_, std::nullopt});
  rangeAverage_.reconfigure(length_, SmoothType::rma);
  clear();
}

void RollingKeltnerChannels::clear() {
  basis_.clear();
  range_.clear();
  rangeAverage_.clear();
  result_ = {};
}

// ---- RollingDonchianChannels ----

RollingDonchianChannels::RollingDonchianChannels(int length)
    : length_(clampLength(length)), highest_(length_), lowest_(length_) {}

void RollingDonchianChannels::add(const HighLowInput& input) {
  highest_.add(ValueInput{input.isNewCandle, input.high});
  lowest_.add(ValueInput{input.isNewCandle, input.low});
  const std::optional<double> high = highest_.currentValue();
  const std::optional<double> low = lowest_.currentValue();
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
  highest_.reconfigure(LengthConfig{length_});
  lowest_.reconfigure(LengthConfig{length_});
  clear();
}

void RollingDonchianChannels::clear() {
  highest_.clear();
  lowest_.clear();
  result_ = {};
}

// ---- RollingTurtleTradeChannels ----

template <typename Better>
RollingTurtleTradeChannels::Side<Better>::Side(int entry, int exit)
    : entryLength(static_cast<std::size_t>(entry)),
      exitLength(static_cast<std::size_t>(exit)),
      entryWindow(entryLength - 1),
      exitWindow(exitLength - 1) {}

template <typename Better>
void RollingTurtleTradeChannels::Side<Better>::add(bool isNew, double x) {
  if (isNew || !barOpen) {
    if (pending) {
      entryWindow.push(pendingValue);
      exitWindow.push(pendingValue);
      ++committed;
      entryCommitted = entryValue;
      exitCommitted = exitValue;
    }
    barOpen = true;
  }
  pendingValue = x;
  pending = std::isfinite(x);
  if (!pending) return;
  entryValue = committed + 1 >= entryLength ? rolling_detail::Maybe(entryWindow.with(x)) : entryCommitted;
  exitValue = committed + 1 >= exitLength ? rolling_detail::Maybe(exitWindow.with(x)) : exitCommitted;
}

template <typename Better>
void RollingTurtleTradeChannels::Side<Better>::clear() {
  entryWindow.clear();
  exitWindow.clear();
  committed = 0;
  barOpen = false;
  pending = false;
  entryValue.reset();
  entryCommitted.reset();
  exitValue.reset();
  exitCommitted.reset();
}

RollingTurtleTradeChannels::RollingTurtleTradeChannels()
    : highs_(entryLength_, exitLength_), lows_(entryLength_, exitLength_) {}

void RollingTurtleTradeChannels::add(const TurtleInput& input) {
  const bool appended = input.isNewCandle || barIndex_ < 0;
  if (appended) {
    saved_ = SignalBars{lastLongEntryBar_, lastShortEntryBar_, lastLongExitBar_, lastShortExitBar_};
    ++barIndex_;
    prevUpper_ = highs_.entry();
    prevLower_ = lows_.entry();
    prevExitUpper_ = highs_.exit();
    prevExitLower_ = lows_.exit();
  } else {
    lastLongEntryBar_ = saved_.longEntry;
    lastShortEntryBar_ = saved_.shortEntry;
    lastLongExitBar_ = saved_.longExit;
    lastShortExitBar_ = saved_.shortExit;
  }
  // The sides' own forming-bar rule appends or replaces the newest high and low.
  const double high = input.candle.high();
  const double low = input.candle.low();
  highs_.add(appended, high);
  lows_.add(appended, low);
  upper_ = highs_.entry();
  lower_ = lows_.entry();
  exitUpper_ = highs_.exit();
  exitLower_ = lows_.exit();

  longEntry_ = shortEntry_ = longExit_ = shortExit_ = false;
  k1_.reset();
  k2_.reset();
  if (!highs_.entryInitialized() || !highs_.exitInitialized() || !prevUpper_ || !prevLower_ || !prevExitUpper_ ||
      !prevExitLower_) {
    return;
  }
  // Comparisons with NaN are false.
  longEntry_ = high >= *prevUpper_ && (lastLongEntryBar_ == -1 || lastLongExitBar_ > lastLongEntryBar_);
  shortEntry_ = low <= *prevLower_ && (lastShortEntryBar_ == -1 || lastShortExitBar_ > lastShortEntryBar_);
  longExit_ = low <= *prevExitLower_ && lastLongEntryBar_ != -1 && lastLongEntryBar_ > lastLongExitBar_;
  shortExit_ = high >= *prevExitUpper_ && lastShortEntryBar_ != -1 && lastShortEntryBar_ > lastShortExitBar_;
  if (longEntry_) lastLongEntryBar_ = barIndex_;
  if (shortEntry_) lastShortEntryBar_ = barIndex_;
  if (longExit_) lastLongExitBar_ = barIndex_;
  if (shortExit_) lastShortExitBar_ = barIndex_;
  // Ties count as long; with no entry at all the trend is short.
  const bool isLong = lastLongEntryBar_ != -1 && (lastShortEntryBar_ == -1 || lastLongEntryBar_ >= lastShortEntryBar_);
  if (isLong) {
    k1_ = lower_;
    k2_ = exitLower_;
  } else {
    k1_ = upper_;
    k2_ = exitUpper_;
  }
}

void RollingTurtleTradeChannels::reconfigure(const TurtleConfig& config) {
  const int entry = clampLength(config.entryLength);
  const int exit = clampLength(config.exitLength);
  if (entry == entryLength_ && exit == exitLength_) return;
  entryLength_ = entry;
  exitLength_ = exit;
  highs_ = Side<rolling_detail::Greater>(entryLength_, exitLength_);
  lows_ = Side<rolling_detail::Less>(entryLength_, exitLength_);
  clear();
}

void RollingTurtleTradeChannels::clear() {
  highs_.clear();
  lows_.clear();
  upper_.reset();
  lower_.reset();
  exitUpper_.reset();
  exitLower_.reset();
  prevUpper_.reset();
  prevLower_.reset();
  prevExitUpper_.reset();
  prevExitLower_.reset();
  k1_.reset();
  k2_.reset();
  barIndex_ = -1;
  lastLongEntryBar_ = lastShortEntryBar_ = lastLongExitBar_ = lastShortExitBar_ = -1;
  saved_ = SignalBars{};
  longEntry_ = shortEntry_ = longExit_ = shortExit_ = false;
}

}  // namespace zedevid
