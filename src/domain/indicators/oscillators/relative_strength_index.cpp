#include "domain/indicators/oscillators/relative_strength_index.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "domain/core/text.h"
#include "domain/indicators/rolling/mean_deviation.h"
#include "domain/indicators/setting_checks.h"
#include "domain/models/indicators/defaults/default_inputs.h"

namespace zedevid {

namespace {

// Segments a calculation has looked at, for the tests that hold a live tick to the newest ones.
thread_local std::uint64_t segmentVisitCount = 0;
// Numbers of the segment lists read, shared by every instance so that no two lists share one.
std::atomic<std::uint64_t> nextSegmentsVersion{1};

constexpr SharedColor kBullish{0xFF4CAF50};
constexpr SharedColor kBearish{0xFFFF0000};
constexpr SharedColor kLabelText{0xFFFFFFFF};

// Positions of the plots in a candle's list.
constexpr std::size_t kBullishSlot = 2;
constexpr std::size_t kBullishLabelSlot = 3;
constexpr std::size_t kBearishSlot = 4;
constexpr std::size_t kBearishLabelSlot = 5;
// The mark curves, bullish then bearish, each line before its label.
constexpr std::array<std::string_view, 4> kMarkTitles{"Regular Bullish", "Regular Bullish Label", "Regular Bearish",
                                                      "Regular Bearish Label"};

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

std::int64_t relativeStrengthIndexWholeNumber(const InputValue& v, std::int64_t fallback) {
  const std::optional<double> n = inputValueNumber(v);
  return n && std::isfinite(*n) ? static_cast<std::int64_t>(*n) : fallback;
}

int lengthOf(std::int64_t n) { return static_cast<int>(std::clamp<std::int64_t>(n, 1, 1'000'000)); }

bool sameValue(const std::optional<double>& a, const std::optional<double>& b) {
  return a.has_value() == b.has_value() && (!a || *a == *b);
}

// `sameValue` of a stored value's bits and a value.
bool sameBits(std::uint64_t stored, const std::optional<double>& b) {
  if (PlotHistory::isAbsentBits(stored)) return !b;
  return b && std::bit_cast<double>(stored) == *b;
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

// The marks of a candidate, set in one copy of its stored list; straight into their curves where
// the list holds them as values.
// `curves`, where given, keeps the mark curves found for a pass whose candles all have one list
// and whose marks are all absent before they are written.
void writeMarks(PlotHistory& history, std::int64_t slot, const std::optional<double>& bullish,
                const std::optional<double>& bearish, std::array<PlotHistory::CurveId, 4>* curves = nullptr) {
  const std::array<std::pair<std::string_view, const std::optional<double>*>, 4> marks{{
      {kMarkTitles[0], &bullish},
      {kMarkTitles[1], &bullish},
      {kMarkTitles[2], &bearish},
      {kMarkTitles[3], &bearish},
  }};
  std::array<std::pair<PlotHistory::CurveId, std::uint64_t>, 4> values;
  std::size_t changed = 0;
  bool direct = true;
  const bool known = curves != nullptr && (*curves)[0] != PlotHistory::kNoCurve;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const PlotHistory::CurveId curve = known ? (*curves)[i] : history.curveAt(slot, marks[i].first);
    if (curves != nullptr) (*curves)[i] = curve;
    // Marks fall on a few candles in a hundred: cells, not columns the pass would fill with absent
    // values on every candle.
    if (!known) history.keepSparse(curve);
    direct = direct && curve != PlotHistory::kNoCurve;
    // A pass writes each candidate's marks once, onto absent ones: only the present ones change.
    if (curves != nullptr && !marks[i].second->has_value()) continue;
    values[changed++] = {curve, PlotHistory::bitsOf(*marks[i].second)};
  }
  if (direct && history.setValues(slot, std::span(values.data(), changed))) return;
  PlotList marked = history[slot];
  setMark(marked, kBullishSlot, "Regular Bullish", bullish);
  setMark(marked, kBullishLabelSlot, "Regular Bullish Label", bullish);
  setMark(marked, kBearishSlot, "Regular Bearish", bearish);
  setMark(marked, kBearishLabelSlot, "Regular Bearish Label", bearish);
  history.set(slot, std::move(marked));
}

// The history passes work out the RSI and its average a block of candles at a time and write the
// block's rows in one call.
constexpr std::size_t kPassBlock = 1024;

struct RsiBlock {
  std::array<std::uint64_t, kPassBlock> rsi;
  std::array<std::uint64_t, kPassBlock> sma;
  std::array<double, kPassBlock> value;
  // Every candle of the block has an RSI.
  bool all = true;
};

// The next `count` candles of a pass (from newest-first `index` on), as the per-candle calculation
// gives them: the RSI of each, then the average of those that have one; the pivot test's ring takes
// the candles from `ringFrom` on. `seen(j, candle)` reads what else the pass needs of each candle
// while it is at hand.
template <typename Reader, typename Seen>
void calculateBlock(RsiCalculators& c, Reader& candles, CandlesFeed::ReadAhead& ahead, CandleSource source,
                    std::int64_t index, std::size_t count, std::int64_t ringFrom, RsiBlock& out, const Seen& seen) {
  constexpr std::uint64_t absent = PlotHistory::bitsOf(std::nullopt);
  out.all = true;
  if (count == 0) return;
  bool all = true;
  const Candle* candle = nullptr;
  // The RSI's run reads each candle and hands back its reading before it reads the next.
  const auto read = [&](std::size_t j) {
    candle = &candles.next();
    seen(j, *candle);
    return source == CandleSource::close ? candle->close() : candle->getSourceValue(source);
  };
  const auto keep = [&](std::size_t j, RollingReading<double> r) {
    ahead.step();
    out.rsi[j] = r.present ? PlotHistory::bitsOf(r.value) : absent;
    out.value[j] = r.present ? r.value : kNaN;
    all = all && r.present;
    if (index - static_cast<std::int64_t>(j) <= ringFrom) [[unlikely]] {
      c.pivots.add(true, candle->openTime().millisecondsSinceEpoch(), out.value[j]);
    }
  };
  c.rsi.addNewBars(count, read, keep);
  out.all = all;
  if (all) {
    // Every candle feeds the average: one run of it.
    c.smoothing.addNewBarsOf(out.value.data(), count, [&out](std::size_t j, RollingReading<double> r) {
      out.sma[j] = r.present ? PlotHistory::bitsOf(r.value) : absent;
    });
  } else {
    for (std::size_t j = 0; j < count; ++j) {
      out.sma[j] = out.rsi[j] == absent ? absent : PlotHistory::bitsOf(c.smoothing.addValue(true, out.value[j]));
    }
  }
  c.smoothingOpened = out.rsi[count - 1] != absent;
}

}  // namespace

RsiCalculators::RsiCalculators(const RelativeStrengthIndexParams& p)
    : rsi(lengthOf(p.rsiLength)),
      smoothing(lengthOf(p.smaLength), p.smoothType),
      pivots(PivotValueConfig{p.lookbackLeft, p.lookbackRight}) {}

RelativeStrengthIndex::RelativeStrengthIndex(std::int64_t id, const Params& params)
    : IndicatorKind(IndicatorName::relativeStrengthIndex, IndicatorPosition::notOnTheChart, id, params,
                    std::make_shared<RsiCalculators>(params)) {}

RelativeStrengthIndex::RelativeStrengthIndex(const RelativeStrengthIndex& other)
    : IndicatorKind(other),
      segments_(other.segments_.begin() + static_cast<std::ptrdiff_t>(other.segmentsGone_), other.segments_.end()),
      newestSerial_(other.newestSerial_),
      oldestSerial_(other.oldestSerial_) {}

std::unique_ptr<RelativeStrengthIndex> RelativeStrengthIndex::make(std::int64_t id,
                                                                   const std::vector<InputIndicator>& inputs) {
  setting_checks::warnOutOfBounds(defaultInputs(), inputs, IndicatorName::relativeStrengthIndex);
  // The divergence switch decides the curves, and so the style inputs built with the inputs; it is
  // taken before them, so that this instance has the style inputs its copies will have.
  Params params;
  for (const InputIndicator& in : inputs) {
    if (in.title() != "calculateDivergence") continue;
    if (const auto* b = std::get_if<bool>(&in.value())) params.calculateDivergence = *b;
  }
  return Indicator::create<RelativeStrengthIndex>(inputs, id, params);
}

std::vector<InputIndicator> RelativeStrengthIndex::defaultInputs() {
  return defaultInputsFor(IndicatorName::relativeStrengthIndex);
}

const RelativeStrengthIndex::Bindings& RelativeStrengthIndex::inputBindings() {
  using P = Params;
  // Inputs that only store their value keep it when a value of another kind arrives.
  const auto keep = [](std::string title, auto P::*field) {
    using T = std::remove_cvref_t<decltype(std::declval<P&>().*field)>;
    return bindWith<T>(std::move(title), field, &valueOr<T>);
  };
  const auto keepInt = [](std::string title, std::int64_t P::*field) {
    return bindWith<std::int64_t>(std::move(title), field, &relativeStrengthIndexWholeNumber);
  };
  const After resmooth = [](RelativeStrengthIndex& k) {
    k.calculator_->smoothing.reconfigure(lengthOf(k.settings_.smaLength), k.settings_.smoothType);
  };
  const After repivot = [](RelativeStrengthIndex& k) {
    k.calculator_->pivots.reconfigure(PivotValueConfig{k.settings_.lookbackLeft, k.settings_.lookbackRight});
  };
  static const Bindings table{
      Binding{"isVisible", [](const RelativeStrengthIndex& k) { return InputValue(k.isVisible()); },
              [](RelativeStrengthIndex& k, const InputValue& v) {
                if (const auto* b = std::get_if<bool>(&v)) k.setVisible(*b);
              }},
      bindWith<std::int64_t>("rsiLength", &P::rsiLength, &relativeStrengthIndexWholeNumber,
                             [](RelativeStrengthIndex& k) {
                               k.calculator_->rsi.reconfigure(LengthConfig{lengthOf(k.settings_.rsiLength)});
                             }),
      bindWith<std::int64_t>("smaLength", &P::smaLength, &relativeStrengthIndexWholeNumber, resmooth),
      bindWith<SmoothType>("smoothType", &P::smoothType, &valueOr<SmoothType>, resmooth),
      // Prices of another source cannot be compared with the held ones.
      Binding{"candleSource", [](const RelativeStrengthIndex& k) { return InputValue(k.settings_.candleSource); },
              [](RelativeStrengthIndex& k, const InputValue& v) {
                const auto* s = std::get_if<CandleSource>(&v);
                if (s == nullptr || *s == k.settings_.candleSource) return;
                k.settings_.candleSource = *s;
                k.calculator_->rsi.clear();
                k.calculator_->smoothing.clear();
                k.calculator_->smoothingOpened = false;
              }},
      Binding{"calculateDivergence",
              [](const RelativeStrengthIndex& k) { return InputValue(k.settings_.calculateDivergence); },
              [](RelativeStrengthIndex& k, const InputValue& v) {
                const auto* b = std::get_if<bool>(&v);
                if (b == nullptr) return;
                k.settings_.calculateDivergence = *b;
                if (!*b) {
                  k.segments_.clear();
                  k.segmentsGone_ = 0;
                  k.exposedValid_ = 0;
                }
              }},
      bindWith<std::int64_t>("lookbackLeft", &P::lookbackLeft, &relativeStrengthIndexWholeNumber, repivot),
      bindWith<std::int64_t>("lookbackRight", &P::lookbackRight, &relativeStrengthIndexWholeNumber, repivot),
      keepInt("rangeLower", &P::rangeLower),
      keepInt("rangeUpper", &P::rangeUpper),
      keep("rsiStrokeWidth", &P::rsiStrokeWidth),
      keep("smaRsiStrokeWidth", &P::smaRsiStrokeWidth),
      keep("rsiUpperBandLevel", &P::rsiUpperBandLevel),
      keep("rsiMiddleBandLevel", &P::rsiMiddleBandLevel),
      keep("rsiLowerBandLevel", &P::rsiLowerBandLevel),
      keep("rsiUpperBandStrokeWidth", &P::rsiUpperBandStrokeWidth),
      keep("rsiMiddleBandStrokeWidth", &P::rsiMiddleBandStrokeWidth),
      keep("rsiLowerBandStrokeWidth", &P::rsiLowerBandStrokeWidth),
      keep("rsiColor", &P::rsiColor),
      keep("smaRsiColor", &P::smaRsiColor),
      keep("rsiUpperBandColor", &P::rsiUpperBandColor),
      keep("rsiMiddleBandColor", &P::rsiMiddleBandColor),
      keep("rsiLowerBandColor", &P::rsiLowerBandColor),
      keep("rsiBgColor", &P::rsiBgColor),
      keep("rsiObColor", &P::rsiObColor),
      keep("rsiOsColor", &P::rsiOsColor),
      keep("rsiIsVisible", &P::rsiIsVisible),
      keep("smaRsiIsVisible", &P::smaRsiIsVisible),
      keep("rsiUpperBandIsVisible", &P::rsiUpperBandIsVisible),
      keep("rsiMiddleBandIsVisible", &P::rsiMiddleBandIsVisible),
      keep("rsiLowerBandIsVisible", &P::rsiLowerBandIsVisible),
      keep("rsiBgFillIsVisible", &P::rsiBgFillIsVisible),
      keep("rsiObFillIsVisible", &P::rsiObFillIsVisible),
      keep("rsiOsFillIsVisible", &P::rsiOsFillIsVisible),
      keep("rsiUpperBandStyle", &P::rsiUpperBandStyle),
      keep("rsiMiddleBandStyle", &P::rsiMiddleBandStyle),
      keep("rsiLowerBandStyle", &P::rsiLowerBandStyle),
  };
  return table;
}

void RelativeStrengthIndex::prepareCopy() const {
  calculator_->rsi.reconfigure(LengthConfig{lengthOf(settings_.rsiLength)});
  calculator_->smoothing.reconfigure(lengthOf(settings_.smaLength), settings_.smoothType);
  calculator_->pivots.reconfigure(PivotValueConfig{settings_.lookbackLeft, settings_.lookbackRight});
}

std::vector<std::string> RelativeStrengthIndex::availableCurveNames() const {
  std::vector<std::string> out{"RSI", "SMA RSI"};
  if (settings_.calculateDivergence) {
    out.insert(out.end(), kMarkTitles.begin(), kMarkTitles.end());
  }
  return out;
}

void RelativeStrengthIndex::resetState() {
  Indicator::resetState();
  segments_.clear();
  segmentsGone_ = 0;
  exposedValid_ = 0;
  calculator_->rsi.clear();
  calculator_->smoothing.clear();
  calculator_->smoothingOpened = false;
  calculator_->pivots.clear();
  newestSerial_ = -1;
  oldestSerial_ = 0;
  previousPivot_ = PreviousPivot{};
  tickPivot_ = TickPivot{};
}

std::vector<HLine> RelativeStrengthIndex::hlines() const {
  const Params& p = settings_;
  return {HLine(p.rsiUpperBandColor, "RSI Upper Band", p.rsiUpperBandLevel, p.rsiUpperBandIsVisible,
                levelStyle(p.rsiUpperBandStyle), levelWidth(p.rsiUpperBandStrokeWidth)),
          HLine(p.rsiMiddleBandColor, "RSI Middle Band", p.rsiMiddleBandLevel, p.rsiMiddleBandIsVisible,
                levelStyle(p.rsiMiddleBandStyle), levelWidth(p.rsiMiddleBandStrokeWidth)),
          HLine(p.rsiLowerBandColor, "RSI Lower Band", p.rsiLowerBandLevel, p.rsiLowerBandIsVisible,
                levelStyle(p.rsiLowerBandStyle), levelWidth(p.rsiLowerBandStrokeWidth))};
}

std::vector<Fill> RelativeStrengthIndex::fills() const {
  const Params& p = settings_;
  return {Fill("RSI Upper Band", "RSI Lower Band", p.rsiBgColor, std::nullopt, std::nullopt, false,
               p.rsiBgFillIsVisible, "RSI Background Fill"),
          Fill("RSI", "RSI Upper Band", std::nullopt, p.rsiObColor, SharedColor(0x00000000), true,
               p.rsiObFillIsVisible, "Overbought Gradient Fill"),
          Fill("RSI", "RSI Lower Band", std::nullopt, SharedColor(0x00000000), p.rsiOsColor, true,
               p.rsiOsFillIsVisible, "Oversold Gradient Fill")};
}

std::span<const PlotSegment> RelativeStrengthIndex::customSegments() const {
  // Only the segments after the valid ones are built again: a live tick changes the newest few.
  const std::size_t live = liveSegments();
  if (exposedValid_ != live || exposed_.size() != live) {
    const std::size_t kept = std::min(exposedValid_, exposed_.size());
    exposed_.erase(exposed_.begin() + static_cast<std::ptrdiff_t>(kept), exposed_.end());
    previousVersion_ = exposedVersion_;
    keptFromPrevious_ = kept;
    exposedVersion_ = nextSegmentsVersion.fetch_add(1, std::memory_order_relaxed);
    exposed_.reserve(live);
    for (std::size_t i = exposed_.size(); i < live; ++i) {
      ++segmentVisitCount;
      const Segment& s = segments_[segmentsGone_ + i];
      PlotSegment plot;
      plot.title = s.bullish ? SharedText("Regular Bullish") : SharedText("Regular Bearish");
      plot.startPrice = s.startPrice;
      plot.endPrice = s.endPrice;
      plot.startTime = s.startTime;
      plot.endTime = s.endTime;
      plot.color = s.bullish ? kBullish : kBearish;
      plot.width = 1.0;
      plot.labelAbove = true;
      plot.startIndex = s.startSerial - oldestSerial_;
      plot.endIndex = s.endSerial - oldestSerial_;
      exposed_.push_back(std::move(plot));
    }
    exposedValid_ = live;
  }
  return exposed_;
}

Indicator::SegmentsRead RelativeStrengthIndex::customSegmentsSince(std::uint64_t version) const {
  const std::span<const PlotSegment> segments = customSegments();
  std::size_t kept = 0;
  if (version != 0 && version == exposedVersion_) {
    kept = segments.size();
  } else if (version != 0 && version == previousVersion_) {
    kept = keptFromPrevious_;
  }
  return {segments, kept, exposedVersion_};
}

SharedColor RelativeStrengthIndex::getDefaultCurveColor(std::string_view curveName) const {
  const std::string lower = toLowerAscii(curveName);
  if (contains(lower, "bullish") || contains(lower, "green")) return kBullish;
  if (contains(lower, "bearish") || contains(lower, "red")) return kBearish;
  return Indicator::getDefaultCurveColor(curveName);
}

void RelativeStrengthIndex::overrideValueAt(std::int64_t index, const PlotValueOverrides& values) {
  Indicator::overrideValueAt(index, values);
  calculator_->pivots.clear();
  previousPivot_ = PreviousPivot{};
  tickPivot_ = TickPivot{};
}

void RelativeStrengthIndex::shiftDrawings(std::int64_t count) {
  oldestSerial_ -= count;
  exposedValid_ = 0;
}

std::int64_t RelativeStrengthIndex::lookbackConfirmationOffset() const {
  return settings_.calculateDivergence ? settings_.lookbackRight : 0;
}

std::uint64_t RelativeStrengthIndex::segmentsVisited() { return segmentVisitCount; }

// ---- Per candle ----

bool RelativeStrengthIndex::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                         PlotHistory& history, RowValues& out) {
  RsiCalculators& c = *calculator_;
  if (isNewCandle) {
    ++newestSerial_;
    c.smoothingOpened = false;
  }
  // The feed may have dropped its oldest candles (a full ring) or gained older ones.
  const std::int64_t oldest = newestSerial_ - (static_cast<std::int64_t>(feed.length()) - 1 - index);
  if (oldest != oldestSerial_) {
    oldestSerial_ = oldest;
    exposedValid_ = 0;
    // Segments that ended before the oldest candle are off the feed for good.
    // Those in front are passed over and dropped together once they are as many as those kept: a
    // full feed drops a candle at every new one, and moving every segment each time grows with
    // the history.
    while (segmentsGone_ < segments_.size() && segments_[segmentsGone_].endSerial < oldest) ++segmentsGone_;
    if (segmentsGone_ >= 64 && segmentsGone_ * 2 >= segments_.size()) {
      segments_.erase(segments_.begin(), segments_.begin() + static_cast<std::ptrdiff_t>(segmentsGone_));
      segmentsGone_ = 0;
    }
  }

  const Candle& candle = feed[index];
  c.rsi.add(ValueInput{isNewCandle, candle.getSourceValue(settings_.candleSource)});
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

  const Params& p = settings_;
  out.set(p.calculateDivergence ? 1 : 0, {rsi, sma});
  if (!p.calculateDivergence) return true;

  if (!isNewCandle) {
    // The candidate is tested again: drop what its earlier version added.
    const std::int64_t candidateSerial = newestSerial_ - p.lookbackRight;
    // Segments are kept in the order of their ends: those of the candidate are the newest ones.
    auto kept = segments_.end();
    const auto live = segments_.begin() + static_cast<std::ptrdiff_t>(segmentsGone_);
    while (kept != live && std::prev(kept)->endSerial >= candidateSerial) {
      ++segmentVisitCount;
      --kept;
    }
    segments_.erase(kept, segments_.end());
    exposedValid_ = std::min(exposedValid_, liveSegments());
  }
  if (rsi) testDivergence(index, isNewCandle, feed, history, *rsi);
  return true;
}

bool RelativeStrengthIndex::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  if (settings_.calculateDivergence) return divergenceRowsPass(feed, rows);
  RsiCalculators& c = *calculator_;
  // The pass follows `resetState`, so the oldest candle keeps serial 0 throughout and no segment
  // exists to drop. Nothing asks for a pivot meanwhile, so the pivot test's caches stay empty and
  // its ring of the newest open times needs only the candles it ends with.
  const std::int64_t ringFrom = c.pivots.rightBars();
  const auto length = static_cast<std::int64_t>(feed.length());
  if (length == 0) return true;
  auto candles = feed.readFromOldest(length - 1);
  auto ahead = feed.readAhead(length - 1);
  RsiBlock block;
  for (std::int64_t index = length - 1; index >= 0;) {
    const auto count = static_cast<std::size_t>(std::min(index + 1, static_cast<std::int64_t>(kPassBlock)));
    calculateBlock(c, candles, ahead, settings_.candleSource, index, count, ringFrom, block, [](std::size_t, const Candle&) {});
    newestSerial_ += static_cast<std::int64_t>(count);
    const std::array<const std::uint64_t*, 2> cells{block.rsi.data(), block.sma.data()};
    rows.addRun(0, count, cells);
    index -= static_cast<std::int64_t>(count);
  }
  return true;
}

// The pass's newest candles by serial, in arrays that keep the `reach` candles before each block
// beside it (moved to the front when a block would not fit), so that a candidate's neighbours lie
// side by side; and the pivots of every candidate of the pass, a bit per serial.
struct RelativeStrengthIndex::PassPivots {
  PassPivots(std::size_t reachBack, std::size_t size, std::size_t serials)
      : reach(reachBack),
        base(-static_cast<std::int64_t>(reachBack)),
        rsiBits(size, PlotHistory::bitsOf(std::nullopt)),
        answers(size, 0),
        lowBits(serials / 64 + 2, 0),
        highBits(serials / 64 + 2, 0) {}

  std::size_t at(std::int64_t serial) const { return static_cast<std::size_t>(serial - base); }
  // Makes room for serials `first` .. `first + count - 1`, keeping the `reach` before them.
  void prepare(std::int64_t first, std::size_t count) {
    if (at(first) + count <= rsiBits.size()) return;
    const std::size_t from = at(first) - reach;
    const auto keep = [&](auto& column) {
      std::copy(column.begin() + static_cast<std::ptrdiff_t>(from),
                column.begin() + static_cast<std::ptrdiff_t>(from + reach), column.begin());
    };
    keep(rsiBits);
    keep(answers);
    base = first - static_cast<std::int64_t>(reach);
  }

  std::size_t reach;
  std::int64_t base;  // the serial at position 0
  // The RSI as the pass keeps it.
  std::vector<std::uint64_t> rsiBits;
  // For a range that starts at or after the candidate only: bits 1/2 low known/pivot, 4/8 high
  // known/pivot.
  std::vector<std::uint8_t> answers;
  // Bit s: the candidate of serial s is a pivot low (high). A test finds the newest pivot of a
  // range in a word or two.
  std::vector<std::uint64_t> lowBits;
  std::vector<std::uint64_t> highBits;
  // The newest serials so far whose RSI is absent, and NaN (-1 for none), so that a window with
  // either is found in one look.
  std::int64_t newestAbsent = -1;
  std::int64_t newestNaN = -1;
  // The marks a block's candles found, bullish ([0]) and bearish, written once the block's rows
  // are in: candidate and finder by serial, the RSI at the candidate.
  struct Mark {
    std::int64_t candidate;
    std::int64_t finder;
    double value;
  };
  std::array<std::vector<Mark>, 2> marks;
  // Room for one kind of them on their way into the history.
  std::vector<PlotHistory::BackValue> backValues;
  // The mark curves, found on the first mark: every candle of the pass has the same list.
  std::array<PlotHistory::CurveId, 4> markCurves{PlotHistory::kNoCurve, PlotHistory::kNoCurve, PlotHistory::kNoCurve,
                                                 PlotHistory::kNoCurve};
};

namespace {

// Sets `lower` where one of `count` values from `n` on is at or below `v`, `higher` where one is at
// or above it: the neighbours that stop `v` from being a pivot low or high. A NaN one stops neither
// (its comparisons are false), as in the per-candle test; two values at a time.
void rsiNeighbours(const std::uint64_t* n, std::int64_t count, double v, int& lower, int& higher) {
  std::int64_t k = 0;
#if defined(__SSE2__)
  const __m128d center = _mm_set1_pd(v);
  __m128d low = _mm_setzero_pd();
  __m128d high = _mm_setzero_pd();
  for (; k + 2 <= count; k += 2) {
    const __m128d x = _mm_castsi128_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(n + k)));
    low = _mm_or_pd(low, _mm_cmple_pd(x, center));
    high = _mm_or_pd(high, _mm_cmpge_pd(x, center));
  }
  lower |= _mm_movemask_pd(low);
  higher |= _mm_movemask_pd(high);
#endif
  for (; k < count; ++k) {
    const double x = std::bit_cast<double>(n[k]);
    lower |= static_cast<int>(x <= v);
    higher |= static_cast<int>(x >= v);
  }
}

#if defined(__x86_64__)
// minpd and maxpd of all eight lanes (a < b ? a : b and a > b ? a : b), in their masked forms: the
// plain ones start from an undefined vector that the compiler takes for an uninitialised one.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d wideMin(__m512d a, __m512d b) {
  return _mm512_mask_min_pd(a, 0xFF, a, b);
}
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d wideMax(__m512d a, __m512d b) {
  return _mm512_mask_max_pd(a, 0xFF, a, b);
}

// `anyNaN` eight at a time.
[[gnu::noinline, gnu::target("avx512f")]] bool wideAnyNaN(const double* v, std::size_t count) {
  __mmask8 nan = 0;
  std::size_t j = 0;
  for (; j + 8 <= count; j += 8) {
    const __m512d x = _mm512_loadu_pd(v + j);
    nan = static_cast<__mmask8>(nan | _mm512_cmp_pd_mask(x, x, _CMP_UNORD_Q));
  }
  bool tail = false;
  for (; j < count; ++j) tail = tail || std::isnan(v[j]);
  return nan != 0 || tail;
}
#endif

// Whether one of `count` values from `v` on is NaN; two at a time, or eight where the machine has
// the wide unit.
bool anyNaN(const double* v, std::size_t count) {
#if defined(__x86_64__)
  if (rolling_detail::wideVectors()) return wideAnyNaN(v, count);
#endif
  int nan = 0;
  std::size_t j = 0;
#if defined(__SSE2__)
  __m128d unordered = _mm_setzero_pd();
  for (; j + 2 <= count; j += 2) {
    const __m128d x = _mm_loadu_pd(v + j);
    unordered = _mm_or_pd(unordered, _mm_cmpunord_pd(x, x));
  }
  nan = _mm_movemask_pd(unordered);
#endif
  for (; j < count; ++j) nan |= static_cast<int>(std::isnan(v[j]));
  return nan != 0;
}

// A double held at `p`, which may be the bits of one.
double loadValue(const double* p) {
  double v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The least and greatest of runs of consecutive values without NaN: level l holds those of the 2^l
// values from each position on (level 0 is the values themselves), so that two entries of one
// level cover any run.
class RunExtremes {
 public:
  // Levels for runs of up to `longest` values, over the `n` values (as bits) from `values` on, which
  // stay where they are while the levels are read.
  void build(const std::uint64_t* values, std::size_t n, std::int64_t longest) {
    const auto levels = static_cast<std::size_t>(std::bit_width(static_cast<std::uint64_t>(std::max<std::int64_t>(longest, 1))));
    if (mins_.size() < levels) {
      mins_.resize(levels);
      maxs_.resize(levels);
      lows_.resize(levels);
      highs_.resize(levels);
    }
    // Read through loads that may alias the bits.
    lows_[0] = highs_[0] = reinterpret_cast<const double*>(values);
    for (std::size_t l = 1, step = 1; l < levels && 2 * step <= n; ++l, step *= 2) {
      const std::size_t m = n - 2 * step + 1;
      mins_[l].resize(m);
      maxs_[l].resize(m);
      const double* lo = lows_[l - 1];
      const double* hi = highs_[l - 1];
      double* toLo = mins_[l].data();
      double* toHi = maxs_[l].data();
      std::size_t i = 0;
#if defined(__SSE2__)
      for (; i + 2 <= m; i += 2) {
        _mm_storeu_pd(toLo + i, _mm_min_pd(_mm_loadu_pd(lo + i), _mm_loadu_pd(lo + i + step)));
        _mm_storeu_pd(toHi + i, _mm_max_pd(_mm_loadu_pd(hi + i), _mm_loadu_pd(hi + i + step)));
      }
#endif
      for (; i < m; ++i) {
        toLo[i] = std::min(loadValue(lo + i), loadValue(lo + i + step));
        toHi[i] = std::max(loadValue(hi + i), loadValue(hi + i + step));
      }
      lows_[l] = toLo;
      highs_[l] = toHi;
    }
  }
  // For `count` candidates, candidate j at position j + left with its older `left` values before it
  // and its newer `right` values after it: bit j of `below` (of `above`, words of 64 from bit 0) where
  // it is below (above) every one of them. Two candidates at a time.
  void pivots(std::size_t left, std::size_t right, std::size_t count, std::uint64_t* below,
              std::uint64_t* above) const {
    // A run of w values from position a is covered by entries a and a + w - 2^l of level l.
    struct Side {
      const double* lowA = nullptr;
      const double* lowB = nullptr;
      const double* highA = nullptr;
      const double* highB = nullptr;
    };
    const auto side = [this](std::size_t from, std::size_t w) {
      Side s;
      if (w == 0) return s;
      const auto l = static_cast<std::size_t>(std::bit_width(w)) - 1;
      const std::size_t shift = w - (std::size_t{1} << l);
      s.lowA = lows_[l] + from;
      s.lowB = s.lowA + shift;
      s.highA = highs_[l] + from;
      s.highB = s.highA + shift;
      return s;
    };
    const Side older = side(0, left);
    const Side newer = side(left + 1, right);
    const double* values = lows_[0] + left;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (std::size_t word = 0; word * 64 < count; ++word) {
      const std::size_t end = std::min(count, word * 64 + 64);
      std::uint64_t lowBits = 0;
      std::uint64_t highBits = 0;
      std::size_t j = word * 64;
#if defined(__SSE2__)
      if (older.lowA != nullptr && newer.lowA != nullptr) {
        // Both sides (the usual windows): no test in the loop.
        for (; j + 2 <= end; j += 2) {
          const __m128d low = _mm_min_pd(_mm_min_pd(_mm_loadu_pd(older.lowA + j), _mm_loadu_pd(older.lowB + j)),
                                         _mm_min_pd(_mm_loadu_pd(newer.lowA + j), _mm_loadu_pd(newer.lowB + j)));
          const __m128d high = _mm_max_pd(_mm_max_pd(_mm_loadu_pd(older.highA + j), _mm_loadu_pd(older.highB + j)),
                                          _mm_max_pd(_mm_loadu_pd(newer.highA + j), _mm_loadu_pd(newer.highB + j)));
          const __m128d v = _mm_loadu_pd(values + j);
          const auto shift = static_cast<unsigned>(j & 63);
          lowBits |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmplt_pd(v, low))) << shift;
          highBits |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmpgt_pd(v, high))) << shift;
        }
      }
#endif
      for (; j < end; ++j) {
        double low = kInf;
        double high = -kInf;
        if (older.lowA != nullptr) {
          low = std::min(loadValue(older.lowA + j), loadValue(older.lowB + j));
          high = std::max(loadValue(older.highA + j), loadValue(older.highB + j));
        }
        if (newer.lowA != nullptr) {
          low = std::min(low, std::min(loadValue(newer.lowA + j), loadValue(newer.lowB + j)));
          high = std::max(high, std::max(loadValue(newer.highA + j), loadValue(newer.highB + j)));
        }
        const double v = loadValue(values + j);
        const auto bit = std::uint64_t{1} << (j & 63);
        lowBits |= v < low ? bit : 0;
        highBits |= v > high ? bit : 0;
      }
      below[word] = lowBits;
      above[word] = highBits;
    }
  }

 private:
  std::vector<std::vector<double>> mins_;
  std::vector<std::vector<double>> maxs_;
  // Each level's least and greatest values; level 0 points at the values.
  std::vector<const double*> lows_;
  std::vector<const double*> highs_;
};

// The least and greatest of each run of `W` consecutive values (bits of doubles, none NaN) from
// positions 0 .. count - 1 of `values` on, two runs at a time.
// The extremes of the runs of `w` values from `i` to `count` one at a time, after the lanes.
inline void extremesOneByOne(const double* v, std::size_t i, std::size_t w, std::size_t count, double* lows,
                             double* highs) {
  for (; i < count; ++i) {
    double lo = loadValue(v + i);
    double hi = lo;
    for (std::size_t k = 1; k < w; ++k) {
      lo = std::min(lo, loadValue(v + i + k));
      hi = std::max(hi, loadValue(v + i + k));
    }
    lows[i] = lo;
    highs[i] = hi;
  }
}

template <std::size_t W>
void windowExtremes(const std::uint64_t* values, std::size_t count, double* lows, double* highs) {
  // Read through loads that may alias the bits.
  const auto* v = reinterpret_cast<const double*>(values);
  std::size_t i = 0;
#if defined(__SSE2__)
  for (; i + 2 <= count; i += 2) {
    __m128d lo = _mm_loadu_pd(v + i);
    __m128d hi = lo;
    for (std::size_t k = 1; k < W; ++k) {
      const __m128d x = _mm_loadu_pd(v + i + k);
      lo = _mm_min_pd(lo, x);
      hi = _mm_max_pd(hi, x);
    }
    _mm_storeu_pd(lows + i, lo);
    _mm_storeu_pd(highs + i, hi);
  }
#endif
  extremesOneByOne(v, i, W, count, lows, highs);
}

// Pivot tests of windows of up to eight values a side, which take the least and greatest of each
// side straight from the values: fewer passes over the block than the levels of `RunExtremes`.
class ShortWindowPivots {
 public:
  static constexpr std::int64_t kLongest = 8;
  static bool fits(std::int64_t left, std::int64_t right) {
    return left >= 1 && right >= 1 && left <= kLongest && right <= kLongest;
  }
  // As `RunExtremes::pivots` over the `count` + left + right values (bits) from `values` on; eight
  // values at a time where the machine has the wide unit.
  void pivots(const std::uint64_t* values, std::size_t left, std::size_t right, std::size_t count,
              std::uint64_t* below, std::uint64_t* above) {
#if defined(__x86_64__)
    if (rolling_detail::wideVectors()) {
      widePivots(values, left, right, count, below, above);
      return;
    }
#endif
    plainPivots(values, left, right, count, below, above);
  }

 private:
  // A block's candidates and the extremes of their older and newer sides.
  struct Sides {
    const double* values;
    const double* olderLow;
    const double* olderHigh;
    const double* newerLow;
    const double* newerHigh;
  };
  using Extremes = void (*)(const std::uint64_t* values, std::size_t w, std::size_t count, double* lows, double* highs);

  Sides sidesOf(const std::uint64_t* values, std::size_t left, std::size_t right, std::size_t count,
                Extremes extremesOf) {
    // Runs of the older side from position 0 on, of the newer side from left + 1 on: one set of
    // runs when both sides are as long.
    const std::size_t olderRuns = left == right ? count + left + 1 : count;
    olderLow_.resize(olderRuns);
    olderHigh_.resize(olderRuns);
    extremesOf(values, left, olderRuns, olderLow_.data(), olderHigh_.data());
    Sides sides{reinterpret_cast<const double*>(values + left), olderLow_.data(), olderHigh_.data(),
                olderLow_.data() + left + 1, olderHigh_.data() + left + 1};
    if (left != right) {
      newerLow_.resize(count);
      newerHigh_.resize(count);
      extremesOf(values + left + 1, right, count, newerLow_.data(), newerHigh_.data());
      sides.newerLow = newerLow_.data();
      sides.newerHigh = newerHigh_.data();
    }
    return sides;
  }

  // The candidates from `j` to `end` one at a time, after the lanes.
  [[gnu::always_inline]] static void tailBits(const Sides& s, std::size_t j, std::size_t end, std::uint64_t& lowBits,
                                              std::uint64_t& highBits) {
    for (; j < end; ++j) {
      const double x = loadValue(s.values + j);
      const auto bit = std::uint64_t{1} << (j & 63);
      lowBits |= x < std::min(s.olderLow[j], s.newerLow[j]) ? bit : 0;
      highBits |= x > std::max(s.olderHigh[j], s.newerHigh[j]) ? bit : 0;
    }
  }

  void plainPivots(const std::uint64_t* values, std::size_t left, std::size_t right, std::size_t count,
                   std::uint64_t* below, std::uint64_t* above) {
    const Sides s = sidesOf(values, left, right, count, &extremes);
    for (std::size_t word = 0; word * 64 < count; ++word) {
      const std::size_t end = std::min(count, word * 64 + 64);
      std::uint64_t lowBits = 0;
      std::uint64_t highBits = 0;
      std::size_t j = word * 64;
#if defined(__SSE2__)
      for (; j + 2 <= end; j += 2) {
        const __m128d low = _mm_min_pd(_mm_loadu_pd(s.olderLow + j), _mm_loadu_pd(s.newerLow + j));
        const __m128d high = _mm_max_pd(_mm_loadu_pd(s.olderHigh + j), _mm_loadu_pd(s.newerHigh + j));
        const __m128d x = _mm_loadu_pd(s.values + j);
        const auto shift = static_cast<unsigned>(j & 63);
        lowBits |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmplt_pd(x, low))) << shift;
        highBits |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmpgt_pd(x, high))) << shift;
      }
#endif
      tailBits(s, j, end, lowBits, highBits);
      below[word] = lowBits;
      above[word] = highBits;
    }
  }

#if defined(__x86_64__)
  // `plainPivots` eight candidates at a time: minimum and maximum take their operands in the same
  // order, so the bits are the same.
  [[gnu::noinline, gnu::target("avx512f")]] void widePivots(const std::uint64_t* values, std::size_t left,
                                                            std::size_t right, std::size_t count, std::uint64_t* below,
                                                            std::uint64_t* above) {
    const Sides s = sidesOf(values, left, right, count, &wideExtremes);
    for (std::size_t word = 0; word * 64 < count; ++word) {
      const std::size_t end = std::min(count, word * 64 + 64);
      std::uint64_t lowBits = 0;
      std::uint64_t highBits = 0;
      std::size_t j = word * 64;
      for (; j + 8 <= end; j += 8) {
        const __m512d low = wideMin(_mm512_loadu_pd(s.olderLow + j), _mm512_loadu_pd(s.newerLow + j));
        const __m512d high = wideMax(_mm512_loadu_pd(s.olderHigh + j), _mm512_loadu_pd(s.newerHigh + j));
        const __m512d x = _mm512_loadu_pd(s.values + j);
        const auto shift = static_cast<unsigned>(j & 63);
        lowBits |= static_cast<std::uint64_t>(_mm512_cmp_pd_mask(x, low, _CMP_LT_OQ)) << shift;
        highBits |= static_cast<std::uint64_t>(_mm512_cmp_pd_mask(x, high, _CMP_GT_OQ)) << shift;
      }
      tailBits(s, j, end, lowBits, highBits);
      below[word] = lowBits;
      above[word] = highBits;
    }
  }

  // `extremes` eight runs at a time.
  [[gnu::target("avx512f")]] static void wideExtremes(const std::uint64_t* values, std::size_t w, std::size_t count,
                                                      double* lows, double* highs) {
    const auto* v = reinterpret_cast<const double*>(values);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
      __m512d lo = _mm512_loadu_pd(v + i);
      __m512d hi = lo;
      for (std::size_t k = 1; k < w; ++k) {
        const __m512d x = _mm512_loadu_pd(v + i + k);
        lo = wideMin(lo, x);
        hi = wideMax(hi, x);
      }
      _mm512_storeu_pd(lows + i, lo);
      _mm512_storeu_pd(highs + i, hi);
    }
    extremesOneByOne(v, i, w, count, lows, highs);
  }
#endif

  static void extremes(const std::uint64_t* values, std::size_t w, std::size_t count, double* lows, double* highs) {
    switch (w) {
      case 1: windowExtremes<1>(values, count, lows, highs); break;
      case 2: windowExtremes<2>(values, count, lows, highs); break;
      case 3: windowExtremes<3>(values, count, lows, highs); break;
      case 4: windowExtremes<4>(values, count, lows, highs); break;
      case 5: windowExtremes<5>(values, count, lows, highs); break;
      case 6: windowExtremes<6>(values, count, lows, highs); break;
      case 7: windowExtremes<7>(values, count, lows, highs); break;
      default: windowExtremes<8>(values, count, lows, highs); break;
    }
  }

  std::vector<double> olderLow_;
  std::vector<double> olderHigh_;
  std::vector<double> newerLow_;
  std::vector<double> newerHigh_;
};

// Sets the bits of `chunk` in `words`, bit i for serial `first` + i; serials below 0 have none.
void setSerialBits(std::vector<std::uint64_t>& words, std::int64_t first, std::uint64_t chunk) {
  if (chunk == 0) return;
  if (first < 0) {
    if (first <= -64) return;
    chunk >>= -first;
    first = 0;
  }
  const auto word = static_cast<std::size_t>(first >> 6);
  const auto shift = static_cast<unsigned>(first & 63);
  words[word] |= chunk << shift;
  if (shift != 0) words[word + 1] |= chunk >> (64 - shift);
}

// The newest serial from `oldest` to `newer` (0 <= oldest <= newer) whose bit is set, or -1.
std::int64_t newestSetBit(const std::uint64_t* words, std::int64_t oldest, std::int64_t newer) {
  auto word = newer >> 6;
  std::uint64_t bits = words[word] & (~std::uint64_t{0} >> (63 - (newer & 63)));
  if (newer - oldest < 64 && word > 0) {
    // In this word or the one below: taken without a branch on which (pivots fall at random).
    const std::uint64_t below = words[word - 1];
    const std::int64_t inWord = word * 64 + 63 - std::countl_zero(bits);
    const std::int64_t inBelow = word * 64 - 1 - std::countl_zero(below);
    const std::int64_t serial = bits != 0 ? inWord : inBelow;
    return serial >= oldest ? serial : -1;
  }
  const std::int64_t oldestWord = oldest >> 6;
  while (bits == 0) {
    if (--word < oldestWord) return -1;
    bits = words[word];
  }
  const std::int64_t serial = word * 64 + 63 - std::countl_zero(bits);
  return serial >= oldest ? serial : -1;
}

// What the history pass with divergence detection reads and works out of a block of candles.
struct RsiPassBlock {
  // The RSI (NaN where it is absent) and its average.
  std::array<double, kPassBlock> value;
  std::array<std::uint64_t, kPassBlock> sma;
  // The RSI's averages, where the wide form works the RSI out after them.
  std::array<double, kPassBlock> gains;
  std::array<double, kPassBlock> losses;
  // Bit j: the candidate of candle j is a pivot low (high).
  std::array<std::uint64_t, kPassBlock / 64> lowPivots;
  std::array<std::uint64_t, kPassBlock / 64> highPivots;
};

// The next `count` candles of a pass, as the per-candle calculation gives them: the RSI of each
// into `bits` and `block.value`, then the average of those that have one. The RSI's run reads each
// candle before it works out the candle's RSI, so that the reads wait on memory beside its
// arithmetic, and asks for the candles `CandlesFeed::kReadAhead` on.
struct BlockRead {
  // Every candle of the block has an RSI.
  bool all;
  // A candle opens less than a millisecond after the one before it (`older`, the candle before the
  // block, where there is one).
  bool near;
};
// A simple average of the RSI stepped inside the RSI's run, while the bars it reads back are
// finite RSIs of the pass (`behind` of them are kept before `bits`): `ready` when the newest
// `period` before the block are.
struct SimpleBeside {
  SimpleBeside() = default;
  SimpleBeside(RsiCalculators& c, const std::uint64_t* bits, std::size_t behind) {
    RollingSMA* sma = c.smoothing.simpleAverage();
    if (sma == nullptr) return;
    RollingSum& sum = sma->sum();
    const std::size_t window = static_cast<std::size_t>(sma->period());
    if (window > behind) return;
    // The average took every RSI of the pass, so the newest `window` it took are these when all
    // are finite RSIs.
    for (std::size_t k = 1; k <= window; ++k) {
      if (!std::isfinite(std::bit_cast<double>(bits[-static_cast<std::ptrdiff_t>(k)])) ||
          bits[-static_cast<std::ptrdiff_t>(k)] == PlotHistory::bitsOf(std::nullopt)) {
        return;
      }
    }
    steps = RollingSum::Beside(sum);
    divisor = sma->divisor();
    ready = true;
  }
  RollingSum::Beside steps;
  double divisor = 1.0;
  bool ready = false;
};

// bits[k] = bitsOf(sum / divisor) for the sums held as bits, k < n: the average's divisions after
// its chain, eight at a time where the wide form runs (each lane divides as a scalar does).
#if defined(__x86_64__)
[[gnu::target("avx512f")]]
#endif
void divideSums(std::uint64_t* bits, std::size_t n, double divisor) {
  std::size_t k = 0;
#if defined(__x86_64__)
  const __m512d by = _mm512_set1_pd(divisor);
  for (; k + 8 <= n; k += 8) _mm512_storeu_pd(bits + k, _mm512_div_pd(_mm512_loadu_pd(bits + k), by));
#endif
  for (; k < n; ++k) bits[k] = PlotHistory::bitsOf(std::bit_cast<double>(bits[k]) / divisor);
}

// `kBeside`: a simple average steps inside the RSI's run. That takes more registers than the
// plain instruction set has (the state spills and the form is slower), so only the wide form does.
// `kClose`: the RSI of the closes, read inline; another source is read through a call, across which
// no value of the loop can stay in a vector register.
template <bool kBeside, bool kClose>
[[gnu::always_inline]] inline BlockRead calculateBlockAs(RsiCalculators& c,
                                                         CircularBuffer<Candle>::OldestFirstReader& reader,
                                                         std::size_t count, CandleSource source, const Candle* older,
                                                         std::uint64_t* bits, std::size_t behind, double* value,
                                                         std::uint64_t* sma) {
  constexpr std::uint64_t absent = PlotHistory::bitsOf(std::nullopt);
  // A copy in registers: the caller's reader lives in memory.
  auto candles = reader;
  std::int64_t previous = older != nullptr ? older->openTime().microsecondsSinceEpoch() : 0;
  bool near = false;
  bool all = true;
  SimpleBeside simple = kBeside ? SimpleBeside(c, bits, behind) : SimpleBeside();
  // The average steps inside the run up to the first bar without a finite RSI (bar j is stepped
  // while `stepped` is j); the bars from `stepped` on are left to its own run.
  std::size_t stepped = simple.ready ? 0 : count + 1;
  // The RSI k bars before bar j.
  const auto back = [bits](std::size_t j) {
    return [at = bits + j](std::size_t k) { return std::bit_cast<double>(at[-static_cast<std::ptrdiff_t>(k)]); };
  };
  c.rsi.addNewBars(
      count,
      [&](std::size_t j) {
        const Candle& candle = candles.next();
        // Both lines a candle may start in.
        CandlesFeed::readAheadOf(candle);
        CandlesFeed::readAheadOf(candle, 0, 64);
        const std::int64_t us = candle.openTime().microsecondsSinceEpoch();
        if ((us <= previous || static_cast<std::uint64_t>(us) - static_cast<std::uint64_t>(previous) < 1000) &&
            (j > 0 || older != nullptr)) [[unlikely]] {
          near = true;
        }
        previous = us;
        if constexpr (kClose) {
          return candle.close();
        } else {
          return candle.getSourceValue(source);
        }
      },
      [&](std::size_t j, RollingReading<double> r) {
        bits[j] = r.present ? PlotHistory::bitsOf(r.value) : absent;
        value[j] = r.present ? r.value : kNaN;
        all = all && r.present;
        if (kBeside && stepped == j && r.present && std::isfinite(r.value)) [[likely]] {
          // The sum for now: divided once the run is over.
          sma[j] = std::bit_cast<std::uint64_t>(simple.steps.step(r.value, back(j)));
          stepped = j + 1;
        }
      });
  reader = candles;
  if (!simple.ready) stepped = 0;
  if constexpr (kBeside) {
    if (stepped > 0) {
      divideSums(sma, stepped, simple.divisor);
      simple.steps.end(stepped, back(stepped - 1));
      c.smoothing.keptRun(value, stepped);
    }
  }
  if (all) {
    // Every candle feeds the average: one run of it (a simple one reads the leaving values from the
    // block instead of its ring).
    const auto keep = [sma, stepped](std::size_t j, RollingReading<double> r) {
      sma[stepped + j] = r.present ? PlotHistory::bitsOf(r.value) : absent;
    };
    if (RollingSMA* simpleAverage = c.smoothing.simpleAverage(); simpleAverage != nullptr && count > stepped) {
      simpleAverage->addNewBarsOf(value + stepped, count - stepped, keep);
      c.smoothing.keptRun(value + stepped, count - stepped);
    } else {
      c.smoothing.addNewBarsOf(value + stepped, count - stepped, keep);
    }
  } else {
    for (std::size_t j = stepped; j < count; ++j) {
      sma[j] = bits[j] == absent ? absent : PlotHistory::bitsOf(c.smoothing.addValue(true, value[j]));
    }
  }
  c.smoothingOpened = bits[count - 1] != absent;
  return BlockRead{all, near};
}

// Out of line: inlined into the pass, the loop would spill the RSI's state.
[[gnu::noinline]] BlockRead calculatePlainBlockOf(RsiCalculators& c, CircularBuffer<Candle>::OldestFirstReader& reader,
                                                  std::size_t count, CandleSource source, const Candle* older,
                                                  std::uint64_t* bits, std::size_t behind,
                                                  RsiPassBlock& block) {
  if (source == CandleSource::close) {
    return calculateBlockAs<false, true>(c, reader, count, source, older, bits, behind, block.value.data(),
                                         block.sma.data());
  }
  return calculateBlockAs<false, false>(c, reader, count, source, older, bits, behind, block.value.data(),
                                        block.sma.data());
}

#if defined(__x86_64__)
// The RSI of eight bars from their averages, as `RollingRsi::rsiOf` works it out lane by lane,
// into `bits` and `value`. In generic vectors, which the wide form's run takes as one register
// each: the run calls it from the RSI's loop, whose code is not compiled for the wide form itself.
[[gnu::always_inline]] inline void rsiOfEight(const double* gains, const double* losses, std::uint64_t* bits,
                                              double* value) {
  using Eight = double __attribute__((vector_size(64)));
  Eight g;
  Eight l;
  std::memcpy(&g, gains, sizeof g);
  std::memcpy(&l, losses, sizeof l);
  const Eight zero{};
  const Eight one = zero + 1.0;
  const Eight hundred = zero + 100.0;
  // The lanes with a zero average divide by zero or into zero; their RSI is the selection's.
  Eight r = hundred - hundred / (one + g / l);
  r = g == zero ? zero : r;
  r = l == zero ? hundred : r;
  std::memcpy(value, &r, sizeof r);
  std::memcpy(bits, &r, sizeof r);
}

// The closes of `count` candles in one run of storage from `k` on, while the RSI is past its seeds
// with finite values and the simple average steps beside it (`simple` ready): the RSI's divisions
// come eight bars at a time after its chain, and the average steps `kLag` bars behind the RSI, so
// that neither chain waits on a division. An eight is divided once the next eight are stored
// (read back at once, the averages would wait for their eight stores to land) and averaged
// `kLag` bars later. The bars from the first that is not such on are left; returns how many were
// done.
[[gnu::target("avx512f")]] std::size_t wideClosesRun(RsiCalculators& c, const Candle* k, std::size_t count,
                                                    std::int64_t previous, bool& near, std::uint64_t* bits,
                                                    double* value, std::uint64_t* sma, double* gains, double* losses,
                                                    SimpleBeside& simple) {
  constexpr std::size_t kLag = 24;
  const auto back = [bits](std::size_t j) {
    return [at = bits + j](std::size_t b) { return std::bit_cast<double>(at[-static_cast<std::ptrdiff_t>(b)]); };
  };
  // The sum for now: divided once the run is over. Its state in a local of its own, which the
  // stores into the columns cannot reach: kept in registers.
  RollingSum::Beside steps = simple.steps;
  const auto average = [&](std::size_t j) { sma[j] = std::bit_cast<std::uint64_t>(steps.step(value[j], back(j))); };
  bool closer = false;
  double stoppedAt = 0.0;
  const std::size_t done = c.rsi.addPlainBars(
      count,
      [&](std::size_t j) {
        const Candle& candle = k[j];
        // Both lines a candle may start in.
        CandlesFeed::readAheadOf(candle);
        CandlesFeed::readAheadOf(candle, 0, 64);
        const std::int64_t us = candle.openTime().microsecondsSinceEpoch();
        closer = closer | (us <= previous) |
                 (static_cast<std::uint64_t>(us) - static_cast<std::uint64_t>(previous) < 1000);
        previous = us;
        return candle.close();
      },
      [&](std::size_t j, double g, double l) {
        gains[j] = g;
        losses[j] = l;
        if ((j & 7) == 7 && j >= 15) rsiOfEight(gains + j - 15, losses + j - 15, bits + j - 15, value + j - 15);
        if (j >= kLag) average(j - kLag);
      },
      stoppedAt);
  // The eights not divided yet, the bars of an unfinished one, then the average's last steps.
  std::size_t divided = done >= 16 ? ((done - 16) / 8 + 1) * 8 : 0;
  for (; divided + 8 <= done; divided += 8) {
    rsiOfEight(gains + divided, losses + divided, bits + divided, value + divided);
  }
  for (std::size_t j = divided; j < done; ++j) {
    value[j] = RollingRsi::rsiOf(gains[j], losses[j]);
    bits[j] = PlotHistory::bitsOf(value[j]);
  }
  for (std::size_t j = done > kLag ? done - kLag : 0; j < done; ++j) average(j);
  if (done > 0) {
    divideSums(sma, done, simple.divisor);
    steps.end(done, back(done - 1));
    c.smoothing.keptRun(value, done);
  }
  near = near || closer;
  return done;
}

// The same with 32 vector registers: the average fits beside the RSI's state. Scalar operations
// round alike in both forms.
[[gnu::noinline, gnu::target("avx512f")]] BlockRead calculateWideBlockOf(
    RsiCalculators& c, CircularBuffer<Candle>::OldestFirstReader& reader, std::size_t count, CandleSource source,
    const Candle* older, std::uint64_t* bits, std::size_t behind, RsiPassBlock& block) {
  if (source != CandleSource::close) {
    return calculateBlockAs<true, false>(c, reader, count, source, older, bits, behind, block.value.data(),
                                         block.sma.data());
  }
  std::size_t done = 0;
  bool near = false;
  if (const Candle* k = reader.run(count); k != nullptr && c.rsi.pastSeeds()) {
    if (SimpleBeside simple(c, bits, behind); simple.ready) {
      // Before the oldest candle of the feed nothing is near.
      const std::int64_t previous =
          older != nullptr ? older->openTime().microsecondsSinceEpoch() : std::numeric_limits<std::int64_t>::min();
      done = wideClosesRun(c, k, count, previous, near, bits, block.value.data(), block.sma.data(),
                          block.gains.data(), block.losses.data(), simple);
      reader.skip(done);
      if (done == count) {
        c.smoothingOpened = true;
        return BlockRead{true, near};
      }
      if (done > 0) older = k + done - 1;
    }
  }
  const BlockRead rest = calculateBlockAs<true, true>(c, reader, count - done, source, older,
                                                      bits + done, behind + done, block.value.data() + done,
                                                      block.sma.data() + done);
  return BlockRead{rest.all, near || rest.near};
}
#endif

BlockRead calculateBlockOf(RsiCalculators& c, CircularBuffer<Candle>::OldestFirstReader& reader, std::size_t count,
                           CandleSource source, const Candle* older, std::uint64_t* bits,
                           std::size_t behind, RsiPassBlock& block) {
#if defined(__x86_64__)
  if (rolling_detail::wideVectors()) {
    return calculateWideBlockOf(c, reader, count, source, older, bits, behind, block);
  }
#endif
  return calculatePlainBlockOf(c, reader, count, source, older, bits, behind, block);
}

}  // namespace

bool RelativeStrengthIndex::divergenceRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RsiCalculators& c = *calculator_;
  const Params& p = settings_;
  const RollingPivotPointValue& pivots = c.pivots;
  // The pivot tests run without their caches, which key answers by open time: that gives the
  // cached answers only when no two candles share one. Windows the pivot test took differently
  // (negative counts) go candle by candle too.
  if (p.lookbackLeft != pivots.leftBars() || p.lookbackRight != pivots.rightBars()) return false;
  // The open times are checked as the candles are read; a pass that meets a repeated one gives up
  // and starts again candle by candle.
  const auto length = static_cast<std::int64_t>(feed.length());

  // The marks go back onto older candles as the per-candle calculation writes them: into the
  // history the pass fills (the empty one `initCurvesData` has just made), in the scope of the
  // candle that found them, so that replays read the same versions.
  if (!curvesDataByIndex() || !curvesDataByIndex()->isEmpty()) return false;
  PlotHistory& history = *curvesDataByIndex();
  constexpr std::uint64_t absent = PlotHistory::bitsOf(std::nullopt);
  // The tests reach back to the oldest neighbour of the oldest pivot the range asks about, from any
  // candle of the block worked out ahead of them.
  const auto upTo = [length](std::int64_t n) { return std::clamp<std::int64_t>(n, 0, length); };
  const std::int64_t left = pivots.leftBars();
  const std::int64_t right = pivots.rightBars();
  const auto reach = static_cast<std::size_t>(upTo(right) + upTo(left) + upTo(p.rangeUpper) + 2);
  if (length == 0) return true;
  PassPivots known(reach, 2 * reach + 4 * kPassBlock, static_cast<std::size_t>(length));
  auto candles = feed.readFromOldest(length - 1);
  RsiPassBlock block;
  RunExtremes extremes;
  ShortWindowPivots shortWindows;
  const bool memoized = p.rangeLower < 0;
  const bool canPivot = upTo(left) + upTo(right) < length;
  for (std::int64_t first = length - 1; first >= 0;) {
    const auto count = static_cast<std::size_t>(std::min(first + 1, static_cast<std::int64_t>(kPassBlock)));
    const std::int64_t firstSerial = newestSerial_ + 1;
    known.prepare(firstSerial, count);
    // The pivot bits of the next block's candidates, asked for a block ahead: the pass zeroed them
    // when it began, so they left the cache long ago, and the first write to a word waits on it.
    for (const std::vector<std::uint64_t>* words : {&known.lowBits, &known.highBits}) {
      const auto next = static_cast<std::size_t>(
          std::max<std::int64_t>(firstSerial + static_cast<std::int64_t>(kPassBlock) - right, 0) / 64);
      for (std::size_t w = next; w < std::min(words->size(), next + kPassBlock / 64 + 1); w += 8) {
        __builtin_prefetch(words->data() + w, 1);
      }
    }
    const std::size_t from = known.at(firstSerial);

    // The block's candles, their RSI and its average. Candles at least a millisecond apart open at
    // distinct milliseconds; closer ones are compared by millisecond.
    std::uint64_t* bits = known.rsiBits.data() + from;
    const BlockRead read = calculateBlockOf(c, candles, count, p.candleSource,
                                            first + 1 < length ? &feed[first + 1] : nullptr,
                                            bits, from, block);
    const bool all = read.all;
    if (read.near) {
      bool repeated = false;
      const std::int64_t oldest = first + 1 < length ? first + 1 : first;
      for (std::int64_t i = oldest; i > first - static_cast<std::int64_t>(count) + 1; --i) {
        repeated = repeated || openTimeKey(feed[i - 1]) <= openTimeKey(feed[i]);
      }
      if (repeated) {
        // The calculators have taken the block: with no row written yet, nothing else would reset them.
        if (history.isEmpty()) resetState();
        return false;
      }
    }
    // The pivot test's ring of the newest open times takes the candles from `right` on.
    for (auto j = static_cast<std::size_t>(std::clamp<std::int64_t>(first - right, 0, static_cast<std::int64_t>(count)));
         j < count; ++j) {
      c.pivots.add(true, openTimeKey(feed[first - static_cast<std::int64_t>(j)]), block.value[j]);
    }
    // The newest absent and NaN serials; a block where every candle has an RSI and none is NaN
    // (nearly all) has neither.
    const std::int64_t absentBefore = known.newestAbsent;
    const std::int64_t nanBefore = known.newestNaN;
    if (!all || anyNaN(block.value.data(), count)) {
      for (std::size_t j = 0; j < count; ++j) {
        const std::int64_t serial = firstSerial + static_cast<std::int64_t>(j);
        if (bits[j] == absent) {
          known.newestAbsent = serial;
        } else if (std::isnan(block.value[j])) {
          known.newestNaN = serial;
        }
      }
    }
    // Each candle is the candidate once, `right` candles later, oldest first. Both tests in one look
    // at the neighbours (as `isPivotUncached`: an equal or missing neighbour disqualifies, a NaN one
    // does not); the candidate has its newer side by now, so only its older side decides whether it
    // can be one. Without a NaN among them, a candidate beats its neighbours when it beats the least
    // (or the greatest) of each side, taken over the block's values from the oldest neighbour of its
    // first candidate on (the candidate of candle j has its older side from position j on).
    // A feed no longer than both sides together has no candidate with both.
    const std::int64_t oldestNeighbour = firstSerial - right - left;
    block.lowPivots.fill(0);
    block.highPivots.fill(0);
    if (canPivot) {
      const std::uint64_t* window = known.rsiBits.data() + known.at(oldestNeighbour);
      if (ShortWindowPivots::fits(left, right)) {
        shortWindows.pivots(window, static_cast<std::size_t>(left), static_cast<std::size_t>(right), count,
                            block.lowPivots.data(), block.highPivots.data());
      } else {
        extremes.build(window, count + static_cast<std::size_t>(left + right), std::max(left, right));
        extremes.pivots(static_cast<std::size_t>(left), static_cast<std::size_t>(right), count, block.lowPivots.data(),
                        block.highPivots.data());
      }
      if (oldestNeighbour < 0 || known.newestAbsent >= oldestNeighbour || known.newestNaN >= oldestNeighbour) {
        // Candidates without their older side in the feed, with a missing neighbour, or with a NaN
        // among them (as the per-candle test compares them).
        std::int64_t absentUpTo = absentBefore;
        std::int64_t nanUpTo = nanBefore;
        for (std::size_t j = 0; j < count; ++j) {
          const std::int64_t serial = firstSerial + static_cast<std::int64_t>(j);
          if (bits[j] == absent) {
            absentUpTo = serial;
          } else if (std::isnan(block.value[j])) {
            nanUpTo = serial;
          }
          const std::int64_t candidate = serial - right;
          int pivot = 0;
          if (candidate < left || absentUpTo >= candidate - left) {
            pivot = 0;
          } else if (nanUpTo >= candidate - left) {
            const std::uint64_t* ring = known.rsiBits.data();
            const std::size_t at = known.at(candidate);
            const double v = std::bit_cast<double>(ring[at]);
            int lower = 0;
            int higher = 0;
            rsiNeighbours(ring + at - static_cast<std::size_t>(left), left, v, lower, higher);
            rsiNeighbours(ring + at + 1, right, v, lower, higher);
            pivot = (lower == 0 ? 1 : 0) | (higher == 0 ? 2 : 0);
          } else {
            continue;
          }
          const std::uint64_t bit = std::uint64_t{1} << (j & 63);
          block.lowPivots[j / 64] = (block.lowPivots[j / 64] & ~bit) | ((pivot & 1) != 0 ? bit : 0);
          block.highPivots[j / 64] = (block.highPivots[j / 64] & ~bit) | ((pivot & 2) != 0 ? bit : 0);
        }
      }
    }
    // The pivots by the candidate's serial. An answer does not depend on when it is asked (the
    // values stay), so asking early changes none.
    for (std::size_t w = 0; w * 64 < count; ++w) {
      const std::int64_t candidate = firstSerial + static_cast<std::int64_t>(w * 64) - right;
      setSerialBits(known.lowBits, candidate, block.lowPivots[w]);
      setSerialBits(known.highBits, candidate, block.highPivots[w]);
    }
    // Candle j has a candidate once `right` candles are older than it.
    const std::size_t firstTested =
        static_cast<std::size_t>(std::clamp<std::int64_t>(right - firstSerial, 0, static_cast<std::int64_t>(count)));
    if (memoized) {
      // Such a range asks about newer candles too, whose answers are kept by serial: candle by candle.
      for (std::size_t j = firstTested; j < count; ++j) {
        const std::int64_t serial = firstSerial + static_cast<std::int64_t>(j);
        const std::int64_t candidate = serial - right;
        const std::size_t at = known.at(candidate);
        const bool low = ((block.lowPivots[j / 64] >> (j & 63)) & 1) != 0;
        const bool high = ((block.highPivots[j / 64] >> (j & 63)) & 1) != 0;
        known.answers[from + j] = 0;
        known.answers[at] = static_cast<std::uint8_t>(1 | 4 | (low ? 2 : 0) | (high ? 8 : 0));
        if ((!low && !high) || bits[j] == absent) continue;
        // The pass follows `resetState`: the oldest candle has serial 0 and no segment is dropped.
        newestSerial_ = serial;
        divergenceInPass(feed, first - static_cast<std::int64_t>(j), serial, known, low);
      }
    } else {
      // The range ends before the candidate: only the pivots are tested, each against the newest
      // pivot of its kind in its range, found in the bits of older candidates. Positions by serial
      // from `base` on.
      const std::int64_t base = known.base;
      const std::uint64_t* ring = known.rsiBits.data();
      // The candle of serial s: a pivot's low and high are read from the feed (a previous pivot is
      // at most the range back, still in the cache), rather than kept for every candle.
      const std::int64_t indexOfSerial = first + firstSerial;
      const auto candleOf = [&feed, indexOfSerial](std::int64_t serial) -> const Candle& {
        return feed[indexOfSerial - serial];
      };
      const std::uint64_t* lowBits = known.lowBits.data();
      const std::uint64_t* highBits = known.highBits.data();
      const std::int64_t rangeLower = p.rangeLower;
      const std::int64_t rangeUpper = p.rangeUpper;
      for (std::size_t w = firstTested / 64; w * 64 < count; ++w) {
        std::uint64_t any = block.lowPivots[w] | block.highPivots[w];
        if (w == firstTested / 64) any &= ~std::uint64_t{0} << (firstTested & 63);
        for (; any != 0; any &= any - 1) {
          const std::size_t j = w * 64 + static_cast<std::size_t>(std::countr_zero(any));
          if (bits[j] == absent) continue;
          const bool isLow = ((block.lowPivots[w] >> (j & 63)) & 1) != 0;
          const std::int64_t serial = firstSerial + static_cast<std::int64_t>(j);
          const std::int64_t candidate = serial - right;
          // The newest pivot among candidate - rangeUpper - 1 .. candidate - rangeLower - 1.
          const std::int64_t newer = candidate - rangeLower - 1;
          const std::int64_t oldest = std::max<std::int64_t>(candidate - rangeUpper - 1, 0);
          if (newer < oldest) continue;
          const std::uint64_t* kindBits = isLow ? lowBits : highBits;
          const std::int64_t previous = newestSetBit(kindBits, oldest, newer);
          if (previous < 0) continue;
          const auto at = static_cast<std::size_t>(candidate - base);
          const auto before = static_cast<std::size_t>(previous - base);
          if (ring[before] == absent) continue;
          const double was = std::bit_cast<double>(ring[before]);
          // The candidate's RSI is there (it is a pivot).
          const double h = std::bit_cast<double>(ring[at]);
          // A higher RSI low with a lower price low, or a lower RSI high with a higher price high;
          // both worked out, without a branch on which (pivots of either kind come at random).
          const Candle& now = candleOf(candidate);
          const Candle& then = candleOf(previous);
          const int lowFound = static_cast<int>(h > was) & static_cast<int>(now.low() < then.low());
          const int highFound = static_cast<int>(h < was) & static_cast<int>(now.high() > then.high());
          if ((isLow ? lowFound : highFound) == 0) [[likely]] continue;
          newestSerial_ = serial;
          divergenceFound(feed, first - static_cast<std::int64_t>(j), serial, previous, was, h, isLow, known);
        }
      }
    }
    newestSerial_ = firstSerial + static_cast<std::int64_t>(count) - 1;
    // The block's rows in one run, then its marks, while those candles are still in the cache.
    const std::array<const std::uint64_t*, 6> cells{bits, block.sma.data(), nullptr, nullptr, nullptr, nullptr};
    rows.addRun(1, count, cells);
    writePassMarks(history, known, firstSerial + static_cast<std::int64_t>(count) - 1);
    first -= static_cast<std::int64_t>(count);
  }
  return true;
}

void RelativeStrengthIndex::writePassMarks(PlotHistory& history, PassPivots& known, std::int64_t newest) {
  if (known.marks[0].empty() && known.marks[1].empty()) return;
  // The mark curves of the first candle marked: every candle of the pass has the same list.
  if (known.markCurves[0] == PlotHistory::kNoCurve) {
    const std::int64_t first = (known.marks[0].empty() ? known.marks[1] : known.marks[0]).front().candidate;
    for (std::size_t i = 0; i < kMarkTitles.size(); ++i) {
      known.markCurves[i] = history.curveAt(newest - first, kMarkTitles[i]);
      // Marks fall on a few candles in a hundred: cells, not columns the pass would fill with
      // absent values on every candle.
      history.keepSparse(known.markCurves[i]);
    }
  }
  const bool found = std::none_of(known.markCurves.begin(), known.markCurves.end(),
                                  [](PlotHistory::CurveId c) { return c == PlotHistory::kNoCurve; });
  // Each kind's marks into its two curves in one call each; where the history cannot take them so,
  // each mark in the scope of the candle that found it, in the order they were found.
  for (std::size_t kind = 0; kind < 2; ++kind) {
    const std::vector<PassPivots::Mark>& marks = known.marks[kind];
    if (marks.empty()) continue;
    std::vector<PlotHistory::BackValue>& values = known.backValues;
    values.resize(marks.size());
    for (std::size_t k = 0; k < marks.size(); ++k) {
      values[k] = {newest - marks[k].candidate, newest - marks[k].finder, PlotHistory::bitsOf(marks[k].value)};
    }
    if (found && history.setBackValues(known.markCurves[2 * kind], values) &&
        history.setBackValues(known.markCurves[2 * kind + 1], values)) {
      continue;
    }
    for (const PassPivots::Mark& m : marks) {
      const PlotHistory::WriteScope scope(history, PlotHistory::HeldCandle{newest - m.finder});
      const std::optional<double> mark = m.value;
      writeMarks(history, newest - m.candidate, kind == 0 ? mark : std::nullopt, kind == 0 ? std::nullopt : mark,
                 &known.markCurves);
    }
  }
  known.marks[0].clear();
  known.marks[1].clear();
}

void RelativeStrengthIndex::divergenceInPass(const CandlesFeed& feed, std::int64_t index, std::int64_t stored,
                                             PassPivots& known, bool isLow) {
  const Params& p = settings_;
  const std::int64_t candidateSerial = stored - p.lookbackRight;
  const std::int64_t candidate = index + p.lookbackRight;
  const RollingPivotPointValue& pivots = calculator_->pivots;
  const auto length = static_cast<std::int64_t>(feed.length());
  const std::uint64_t* ring = known.rsiBits.data();
  // As the per-candle test: candle i (newest first) read as of this candle.
  const auto rsiAt = [&](std::int64_t i) -> std::optional<double> {
    if (i < index) return std::nullopt;
    const std::int64_t s = stored - (i - index);
    if (s < 0) return std::nullopt;
    return PlotHistory::valueOfBits(ring[known.at(s)]);
  };
  // A candle older than the newest `rightBars` has the same answer whenever it is asked again in
  // the pass (its values stay): each answer is kept by serial, as the caches keep it by open time.
  const auto pivotAt = [&](std::int64_t i, bool high) {
    const std::uint8_t asked = high ? 4 : 1;
    const std::uint8_t yes = high ? 8 : 2;
    if (i - pivots.rightBars() < index || i < 0 || i >= length) {
      return high ? pivots.isPivotUncached<true>(feed, rsiAt, i, index)
                  : pivots.isPivotUncached<false>(feed, rsiAt, i, index);
    }
    std::uint8_t& memo = known.answers[known.at(stored - (i - index))];
    if ((memo & asked) == 0) {
      const bool pivot = high ? pivots.isPivotUncached<true>(feed, rsiAt, i, index)
                              : pivots.isPivotUncached<false>(feed, rsiAt, i, index);
      memo = static_cast<std::uint8_t>(memo | asked | (pivot ? yes : 0));
    }
    return (memo & yes) != 0;
  };
  // The newest pivot among candidate + rangeLower + 1 .. candidate + rangeUpper + 1 (in the feed),
  // as a serial, or -1, for a range that starts behind the candidate.
  const bool high = !isLow;
  std::int64_t previous = -1;
  for (std::int64_t i = candidate + p.rangeLower + 1; i <= candidate + p.rangeUpper + 1 && i < length; ++i) {
    if (pivotAt(i, high)) {
      previous = stored - (i - index);
      break;
    }
  }
  // A newer candle's RSI is read as of this candle: none.
  if (previous < 0 || previous > stored) return;
  const std::optional<double> before = PlotHistory::valueOfBits(ring[known.at(previous)]);
  if (!before) return;
  // The candidate's RSI is there (it is a pivot).
  const double h = std::bit_cast<double>(ring[known.at(candidateSerial)]);
  if (isLow) {
    // Higher RSI low with a lower price low.
    if (!(h > *before && feed[candidate].low() < feed[index + (stored - previous)].low())) return;
  } else {
    // Lower RSI high with a higher price high.
    if (!(h < *before && feed[candidate].high() > feed[index + (stored - previous)].high())) return;
  }
  divergenceFound(feed, index, stored, previous, *before, h, isLow, known);
}

void RelativeStrengthIndex::divergenceFound(const CandlesFeed& feed, std::int64_t index, std::int64_t stored,
                                            std::int64_t previous, double before, double h, bool isLow,
                                            PassPivots& known) {
  const std::int64_t candidate = index + settings_.lookbackRight;
  addSegment(isLow, feed, index + (stored - previous), candidate, before, h, index);
  // Every candidate is tested once in a pass, so its stored marks are all absent yet. One that the
  // history does not hold yet when it is found (no newer candle to test it on) takes none.
  const std::int64_t slot = candidate - (index + 1);
  if (slot < 0 || slot >= stored) return;
  known.marks[isLow ? 0 : 1].push_back(PassPivots::Mark{stored - settings_.lookbackRight, stored, h});
}

PlotList RelativeStrengthIndex::rowPlots(std::uint32_t row) const {
  const Params& p = settings_;
  PlotList plots;
  plots.reserve(row == 1 ? 6 : 2);
  plots.emplace_back(PlotLine("RSI", std::nullopt, p.rsiColor, p.rsiStrokeWidth, PlotStyle::line, p.rsiIsVisible));
  plots.emplace_back(
      PlotLine("SMA RSI", std::nullopt, p.smaRsiColor, p.smaRsiStrokeWidth, PlotStyle::line, p.smaRsiIsVisible));
  if (row != 1) return plots;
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
  const Params& p = settings_;
  const std::int64_t candidate = index + p.lookbackRight;
  const auto length = static_cast<std::int64_t>(feed.length());
  if (candidate >= length) return;

  // The history holds the candles before this one (or this one's previous version), aligned with
  // the feed at the newest end.
  const std::int64_t shift = isNewCandle ? index + 1 : index;
  const auto stored = static_cast<std::int64_t>(history.length());
  const CurveIds& ids = curveIdsOf(history);
  const PlotHistory::CurveId rsiCurve = ids.rsi;
  constexpr std::uint64_t absentBits = PlotHistory::bitsOf(std::nullopt);
  const auto rsiAt = [&](std::int64_t i) -> std::optional<double> {
    if (i == index) return rsi;
    if (i < index) return std::nullopt;
    const std::int64_t slot = i - shift;
    if (slot < 0 || slot >= stored) return std::nullopt;
    const std::uint64_t bits = history.valueBits(slot, rsiCurve);
    if (PlotHistory::isAbsentBits(bits)) return std::nullopt;
    return std::bit_cast<double>(bits);
  };

  RollingPivotPointValue& pivots = calculator_->pivots;
  // A search whose candles (and their neighbours) are all older than this one gives a tick the
  // answer its candle's first version found.
  const bool searchIsOlder = p.rangeLower >= 0 && pivots.rightBars() <= p.lookbackRight + p.rangeLower;
  const auto previousPivot = [&](bool low) -> std::optional<std::int64_t> {
    PreviousPivot& memo = previousPivot_;
    if (!isNewCandle && searchIsOlder && memo.valid && memo.low == low && memo.newestSerial == newestSerial_ &&
        memo.oldestSerial == oldestSerial_) {
      return memo.distance ? std::optional<std::int64_t>(candidate + *memo.distance) : std::nullopt;
    }
    const std::optional<std::int64_t> found =
        low ? pivots.findPreviousPivotLowIndex(feed, rsiAt, candidate, p.rangeLower, p.rangeUpper, index)
            : pivots.findPreviousPivotHighIndex(feed, rsiAt, candidate, p.rangeLower, p.rangeUpper, index);
    memo = PreviousPivot{true, low, newestSerial_, oldestSerial_,
                         found ? std::optional<std::int64_t>(*found - candidate) : std::nullopt};
    return found;
  };
  // A tick moves only the newest RSI, the candidate's newest neighbour: what the candidate's other
  // neighbours decide was found by the candle's first tick, and each tick compares one value.
  TickPivot& tick = tickPivot_;
  const bool tickKnown = tick.valid && tick.newestSerial == newestSerial_ && tick.oldestSerial == oldestSerial_;
  // Found on a candle's first tick, not on the candle: a new candle that takes no tick pays nothing.
  if (isNewCandle) {
    tick = TickPivot{};
  } else if (!tickKnown) {
    tick = TickPivot{};
    const std::int64_t right = pivots.rightBars();
    const std::int64_t left = pivots.leftBars();
    // Only where the newest neighbour is this candle and the candidate has its older side.
    if (right == p.lookbackRight && right >= 1 && candidate < length - left) {
      tick.valid = true;
      tick.newestSerial = newestSerial_;
      tick.oldestSerial = oldestSerial_;
      tick.candidate = rsiAt(candidate);
      if (tick.candidate) {
        const double v = *tick.candidate;
        // In locals, stopping once neither can hold: the flags and the optionals through memory
        // cost a stalled load on every neighbour.
        bool lowBeats = true;
        bool highBeats = true;
        for (std::int64_t i = candidate - right + 1; i <= candidate + left && (lowBeats || highBeats); ++i) {
          if (i == candidate) continue;
          // A missing neighbour disqualifies, a NaN one does not (as the pivot test).
          const std::int64_t slot = i - shift;
          const std::uint64_t bits = slot < stored ? history.valueBits(slot, rsiCurve) : absentBits;
          if (PlotHistory::isAbsentBits(bits)) {
            lowBeats = highBeats = false;
            break;
          }
          const double n = std::bit_cast<double>(bits);
          lowBeats = lowBeats && !(n <= v);
          highBeats = highBeats && !(n >= v);
        }
        tick.lowBeats = lowBeats;
        tick.highBeats = highBeats;
      }
    }
  }
  bool low = false;
  bool high = false;
  if (!isNewCandle && tick.valid) {
    if (tick.candidate) {
      const double v = *tick.candidate;
      low = tick.lowBeats && !(rsi <= v);
      high = !low && tick.highBeats && !(rsi >= v);
    }
  } else {
    low = pivots.isPivotLow(feed, rsiAt, candidate, index);
    high = !low && pivots.isPivotHigh(feed, rsiAt, candidate, index);
  }
  std::optional<double> bullish;
  std::optional<double> bearish;
  std::optional<std::int64_t> previous;
  if (low) {
    const std::optional<double> h = rsiAt(candidate);
    previous = h ? previousPivot(true) : std::nullopt;
    const std::optional<double> before = previous ? rsiAt(*previous) : std::nullopt;
    // Higher RSI low with a lower price low.
    if (before && *h > *before && feed[candidate].low() < feed[*previous].low()) {
      bullish = h;
      addSegment(true, feed, *previous, candidate, *before, *h, index);
    }
  } else if (high) {
    const std::optional<double> h = rsiAt(candidate);
    previous = h ? previousPivot(false) : std::nullopt;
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
  const auto markAt = [&](std::size_t i) {
    const PlotHistory::CurveId sole = ids.marks[i];
    return history.valueBits(slot, sole != PlotHistory::kNoCurve ? sole : history.curveAt(slot, kMarkTitles[i]));
  };
  // The candidate's stored marks, read once a candle: only this test writes them.
  if (!tick.marksKnown) {
    for (std::size_t i = 0; i < kMarkTitles.size(); ++i) tick.marks[i] = markAt(i);
    tick.marksKnown = tick.valid;
  }
  const bool unchanged = sameBits(tick.marks[0], bullish) && sameBits(tick.marks[1], bullish) &&
                         sameBits(tick.marks[2], bearish) && sameBits(tick.marks[3], bearish);
  if (unchanged) return;
  writeMarks(history, slot, bullish, bearish);
  // The marks may have made their curves: `ids` is looked at again.
  curveIdsOf(history);
  for (std::size_t i = 0; i < kMarkTitles.size(); ++i) tick.marks[i] = markAt(i);
}

const RelativeStrengthIndex::CurveIds& RelativeStrengthIndex::curveIdsOf(const PlotHistory& history) {
  CurveIds& ids = curveIds_;
  if (ids.history == history.identity() && ids.added == history.curvesAdded()) return ids;
  ids.history = history.identity();
  ids.added = history.curvesAdded();
  ids.rsi = history.curveOf("RSI");
  for (std::size_t i = 0; i < kMarkTitles.size(); ++i) ids.marks[i] = history.soleCurveTitled(kMarkTitles[i]);
  return ids;
}

void RelativeStrengthIndex::addSegment(bool bullish, const CandlesFeed& feed, std::int64_t fromIndex,
                                       std::int64_t toIndex, double fromRsi, double toRsi, std::int64_t index) {
  const std::int64_t startSerial = newestSerial_ - (fromIndex - index);
  const std::int64_t endSerial = newestSerial_ - (toIndex - index);
  const DateTime& startTime = feed[fromIndex].openTime();
  const DateTime& endTime = feed[toIndex].openTime();
  // Segments are added in the order of their ends; a duplicate can only end at the same candle.
  const auto live = segments_.rend() - static_cast<std::ptrdiff_t>(segmentsGone_);
  for (auto it = segments_.rbegin(); it != live && it->endSerial >= endSerial; ++it) {
    ++segmentVisitCount;
    if (it->bullish != bullish) continue;
    const bool sameTimes = it->startTime == startTime && it->endTime == endTime;
    const bool sameIndexes = it->startSerial == startSerial && it->endSerial == endSerial;
    if (sameTimes || sameIndexes) return;
  }
  segments_.push_back(Segment{fromRsi, toRsi, startTime, endTime, startSerial, endSerial, bullish});
  // Segments come candles apart, each to lines not in the cache: the next one's are asked for now.
  const auto* next = reinterpret_cast<const char*>(segments_.data() + segments_.size());
  for (std::size_t at = 0; at < sizeof(Segment); at += 64) __builtin_prefetch(next + at, 1);
  __builtin_prefetch(next + sizeof(Segment) - 1, 1);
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
  for (std::int64_t k = 1; k <= settings_.lookbackLeft; ++k) {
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
  RollingPivotPointValue& pivots = calculator_->pivots;
  const auto length = static_cast<std::int64_t>(feed.length());
  const std::int64_t last = index + settings_.rangeUpper + 1;
  for (std::int64_t i = index + settings_.rangeLower + 1; i <= last && i < length; ++i) {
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
