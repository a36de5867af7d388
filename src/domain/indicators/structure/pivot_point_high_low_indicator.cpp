/*
 * Records the swing highs and lows known at each candle and answers yes-or-no conditions about
 * them. Candles go into the rolling calculator; its current structure gives the row's two values
 * and a data map, and pivotLists_ is written beside the history with the pivot list that belongs
 * to that map. The conditions work backwards from an index, 0 being the newest candle: they fetch
 * the pivots, trend lines or equal highs and lows recorded there and compare them with candles of
 * the feed. A candle without the wanted record makes a condition false. Two static functions
 * derive trend lines and markers from a plain span of pivots, without any recorded state.
 */
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"

#include <algorithm>
#include <cmath>

#include "domain/core/errors.h"
#include "domain/models/indicators/defaults/default_inputs.h"

namespace zedevid {

namespace {

// Strict reading of a count, used where inputs build or copy an indicator: a value that is no
// number, or is NaN or infinite, throws a TypeError naming the input. The finite check has to come
// before the cast, since converting NaN or infinity to an integer is undefined. The cast cuts
// towards zero, so 3.7 becomes 3.
std::int64_t countOf(const InputIndicator& input) {
  const std::optional<double> n = inputValueNumber(input.value());
  if (!n || !std::isfinite(*n)) {
    std::string message("Input '");
    message += input.title();
    message += "' of pivotPointHighLow is not a whole number: ";
    message += inputValueText(input.value());
    throw TypeError(message);
  }
  return static_cast<std::int64_t>(*n);
}

// The counts the inputs name take the place of the given ones; a later input of a title wins.
PivotBarsConfig countsFrom(const std::vector<InputIndicator>& inputs, PivotBarsConfig bars) {
  // Titles other than the four counts are passed over without being converted. Each matching input
  // is converted as it is met, so an unusable count throws even if a later input of the same title
  // would have replaced it.
  for (const InputIndicator& in : inputs) {
    const std::string& t = in.title();
    if (t == "leftBarsHigh") {
      bars.leftBarsHigh = countOf(in);
    } else if (t == "rightBarsHigh") {
      bars.rightBarsHigh = countOf(in);
    } else if (t == "leftBarsLow") {
      bars.leftBarsLow = countOf(in);
    } else if (t == "rightBarsLow") {
      bars.rightBarsLow = countOf(in);
    }
  }
  return bars;
}

// Lenient counterpart of countOf for the input setters: a value that holds no number counts as 0
// instead of throwing.
std::int64_t pivotPointHighLowIndicatorWholeNumber(const InputValue& v) {
  const std::optional<double> n = inputValueNumber(v);
  return n ? static_cast<std::int64_t>(*n) : 0;
}

// Close of candle i strictly beyond P, then the close of candle i + 1 strictly on the other side;
// false at the oldest candle.
bool crossesUp(const CandlesFeed& feed, std::int64_t index, double p) {
  // The feed runs from newest to oldest, so index + 1 is the candle before. With p = 100, closes
  // of 99 and then 101 are a cross, while 100 and then 101 are not. Writing the test as a negated
  // comparison also sends a NaN close or level to false.
  if (!(feed[index].close() > p)) return false;
  if (index + 1 >= static_cast<std::int64_t>(feed.length())) return false;
  return feed[index + 1].close() < p;
}
bool crossesDown(const CandlesFeed& feed, std::int64_t index, double p) {
  if (!(feed[index].close() < p)) return false;
  if (index + 1 >= static_cast<std::int64_t>(feed.length())) return false;
  return feed[index + 1].close() > p;
}

// The edges do not count: for a candle from 10 to 12, a price of 11 is inside and 12 is not.
bool strictlyInside(const Candle& range, double x) { return range.low() < x && x < range.high(); }

// The line of each consecutive pair of one side whose candles do not overlap.
void appendLines(std::span<const PivotPoint* const> side, TrendLineType type, std::vector<TrendLine>& out) {
  // Writing the bound as k + 1 < size keeps an empty side out of the loop; size() - 1 would wrap
  // around on the unsigned type. The side must run from oldest to newest, as each pair is taken in
  // that order.
  for (std::size_t k = 0; k + 1 < side.size(); ++k) {
    const PivotPoint& older = *side[k];
    const PivotPoint& newer = *side[k + 1];
    // Pivots whose ranges overlap share a price zone and are the subject of appendMarkers instead.
    // Candles of 95 to 100 and 99 to 104 overlap and get no line; 95 to 100 and 101 to 104 do not
    // overlap and get one.
    if (older.containsPartiallyCandle(newer.candle)) continue;
    const auto t1 = static_cast<double>(older.openTimeMs());
    const auto t2 = static_cast<double>(newer.openTimeMs());
    // Price change per millisecond. From 100 at time 1000 to 110 at time 6000 the slope is 10 /
    // 5000 = 0.002 and the intercept 100 - 1000 x 0.002 = 98, so the line gives 110 again at time
    // 6000.
    const double slope = (newer.price() - older.price()) / (t2 - t1);
    // A NaN price fails the overlap test above and so arrives here, as does the 0 / 0 of two
    // pivots with the same price and open time. Such a pair is dropped and the loop goes on with
    // the next one.
    if (std::isnan(slope)) continue;
    const double intercept = older.price() - t1 * slope;
    // A slope that is a number can still lead to NaN, for example an infinite one multiplied by an
    // open time of 0.
    if (std::isnan(intercept)) continue;
    out.push_back(TrendLine{type, slope, intercept});
  }
}

// Marks a pivot that overlaps one of the two pivots before it on the same side. With candles of 10
// to 12, 20 to 22 and 11 to 13, the second overlaps nothing, and the third is marked because it
// overlaps the first. A pivot further back than two places is not compared, and a pivot that
// overlaps both neighbours is still added once.
void appendMarkers(std::span<const PivotPoint* const> side, EqualHighsLowsType type,
                   std::vector<EqualHighsLows>& out) {
  for (std::size_t i = 1; i < side.size(); ++i) {
    const PivotPoint& cur = *side[i];
    const bool marked = cur.containsPartiallyCandle(side[i - 1]->candle) ||
                        (i >= 2 && cur.containsPartiallyCandle(side[i - 2]->candle));
    if (marked) out.push_back(EqualHighsLows{type, cur});
  }
}

// Keeps the order of the span and returns pointers into it, so the result must not outlive the
// pivots it was made from. What appendLines and appendMarkers put in their output are values,
// which have no such tie.
std::vector<const PivotPoint*> ofType(std::span<const PivotPoint> pivots, PivotPointType type) {
  std::vector<const PivotPoint*> out;
  for (const PivotPoint& p : pivots) {
    if (p.type == type) out.push_back(&p);
  }
  return out;
}

}  // namespace

// The calculator is built from the same counts that go into the settings, so the two agree from
// the start. Later changes of a count have to reach both.
PivotPointHighLowIndicator::PivotPointHighLowIndicator(std::int64_t id, bool isVisible, const Params& params)
    : IndicatorKind(IndicatorName::pivotPointHighLow, IndicatorPosition::overlayOnTheChart, id, params,
                    std::make_shared<RollingPivotPointCandle>(params.bars), isVisible) {}

// Gives the copy a calculator of its own, so that candles added to one indicator do not move the
// pivots of the other. The counts named by the source's inputs take precedence over those in the
// settings, and an unusable one throws as in countOf.
void PivotPointHighLowIndicator::adoptAsCopy(const PivotPointHighLowIndicator& source) {
  calculator_ = std::make_shared<RollingPivotPointCandle>(source.settings_.bars);
  settings_.bars = countsFrom(source.inputs(), settings_.bars);
  // The new calculator was built with the source's settings, which the inputs may just have
  // overruled, so it is brought into line with the final counts.
  calculator_->reconfigure(settings_.bars);
}

std::unique_ptr<PivotPointHighLowIndicator> PivotPointHighLowIndicator::make(std::int64_t id,
                                                                             const std::vector<InputIndicator>& inputs,
                                                                             bool isVisible) {
  Params params;
  // Reading the counts before the indicator is created lets the constructor build the calculator
  // with its final window sizes, and a bad count throws before any indicator exists.
  params.bars = countsFrom(inputs, params.bars);
  return Indicator::create<PivotPointHighLowIndicator>(inputs, id, isVisible, params);
}

std::vector<InputIndicator> PivotPointHighLowIndicator::defaultInputs() {
  return defaultInputsFor(IndicatorName::pivotPointHighLow);
}

// The table is built once, on the first call, and then serves every instance, so its functions
// receive the indicator as an argument and capture nothing but a pointer to a member.
const PivotPointHighLowIndicator::Bindings& PivotPointHighLowIndicator::inputBindings() {
  const auto count = [](std::string title, std::int64_t PivotBarsConfig::*field) {
    return Binding{std::move(title),
                   [field](const PivotPointHighLowIndicator& k) { return InputValue(k.settings_.bars.*field); },
                   [field](PivotPointHighLowIndicator& k, const InputValue& v) {
                     // The field is written first because reconfigure takes the whole set of
                     // counts. Without the second step the settings would show the new count while
                     // the calculator went on with the old one.
                     k.settings_.bars.*field = pivotPointHighLowIndicatorWholeNumber(v);
                     k.calculator_->reconfigure(k.settings_.bars);
                   }};
  };
  // Colours only change the settings. They have no part in finding pivots, so the calculator is
  // left as it is.
  const auto colour = [](std::string title, SharedColor Params::*field) {
    return bindWith<SharedColor>(std::move(title), field, &valueOr<SharedColor>);
  };
  static const Bindings table{
      count("leftBarsHigh", &PivotBarsConfig::leftBarsHigh),
      count("rightBarsHigh", &PivotBarsConfig::rightBarsHigh),
      count("leftBarsLow", &PivotBarsConfig::leftBarsLow),
      count("rightBarsLow", &PivotBarsConfig::rightBarsLow),
      colour("textColorH", &Params::textColorH),
      colour("labelColorH", &Params::labelColorH),
      colour("textColorL", &Params::textColorL),
      colour("labelColorL", &Params::labelColorL),
  };
  return table;
}

// Clears everything derived from the candles together. listed_ is a bare pointer to a list owned
// by the calculator's structure, so it must not survive the clearing, and dropping listedMap_ with
// it makes the next row look the list up again.
void PivotPointHighLowIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
  pivotLists_.clear();
  listedMap_.reset();
  listed_ = nullptr;
}

// The larger of the two right-hand counts covers both sides: 5 for highs and 3 for lows gives 5.
std::int64_t PivotPointHighLowIndicator::lookbackConfirmationOffset() const {
  return std::max(settings_.bars.rightBarsHigh, settings_.bars.rightBarsLow);
}

bool PivotPointHighLowIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                              PlotHistory& history, RowValues& out) {
  // The order matters: the calculator takes the candle, rowOfCurrent reads the result and
  // refreshes listed_, and only then is that list written for the candle. Writing earlier would
  // pair the new map with the list of the previous one.
  calculator_->add(feed[index], isNewCandle);
  rowOfCurrent(out);
  pivotLists_.write(history, isNewCandle, calculator_->currentDataMap().get(), listed_);
  return true;
}

// Shared by the candle-by-candle path and the whole-history pass, so that both produce the same
// row. It reads the calculator's current state and therefore has to run after the candle has been
// added. A side that has no pivot yet leaves its value unset.
void PivotPointHighLowIndicator::rowOfCurrent(RowValues& out) {
  const PivotPointList& pivots = calculator_->currentValue()->pivotsList();
  const PivotPoint* high = pivots.last(PivotPointType::high);
  const PivotPoint* low = pivots.last(PivotPointType::low);
  out.use(0);
  if (high != nullptr) out.setValue(0, high->price());
  if (low != nullptr) out.setValue(1, low->price());
  const std::shared_ptr<const PlotDataMap>& map = calculator_->currentDataMap();
  // Comparing addresses is enough to notice a new structure: listedMap_ shares ownership of the
  // last map, so that map's address cannot be given to another one in the meantime.
  if (map != listedMap_) {
    // The map's "pivotsList" entry is this list; read from the structure, the map lists no entries.
    listedMap_ = map;
    listed_ = map ? &pivots : nullptr;
  }
  out.setData(0, PlotData(map));
}

bool PivotPointHighLowIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const PlotHistory& history = rows.history();
  // A run of candles shares one structure: its row is worked out once, and the run is written with
  // its map at once.
  DataRowRuns<2> runs(rows);
  // Address of the map the current run was written with. It is only compared and handed on as an
  // identity, never read through.
  const PlotDataMap* rowMap = nullptr;
  std::array<std::uint64_t, 2> values{};
  PlotData data;
  // The callback runs with the calculator standing at the candle just taken, so it uses the
  // current map and has no need of the index.
  calculator_->addHistory(feed, [&](std::int64_t) {
    const std::shared_ptr<const PlotDataMap>& map = calculator_->currentDataMap();
    if (map.get() != rowMap) {
      RowValues out;
      rowOfCurrent(out);
      // The row object ends with this block, so its two values are copied out as bits for the
      // candles that repeat them.
      values = {out.bits(2)[0], out.bits(2)[1]};
      data = PlotData(map);
      rowMap = map.get();
      runs.add(0, values, data);
    } else {
      runs.addAgain(values);
    }
    // Written for each candle, also within a run, because lookups ask by candle. The flag is true
    // throughout, as a pass over the history takes each candle once.
    pivotLists_.write(history, true, rowMap, listed_);
  });
  // A run ends when the map changes, and nothing follows the last one to end it, so it is closed
  // here.
  runs.flush();
  return true;
}

PlotList PivotPointHighLowIndicator::rowPlots(std::uint32_t) const {
  PlotList plots;
  plots.reserve(2);
  // The order of the plots has to match rowOfCurrent, which puts the high's price in value 0 and
  // the low's in value 1. Swapping the two here alone would show each price under the other name.
  plots.emplace_back(PlotLine("pivotHigh", std::nullopt, settings_.textColorH));
  plots.emplace_back(PlotLine("pivotLow", std::nullopt, settings_.textColorL));
  return plots;
}

// Expects the pivots from oldest to newest, highs and lows mixed. Lines through highs come first
// in the result, then lines through lows. The lows are looked at only when there are at least two
// highs, so one high and three lows give an empty result.
std::vector<TrendLine> PivotPointHighLowIndicator::calculateTrendLine(std::span<const PivotPoint> pivots) {
  std::vector<TrendLine> out;
  const std::vector<const PivotPoint*> highs = ofType(pivots, PivotPointType::high);
  if (highs.size() < 2) return out;
  appendLines(highs, TrendLineType::fromHighToHigh, out);
  const std::vector<const PivotPoint*> lows = ofType(pivots, PivotPointType::low);
  if (lows.size() < 2) return out;
  appendLines(lows, TrendLineType::fromLowToLow, out);
  return out;
}

// Follows the same order and the same early returns as calculateTrendLine: markers of highs first,
// then markers of lows, and nothing at all with fewer than two highs.
std::vector<EqualHighsLows> PivotPointHighLowIndicator::calculateEqualHighsLows(std::span<const PivotPoint> pivots) {
  std::vector<EqualHighsLows> out;
  const std::vector<const PivotPoint*> highs = ofType(pivots, PivotPointType::high);
  if (highs.size() < 2) return out;
  appendMarkers(highs, EqualHighsLowsType::high, out);
  const std::vector<const PivotPoint*> lows = ofType(pivots, PivotPointType::low);
  if (lows.size() < 2) return out;
  appendMarkers(lows, EqualHighsLowsType::low, out);
  return out;
}

// ---- Data map ----

const PlotDataMap* PivotPointHighLowIndicator::dataAt(std::int64_t index) const {
  // Before the first calculation there is no history. That case and an index without plot data
  // both end as null, which the readers below pass on until a condition turns it into false.
  const auto& history = curvesDataByIndex();
  if (!history) return nullptr;
  const PlotData* data = history->frontData(index);
  return data ? data->asMap() : nullptr;
}

// Looks up one named entry of the candle's map as a T. Each missing step, be it the map or the
// entry, gives null. The pointer is borrowed from the recorded data, so it should be used at once
// and not kept.
template <typename T>
const T* PivotPointHighLowIndicator::entryAt(std::int64_t index, std::string_view key) const {
  const PlotDataMap* map = dataAt(index);
  if (map == nullptr) return nullptr;
  const PlotData* entry = map->find(key);
  return entry ? entry->object<T>() : nullptr;
}

const PivotPointList* PivotPointHighLowIndicator::pivotsAt(std::int64_t index) const {
  // Yields the address of the map now recorded at a candle, the same identity that was passed to
  // write. It lets a stored list be matched with the map it was written for.
  const auto identity = [this](std::int64_t i) -> const void* { return dataAt(i); };
  // Takes the list from the side record and skips the search by name in the map. An entry found
  // there settles the answer even if the list it holds is null; without an entry, the map itself
  // is asked.
  if (const PivotPointList* const* list = pivotLists_.at(curvesDataByIndex().get(), index, identity)) return *list;
  return entryAt<PivotPointList>(index, "pivotsList");
}
const TrendLineList* PivotPointHighLowIndicator::trendLinesAt(std::int64_t index) const {
  return entryAt<TrendLineList>(index, "trendLines");
}
const EqualHighsLowsList* PivotPointHighLowIndicator::equalHighsLowsAt(std::int64_t index) const {
  return entryAt<EqualHighsLowsList>(index, "equalHighsLows");
}

// Newest pivot of one side as known at the candle, or null. The conditions below test the pointer
// first, so a missing pivot makes them false, and a false answer does not prove the opposite.
const PivotPoint* PivotPointHighLowIndicator::lastPivot(std::int64_t index, PivotPointType type) const {
  const PivotPointList* pivots = pivotsAt(index);
  return pivots ? pivots->last(type) : nullptr;
}
// Searches by class and so may reach behind newer pivots of the same side. After a lower high at
// 100 and a higher high at 110, this gives 100 for lowerHigh, while lastPivot gives 110 for the
// highs.
const PivotPoint* PivotPointHighLowIndicator::lastOf(std::int64_t index, PivotPointSubType subType) const {
  const PivotPointList* pivots = pivotsAt(index);
  return pivots ? pivots->lastOf(subType) : nullptr;
}
const TrendLine* PivotPointHighLowIndicator::lastLine(std::int64_t index, TrendLineType type) const {
  const TrendLineList* lines = trendLinesAt(index);
  return lines ? lines->last(type) : nullptr;
}
// Gives the pivot inside the newest marker of the type, that is, the one that came back to an
// earlier price zone, not the earlier pivot it matched.
const PivotPoint* PivotPointHighLowIndicator::lastMarker(std::int64_t index, EqualHighsLowsType type) const {
  const EqualHighsLowsList* markers = equalHighsLowsAt(index);
  return markers ? markers->last(type) : nullptr;
}

// ---- Closes against the last pivot of a class ----

bool PivotPointHighLowIndicator::breakOfStructureBullish(const CandlesFeed& feed, std::int64_t index) const {
  // Tests a level, not an event: it holds on each candle that closes above the high. With the high
  // at 100 and closes of 99, 101 and 102, it is true at 101 and again at 102.
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  return p && feed[index].close() > p->price();
}
bool PivotPointHighLowIndicator::breakOfStructureBearish(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  return p && feed[index].close() < p->price();
}
bool PivotPointHighLowIndicator::closeIsAboveLastHighAndPrevNo(const CandlesFeed& feed, std::int64_t index) const {
  // The event form of breakOfStructureBullish: with closes of 99, 101 and 102 around a high of 100
  // it is true at 101 only. Both closes are held against the pivot known at the index, even if
  // another one was the newest a candle earlier.
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  return p && crossesUp(feed, index, p->price());
}
bool PivotPointHighLowIndicator::closeIsBelowLastLowAndPrevNo(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  return p && crossesDown(feed, index, p->price());
}
bool PivotPointHighLowIndicator::closeIsAboveLastLowerHighAndPrevNo(const CandlesFeed& feed,
                                                                    std::int64_t index) const {
  // The lower high may lie behind newer highs of another class, since lastOf does not stop at the
  // newest high.
  const PivotPoint* p = lastOf(index, PivotPointSubType::lowerHigh);
  return p && crossesUp(feed, index, p->price());
}
bool PivotPointHighLowIndicator::closeIsAboveLastLowerHigh(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastOf(index, PivotPointSubType::lowerHigh);
  return p && feed[index].close() > p->price();
}
// Not the negation of closeIsAboveLastLowerHigh: both are false when the close equals the pivot's
// price or when there is no lower high.
bool PivotPointHighLowIndicator::closeIsBelowLastLowerHigh(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastOf(index, PivotPointSubType::lowerHigh);
  return p && feed[index].close() < p->price();
}
bool PivotPointHighLowIndicator::closeIsAboveLastHigherHighAndPrevNo(const CandlesFeed& feed,
                                                                     std::int64_t index) const {
  const PivotPoint* p = lastOf(index, PivotPointSubType::higherHigh);
  return p && crossesUp(feed, index, p->price());
}
bool PivotPointHighLowIndicator::closeIsAboveLastHigherHigh(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastOf(index, PivotPointSubType::higherHigh);
  return p && feed[index].close() > p->price();
}
bool PivotPointHighLowIndicator::closeIsBelowLastLowerLowAndPrevNo(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastOf(index, PivotPointSubType::lowerLow);
  // crossesDown needs the candle before, so the oldest candle of the feed gives false here,
  // whereas closeIsBelowLastLowerLow can already be true there.
  return p && crossesDown(feed, index, p->price());
}
bool PivotPointHighLowIndicator::closeIsBelowLastLowerLow(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastOf(index, PivotPointSubType::lowerLow);
  return p && feed[index].close() < p->price();
}
bool PivotPointHighLowIndicator::closeIsBelowLastHigherLowAndPrevNo(const CandlesFeed& feed,
                                                                    std::int64_t index) const {
  const PivotPoint* p = lastOf(index, PivotPointSubType::higherLow);
  return p && crossesDown(feed, index, p->price());
}
bool PivotPointHighLowIndicator::closeIsBelowLastHigherLow(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastOf(index, PivotPointSubType::higherLow);
  return p && feed[index].close() < p->price();
}
// Together with closeIsBelowLastHigherLow it leaves a gap at the pivot's price itself, where
// neither holds.
bool PivotPointHighLowIndicator::closeIsAboveLastHigherLow(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastOf(index, PivotPointSubType::higherLow);
  return p && feed[index].close() > p->price();
}
// The newest high itself has to be a lower high. After a lower high at 100 and a higher high at
// 110, a close of 112 gives false here, though closeIsAboveLastLowerHigh is true.
bool PivotPointHighLowIndicator::changeOfCharacterBullish(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  return p && p->subType == PivotPointSubType::lowerHigh && feed[index].close() > p->price();
}
// Mirror on the lows: the newest low must be a higher low and the close must lie under it. An
// older higher low behind a newer low of another class does not count.
bool PivotPointHighLowIndicator::changeOfCharacterBearish(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  return p && p->subType == PivotPointSubType::higherLow && feed[index].close() < p->price();
}

// ---- The last pivot against a price or a candle ----

bool PivotPointHighLowIndicator::lastPivotLowIsGreaterThanPrice(std::int64_t index, double price) const {
  // The price comes from the caller and no candle is read; the index only selects which pivots
  // were known. Equality satisfies neither this test nor its counterpart for lower prices.
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  return p && p->price() > price;
}
bool PivotPointHighLowIndicator::lastPivotLowIsLessThanPrice(std::int64_t index, double price) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  return p && p->price() < price;
}
bool PivotPointHighLowIndicator::lastPivotHighIsLessThanPrice(std::int64_t index, double price) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  return p && p->price() < price;
}
bool PivotPointHighLowIndicator::lastPivotHighIsGreaterThanPrice(std::int64_t index, double price) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  return p && p->price() > price;
}
// Compares the full ranges from low to high, wicks included. A candle that only touches the edge
// of the pivot candle does not count.
bool PivotPointHighLowIndicator::lastPivotLowContainsPartiallyCandle(const Candle& candle, std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  return p && p->containsPartiallyCandle(candle);
}
bool PivotPointHighLowIndicator::lastPivotHighContainsPartiallyCandle(const Candle& candle, std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  return p && p->containsPartiallyCandle(candle);
}
// True when the candle closes over the pivot high but its range still dips into the pivot candle.
// For a pivot candle of 95 to 100, a candle with low 99, high 104 and close 103 qualifies; with a
// low of 101 it no longer overlaps.
bool PivotPointHighLowIndicator::lastPivotHighBelowPriceContainsPartiallyCandle(const Candle& candle,
                                                                                std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  return p && candle.close() > p->price() && p->containsPartiallyCandle(candle);
}
// Mirror for the lows: for a pivot candle of 50 to 55, a candle with low 46, high 51 and close 49
// qualifies, as it closes under 50 while its high still reaches into the range.
bool PivotPointHighLowIndicator::lastPivotLowAbovePriceContainsPartiallyCandle(const Candle& candle,
                                                                               std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  return p && candle.close() < p->price() && p->containsPartiallyCandle(candle);
}

// ---- Class and order of the last pivots ----

bool PivotPointHighLowIndicator::lastPivotHighIsHigherHigh(std::int64_t index) const {
  // The three tests on the newest high compare one subType with different values, so no two of
  // them hold together, and without a high pivot all three are false. The tests on the low work
  // the same way.
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  return p && p->subType == PivotPointSubType::higherHigh;
}
bool PivotPointHighLowIndicator::lastPivotHighIsLowerHigh(std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  return p && p->subType == PivotPointSubType::lowerHigh;
}
bool PivotPointHighLowIndicator::lastPivotHighIsNewHigh(std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  return p && p->subType == PivotPointSubType::newHigh;
}
bool PivotPointHighLowIndicator::lastPivotLowIsHigherLow(std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  return p && p->subType == PivotPointSubType::higherLow;
}
bool PivotPointHighLowIndicator::lastPivotLowIsLowerLow(std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  return p && p->subType == PivotPointSubType::lowerLow;
}
bool PivotPointHighLowIndicator::lastPivotLowIsNewLow(std::int64_t index) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  return p && p->subType == PivotPointSubType::newLow;
}
// A side that has no pivot loses to one that has. If the newest high and low share one open time,
// because a single candle is both, this and lastPivotPointIsLow are both false.
bool PivotPointHighLowIndicator::lastPivotPointIsHigh(std::int64_t index) const {
  const PivotPoint* h = lastPivot(index, PivotPointType::high);
  const PivotPoint* l = lastPivot(index, PivotPointType::low);
  return h && (!l || h->openTimeMs() > l->openTimeMs());
}
bool PivotPointHighLowIndicator::lastPivotPointIsLow(std::int64_t index) const {
  const PivotPoint* h = lastPivot(index, PivotPointType::high);
  const PivotPoint* l = lastPivot(index, PivotPointType::low);
  return l && (!h || l->openTimeMs() > h->openTimeMs());
}

// ---- Trend lines ----

bool PivotPointHighLowIndicator::priceIsAboveTrendLineFromHighToHigh(const CandlesFeed& feed,
                                                                     std::int64_t index) const {
  // The line is extended to the candle's own open time before the close is compared. With slope
  // 0.002 and intercept 98 it stands at 120 at time 11000, so a close of 121 is above it and one
  // of 120 is not.
  const TrendLine* l = lastLine(index, TrendLineType::fromHighToHigh);
  return l && l->candleCloseIsAboveTrendLine(feed[index]);
}
bool PivotPointHighLowIndicator::priceIsBelowTrendLineFromHighToHigh(const CandlesFeed& feed,
                                                                     std::int64_t index) const {
  const TrendLine* l = lastLine(index, TrendLineType::fromHighToHigh);
  return l && l->candleCloseIsBelowTrendLine(feed[index]);
}
bool PivotPointHighLowIndicator::priceIsAboveTrendLineFromLowToLow(const CandlesFeed& feed, std::int64_t index) const {
  const TrendLine* l = lastLine(index, TrendLineType::fromLowToLow);
  return l && l->candleCloseIsAboveTrendLine(feed[index]);
}
bool PivotPointHighLowIndicator::priceIsBelowTrendLineFromLowToLow(const CandlesFeed& feed, std::int64_t index) const {
  const TrendLine* l = lastLine(index, TrendLineType::fromLowToLow);
  return l && l->candleCloseIsBelowTrendLine(feed[index]);
}
// A flat line, with slope 0, is neither positive nor negative, and a candle with no line through
// highs answers false to both questions.
bool PivotPointHighLowIndicator::lastTrendLineFromHighToHighIsPositive(std::int64_t index) const {
  const TrendLine* l = lastLine(index, TrendLineType::fromHighToHigh);
  return l && l->slope > 0;
}
bool PivotPointHighLowIndicator::lastTrendLineFromHighToHighIsNegative(std::int64_t index) const {
  const TrendLine* l = lastLine(index, TrendLineType::fromHighToHigh);
  return l && l->slope < 0;
}
// Reads the line through the lows, which can slope the other way from the line through the highs
// at the same candle.
bool PivotPointHighLowIndicator::lastTrendLineFromLowToLowIsPositive(std::int64_t index) const {
  const TrendLine* l = lastLine(index, TrendLineType::fromLowToLow);
  return l && l->slope > 0;
}
bool PivotPointHighLowIndicator::lastTrendLineFromLowToLowIsNegative(std::int64_t index) const {
  const TrendLine* l = lastLine(index, TrendLineType::fromLowToLow);
  return l && l->slope < 0;
}
bool PivotPointHighLowIndicator::lastTrendLineFromHighToHighCreatedLessThanXMinutesAgo(const CandlesFeed& feed,
                                                                                      std::int64_t index,
                                                                                      std::int64_t minutes) const {
  if (lastLine(index, TrendLineType::fromHighToHigh) == nullptr) return false;
  const DateTime& createdAt = feed[index].openTime();
  return createdAt.isAfter(feed[index].openTime().subtract(zedevid::minutes(minutes)));
}
bool PivotPointHighLowIndicator::lastTrendLineFromLowToLowCreatedLessThanXMinutesAgo(const CandlesFeed& feed,
                                                                                    std::int64_t index,
                                                                                    std::int64_t minutes) const {
  if (lastLine(index, TrendLineType::fromLowToLow) == nullptr) return false;
  const DateTime& createdAt = feed[index].openTime();
  return createdAt.isAfter(feed[index].openTime().subtract(zedevid::minutes(minutes)));
}

// ---- Extremes of the equal highs and lows ----

bool PivotPointHighLowIndicator::priceIsAboveEqualHighsTheHighestPrice(const CandlesFeed& feed,
                                                                       std::int64_t index) const {
  // The close has to clear the highest of the marked highs and therefore all of them. With marked
  // highs at 100 and 105, a close of 106 is above, 102 is not. Without a marked high there is no
  // price to compare, and the answer is false.
  const EqualHighsLowsList* m = equalHighsLowsAt(index);
  const std::optional<double> v = m ? m->highestPrice(EqualHighsLowsType::high) : std::nullopt;
  return v && feed[index].close() > *v;
}
// The other end of the same group: with marked highs at 100 and 105 only a close under 100 counts,
// so a close of 102 fails both this test and the one above.
bool PivotPointHighLowIndicator::priceIsBelowEqualHighsTheLowestPrice(const CandlesFeed& feed,
                                                                      std::int64_t index) const {
  const EqualHighsLowsList* m = equalHighsLowsAt(index);
  const std::optional<double> v = m ? m->lowestPrice(EqualHighsLowsType::high) : std::nullopt;
  return v && feed[index].close() < *v;
}
bool PivotPointHighLowIndicator::priceIsAboveEqualLowsTheHighestPrice(const CandlesFeed& feed,
                                                                      std::int64_t index) const {
  const EqualHighsLowsList* m = equalHighsLowsAt(index);
  const std::optional<double> v = m ? m->highestPrice(EqualHighsLowsType::low) : std::nullopt;
  return v && feed[index].close() > *v;
}
// Uses the lowest of the marked lows, so the close must be under every one of them.
bool PivotPointHighLowIndicator::priceIsBelowEqualLowsTheLowestPrice(const CandlesFeed& feed,
                                                                     std::int64_t index) const {
  const EqualHighsLowsList* m = equalHighsLowsAt(index);
  const std::optional<double> v = m ? m->lowestPrice(EqualHighsLowsType::low) : std::nullopt;
  return v && feed[index].close() < *v;
}

// ---- Crosses through any equal high or low ----

namespace {

// Tries the markers of one type until the cross test accepts a price, and is false for a missing
// list. The caller's function brings the feed and the index with it, so the same loop serves
// upward and downward crosses.
template <typename Cross>
bool anyMarkerCrossed(const EqualHighsLowsList* m, EqualHighsLowsType type, Cross cross) {
  if (m == nullptr) return false;
  for (const PivotPoint& p : m->ofType(type)) {
    if (cross(p.price())) return true;
  }
  return false;
}

}  // namespace

bool PivotPointHighLowIndicator::priceReboundUpOnAPreviousHighNotRespected(const CandlesFeed& feed,
                                                                           std::int64_t index) const {
  // Gives the same answer as priceReboundUpOnAPreviousHigh, since both look for an upward cross
  // through any marked high.
  return anyMarkerCrossed(equalHighsLowsAt(index), EqualHighsLowsType::high,
                          [&](double p) { return crossesUp(feed, index, p); });
}
// Gives the same answer as priceReboundDownOnAPreviousLow: a downward cross through any marked
// low.
bool PivotPointHighLowIndicator::priceReboundDownOnAPreviousLowNotRespected(const CandlesFeed& feed,
                                                                            std::int64_t index) const {
  return anyMarkerCrossed(equalHighsLowsAt(index), EqualHighsLowsType::low,
                          [&](double p) { return crossesDown(feed, index, p); });
}
// Works on closes alone. With a marked low at 50, closes of 49 and then 51 count; a candle whose
// wick dips to 49 after a close of 51 does not.
bool PivotPointHighLowIndicator::priceReboundUpOnAPreviousLow(const CandlesFeed& feed, std::int64_t index) const {
  return anyMarkerCrossed(equalHighsLowsAt(index), EqualHighsLowsType::low,
                          [&](double p) { return crossesUp(feed, index, p); });
}
// The candle before must have closed above a marked high and this one below it. A close exactly on
// the level, on either candle, is no cross.
bool PivotPointHighLowIndicator::priceReboundDownOnAPreviousHigh(const CandlesFeed& feed, std::int64_t index) const {
  return anyMarkerCrossed(equalHighsLowsAt(index), EqualHighsLowsType::high,
                          [&](double p) { return crossesDown(feed, index, p); });
}
bool PivotPointHighLowIndicator::priceReboundDownOnAPreviousLow(const CandlesFeed& feed, std::int64_t index) const {
  return anyMarkerCrossed(equalHighsLowsAt(index), EqualHighsLowsType::low,
                          [&](double p) { return crossesDown(feed, index, p); });
}
bool PivotPointHighLowIndicator::priceReboundUpOnAPreviousHigh(const CandlesFeed& feed, std::int64_t index) const {
  // An upward cross through an equal high, the mirror of the downward cross through an equal low.
  return anyMarkerCrossed(equalHighsLowsAt(index), EqualHighsLowsType::high,
                          [&](double p) { return crossesUp(feed, index, p); });
}

// ---- The last equal high or low ----

bool PivotPointHighLowIndicator::lastEqualHighPriceReboundUp(const CandlesFeed& feed, std::int64_t index) const {
  // Looks at the newest marked high only. With marked highs at 100 and then 105, closes of 99 and
  // 101 cross the older one, so priceReboundUpOnAPreviousHigh is true and this is false.
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::high);
  return p && crossesUp(feed, index, p->price());
}
bool PivotPointHighLowIndicator::lastEqualHighPriceReboundDown(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::high);
  return p && crossesDown(feed, index, p->price());
}
// Uses the newest marked low; a cross through an older one goes unnoticed here and is left to
// priceReboundUpOnAPreviousLow.
bool PivotPointHighLowIndicator::lastEqualLowPriceReboundUp(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::low);
  return p && crossesUp(feed, index, p->price());
}
bool PivotPointHighLowIndicator::lastEqualLowPriceReboundDown(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::low);
  return p && crossesDown(feed, index, p->price());
}
// Compares the two candles' ranges and does not read the close. For a marker candle of 95 to 100,
// a candle of 99 to 110 that closes at 108 still gives true.
bool PivotPointHighLowIndicator::lastEqualHighContainCandleClose(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::high);
  return p && p->containsPartiallyCandle(feed[index]);
}
// The same overlap of ranges as for the highs, taken with the newest marked low.
bool PivotPointHighLowIndicator::lastEqualLowContainCandleClose(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::low);
  return p && p->containsPartiallyCandle(feed[index]);
}
// Asks whether the candle's high, the tip of its upper wick, ends inside the marker candle. For a
// marker of 95 to 100 a high of 98 does; a high of 102 does not, even though the candle may have
// passed through the zone.
bool PivotPointHighLowIndicator::lastEqualHighContainsCandleUpperWick(const CandlesFeed& feed,
                                                                      std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::high);
  return p && strictlyInside(p->candle, feed[index].high());
}
// Here the tip of the lower wick must end inside the marked high's candle. A low beneath that
// candle gives false, however far the rest of the range reaches.
bool PivotPointHighLowIndicator::lastEqualHighContainsCandleLowerWick(const CandlesFeed& feed,
                                                                      std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::high);
  return p && strictlyInside(p->candle, feed[index].low());
}
bool PivotPointHighLowIndicator::lastEqualLowContainsCandleLowerWick(const CandlesFeed& feed,
                                                                     std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::low);
  return p && strictlyInside(p->candle, feed[index].low());
}
bool PivotPointHighLowIndicator::lastEqualLowContainsCandleUpperWick(const CandlesFeed& feed,
                                                                     std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::low);
  return p && strictlyInside(p->candle, feed[index].high());
}
// A standing comparison with the marker's price, true for as long as closes stay under it;
// lastEqualHighPriceReboundDown reports just the candle that crosses.
bool PivotPointHighLowIndicator::lastEqualHighCandleCloseIsBelow(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::high);
  return p && feed[index].close() < p->price();
}
bool PivotPointHighLowIndicator::lastEqualHighCandleCloseIsAbove(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::high);
  return p && feed[index].close() > p->price();
}
bool PivotPointHighLowIndicator::lastEqualLowCandleCloseIsAbove(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::low);
  return p && feed[index].close() > p->price();
}
bool PivotPointHighLowIndicator::lastEqualLowCandleCloseIsBelow(const CandlesFeed& feed, std::int64_t index) const {
  const PivotPoint* p = lastMarker(index, EqualHighsLowsType::low);
  return p && feed[index].close() < p->price();
}

// ---- Open times and pivot lookup ----

PivotOpenTimes PivotPointHighLowIndicator::getOpenTimeOfPivotHighs(std::int64_t index) const {
  // A candle without a map and a map without this entry both give a default-constructed value, so
  // callers have no null to handle.
  const PivotOpenTimes* t = entryAt<PivotOpenTimes>(index, "openTimeHighs");
  return t ? *t : PivotOpenTimes();
}
PivotOpenTimes PivotPointHighLowIndicator::getOpenTimeOfPivotLows(std::int64_t index) const {
  const PivotOpenTimes* t = entryAt<PivotOpenTimes>(index, "openTimeLows");
  return t ? *t : PivotOpenTimes();
}
// Finds the pivot by the exact open time in milliseconds, the key that openTimeKey makes. The
// pivot is returned as a copy, so it stays usable after the recorded list is gone.
std::optional<PivotPoint> PivotPointHighLowIndicator::getPivotPointAtOpenTime(std::int64_t index,
                                                                              std::int64_t openTimeMs) const {
  const PivotPointList* pivots = pivotsAt(index);
  const PivotPoint* p = pivots ? pivots->atOpenTime(openTimeMs) : nullptr;
  return p ? std::optional<PivotPoint>(*p) : std::nullopt;
}

bool PivotPointHighLowIndicator::priceReachedLastPivotLowAdxIsAboveX(const CandlesFeed& feed, std::int64_t index,
                                                                     double x) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::low);
  // The negated comparison also turns away a NaN low. The candle's low has to be strictly above
  // the pivot's price before the map is read at all.
  if (!p || !(feed[index].low() > p->price())) return false;
  const PlotDataMap* map = dataAt(index);
  const PlotData* adx = map ? map->find("adx") : nullptr;
  // A map without the entry, or with one that is not a number, gives no value, and the condition
  // is false for any x.
  const std::optional<double> v = adx ? adx->asNumber() : std::nullopt;
  return v && *v > x;
}
bool PivotPointHighLowIndicator::priceReachedLastPivotHighAdxIsAboveX(const CandlesFeed& feed, std::int64_t index,
                                                                      double x) const {
  const PivotPoint* p = lastPivot(index, PivotPointType::high);
  // Mirror of the test on the low: the candle's high has to stay strictly under the pivot high,
  // and a high equal to it gives false.
  if (!p || !(feed[index].high() < p->price())) return false;
  const PlotDataMap* map = dataAt(index);
  const PlotData* adx = map ? map->find("adx") : nullptr;
  const std::optional<double> v = adx ? adx->asNumber() : std::nullopt;
  return v && *v > x;
}

}  // namespace zedevid
