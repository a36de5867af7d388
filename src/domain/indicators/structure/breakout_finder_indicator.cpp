#include "domain/indicators/structure/breakout_finder_indicator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "domain/candles/candles_feed.h"
#include "domain/core/errors.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

// ---- Calculator ----

void RollingBreakoutFinder::reconfigure(const BreakoutFinderConfig& config) {
  if (config == config_) return;
  config_ = config;
  clear();
}

void RollingBreakoutFinder::clear() {
  highValues_.clear();
  lowValues_.clear();
  highSerials_.clear();
  lowSerials_.clear();
  boxes_.clear();
  bandHighs_.clear();
  bandLows_.clear();
  bandLower_ = 0;
  saved_ = Saved{};
  isBreakout_ = false;
  isBreakdown_ = false;
  newestSerial_ = -1;
  oldestSerial_ = 0;
  ++version_;
}

void RollingBreakoutFinder::shiftIndices(std::int64_t n) {
  if (n == 0) return;
  oldestSerial_ -= n;
  ++version_;
}

void RollingBreakoutFinder::BandExtreme::push(std::int64_t serial, double value) {
  if (std::isnan(value)) return;
  // One more than the window holds: a full ring never drops a candidate the window still needs.
  if (ring_.empty()) ring_.resize(kBandCandles + 1);
  // A newer value at least as extreme outlasts the older ones and wins ties with them.
  // The first drop as a select: whether a price beats the one before is a coin toss.
  size_ -= size_ > 0 && !beats(at(size_ - 1).value, value) ? 1 : 0;
  while (size_ > 0 && !beats(at(size_ - 1).value, value)) --size_;
  if (size_ == ring_.size()) {
    head_ = head_ + 1 == ring_.size() ? 0 : head_ + 1;
    --size_;
  }
  at(size_) = Entry{serial, value};
  ++size_;
}

void RollingBreakoutFinder::BandExtreme::dropBefore(std::int64_t serial) {
  while (size_ > 0 && at(0).serial < serial) {
    head_ = head_ + 1 == ring_.size() ? 0 : head_ + 1;
    --size_;
  }
}

double RollingBreakoutFinder::BandExtreme::withNewest(double value, double none) const {
  const bool newest = !std::isnan(value);
  if (size_ == 0) return newest ? value : none;
  const double older = at(0).value;
  if (!newest) return older;
  return beats(older, value) ? older : value;
}

double RollingBreakoutFinder::scanHighest(const CandlesFeed& feed, std::int64_t from, std::int64_t count) const {
  const auto length = static_cast<std::int64_t>(feed.length());
  double v = -std::numeric_limits<double>::infinity();
  for (std::int64_t k = from; k < from + count && k < length; ++k) v = std::max(v, feed[k].high());
  return v;
}

double RollingBreakoutFinder::scanLowest(const CandlesFeed& feed, std::int64_t from, std::int64_t count) const {
  const auto length = static_cast<std::int64_t>(feed.length());
  double v = std::numeric_limits<double>::infinity();
  for (std::int64_t k = from; k < from + count && k < length; ++k) v = std::min(v, feed[k].low());
  return v;
}

void RollingBreakoutFinder::calculate(std::int64_t index, const CandlesFeed& feed, bool isNewCandle) {
  const auto length = static_cast<std::int64_t>(feed.length());
  if (index < 0 || index >= length) return;
  ++version_;
  if (isNewCandle || newestSerial_ < 0) {
    ++newestSerial_;
    // The candle before is final now: a candidate of the band's window from here on.
    if (newestSerial_ > 0 && index + 1 < length) {
      const Candle& before = feed[index + 1];
      bandHighs_.push(newestSerial_ - 1, before.high());
      bandLows_.push(newestSerial_ - 1, before.low());
    }
    // Only the newest candle is ever replaced in place: an older one's state would be overwritten
    // by the next candle's before anything restored it.
    if (index == 0) {
      // As much room as the lists took over the history, so that the live saves do not allocate.
      saved_.highValues.reserve(highValues_.capacity());
      saved_.lowValues.reserve(lowValues_.capacity());
      saved_.highSerials.reserve(highSerials_.capacity());
      saved_.lowSerials.reserve(lowSerials_.capacity());
      saved_.highValues = highValues_;
      saved_.lowValues = lowValues_;
      saved_.highSerials = highSerials_;
      saved_.lowSerials = lowSerials_;
      saved_.boxCount = boxes_.size();
    }
  } else {
    highValues_ = saved_.highValues;
    lowValues_ = saved_.lowValues;
    highSerials_ = saved_.highSerials;
    lowSerials_ = saved_.lowSerials;
    boxes_.resize(saved_.boxCount);
  }
  isBreakout_ = false;
  isBreakdown_ = false;
  const std::int64_t p = newestSerial_;
  oldestSerial_ = p - (length - 1 - index);
  const std::int64_t prd = std::max(0, config_.prd);
  if (p < 2 * prd) return;

  const Candle& candle = feed[index];
  const auto highest = [&](std::int64_t from, std::int64_t count) { return scanHighest(feed, from, count); };
  const auto lowest = [&](std::int64_t from, std::int64_t count) { return scanLowest(feed, from, count); };
  const std::int64_t bandCandles = std::max<std::int64_t>(1, std::min<std::int64_t>(p, kBandCandles));
  // The window's oldest serial the feed still holds. The queues answer for the window while its
  // start has not moved back (a feed that took older candles in front, which they never saw).
  const std::int64_t lower = std::max(p - bandCandles + 1, oldestSerial_);
  double bandHigh = 0.0;
  double bandLow = 0.0;
  if (lower >= bandLower_) {
    bandHighs_.dropBefore(lower);
    bandLows_.dropBefore(lower);
    bandLower_ = lower;
    bandHigh = bandHighs_.withNewest(candle.high(), -std::numeric_limits<double>::infinity());
    bandLow = bandLows_.withNewest(candle.low(), std::numeric_limits<double>::infinity());
  } else {
    bandHigh = highest(index, bandCandles);
    bandLow = lowest(index, bandCandles);
  }
  const double width = (bandHigh - bandLow) * config_.cwidthu;

  // The highest high and lowest low of the `prd` candles before, as `scanHighest` and `scanLowest`
  // give them, taken in the loop of the pivot test, which reads those candles too.
  double recentHigh = -std::numeric_limits<double>::infinity();
  double recentLow = std::numeric_limits<double>::infinity();
  const std::int64_t candidate = index + prd;
  if (candidate < length) {
    const double ch = feed[candidate].high();
    const double cl = feed[candidate].low();
    bool pivotHigh = true, pivotLow = true;
    const std::int64_t end = std::min(index + 2 * prd + 1, length);
    auto candles = feed.readFromOldest(end - 1);
    const auto pivotTest = [&](const Candle& c) {
      pivotHigh &= !(c.high() > ch);
      pivotLow &= !(c.low() < cl);
    };
    // Read oldest first, a tie goes to the newer candle, as the newest-first scan keeps it.
    const auto recent = [&](const Candle& c) {
      recentHigh = c.high() >= recentHigh ? c.high() : recentHigh;
      recentLow = c.low() <= recentLow ? c.low() : recentLow;
    };
    // Oldest first: positions end - 1 down to index, in the stretches each test takes (a test per
    // position would mispredict where a stretch ends).
    std::int64_t k = end - 1;
    for (; k > candidate; --k) pivotTest(candles.next());
    const Candle& atCandidate = candles.next();
    if (candidate > index) recent(atCandidate);
    for (--k; k > index; --k) {
      const Candle& c = candles.next();
      pivotTest(c);
      recent(c);
    }
    if (candidate > index) pivotTest(candles.next());
    const auto insert = [&](std::vector<double>& values, std::vector<std::int64_t>& serials, double v) {
      values.insert(values.begin(), v);
      serials.insert(serials.begin(), p - prd);
      // The newest stays; older ones go once they are more than the breakout length back.
      for (std::size_t k = values.size(); k-- > 1;) {
        if (p - serials[k] > config_.boLen) {
          values.erase(values.begin() + static_cast<std::ptrdiff_t>(k));
          serials.erase(serials.begin() + static_cast<std::ptrdiff_t>(k));
        }
      }
    };
    if (pivotHigh) insert(highValues_, highSerials_, ch);
    if (pivotLow) insert(lowValues_, lowSerials_, cl);
  }

  const auto mintest = static_cast<std::size_t>(std::max(0, config_.mintest));
  const double open = candle.open(), close = candle.close();
  if (candidate >= length) {
    recentHigh = highest(index + 1, prd);
    recentLow = lowest(index + 1, prd);
  }
  // The tests worked out rather than short-circuited: a close above its open is a coin toss, a
  // close above the recent highs is not.
  if ((highValues_.size() >= mintest) & (close > open) & (close > recentHigh)) {
    double top = highValues_[0];
    std::size_t last = 0;
    for (std::size_t k = 0; k < highValues_.size(); ++k) {
      if (highValues_[k] >= close) break;
      top = std::max(top, highValues_[k]);
      last = k;
    }
    if (last >= mintest && open <= top) {
      std::size_t count = 0;
      std::int64_t start = p;
      for (std::size_t k = 0; k <= last; ++k) {
        if (highValues_[k] >= top - width && highValues_[k] <= top) {
          ++count;
          start = highSerials_[k];
        }
      }
      if (count >= mintest && recentHigh < top) {
        isBreakout_ = true;
        PlotBox box;
        box.title = SharedText("Breakout Box");
        box.kind = 1;
        box.top = top;
        box.bottom = top - width;
        box.startIndex = start;
        box.endIndex = p;
        boxes_.push_back(std::move(box));
      }
    }
  }
  if ((lowValues_.size() >= mintest) & (close < open) & (close < recentLow)) {
    double bottom = lowValues_[0];
    std::size_t last = 0;
    for (std::size_t k = 0; k < lowValues_.size(); ++k) {
      if (lowValues_[k] <= close) break;
      bottom = std::min(bottom, lowValues_[k]);
      last = k;
    }
    if (last >= mintest && open >= bottom) {
      std::size_t count = 0;
      std::int64_t start = p;
      for (std::size_t k = 0; k <= last; ++k) {
        if (lowValues_[k] >= bottom && lowValues_[k] <= bottom + width) {
          ++count;
          start = lowSerials_[k];
        }
      }
      if (count >= mintest && recentLow > bottom) {
        isBreakdown_ = true;
        PlotBox box;
        box.title = SharedText("Breakdown Box");
        box.kind = -1;
        box.top = bottom + width;
        box.bottom = bottom;
        box.startIndex = start;
        box.endIndex = p;
        boxes_.push_back(std::move(box));
      }
    }
  }
}

// ---- Indicator ----

namespace {

BreakoutFinderConfig breakoutFinderIndicatorConfigOf(const BreakoutFinderSettings& s) {
  return BreakoutFinderConfig{s.boLen, s.cwidthu, s.mintest, s.prd};
}

SharedColor atOpacity15(SharedColor c) {
  const auto alpha = static_cast<std::uint32_t>(0.15 * 255);  // 38
  return SharedColor((c.value & 0x00FFFFFFu) | (alpha << 24));
}

}  // namespace

BreakoutFinderIndicator::BreakoutFinderIndicator(std::int64_t id, Settings settings)
    : IndicatorKind(IndicatorName::breakoutFinder, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::make_shared<RollingBreakoutFinder>(breakoutFinderIndicatorConfigOf(settings))) {}

std::unique_ptr<BreakoutFinderIndicator> BreakoutFinderIndicator::make(std::int64_t id,
                                                                       const std::vector<InputIndicator>& inputs) {
  // A value of another kind keeps the default.
  Settings s;
  for (const InputIndicator& in : inputs) {
    for (const Binding& b : inputBindings()) {
      if (!b.load || b.title != in.title()) continue;
      try {
        b.load(s, in);
      } catch (const TypeError&) {
      }
    }
  }
  return Indicator::create<BreakoutFinderIndicator>(inputs, id, s);
}

std::vector<InputIndicator> BreakoutFinderIndicator::defaultInputs() { return default_inputs::breakoutFinder(); }

void BreakoutFinderIndicator::reconfigureCalculator() { calculator_->reconfigure(breakoutFinderIndicatorConfigOf(settings_)); }

void BreakoutFinderIndicator::adoptAsCopy(const BreakoutFinderIndicator&) {
  calculator_ = std::make_shared<RollingBreakoutFinder>(breakoutFinderIndicatorConfigOf(settings_));
}

const BreakoutFinderIndicator::Bindings& BreakoutFinderIndicator::inputBindings() {
  const After reconfigure = [](BreakoutFinderIndicator& k) { k.reconfigureCalculator(); };
  // Shown in percent, kept as a fraction.
  Binding threshold{"Threshold Rate %",
                    [](const BreakoutFinderIndicator& k) { return InputValue(k.settings_.cwidthu * 100.0); },
                    [](BreakoutFinderIndicator& k, const InputValue& v) {
                      k.settings_.cwidthu = SettingValue<double>::take(v) / 100.0;
                      k.reconfigureCalculator();
                    },
                    [](Settings& s, const InputIndicator& in) { s.cwidthu = saved_inputs::readNumber(in) / 100.0; }};
  static const Bindings table{
      bind("Period", &Settings::prd, reconfigure),
      bind("Max Breakout Length", &Settings::boLen, reconfigure),
      threshold,
      bind("Minimum Number of Tests", &Settings::mintest, reconfigure),
      bind("Breakout Signal Color", &Settings::breakoutColor),
      bind("Breakdown Signal Color", &Settings::breakdownColor),
  };
  return table;
}

std::string BreakoutFinderIndicator::translateInputTitle(const std::string& title) const {
  if (title == "Breakout Up Color") return "Breakout Signal Color";
  if (title == "Breakdown Down Color") return "Breakdown Signal Color";
  return title;
}

std::vector<PlotBox> BreakoutFinderIndicator::customBoxes() const {
  const RollingBreakoutFinder& c = *calculator_;
  std::vector<PlotBox> out;
  out.reserve(c.boxes().size());
  for (const PlotBox& b : c.boxes()) {
    const SharedColor color = b.kind == 1 ? settings_.breakoutColor : settings_.breakdownColor;
    out.push_back(b.copyWith(c.positionOf(b.startIndex), c.positionOf(b.endIndex), atOpacity15(color), color));
  }
  return out;
}

void BreakoutFinderIndicator::shiftDrawings(std::int64_t count) { calculator_->shiftIndices(count); }

void BreakoutFinderIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

// Rows: bit 0 a breakout, bit 1 a breakdown (0: an empty list).
bool BreakoutFinderIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                           PlotHistory&, RowValues& out) {
  RollingBreakoutFinder& c = *calculator_;
  c.calculate(index, feed, isNewCandle);
  const Candle& candle = feed[index];
  out.use((c.isBreakout() ? 1U : 0U) | (c.isBreakdown() ? 2U : 0U));
  std::size_t next = 0;
  if (c.isBreakout()) out.setValue(next++, candle.low());
  if (c.isBreakdown()) out.setValue(next, candle.high());
  return true;
}

bool BreakoutFinderIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingBreakoutFinder& c = *calculator_;
  // Most candles mark nothing: long runs of the empty row between the signals.
  RowRuns<2> runs(rows);
  constexpr std::uint64_t kAbsent = PlotHistory::bitsOf(std::nullopt);
  for (auto index = static_cast<std::int64_t>(feed.length()) - 1; index >= 0; --index) {
    c.calculate(index, feed, true);
    std::array<std::uint64_t, 2> values{kAbsent, kAbsent};
    if (!c.isBreakout() && !c.isBreakdown()) {
      runs.add(0, values);
      continue;
    }
    const Candle& candle = feed[index];
    std::size_t next = 0;
    if (c.isBreakout()) values[next++] = PlotHistory::bitsOf(candle.low());
    if (c.isBreakdown()) values[next] = PlotHistory::bitsOf(candle.high());
    runs.add((c.isBreakout() ? 1U : 0U) | (c.isBreakdown() ? 2U : 0U), values);
  }
  runs.flush();
  return true;
}

PlotList BreakoutFinderIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  if ((row & 1U) != 0) {
    plots.emplace_back(PlotShape("Breakout Signal", std::nullopt, LabelShape::triangleUp, LabelPosition::belowBar,
                                 drawn_.breakoutColor, 6.0));
  }
  if ((row & 2U) != 0) {
    plots.emplace_back(PlotShape("Breakdown Signal", std::nullopt, LabelShape::triangleDown, LabelPosition::aboveBar,
                                 drawn_.breakdownColor, 6.0));
  }
  return plots;
}

}  // namespace zedevid
