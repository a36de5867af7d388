/*
 * Turns each candle into a row of plots and answers queries over the rows already stored. A candle
 * first goes through the calculator, whose direction and stops give a row number; rowPlots builds
 * the plot list for that number, and the candle's values fill the list by position. calculateRow
 * does this for one candle and calculateRowsPass for a whole feed, so both must give the same
 * rows. The queries read the stored curves and the direction kept in the signal line's data, not
 * the calculator, and walk from a newest-first index towards older candles.
 */
#include "domain/indicators/trend/chandelier_exit_indicator.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <span>

#include "domain/indicators/trend/trailing_stop_marks.h"
#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

using trailing_stop_marks::kLineWidth;
using trailing_stop_marks::label;
using trailing_stop_marks::marker;

// Must equal the title of the fourth plot in rowPlots: directionAt and getCurrentTrendDuration
// find the stored direction by this name.
constexpr std::string_view kSignal = "Chandelier Exit Signal";

}  // namespace

ChandelierExitIndicator::ChandelierExitIndicator(std::int64_t id, Settings settings,
                                                 std::shared_ptr<RollingChandelierExit> calculator)
    : IndicatorKind(IndicatorName::chandelierExit, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

std::unique_ptr<ChandelierExitIndicator> ChandelierExitIndicator::make(std::int64_t id,
                                                                       const std::vector<InputIndicator>& inputs) {
  // 22 and 3.0 repeat the defaults of Settings. The two must agree, because the settings reach the
  // calculator through the reconfigure hook only.
  return Indicator::create<ChandelierExitIndicator>(inputs, id, Settings{},
                                                    std::make_shared<RollingChandelierExit>(22, 3.0));
}

std::vector<InputIndicator> ChandelierExitIndicator::defaultInputs() { return default_inputs::chandelierExit(); }

const ChandelierExitIndicator::Bindings& ChandelierExitIndicator::inputBindings() {
  // Hands over both values whichever input changed, so the other keeps what the settings hold.
  // "smoothType" and "candleSource" have no hook, as the calculator's config takes neither.
  const After reconfigure = [](ChandelierExitIndicator& k) {
    k.calculator_->reconfigure(ChandelierExitConfig{k.settings_.length, k.settings_.multiplier});
  };
  static const Bindings table{
      bindVisibility(),
      bind("length", &Settings::length, reconfigure),
      bind("multiplier", &Settings::multiplier, reconfigure),
      bind("smoothType", &Settings::smoothType),
      bind("candleSource", &Settings::candleSource),
  };
  return table;
}

// Leaves out "midPricePlot" and the signal line, which rowPlots also makes. The names here must
// match the titles there.
std::vector<std::string> ChandelierExitIndicator::availableCurveNames() const {
  return {"Long Stop", "Short Stop", "Long Stop Start", "Buy Label", "Short Stop Start", "Sell Label"};
}

// Shades between the mid price and the stop of the running trend. The other stop has no value on
// that candle, so its fill has no second edge there. The top byte 0x26 is an alpha of 38 out of
// 255, about 15%.
std::vector<Fill> ChandelierExitIndicator::fills() const {
  const SharedColor longColor(0x264CAF50);
  const SharedColor shortColor(0x26F44336);
  return {Fill("midPricePlot", "Long Stop", std::nullopt, longColor, longColor, false, true, "Long State Filling"),
          Fill("midPricePlot", "Short Stop", std::nullopt, shortColor, shortColor, false, true,
               "Short State Filling")};
}

void ChandelierExitIndicator::resetState() {
  Indicator::resetState();
  calculator_->clear();
}

namespace {

// Rows: bit 0 a buy, bit 1 the buy's marks, bit 2 the sell's marks.
constexpr std::uint32_t kChandelierBuy = 1;
// Separate from the buy bit because a buy whose stop is still warming up colours the signal line
// but has no marks. A sell without marks needs no bit: it has the same plots as row 0.
constexpr std::uint32_t kChandelierBuyMarks = 2;
constexpr std::uint32_t kChandelierSellMarks = 4;

}  // namespace

bool ChandelierExitIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                           PlotHistory&, RowValues& out) {
  RollingChandelierExit& ce = *calculator_;
  // Must come before the reads below, which take the direction, stops and ATR as of this candle.
  ce.add(FeedIndexInput{feed, index, isNewCandle});
  const Candle& candle = feed[index];
  const int direction = ce.direction();
  // A turn needs the opposite direction just before it, so a first direction that follows neither
  // 1 nor -1 is no signal. Buy and sell can't both hold on one candle.
  const bool buy = direction == 1 && ce.previousDirection() == -1;
  const bool sell = direction == -1 && ce.previousDirection() == 1;
  const std::optional<double> longStop = trailing_stop_marks::warmValue(ce.longStop());
  const std::optional<double> shortStop = trailing_stop_marks::warmValue(ce.shortStop());
  // A stop that is still warming up has no marker.
  const bool buyMarks = buy && longStop;
  const bool sellMarks = sell && shortStop;
  // A buy with a warm stop is row 1 | 2 = 3, a sell with a warm stop is row 4, and a candle
  // without a turn is row 0. The values set below must match in number and order the plots
  // rowPlots makes for this row.
  out.use((buy ? kChandelierBuy : 0) | (buyMarks ? kChandelierBuyMarks : 0) | (sellMarks ? kChandelierSellMarks : 0));
  out.setValue(0, (candle.open() + candle.high() + candle.low() + candle.close()) / 4);
  // Only the stop on the side of the trend gets a value; the absent one leaves a gap in its line.
  out.setAt(1, direction == 1 ? longStop : std::nullopt);
  out.setAt(2, direction == -1 ? shortStop : std::nullopt);
  out.setValue(3, static_cast<double>(direction));
  const double atr = ce.atr();
  out.setData(0, candleData_.make(CandleRecord{atr, direction}, isNewCandle));
  // Slots 0 to 3 are filled on every row. The marks of a buy or of a sell take slots 4 and 5,
  // circle first and then label, both at the stop.
  std::size_t next = 4;
  if (buyMarks) {
    out.setValue(next++, *longStop);
    out.setValue(next++, *longStop);
  }
  if (sellMarks) {
    out.setValue(next++, *shortStop);
    out.setValue(next, *shortStop);
  }
  return true;
}

// The whole-feed counterpart of calculateRow: the calculator calls back after each candle, and the
// values gather in columns until the row number changes or the block is full.
bool ChandelierExitIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  RollingChandelierExit& ce = *calculator_;
  constexpr std::uint64_t kAbsent = PlotHistory::bitsOf(std::nullopt);
  const PlotDataMap::Format& format = RecordDataMap<CandleRecord>::ownFormat();
  constexpr std::size_t kWords = RecordDataMap<CandleRecord>::kWords;
  static_assert(kWords != 0, "the history keeps the record as words");
  // Runs of one row (a direction holds for many candles; a switch is a row of its own), a block
  // at most, written with their records in one call.
  constexpr std::size_t kBlock = 256;
  constexpr std::size_t kPlots = 6;
  // One column per plot, left uninitialised: a flush passes on the first `plots` columns only,
  // with `held` as the count of cells filled in each.
  std::array<std::array<std::uint64_t, kBlock>, kPlots> block;
  std::array<std::uint64_t, kBlock * kWords> records;
  std::array<const std::uint64_t*, kPlots> cells;
  for (std::size_t p = 0; p < kPlots; ++p) cells[p] = block[p].data();
  std::uint32_t row = 0;
  std::size_t plots = 4;
  std::size_t held = 0;
  const auto flush = [&] {
    // An empty run writes nothing, which covers an empty feed and a first candle whose row is not
    // 0.
    if (held != 0) rows.addRecordRun(row, held, std::span(cells).first(plots), format, records.data());
    held = 0;
  };
  // As `calculateRow`.
  ce.addHistory(feed, [&](const Candle& candle) {
    const int direction = ce.direction();
    const bool buy = direction == 1 && ce.previousDirection() == -1;
    const bool sell = direction == -1 && ce.previousDirection() == 1;
    const std::optional<double> longStop = trailing_stop_marks::warmValue(ce.longStop());
    const std::optional<double> shortStop = trailing_stop_marks::warmValue(ce.shortStop());
    const bool buyMarks = buy && longStop;
    const bool sellMarks = sell && shortStop;
    const std::uint32_t r =
        (buy ? kChandelierBuy : 0) | (buyMarks ? kChandelierBuyMarks : 0) | (sellMarks ? kChandelierSellMarks : 0);
    // The flush must come before `row` and `plots` change, since the held candles belong to the
    // old row. 600 candles of row 0 go out as runs of 256, 256 and 88.
    if (r != row || held == kBlock) {
      flush();
      row = r;
      plots = 4 + (buyMarks ? 2 : 0) + (sellMarks ? 2 : 0);
    }
    const std::size_t k = held++;
    block[0][k] = PlotHistory::bitsOf((candle.open() + candle.high() + candle.low() + candle.close()) / 4);
    block[1][k] = direction == 1 ? PlotHistory::bitsOf(longStop) : kAbsent;
    block[2][k] = direction == -1 ? PlotHistory::bitsOf(shortStop) : kAbsent;
    block[3][k] = PlotHistory::bitsOf(static_cast<double>(direction));
    // Columns 4 and 5 serve either side's marks. On a row without marks they stay unwritten, and
    // `plots` is 4, so they are not read.
    if (buyMarks) {
      block[4][k] = PlotHistory::bitsOf(*longStop);
      block[5][k] = PlotHistory::bitsOf(*longStop);
    } else if (sellMarks) {
      block[4][k] = PlotHistory::bitsOf(*shortStop);
      block[5][k] = PlotHistory::bitsOf(*shortStop);
    }
    const CandleRecord record{ce.atr(), direction};
    // Record k starts at word k * kWords, in step with cell k of the columns. A NaN ATR is copied
    // as it is and becomes an empty entry when listed.
    std::memcpy(records.data() + k * kWords, static_cast<const void*>(&record), sizeof(record));
  });
  // The last run has no later row change to end it; without this call the newest candles would be
  // lost.
  flush();
  return true;
}

// Both keys are listed for every candle; while the ATR is NaN, "atr" is there with no value.
void ChandelierExitIndicator::CandleRecord::list(PlotDataMap::Entries& out) const {
  out.emplace_back(SharedText("atr"), std::isnan(atr) ? PlotData() : PlotData(atr));
  out.emplace_back(SharedText("dir"), PlotData(direction));
}

// Equal when the listed entries would be the same. The ATR is compared by its bits, so 0.0 and
// -0.0 differ.
bool ChandelierExitIndicator::CandleRecord::sameAs(const CandleRecord& o) const {
  // Every NaN lists as no value.
  const bool sameAtr = std::isnan(atr) ? std::isnan(o.atr)
                                       : std::bit_cast<std::uint64_t>(atr) == std::bit_cast<std::uint64_t>(o.atr);
  return sameAtr && direction == o.direction;
}

// The order is a contract with calculateRow and calculateRowsPass, which fill values by position:
// four fixed plots, then two marks if the row has them.
PlotList ChandelierExitIndicator::rowPlots(std::uint32_t row) const {
  PlotList plots;
  plots.reserve(6);
  plots.emplace_back(PlotLine("midPricePlot", std::nullopt, SharedColor(), 1.0, PlotStyle::line, false));
  plots.emplace_back(PlotLine("Long Stop", std::nullopt, colors::green, kLineWidth));
  plots.emplace_back(PlotLine("Short Stop", std::nullopt, colors::red, kLineWidth));
  // Green on the buy candle alone; every other candle is red here, including the rest of a long
  // trend.
  plots.emplace_back(PlotLine("Chandelier Exit Signal", std::nullopt,
                              (row & kChandelierBuy) != 0 ? colors::green : colors::red, 0.0, PlotStyle::line, false));
  if ((row & kChandelierBuyMarks) != 0) {
    plots.emplace_back(marker("Long Stop Start", 0.0, LabelShape::circle, colors::green));
    plots.emplace_back(label("Buy Label", "Buy", 0.0, LabelShape::labelUp, colors::green));
  }
  if ((row & kChandelierSellMarks) != 0) {
    plots.emplace_back(marker("Short Stop Start", 0.0, LabelShape::circle, colors::red));
    plots.emplace_back(label("Sell Label", "Sell", 0.0, LabelShape::labelDown, colors::red));
  }
  return plots;
}

// The signal line's data (its "atr" and "dir") comes with each candle.
std::uint32_t ChandelierExitIndicator::rowDataPerCandle(std::uint32_t) const { return 1U << 3; }

// "Long Stop" is stored only where the direction is 1, so this gives 0 throughout a short trend.
// The short stop mirrors it.
double ChandelierExitIndicator::ceLongStopValue(std::int64_t index) const {
  return getValue(index, "Long Stop").value_or(0.0);
}

double ChandelierExitIndicator::ceShortStopValue(std::int64_t index) const {
  return getValue(index, "Short Stop").value_or(0.0);
}

// Absent when the candle has no signal data, the data is not a map, or the map has no whole-number
// "dir".
std::optional<std::int64_t> ChandelierExitIndicator::directionAt(std::int64_t index) const {
  const PlotData* data = findData(kSignal, index);
  if (data == nullptr) return std::nullopt;
  const PlotDataMap* map = data->asMap();
  if (map == nullptr) return std::nullopt;
  // The record itself: listing its entries would make them for every candle a query walks over.
  if (const CandleRecord* record = RecordDataMap<CandleRecord>::recordOf(map)) return record->direction;
  // Reached only for a map that is not backed by a CandleRecord.
  const PlotData* dir = map->find("dir");
  return dir ? dir->asInt() : std::nullopt;
}

// Compares each candle with its older neighbour at a + 1. With directions 1, 1, -1, -1 from the
// newest and index 0, the switch is found at a = 1 and the result is the short stop at index 2.
// Pairs with a missing direction are passed over.
std::optional<double> ChandelierExitIndicator::priceLevelOfLastSwitch(std::int64_t index) const {
  const auto& history = curvesDataByIndex();
  if (!history || index < 0) return std::nullopt;
  const auto stored = static_cast<std::int64_t>(history->length());
  // Ends one short of the oldest stored candle, which has no older neighbour to compare with.
  for (std::int64_t a = index; a < stored - 1; ++a) {
    const std::optional<std::int64_t> newer = directionAt(a);
    const std::optional<std::int64_t> older = directionAt(a + 1);
    if (!newer || !older) continue;
    if (*newer == 1 && *older == -1) return ceShortStopValue(a + 1);
    if (*newer == -1 && *older == 1) return ceLongStopValue(a + 1);
  }
  return std::nullopt;
}

bool ChandelierExitIndicator::ceCloseIsAbovePriceLevelOfLastSwitch(const CandlesFeed& candlesFeed,
                                                                   std::int64_t index) const {
  const std::optional<double> level = priceLevelOfLastSwitch(index);
  // The level comes from the stored history, so the index is checked against the feed separately;
  // a negative index has already given no level. A close equal to the level is neither above nor
  // below it.
  if (!level || index >= static_cast<std::int64_t>(candlesFeed.length())) return false;
  return candlesFeed[index].close() > *level;
}

bool ChandelierExitIndicator::ceCloseIsBelowPriceLevelOfLastSwitch(const CandlesFeed& candlesFeed,
                                                                   std::int64_t index) const {
  const std::optional<double> level = priceLevelOfLastSwitch(index);
  if (!level || index >= static_cast<std::int64_t>(candlesFeed.length())) return false;
  return candlesFeed[index].close() < *level;
}

Duration ChandelierExitIndicator::getCurrentTrendDuration(const CandlesFeed& candlesFeed, std::int64_t index) const {
  const auto length = static_cast<std::int64_t>(candlesFeed.length());
  if (index < 0 || index >= length || !hasPlot(kSignal, index)) return Duration::zero();
  const std::optional<std::int64_t> direction = directionAt(index);
  std::int64_t i = index;
  // Stops on the first older candle with another or no direction, or on the oldest one. With
  // directions 1, 1, 1, -1 from the newest and index 0, i ends at 3 and the result spans three
  // candle opens. If the candle at `index` has no direction, i stays there and the result is zero.
  while (i < length - 1) {
    const std::optional<std::int64_t> d = directionAt(i);
    if (!d || d != direction) break;
    ++i;
  }
  return candlesFeed[index].openTime().difference(candlesFeed[i].openTime());
}

double ChandelierExitIndicator::getDefaultCurveStrokeWidth(std::string_view curveName) const {
  if (curveName == "Long Stop" || curveName == "Short Stop") return kLineWidth;
  return Indicator::getDefaultCurveStrokeWidth(curveName);
}

}  // namespace zedevid
