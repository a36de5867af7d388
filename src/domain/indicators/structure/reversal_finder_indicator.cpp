/*
 * Finds reversal candles, labels them, and answers which side the latest label was on.
 * `RollingReversalFinder` turns candles into signals, and the indicator stores these as rows of
 * label bits with one price per bit, which `rowPlots` turns back into plots. Rows come from
 * `calculateRow` for one candle, new or live, or from `calculateRowsPass` for a whole feed, and
 * both must produce the same rows. Both also append to the shared label record that `lastLabelIs`
 * searches, so candles have to arrive oldest first.
 */
#include "domain/indicators/structure/reversal_finder_indicator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/plot_history.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

namespace {

// The inputs carry no bounds; a window needs one value at least.
int atLeastOne(int n) { return std::max(1, n); }

}  // namespace

RollingReversalFinder::RollingReversalFinder(ReversalFinderConfig config)
    : config_(config),
      lowest_(atLeastOne(config.lookBackPeriod)),
      highest_(atLeastOne(config.lookBackPeriod)),
      ranges_(atLeastOne(config.smaPeriod)) {}

// The extremes are fed from the previous candle, so a candle is compared with those before it and
// never with itself. The first candle therefore feeds only the range average, and with a look-back
// of 20 the twentieth low arrives with candle 21. A live update passes the same previous prices
// again, since `previous_` moves only on a new candle.
void RollingReversalFinder::add(const Candle& candle, bool isNewCandle) {
  // Must run before `current_` is overwritten below, or the previous prices would be lost.
  if (isNewCandle) previous_ = current_;
  if (previous_) {
    lowest_.add(ValueInput{isNewCandle, previous_->low});
    highest_.add(ValueInput{isNewCandle, previous_->high});
  }
  // Unlike the extremes, the average includes the candle being judged.
  ranges_.add(ValueInput{isNewCandle, candle.high() - candle.low()});
  current_ = Prices{candle.high(), candle.low(), candle.close()};
}

bool RollingReversalFinder::isInitialized() const {
  return lowest_.isInitialized() && highest_.isInitialized() && ranges_.isInitialized();
}

// Example with multiplier 1.5 and threshold 50: a candle with high 110, low 100 and close 106 has
// range 10. An average range of 6 asks for at least 9, which it meets, and the margin is 5. It is
// a long signal if 100 is below the lowest low, because 106 is at least 105; it is no short
// signal, because 106 is above 105.
ReversalFinderValue RollingReversalFinder::currentValue() const {
  ReversalFinderValue v;
  if (!current_) return v;
  v.averageRange = ranges_.currentValue();
  v.highestHigh = highest_.currentValue();
  v.lowestLow = lowest_.currentValue();
  // The figures already known are still returned, with both signals false.
  if (!v.averageRange || !v.highestHigh || !v.lowestLow) return v;
  const Prices& c = *current_;
  const double range = c.high - c.low;
  const double needed = *v.averageRange * config_.rangeMultiplier;
  const double margin = range * config_.rangeThreshold / 100.0;
  // The break must be strict: a low equal to the lowest low gives no signal. Both signals can hold
  // at once, for example at threshold 50 when the candle breaks both extremes and closes exactly
  // mid-range.
  v.longSignal = range >= needed && c.low < *v.lowestLow && c.close >= c.high - margin;
  v.shortSignal = range >= needed && c.high > *v.highestHigh && c.close <= c.low + margin;
  return v;
}

void RollingReversalFinder::reconfigure(const ReversalFinderConfig& config) {
  // An unchanged configuration keeps the gathered candles; any difference, even in the multiplier
  // alone, ends in `clear` and needs the candles fed again.
  if (config == config_) return;
  config_ = config;
  lowest_.reconfigure(LengthConfig{atLeastOne(config.lookBackPeriod)});
  highest_.reconfigure(LengthConfig{atLeastOne(config.lookBackPeriod)});
  ranges_.reconfigure(LengthConfig{atLeastOne(config.smaPeriod)});
  clear();
}

// The configuration survives; only what was gathered from candles is dropped.
void RollingReversalFinder::clear() {
  lowest_.clear();
  highest_.clear();
  ranges_.clear();
  current_.reset();
  previous_.reset();
}

// ---- Indicator ----

ReversalFinderIndicator::ReversalFinderIndicator(std::int64_t id, std::shared_ptr<ReversalFinderState> calculator)
    : IndicatorKind(IndicatorName::reversalFinder, IndicatorPosition::overlayOnTheChart, id, Settings{},
                    std::move(calculator)) {}

std::unique_ptr<ReversalFinderIndicator> ReversalFinderIndicator::make(std::int64_t id,
                                                                       const std::vector<InputIndicator>& inputs) {
  return Indicator::create<ReversalFinderIndicator>(inputs, id, std::make_shared<ReversalFinderState>());
}

std::vector<InputIndicator> ReversalFinderIndicator::defaultInputs() { return default_inputs::reversalFinder(); }

void ReversalFinderIndicator::reconfigureCalculator() {
  // The values follow the field order of `ReversalFinderConfig`, which differs from that of the
  // settings. The threshold is an int setting, and braces refuse an implicit int to double
  // conversion, hence the cast.
  calculator_->finder.reconfigure(ReversalFinderConfig{settings_.lookBackPeriod, settings_.rangeMultiplier,
                                                       static_cast<double>(settings_.rangeThreshold),
                                                       settings_.smaPeriod});
}

const ReversalFinderIndicator::Bindings& ReversalFinderIndicator::inputBindings() {
  // Each input reapplies the complete settings, so the order in which inputs change does not
  // matter.
  const After reconfigure = [](ReversalFinderIndicator& k) { k.reconfigureCalculator(); };
  static const Bindings table{
      bind("lookBackPeriod", &Settings::lookBackPeriod, reconfigure),
      bind("smaPeriod", &Settings::smaPeriod, reconfigure),
      bind("rangeMultiplier", &Settings::rangeMultiplier, reconfigure),
      bind("rangeThreshold", &Settings::rangeThreshold, reconfigure),
  };
  return table;
}

std::vector<std::string> ReversalFinderIndicator::availableCurveNames() const {
  return {"Long signal", "Short signal", "Long signal with up candle", "Short signal with down candle"};
}

void ReversalFinderIndicator::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

namespace {

// Rows: a bit per label (0: an empty list).
constexpr std::uint32_t kLong = 1;
constexpr std::uint32_t kShort = 2;
constexpr std::uint32_t kLongUp = 4;
constexpr std::uint32_t kShortDown = 8;

}  // namespace

bool ReversalFinderIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                           PlotHistory&, RowValues& out) {
  ReversalFinderState& s = *calculator_;
  const Candle& candle = feed[index];
  // A live update keeps the serial, which is how its earlier label is recognised below.
  if (isNewCandle) ++s.newestSerial;
  // A live update labels its candle afresh.
  if (!s.labels.empty() && s.labels.back().serial == s.newestSerial) s.labels.pop_back();
  s.finder.add(candle, isNewCandle);
  if (!s.finder.isInitialized()) {
    out.use(0);
    return true;
  }
  const ReversalFinderValue v = s.finder.currentValue();
  if (v.longSignal || v.shortSignal) s.labels.push_back({s.newestSerial, v.longSignal, v.shortSignal});
  const bool longUp = v.longSignal && candle.open() < candle.close();
  const bool shortDown = v.shortSignal && candle.open() > candle.close();
  // A long signal on a rising candle gives 1 | 4 = 5 and two values, both the low.
  out.use((v.longSignal ? kLong : 0) | (v.shortSignal ? kShort : 0) | (longUp ? kLongUp : 0) |
          (shortDown ? kShortDown : 0));
  // Values are packed without gaps in ascending bit order, the same order in which `rowPlots` adds
  // its plots.
  std::size_t next = 0;
  if (v.longSignal) out.setValue(next++, candle.low());
  if (v.shortSignal) out.setValue(next++, candle.high());
  if (longUp) out.setValue(next++, candle.low());
  if (shortDown) out.setValue(next, candle.high());
  return true;
}

// As `calculateRow` on every candle: the candles without a signal (most) gather into runs of the
// row of none, the signals go one by one.
bool ReversalFinderIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (feed.isEmpty()) return true;
  ReversalFinderState& s = *calculator_;
  auto candles = feed.readFromOldest(static_cast<std::int64_t>(feed.length()) - 1);
  // Candles without a signal counted since the last written row.
  std::size_t quiet = 0;
  const auto flush = [&] {
    if (quiet != 0) rows.addRun(0, quiet, {});
    quiet = 0;
  };
  for (std::size_t i = feed.length(); i != 0; --i) {
    const Candle& candle = candles.next();
    CandlesFeed::readAheadOf(candle);
    // Numbering continues from the state, so the first candle gets serial 0 only when the state
    // was cleared beforehand.
    ++s.newestSerial;
    s.finder.add(candle, true);
    const ReversalFinderValue v = s.finder.isInitialized() ? s.finder.currentValue() : ReversalFinderValue{};
    if (!v.longSignal && !v.shortSignal) {
      ++quiet;
      continue;
    }
    // The pending empty rows belong to older candles, so they must be written before this one.
    flush();
    s.labels.push_back({s.newestSerial, v.longSignal, v.shortSignal});
    const bool longUp = v.longSignal && candle.open() < candle.close();
    const bool shortDown = v.shortSignal && candle.open() > candle.close();
    // Left unset on purpose: only the first `next` entries are handed on.
    std::array<std::uint64_t, 4> values;
    std::size_t next = 0;
    if (v.longSignal) values[next++] = PlotHistory::bitsOf(candle.low());
    if (v.shortSignal) values[next++] = PlotHistory::bitsOf(candle.high());
    if (longUp) values[next++] = PlotHistory::bitsOf(candle.low());
    if (shortDown) values[next++] = PlotHistory::bitsOf(candle.high());
    rows.add((v.longSignal ? kLong : 0) | (v.shortSignal ? kShort : 0) | (longUp ? kLongUp : 0) |
                 (shortDown ? kShortDown : 0),
             std::span<const std::uint64_t>(values).first(next));
  }
  // Writes the candles after the last signal, or the whole feed when there was none.
  flush();
  return true;
}

PlotList ReversalFinderIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  const SharedColor yellow(0xFFFFEB3B);
  const auto label = [](SharedText title, LabelShape shape, LabelPosition at, SharedColor color,
                        ReversalFinderSignal signal) {
    PlotShape p(std::move(title), std::nullopt, shape, at, color, 1.5);
    p.data = PlotData(signal);
    return p;
  };
  if ((row & kLong) != 0) {
    plots.emplace_back(
        label("Long signal", LabelShape::labelUp, LabelPosition::belowBar, yellow, ReversalFinderSignal::longSignal));
  }
  if ((row & kShort) != 0) {
    plots.emplace_back(label("Short signal", LabelShape::labelDown, LabelPosition::aboveBar, yellow,
                             ReversalFinderSignal::shortSignal));
  }
  if ((row & kLongUp) != 0) {
    plots.emplace_back(label("Long signal with up candle", LabelShape::labelUp, LabelPosition::belowBar,
                             SharedColor(0xFF00FF03), ReversalFinderSignal::longSignalWithUpCandle));
  }
  if ((row & kShortDown) != 0) {
    plots.emplace_back(label("Short signal with down candle", LabelShape::labelDown, LabelPosition::aboveBar,
                             SharedColor(0xFFFF0000), ReversalFinderSignal::shortSignalWithDownCandle));
  }
  return plots;
}

// Index 0 is the newest candle. With newest serial 99, a history of 50 and index 3, the search
// looks for the last label at or before serial 96 and ignores labels older than serial 50.
bool ReversalFinderIndicator::lastLabelIs(std::int64_t index, bool longSide) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0 || index >= static_cast<std::int64_t>(history->length())) return false;
  const ReversalFinderState& s = *calculator_;
  const std::int64_t serial = s.newestSerial - index;
  const std::int64_t oldestInHistory = s.newestSerial - static_cast<std::int64_t>(history->length()) + 1;
  // Serials only grow along `labels`, which the binary search needs. It stops at the first label
  // newer than the candle, so the one before it is the answer.
  auto it = std::upper_bound(s.labels.begin(), s.labels.end(), serial,
                             [](std::int64_t v, const ReversalFinderState::Label& l) { return v < l.serial; });
  if (it == s.labels.begin()) return false;
  --it;
  // The label record can reach further back than the history, and such labels do not count.
  if (it->serial < oldestInHistory) return false;
  // A label carrying both signals answers true for either side.
  return longSide ? it->longSignal : it->shortSignal;
}

}  // namespace zedevid
