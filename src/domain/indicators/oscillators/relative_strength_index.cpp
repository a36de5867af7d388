#include "domain/indicators/oscillators/relative_strength_index.h"

#include <algorithm>
#include <cmath>

#include "domain/core/text.h"
#include "domain/models/indicators/defaults/default_inputs.h"

namespace zedevid {

namespace {

constexpr SharedColor kBullish{0xFF4CAF50};
constexpr SharedColor kBearish{0xFFFF0000};
constexpr SharedColor kLabelText{0xFFFFFFFF};

// Positions of the plots in a candle's list.
constexpr std::size_t kBullishSlot = 2;
constexpr std::size_t kBullishLabelSlot = 3;
constexpr std::size_t kBearishSlot = 4;
constexpr std::size_t kBearishLabelSlot = 5;

HLineStyle levelStyle(PlotStyle style) {
  switch (style) {
    case PlotStyle::scatter: return HLineStyle::dashed;
    case PlotStyle::cross: return HLineStyle::dotted;
    case PlotStyle::line:
    case PlotStyle::histogram: return HLineStyle::solid;
  }
  return HLineStyle::solid;
}

std::int64_t levelWidth(double strokeWidth) { return static_cast<std::int64_t>(std::llround(strokeWidth)); }

std::int64_t wholeNumber(const InputValue& v, std::int64_t fallback) {
  const std::optional<double> n = inputValueNumber(v);
  return n && std::isfinite(*n) ? static_cast<std::int64_t>(*n) : fallback;
}

int lengthOf(std::int64_t n) { return static_cast<int>(std::clamp<std::int64_t>(n, 1, 1'000'000)); }

bool sameValue(const std::optional<double>& a, const std::optional<double>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

// Sets one mark of a stored list; true when the list changed. Only lines and shapes carry marks.
bool setMark(PlotList& list, std::size_t position, std::string_view title, const std::optional<double>& value) {
  std::size_t at = list.size();
  if (position < list.size() && list[position].title() == title) {
    at = position;
  } else {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].title() == title) {
        at = i;
        break;
      }
    }
  }
  if (at == list.size()) return false;
  Plot& plot = list[at];
  if (sameValue(plot.value(), value)) return false;
  if (const auto* line = plot.as<PlotLine>()) {
    PlotLineChanges changes;
    changes.value = value;
    plot = Plot(line->copyWith(changes));
    return true;
  }
  if (const auto* shape = plot.as<PlotShape>()) {
    plot = Plot(shape->copyWith(std::optional<std::optional<double>>(value)));
    return true;
  }
  return false;
}

}  // namespace

RelativeStrengthIndex::Calculators::Calculators(const Params& p)
    : rsi(lengthOf(p.rsiLength)),
      smoothing(lengthOf(p.smaLength), p.smoothType),
      pivots(PivotValueConfig{p.lookbackLeft, p.lookbackRight}) {}

RelativeStrengthIndex::RelativeStrengthIndex(std::int64_t id, const Params& params)
    : Indicator(IndicatorName::relativeStrengthIndex, IndicatorPosition::notOnTheChart, id, true),
      params_(params),
      calc_(std::make_shared<Calculators>(params)) {}

RelativeStrengthIndex::RelativeStrengthIndex(const RelativeStrengthIndex& other, bool deep)
    : Indicator(other),
      params_(other.params_),
      calc_(deep ? std::make_shared<Calculators>(*other.calc_) : other.calc_),
      segments_(other.segments_),
      newestSerial_(other.newestSerial_),
      oldestSerial_(other.oldestSerial_) {}

std::unique_ptr<RelativeStrengthIndex> RelativeStrengthIndex::make(std::int64_t id,
                                                                   const std::vector<InputIndicator>& inputs) {
  // The divergence switch decides the curves, and so the style inputs built with the inputs; it is
  // taken before them, so that this instance has the style inputs its copies will have.
  Params params;
  for (const InputIndicator& in : inputs) {
    if (in.title() != "calculateDivergence") continue;
    if (const auto* b = std::get_if<bool>(&in.value())) params.calculateDivergence = *b;
  }
  return Indicator::create<RelativeStrengthIndex>(inputs, id, params);
}

std::vector<InputIndicator> RelativeStrengthIndex::createDefaultInputs() {
  Params& p = params_;
  std::vector<InputIndicator> out;
  for (const InputIndicator& in : defaultInputsFor(IndicatorName::relativeStrengthIndex)) {
    const std::string& t = in.title();
    // Inputs that only store their value.
    const auto keepDouble = [this, &in](double Params::*field) {
      return in.copyWith(InputValue(params_.*field), [this, field](const InputValue& v) {
        if (const auto n = inputValueNumber(v)) params_.*field = *n;
      });
    };
    const auto keepBool = [this, &in](bool Params::*field) {
      return in.copyWith(InputValue(params_.*field), [this, field](const InputValue& v) {
        if (const auto* b = std::get_if<bool>(&v)) params_.*field = *b;
      });
    };
    const auto keepColor = [this, &in](SharedColor Params::*field) {
      return in.copyWith(InputValue(params_.*field), [this, field](const InputValue& v) {
        if (const auto* c = std::get_if<SharedColor>(&v)) params_.*field = *c;
      });
    };
    const auto keepStyle = [this, &in](PlotStyle Params::*field) {
      return in.copyWith(InputValue(params_.*field), [this, field](const InputValue& v) {
        if (const auto* s = std::get_if<PlotStyle>(&v)) params_.*field = *s;
      });
    };
    const auto keepInt = [this, &in](std::int64_t Params::*field) {
      return in.copyWith(InputValue(params_.*field),
                         [this, field](const InputValue& v) { params_.*field = wholeNumber(v, params_.*field); });
    };
    const auto lookback = [this, &in](std::int64_t Params::*field) {
      return in.copyWith(InputValue(params_.*field), [this, field](const InputValue& v) {
        params_.*field = wholeNumber(v, params_.*field);
        calc_->pivots.reconfigure(PivotValueConfig{params_.lookbackLeft, params_.lookbackRight});
      });
    };

    if (t == "isVisible") {
      out.push_back(in.copyWith(InputValue(isVisible()), [this](const InputValue& v) {
        if (const auto* b = std::get_if<bool>(&v)) setVisible(*b);
      }));
    } else if (t == "rsiLength") {
      out.push_back(in.copyWith(InputValue(p.rsiLength), [this](const InputValue& v) {
        params_.rsiLength = wholeNumber(v, params_.rsiLength);
        calc_->rsi.reconfigure(LengthConfig{lengthOf(params_.rsiLength)});
      }));
    } else if (t == "smaLength") {
      out.push_back(in.copyWith(InputValue(p.smaLength), [this](const InputValue& v) {
        params_.smaLength = wholeNumber(v, params_.smaLength);
        calc_->smoothing.reconfigure(lengthOf(params_.smaLength), params_.smoothType);
      }));
    } else if (t == "smoothType") {
      out.push_back(in.copyWith(InputValue(p.smoothType), [this](const InputValue& v) {
        if (const auto* s = std::get_if<SmoothType>(&v)) params_.smoothType = *s;
        calc_->smoothing.reconfigure(lengthOf(params_.smaLength), params_.smoothType);
      }));
    } else if (t == "candleSource") {
      out.push_back(in.copyWith(InputValue(p.candleSource), [this](const InputValue& v) {
        const auto* s = std::get_if<CandleSource>(&v);
        if (s == nullptr || *s == params_.candleSource) return;
        params_.candleSource = *s;
        calc_->rsi.clear();
        calc_->smoothing.clear();
        calc_->smoothingOpened = false;
      }));
    } else if (t == "calculateDivergence") {
      out.push_back(in.copyWith(InputValue(p.calculateDivergence), [this](const InputValue& v) {
        const auto* b = std::get_if<bool>(&v);
        if (b == nullptr) return;
        params_.calculateDivergence = *b;
        if (!*b) {
          segments_.clear();
          exposedStale_ = true;
        }
      }));
    } else if (t == "lookbackLeft") {
      out.push_back(lookback(&Params::lookbackLeft));
    } else if (t == "lookbackRight") {
      out.push_back(lookback(&Params::lookbackRight));
    } else if (t == "rangeLower") {
      out.push_back(keepInt(&Params::rangeLower));
    } else if (t == "rangeUpper") {
      out.push_back(keepInt(&Params::rangeUpper));
    } else if (t == "rsiStrokeWidth") {
      out.push_back(keepDouble(&Params::rsiStrokeWidth));
    } else if (t == "smaRsiStrokeWidth") {
      out.push_back(keepDouble(&Params::smaRsiStrokeWidth));
    } else if (t == "rsiUpperBandLevel") {
      out.push_back(keepDouble(&Params::rsiUpperBandLevel));
    } else if (t == "rsiMiddleBandLevel") {
      out.push_back(keepDouble(&Params::rsiMiddleBandLevel));
    } else if (t == "rsiLowerBandLevel") {
      out.push_back(keepDouble(&Params::rsiLowerBandLevel));
    } else if (t == "rsiUpperBandStrokeWidth") {
      out.push_back(keepDouble(&Params::rsiUpperBandStrokeWidth));
    } else if (t == "rsiMiddleBandStrokeWidth") {
      out.push_back(keepDouble(&Params::rsiMiddleBandStrokeWidth));
    } else if (t == "rsiLowerBandStrokeWidth") {
      out.push_back(keepDouble(&Params::rsiLowerBandStrokeWidth));
    } else if (t == "rsiColor") {
      out.push_back(keepColor(&Params::rsiColor));
    } else if (t == "smaRsiColor") {
      out.push_back(keepColor(&Params::smaRsiColor));
    } else if (t == "rsiUpperBandColor") {
      out.push_back(keepColor(&Params::rsiUpperBandColor));
    } else if (t == "rsiMiddleBandColor") {
      out.push_back(keepColor(&Params::rsiMiddleBandColor));
    } else if (t == "rsiLowerBandColor") {
      out.push_back(keepColor(&Params::rsiLowerBandColor));
    } else if (t == "rsiBgColor") {
      out.push_back(keepColor(&Params::rsiBgColor));
    } else if (t == "rsiObColor") {
      out.push_back(keepColor(&Params::rsiObColor));
    } else if (t == "rsiOsColor") {
      out.push_back(keepColor(&Params::rsiOsColor));
    } else if (t == "rsiIsVisible") {
      out.push_back(keepBool(&Params::rsiIsVisible));
    } else if (t == "smaRsiIsVisible") {
      out.push_back(keepBool(&Params::smaRsiIsVisible));
    } else if (t == "rsiUpperBandIsVisible") {
      out.push_back(keepBool(&Params::rsiUpperBandIsVisible));
    } else if (t == "rsiMiddleBandIsVisible") {
      out.push_back(keepBool(&Params::rsiMiddleBandIsVisible));
    } else if (t == "rsiLowerBandIsVisible") {
      out.push_back(keepBool(&Params::rsiLowerBandIsVisible));
    } else if (t == "rsiBgFillIsVisible") {
      out.push_back(keepBool(&Params::rsiBgFillIsVisible));
    } else if (t == "rsiObFillIsVisible") {
      out.push_back(keepBool(&Params::rsiObFillIsVisible));
    } else if (t == "rsiOsFillIsVisible") {
      out.push_back(keepBool(&Params::rsiOsFillIsVisible));
    } else if (t == "rsiUpperBandStyle") {
      out.push_back(keepStyle(&Params::rsiUpperBandStyle));
    } else if (t == "rsiMiddleBandStyle") {
      out.push_back(keepStyle(&Params::rsiMiddleBandStyle));
    } else if (t == "rsiLowerBandStyle") {
      out.push_back(keepStyle(&Params::rsiLowerBandStyle));
    } else {
      out.push_back(in);
    }
  }
  return out;
}

std::unique_ptr<Indicator> RelativeStrengthIndex::copyWith() const {
  // The shared calculators follow the current settings before the copy takes over.
  calc_->rsi.reconfigure(LengthConfig{lengthOf(params_.rsiLength)});
  calc_->smoothing.reconfigure(lengthOf(params_.smaLength), params_.smoothType);
  calc_->pivots.reconfigure(PivotValueConfig{params_.lookbackLeft, params_.lookbackRight});
  return finishCopy(std::unique_ptr<RelativeStrengthIndex>(new RelativeStrengthIndex(*this, false)));
}

std::unique_ptr<Indicator> RelativeStrengthIndex::deepClone() const {
  return finishDeepClone(std::unique_ptr<RelativeStrengthIndex>(new RelativeStrengthIndex(*this, true)));
}

std::vector<std::string> RelativeStrengthIndex::availableCurveNames() const {
  std::vector<std::string> out{"RSI", "SMA RSI"};
  if (params_.calculateDivergence) {
    out.insert(out.end(), {"Regular Bullish", "Regular Bullish Label", "Regular Bearish", "Regular Bearish Label"});
  }
  return out;
}

void RelativeStrengthIndex::resetState() {
  Indicator::resetState();
  segments_.clear();
  exposedStale_ = true;
  calc_->rsi.clear();
  calc_->smoothing.clear();
  calc_->smoothingOpened = false;
  calc_->pivots.clear();
  newestSerial_ = -1;
  oldestSerial_ = 0;
}

std::vector<HLine> RelativeStrengthIndex::hlines() const {
  const Params& p = params_;
  return {HLine(p.rsiUpperBandColor, "RSI Upper Band", p.rsiUpperBandLevel, p.rsiUpperBandIsVisible,
                levelStyle(p.rsiUpperBandStyle), levelWidth(p.rsiUpperBandStrokeWidth)),
          HLine(p.rsiMiddleBandColor, "RSI Middle Band", p.rsiMiddleBandLevel, p.rsiMiddleBandIsVisible,
                levelStyle(p.rsiMiddleBandStyle), levelWidth(p.rsiMiddleBandStrokeWidth)),
          HLine(p.rsiLowerBandColor, "RSI Lower Band", p.rsiLowerBandLevel, p.rsiLowerBandIsVisible,
                levelStyle(p.rsiLowerBandStyle), levelWidth(p.rsiLowerBandStrokeWidth))};
}

std::vector<Fill> RelativeStrengthIndex::fills() const {
  const Params& p = params_;
  return {Fill("RSI Upper Band", "RSI Lower Band", p.rsiBgColor, std::nullopt, std::nullopt, false,
               p.rsiBgFillIsVisible, "RSI Background Fill"),
          Fill("RSI", "RSI Upper Band", std::nullopt, p.rsiObColor, SharedColor(0x00000000), true,
               p.rsiObFillIsVisible, "Overbought Gradient Fill"),
          Fill("RSI", "RSI Lower Band", std::nullopt, SharedColor(0x00000000), p.rsiOsColor, true,
               p.rsiOsFillIsVisible, "Oversold Gradient Fill")};
}

std::span<const PlotSegment> RelativeStrengthIndex::customSegments() const {
  if (exposedStale_) {
    exposed_.clear();
    exposed_.reserve(segments_.size());
    for (const Segment& s : segments_) {
      PlotSegment plot = s.plot;
      plot.startIndex = s.startSerial - oldestSerial_;
      plot.endIndex = s.endSerial - oldestSerial_;
      exposed_.push_back(std::move(plot));
    }
    exposedStale_ = false;
  }
  return exposed_;
}

SharedColor RelativeStrengthIndex::getDefaultCurveColor(std::string_view curveName) const {
  const std::string lower = toLowerAscii(curveName);
  if (contains(lower, "bullish") || contains(lower, "green")) return kBullish;
  if (contains(lower, "bearish") || contains(lower, "red")) return kBearish;
  return Indicator::getDefaultCurveColor(curveName);
}

void RelativeStrengthIndex::overrideValueAt(std::int64_t index, const PlotValueOverrides& values) {
  Indicator::overrideValueAt(index, values);
  calc_->pivots.clear();
}

void RelativeStrengthIndex::shiftDrawings(std::int64_t count) {
  oldestSerial_ -= count;
  exposedStale_ = true;
}

std::int64_t RelativeStrengthIndex::lookbackConfirmationOffset() const {
  return params_.calculateDivergence ? params_.lookbackRight : 0;
}

// ---- Per candle ----

PlotList RelativeStrengthIndex::calculate(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                          PlotHistory& history) {
  Calculators& c = *calc_;
  if (isNewCandle) {
    ++newestSerial_;
    c.smoothingOpened = false;
  }
  // The feed may have dropped its oldest candles (a full ring) or gained older ones.
  const std::int64_t oldest = newestSerial_ - (static_cast<std::int64_t>(feed.length()) - 1 - index);
  if (oldest != oldestSerial_) {
    oldestSerial_ = oldest;
    exposedStale_ = true;
    // Segments that ended before the oldest candle are off the feed for good.
    const auto gone = std::find_if(segments_.begin(), segments_.end(),
                                   [oldest](const Segment& s) { return s.endSerial >= oldest; });
    segments_.erase(segments_.begin(), gone);
  }

  const Candle& candle = feed[index];
  c.rsi.add(ValueInput{isNewCandle, candle.getSourceValue(params_.candleSource)});
  const std::optional<double> rsi = c.rsi.currentValue();
  std::optional<double> sma;
  if (rsi) {
    sma = c.smoothing.addValue(!c.smoothingOpened, *rsi);
    c.smoothingOpened = true;
  } else if (c.smoothingOpened) {
    // The bar had an RSI in an earlier version: it becomes a gap of the average.
    c.smoothing.addValue(false, kNaN);
  }
  c.pivots.add(isNewCandle, candle.openTime().millisecondsSinceEpoch(), rsi.value_or(kNaN));

  const Params& p = params_;
  PlotList plots;
  plots.reserve(p.calculateDivergence ? 6 : 2);
  plots.emplace_back(PlotLine("RSI", rsi, p.rsiColor, p.rsiStrokeWidth, PlotStyle::line, p.rsiIsVisible));
  plots.emplace_back(PlotLine("SMA RSI", sma, p.smaRsiColor, p.smaRsiStrokeWidth, PlotStyle::line, p.smaRsiIsVisible));
  if (!p.calculateDivergence) return plots;

  if (!isNewCandle) {
    // The candidate is tested again: drop what its earlier version added.
    const std::int64_t candidateSerial = newestSerial_ - p.lookbackRight;
    const std::size_t before = segments_.size();
    std::erase_if(segments_, [candidateSerial](const Segment& s) { return s.endSerial >= candidateSerial; });
    if (segments_.size() != before) exposedStale_ = true;
  }
  if (rsi) testDivergence(index, isNewCandle, feed, history, *rsi);

  plots.emplace_back(PlotLine("Regular Bullish", std::nullopt, kBullish, 1.0, PlotStyle::line, false));
  PlotShape bullishLabel("Regular Bullish Label", std::nullopt, LabelShape::labelUp, LabelPosition::absolute, kBullish,
                         2.0, false);
  bullishLabel.text = SharedText("Bullish Div");
  bullishLabel.textColor = kLabelText;
  plots.emplace_back(std::move(bullishLabel));
  plots.emplace_back(PlotLine("Regular Bearish", std::nullopt, kBearish, 1.0, PlotStyle::line, false));
  PlotShape bearishLabel("Regular Bearish Label", std::nullopt, LabelShape::labelDown, LabelPosition::absolute,
                         kBearish, 2.0, false);
  bearishLabel.text = SharedText("Bearish Div");
  bearishLabel.textColor = kLabelText;
  plots.emplace_back(std::move(bearishLabel));
  return plots;
}

void RelativeStrengthIndex::testDivergence(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                           PlotHistory& history, double rsi) {
  const Params& p = params_;
  const std::int64_t candidate = index + p.lookbackRight;
  const auto length = static_cast<std::int64_t>(feed.length());
  if (candidate >= length) return;

  // The history holds the candles before this one (or this one's previous version), aligned with
  // the feed at the newest end.
  const std::int64_t shift = isNewCandle ? index + 1 : index;
  const auto stored = static_cast<std::int64_t>(history.length());
  const PlotHistory::CurveId rsiCurve = history.curveOf("RSI");
  const auto rsiAt = [&](std::int64_t i) -> std::optional<double> {
    if (i == index) return rsi;
    if (i < index) return std::nullopt;
    const std::int64_t slot = i - shift;
    if (slot < 0 || slot >= stored) return std::nullopt;
    return history.value(slot, rsiCurve);
  };

  RollingPivotPointValue& pivots = calc_->pivots;
  std::optional<double> bullish;
  std::optional<double> bearish;
  std::optional<std::int64_t> previous;
  if (pivots.isPivotLow(feed, rsiAt, candidate, index)) {
    const std::optional<double> h = rsiAt(candidate);
    previous = h ? pivots.findPreviousPivotLowIndex(feed, rsiAt, candidate, p.rangeLower, p.rangeUpper, index)
                 : std::nullopt;
    const std::optional<double> before = previous ? rsiAt(*previous) : std::nullopt;
    // Higher RSI low with a lower price low.
    if (before && *h > *before && feed[candidate].low() < feed[*previous].low()) {
      bullish = h;
      addSegment(true, feed, *previous, candidate, *before, *h, index);
    }
  } else if (pivots.isPivotHigh(feed, rsiAt, candidate, index)) {
    const std::optional<double> h = rsiAt(candidate);
    previous = h ? pivots.findPreviousPivotHighIndex(feed, rsiAt, candidate, p.rangeLower, p.rangeUpper, index)
                 : std::nullopt;
    const std::optional<double> before = previous ? rsiAt(*previous) : std::nullopt;
    // Lower RSI high with a higher price high.
    if (before && *h < *before && feed[candidate].high() > feed[*previous].high()) {
      bearish = h;
      addSegment(false, feed, *previous, candidate, *before, *h, index);
    }
  }

  // The candidate's marks, cleared and set in one copy of its stored list (none when nothing
  // changes). A candidate outside the history is skipped.
  const std::int64_t slot = candidate - shift;
  if (slot < 0 || slot >= stored) return;
  const auto markAt = [&](std::string_view title) { return history.value(slot, history.curveAt(slot, title)); };
  const bool unchanged = sameValue(markAt("Regular Bullish"), bullish) &&
                         sameValue(markAt("Regular Bullish Label"), bullish) &&
                         sameValue(markAt("Regular Bearish"), bearish) &&
                         sameValue(markAt("Regular Bearish Label"), bearish);
  if (unchanged) return;
  PlotList marked = history[slot];
  setMark(marked, kBullishSlot, "Regular Bullish", bullish);
  setMark(marked, kBullishLabelSlot, "Regular Bullish Label", bullish);
  setMark(marked, kBearishSlot, "Regular Bearish", bearish);
  setMark(marked, kBearishLabelSlot, "Regular Bearish Label", bearish);
  history.set(slot, std::move(marked));
}

void RelativeStrengthIndex::addSegment(bool bullish, const CandlesFeed& feed, std::int64_t fromIndex,
                                       std::int64_t toIndex, double fromRsi, double toRsi, std::int64_t index) {
  const SharedText title = bullish ? SharedText("Regular Bullish") : SharedText("Regular Bearish");
  const std::int64_t startSerial = newestSerial_ - (fromIndex - index);
  const std::int64_t endSerial = newestSerial_ - (toIndex - index);
  const DateTime& startTime = feed[fromIndex].openTime();
  const DateTime& endTime = feed[toIndex].openTime();
  // Segments are added in the order of their ends; a duplicate can only end at the same candle.
  for (auto it = segments_.rbegin(); it != segments_.rend() && it->endSerial >= endSerial; ++it) {
    if (!(it->plot.title == title)) continue;
    const bool sameTimes = it->plot.startTime == startTime && it->plot.endTime == endTime;
    const bool sameIndexes = it->startSerial == startSerial && it->endSerial == endSerial;
    if (sameTimes || sameIndexes) return;
  }
  Segment s;
  s.plot.title = title;
  s.plot.startPrice = fromRsi;
  s.plot.endPrice = toRsi;
  s.plot.startTime = startTime;
  s.plot.endTime = endTime;
  s.plot.color = bullish ? kBullish : kBearish;
  s.plot.width = 1.0;
  s.plot.labelAbove = true;
  s.startSerial = startSerial;
  s.endSerial = endSerial;
  segments_.push_back(std::move(s));
  exposedStale_ = true;
}

// ---- Queries ----

std::optional<double> RelativeStrengthIndex::getRSIValue(std::int64_t index) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0 || index >= static_cast<std::int64_t>(history->length())) return std::nullopt;
  return history->value(index, history->curveAt(index, "RSI"));
}

std::optional<double> RelativeStrengthIndex::getRSISMAValue(std::int64_t index) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0 || index >= static_cast<std::int64_t>(history->length())) return std::nullopt;
  return history->value(index, history->curveAt(index, "SMA RSI"));
}

bool RelativeStrengthIndex::rsiIsCrossedUpSMA(std::int64_t index) const {
  const auto r0 = getRSIValue(index);
  const auto s0 = getRSISMAValue(index);
  const auto r1 = getRSIValue(index + 1);
  const auto s1 = getRSISMAValue(index + 1);
  return r0 && s0 && r1 && s1 && *r0 > *s0 && *r1 < *s1;
}

bool RelativeStrengthIndex::rsiIsCrossedDownSMA(std::int64_t index) const {
  const auto r0 = getRSIValue(index);
  const auto s0 = getRSISMAValue(index);
  const auto r1 = getRSIValue(index + 1);
  const auto s1 = getRSISMAValue(index + 1);
  return r0 && s0 && r1 && s1 && *r0 < *s0 && *r1 > *s1;
}

std::optional<RsiWave> RelativeStrengthIndex::waveIndexesStartAndEnd(bool aboveSma, std::int64_t fromIndex,
                                                                     std::int64_t waveNumber) const {
  const auto& history = curvesDataByIndex();
  if (!history || waveNumber < 1) return std::nullopt;
  const auto length = static_cast<std::int64_t>(history->length());
  std::optional<std::int64_t> start;
  std::int64_t counted = 0;
  for (std::int64_t n = std::max<std::int64_t>(fromIndex, 0); n < length; ++n) {
    if (aboveSma ? rsiIsCrossedDownSMA(n) : rsiIsCrossedUpSMA(n)) {
      if (++counted == waveNumber) {
        start = n;
        break;
      }
    }
  }
  if (!start) return std::nullopt;
  std::int64_t end = *start;
  for (std::int64_t m = *start + 1; m < length; ++m) {
    if (aboveSma ? rsiIsCrossedUpSMA(m) : rsiIsCrossedDownSMA(m)) {
      end = m;
      break;
    }
  }
  return RsiWave{end, *start};
}

std::optional<RsiWaveExtreme> RelativeStrengthIndex::waveIndexAndMaxMinValue(std::int64_t startIndex,
                                                                             std::int64_t endIndex,
                                                                             bool isMax) const {
  const std::int64_t lo = std::min(startIndex, endIndex);
  const std::int64_t hi = std::max(startIndex, endIndex);
  std::optional<RsiWaveExtreme> best;
  for (std::int64_t i = lo; i <= hi; ++i) {
    const std::optional<double> v = getRSIValue(i);
    if (!v) continue;
    if (!best || (isMax ? *v > best->value : *v < best->value)) best = RsiWaveExtreme{i, *v};
  }
  return best;
}

bool RelativeStrengthIndex::regularDivergence(const CandlesFeed& feed, std::int64_t index, bool bullish) const {
  if (!(bullish ? rsiIsCrossedUpSMA(index) : rsiIsCrossedDownSMA(index))) return false;
  // Bearish: waves above the average and their peaks; bullish: waves below and their troughs.
  const bool aboveSma = !bullish;
  const std::optional<RsiWave> current = waveIndexesStartAndEnd(aboveSma, index, 1);
  if (!current) return false;
  const std::optional<RsiWave> previous = waveIndexesStartAndEnd(aboveSma, current->value, 2);
  if (!previous) return false;
  const auto e1 = waveIndexAndMaxMinValue(current->value, current->key, !bullish);
  const auto e2 = waveIndexAndMaxMinValue(previous->value, previous->key, !bullish);
  if (!e1 || !e2) return false;
  const auto length = static_cast<std::int64_t>(feed.length());
  if (e1->key >= length || e2->key >= length) return false;
  const double close1 = feed[e1->key].close();
  const double close2 = feed[e2->key].close();
  return bullish ? e1->value > e2->value && close1 < close2 : e1->value < e2->value && close1 > close2;
}

bool RelativeStrengthIndex::rsiIsBullishDivergence(const CandlesFeed& feed, std::int64_t index) const {
  return regularDivergence(feed, index, true);
}

bool RelativeStrengthIndex::rsiIsBearishDivergence(const CandlesFeed& feed, std::int64_t index) const {
  return regularDivergence(feed, index, false);
}

bool RelativeStrengthIndex::isProbablePivot(std::int64_t index, const CandlesFeed& feed, bool low) const {
  const std::optional<double> r = getRSIValue(index);
  if (!r) return false;
  const auto length = static_cast<std::int64_t>(feed.length());
  for (std::int64_t k = 1; k <= params_.lookbackLeft; ++k) {
    const std::int64_t j = index + k;
    if (j >= length) continue;
    const std::optional<double> v = getRSIValue(j);
    if (!v) return false;
    if (low ? *v <= *r : *v >= *r) return false;
  }
  return true;
}

bool RelativeStrengthIndex::isProbablePivotLow(std::int64_t index, const CandlesFeed& feed) const {
  return isProbablePivot(index, feed, true);
}

bool RelativeStrengthIndex::isProbablePivotHigh(std::int64_t index, const CandlesFeed& feed) const {
  return isProbablePivot(index, feed, false);
}

bool RelativeStrengthIndex::probableDivergence(const CandlesFeed& feed, std::int64_t index, bool bullish) const {
  if (!isProbablePivot(index, feed, bullish)) return false;
  const double r = *getRSIValue(index);
  const auto valueAt = [this](std::int64_t i) { return getRSIValue(i); };
  RollingPivotPointValue& pivots = calc_->pivots;
  const auto length = static_cast<std::int64_t>(feed.length());
  const std::int64_t last = index + params_.rangeUpper + 1;
  for (std::int64_t i = index + params_.rangeLower + 1; i <= last && i < length; ++i) {
    const bool pivot = bullish ? pivots.isPivotLow(feed, valueAt, i, index) : pivots.isPivotHigh(feed, valueAt, i, index);
    if (!pivot) continue;
    const std::optional<double> ri = getRSIValue(i);
    if (!ri) continue;
    if (bullish ? r > *ri && feed[index].low() < feed[i].low() : r < *ri && feed[index].high() > feed[i].high()) {
      return true;
    }
  }
  return false;
}

bool RelativeStrengthIndex::rsiIsProbableBullishDivergence(const CandlesFeed& feed, std::int64_t index) const {
  return probableDivergence(feed, index, true);
}

bool RelativeStrengthIndex::rsiIsProbableBearishDivergence(const CandlesFeed& feed, std::int64_t index) const {
  return probableDivergence(feed, index, false);
}

bool RelativeStrengthIndex::lastDivergenceIsBullish(const CandlesFeed& feed, std::int64_t index) const {
  const auto length = static_cast<std::int64_t>(feed.length());
  for (std::int64_t i = std::max<std::int64_t>(index, 0); i < length; ++i) {
    if (rsiIsBullishDivergence(feed, i)) return true;
    if (rsiIsBearishDivergence(feed, i)) return false;
  }
  return false;
}

bool RelativeStrengthIndex::lastDivergenceIsBearish(const CandlesFeed& feed, std::int64_t index) const {
  const auto length = static_cast<std::int64_t>(feed.length());
  for (std::int64_t i = std::max<std::int64_t>(index, 0); i < length; ++i) {
    if (rsiIsBearishDivergence(feed, i)) return true;
    if (rsiIsBullishDivergence(feed, i)) return false;
  }
  return false;
}

}  // namespace zedevid
