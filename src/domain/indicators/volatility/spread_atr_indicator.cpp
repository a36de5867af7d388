/*
 * Draws each candle's body spread as a histogram coloured by its class against the ATR, and
 * answers condition queries about past candles. Candles enter either one at a time through
 * calculateRow or as a whole feed through calculateRowsPass; both feed the shared calculator and
 * turn its reading into a row, a record and a set of classes in rowOfCurrent. The row picks the
 * colour, the record is what the history keeps for the "Spread" plot, and the classes go into a
 * side column keyed by the record. Class and flag queries try that column first and fall back to
 * the record's data map, while the spread comparisons read the plotted values.
 */
#include "domain/indicators/volatility/spread_atr_indicator.h"

#include <array>
#include <bit>
#include <cstring>

#include "domain/models/indicators/defaults/default_input_tables.h"
#include "domain/models/indicators/saved_input_values.h"

namespace zedevid {

namespace {

// A candle that has no class yet (the ATR still warming up) is drawn in the level grey.
constexpr SharedColor kClasslessColor{0xFF787B86};

// An absent class matches no list, so during ATR warm-up opposite queries such as "high" and
// "normal or below" are both false; one can't be used as the negation of the other.
template <typename E>
bool isOneOf(const std::optional<E>& cls, std::initializer_list<E> classes) {
  if (!cls) return false;
  for (E c : classes) {
    if (*cls == c) return true;
  }
  return false;
}

}  // namespace

SpreadAtrIndicator::SpreadAtrIndicator(std::int64_t id, Settings settings, std::shared_ptr<RollingSpreadAtr> calculator)
    : IndicatorKind(IndicatorName::spreadAtrIndicator, IndicatorPosition::notOnTheChart, id, settings,
                    std::move(calculator)) {}

// The calculator is built from the same settings the indicator keeps, so the two start equal and a
// later reconfigure with unchanged values keeps the calculator's state.
std::unique_ptr<SpreadAtrIndicator> SpreadAtrIndicator::make(std::int64_t id,
                                                             const std::vector<InputIndicator>& inputs) {
  const Settings s = settingsFrom(inputs, kDefaults);
  return Indicator::create<SpreadAtrIndicator>(inputs, id, s, std::make_shared<RollingSpreadAtr>(s));
}

std::vector<InputIndicator> SpreadAtrIndicator::defaultInputs() { return default_inputs::spreadAtrIndicator(); }

SharedColor SpreadAtrIndicator::classColor(SpreadBody body) {
  switch (body) {
    case SpreadBody::ultraHigh: return SharedColor(0xFF9C27B0);
    case SpreadBody::veryHigh: return SharedColor(0xFFFF0000);
    case SpreadBody::high: return SharedColor(0xFFFF9800);
    case SpreadBody::normal: return SharedColor(0xFF4CAF50);
    case SpreadBody::low: return SharedColor(0xFF2196F3);
    case SpreadBody::veryLow: return SharedColor(0xFF607D8B);
  }
  // Reached only by a value outside the enumeration; leaving out a default case lets compilers
  // warn when a new class has no colour.
  return kClasslessColor;
}

const SpreadAtrIndicator::Bindings& SpreadAtrIndicator::inputBindings() {
  // The whole settings struct is handed over, so one callback serves all seven inputs. The
  // calculator returns early when nothing changed; any differing field drops its ATR state, even
  // the very-low ratio, which enters no class comparison.
  const After reconfigure = [](SpreadAtrIndicator& k) { k.calculator_->reconfigure(k.settings_); };
  static const Bindings table{
      bind("lengthSpreadMA", &Settings::lengthSpreadMA, reconfigure),
      bind("ratioVeryLowSpread", &Settings::ratioVeryLowSpread, reconfigure),
      bind("ratioLowSpread", &Settings::ratioLowSpread, reconfigure),
      bind("ratioNormalSpread", &Settings::ratioNormalSpread, reconfigure),
      bind("ratioHighSpread", &Settings::ratioHighSpread, reconfigure),
      bind("ratioVeryHighSpread", &Settings::ratioVeryHighSpread, reconfigure),
      bind("ratioUltraHighSpread", &Settings::ratioUltraHighSpread, reconfigure),
  };
  return table;
}

void SpreadAtrIndicator::resetState() {
  Indicator::resetState();
  // Without this the ATR would carry on from the candles added before the reset.
  calculator_->clear();
  classes_.clear();
}

// Reads the calculator's state, so the candle must already have been added. With the default
// ratios, an ATR of 10, a body of 13 and a total of 19, the body exceeds 12 and is high (2), the
// total exceeds 18 and is veryHigh (1), both flags are true and the row is 3.
inline std::uint32_t SpreadAtrIndicator::rowOfCurrent(double& spread, CandleRecord& record, Classes& classes) const {
  const SpreadAtrReading r = calculator_->currentValue();
  spread = r.spreadBody;
  record.spreadTotal = r.spreadTotal;
  record.spreadBody = r.spreadBody;
  record.hasAtr = r.atr.has_value();
  record.atr = r.atr.value_or(0.0);
  // Without an ATR the fields keep their default of -1, and the record copies them below, so
  // column and record agree on "no class".
  if (r.spreadTotalType) classes.total = static_cast<std::int8_t>(*r.spreadTotalType);
  if (r.spreadBodyType) classes.body = static_cast<std::int8_t>(*r.spreadBodyType);
  record.totalType = classes.total;
  record.bodyType = classes.body;
  // Measured against the ATR itself, not a ratio: with an ATR of 10 and default ratios, a spread
  // of 11 is above average yet still in the normal class. A spread equal to the ATR is not above
  // it.
  classes.totalAboveAverage = r.atr && r.spreadTotal > *r.atr;
  classes.bodyAboveAverage = r.atr && r.spreadBody > *r.atr;
  // The shift by one leaves row 0 for classless candles: ultraHigh gives 1, veryLow gives 6.
  // rowPlots undoes it.
  return r.spreadBodyType ? static_cast<std::uint32_t>(*r.spreadBodyType) + 1 : 0;
}

// Rows: 0 classless, else the body's class plus one; the line's data comes with each candle.
bool SpreadAtrIndicator::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed,
                                      PlotHistory& history, RowValues& out) {
  // Must come before rowOfCurrent, which would otherwise report the previous candle's reading.
  calculator_->add(FeedIndexInput{feed, index, isNewCandle});
  double spread = 0.0;
  CandleRecord record;
  Classes classes;
  out.use(rowOfCurrent(spread, record, classes));
  out.setValue(0, spread);
  // The key comes from the same record that is stored as the candle's data, so keyAt can work out
  // an equal key from the history later.
  classes_.write(history, isNewCandle, record.key(), classes);
  out.setData(0, candleData_.make(record, isNewCandle));
  return true;
}

bool SpreadAtrIndicator::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  PlotHistory& history = rows.history();
  const PlotDataMap::Format& format = RecordDataMap<CandleRecord>::ownFormat();
  constexpr std::size_t kWords = RecordDataMap<CandleRecord>::kWords;
  static_assert(kWords != 0, "the history keeps the record as words");
  // Runs of one row, a block at most, written with their records in one call.
  constexpr std::size_t kBlock = 256;
  // Left uninitialised on purpose of no reading: only the first held entries are filled and passed
  // on.
  std::array<std::uint64_t, kBlock> spreads;
  std::array<std::uint64_t, kBlock * kWords> records;
  const std::array<const std::uint64_t*, 1> cells{spreads.data()};
  std::uint32_t row = 0;
  std::size_t held = 0;
  const auto flush = [&] {
    // The guard covers the first candle when its row isn't 0, and an empty feed, where there is
    // nothing to write yet.
    if (held != 0) rows.addRecordRun(row, held, cells, format, records.data());
    held = 0;
  };
  // The callback runs right after each candle is added, so rowOfCurrent sees that candle's
  // reading. On an empty feed it never runs.
  calculator_->addHistory(feed, [&](std::int64_t) {
    double spread = 0.0;
    CandleRecord record;
    Classes classes;
    const std::uint32_t r = rowOfCurrent(spread, record, classes);
    // Checked before storing, so held stays below the block size when used as an index, and the
    // old row is flushed before it is replaced. A run of 300 candles in row 3 is written as 256
    // and then 44.
    if (r != row || held == kBlock) {
      flush();
      row = r;
    }
    spreads[held] = PlotHistory::bitsOf(spread);
    // Copies the record's bytes into its own group of words; keyAt reads them back the same way,
    // so the record must remain plain data without pointers or owning members.
    std::memcpy(records.data() + held * kWords, static_cast<const void*>(&record), sizeof(record));
    ++held;
    classes_.write(history, true, record.key(), classes);
  });
  // Writes the last run, which no change of row has pushed out.
  flush();
  return true;
}

void SpreadAtrIndicator::CandleRecord::list(PlotDataMap::Entries& out) const {
  // Gives an empty value without an ATR, so a flag computed against the placeholder 0.0 is never
  // listed as true.
  const auto present = [this](auto v) { return hasAtr ? PlotData(v) : PlotData(); };
  out.emplace_back(SharedText("spreadTotal"), PlotData(spreadTotal));
  out.emplace_back(SharedText("spreadBody"), PlotData(spreadBody));
  // Stored as the enumeration rather than a number, because the fallback queries read it back with
  // asEnum.
  out.emplace_back(SharedText("spreadTotalType"),
                   totalType < 0 ? PlotData() : PlotData(static_cast<SpreadTotal>(totalType)));
  out.emplace_back(SharedText("spreadBodyType"),
                   bodyType < 0 ? PlotData() : PlotData(static_cast<SpreadBody>(bodyType)));
  out.emplace_back(SharedText("spreadTotalIsAboveAverage"), present(spreadTotal > atr));
  out.emplace_back(SharedText("spreadBodyIsAboveAverage"), present(spreadBody > atr));
  out.emplace_back(SharedText("atr"), present(atr));
}

// Comparing bits makes a NaN equal to an identical NaN and keeps 0.0 apart from -0.0, unlike a
// comparison of doubles.
bool SpreadAtrIndicator::CandleRecord::sameAs(const CandleRecord& o) const {
  // Bit for bit, as the entries compare.
  return std::bit_cast<std::uint64_t>(spreadTotal) == std::bit_cast<std::uint64_t>(o.spreadTotal) &&
         std::bit_cast<std::uint64_t>(spreadBody) == std::bit_cast<std::uint64_t>(o.spreadBody) &&
         std::bit_cast<std::uint64_t>(atr) == std::bit_cast<std::uint64_t>(o.atr) && hasAtr == o.hasAtr &&
         totalType == o.totalType && bodyType == o.bodyType;
}

// Multiplying before each XOR makes the result depend on field order, so swapping the total and
// body values generally gives another key.
std::uint64_t SpreadAtrIndicator::CandleRecord::key() const {
  constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
  std::uint64_t h = std::bit_cast<std::uint64_t>(spreadTotal);
  h = h * kMix ^ std::bit_cast<std::uint64_t>(spreadBody);
  h = h * kMix ^ std::bit_cast<std::uint64_t>(atr);
  // Going through an unsigned byte keeps -1 as 0xFF instead of sign-extending it over the
  // neighbouring fields. With an ATR, total class 1 and body class 2, the packed value is
  // 0x020101.
  const auto byte = [](auto v) { return static_cast<std::uint64_t>(static_cast<std::uint8_t>(v)); };
  h = h * kMix ^ (byte(hasAtr) | byte(totalType) << 8 | byte(bodyType) << 16);
  // Setting the lowest bit guarantees a nonzero key.
  return h | 1;
}

PlotList SpreadAtrIndicator::rowPlots(std::uint32_t row) const {
  const SharedColor color = row == 0 ? kClasslessColor : classColor(static_cast<SpreadBody>(row - 1));
  PlotList plots;
  plots.reserve(1);
  plots.emplace_back(PlotLine("Spread", std::nullopt, color, 1.0, PlotStyle::histogram, true));
  return plots;
}

// Holds for row 0 too: a candle without a class still carries its record.
std::uint32_t SpreadAtrIndicator::rowDataPerCandle(std::uint32_t) const { return 1; }

// ---- Queries ----

const PlotDataMap* SpreadAtrIndicator::dataAt(std::int64_t index) const {
  const PlotData* data = findData("Spread", index);
  return data ? data->asMap() : nullptr;
}

std::uint64_t SpreadAtrIndicator::keyAt(std::int64_t index) const {
  const std::uint64_t* words = findRecordWords("Spread", index);
  // 0 can't match a stored key, since key() never returns it.
  if (words == nullptr) return 0;
  CandleRecord record;
  std::memcpy(static_cast<void*>(&record), words, sizeof(record));
  return record.key();
}

const SpreadAtrIndicator::Classes* SpreadAtrIndicator::classesAt(std::int64_t index) const {
  // The key is worked out through the callback from the record in the history; a null result sends
  // the callers to the data map.
  return classes_.at(curvesDataByIndex().get(), index, [this](std::int64_t i) { return keyAt(i); });
}

std::optional<SpreadTotal> SpreadAtrIndicator::spreadTotalType(std::int64_t index) const {
  if (const Classes* c = classesAt(index)) {
    // A negative class in the column is a final answer, not a reason to try the map.
    return c->total < 0 ? std::nullopt : std::optional<SpreadTotal>(static_cast<SpreadTotal>(c->total));
  }
  const PlotDataMap* map = dataAt(index);
  const PlotData* v = map ? map->find("spreadTotalType") : nullptr;
  return v ? v->asEnum<SpreadTotal>() : std::nullopt;
}

std::optional<SpreadBody> SpreadAtrIndicator::spreadBodyType(std::int64_t index) const {
  if (const Classes* c = classesAt(index)) {
    return c->body < 0 ? std::nullopt : std::optional<SpreadBody>(static_cast<SpreadBody>(c->body));
  }
  const PlotDataMap* map = dataAt(index);
  const PlotData* v = map ? map->find("spreadBodyType") : nullptr;
  return v ? v->asEnum<SpreadBody>() : std::nullopt;
}

// A missing map, a missing entry and a value that isn't a bool all read as false.
bool SpreadAtrIndicator::flagAt(std::int64_t index, std::string_view key) const {
  const PlotDataMap* map = dataAt(index);
  const PlotData* v = map ? map->find(key) : nullptr;
  return v && v->asBool().value_or(false);
}

using T = SpreadTotal;
using B = SpreadBody;

bool SpreadAtrIndicator::spreadTotalIsVeryLow(std::int64_t i) const { return isOneOf(spreadTotalType(i), {T::veryLow}); }
bool SpreadAtrIndicator::spreadTotalIsLow(std::int64_t i) const { return isOneOf(spreadTotalType(i), {T::low}); }
bool SpreadAtrIndicator::spreadTotalIsNormal(std::int64_t i) const { return isOneOf(spreadTotalType(i), {T::normal}); }
bool SpreadAtrIndicator::spreadTotalIsHigh(std::int64_t i) const { return isOneOf(spreadTotalType(i), {T::high}); }
bool SpreadAtrIndicator::spreadTotalIsVeryHighOrAbove(std::int64_t i) const {
  return isOneOf(spreadTotalType(i), {T::veryHigh});
}
bool SpreadAtrIndicator::spreadTotalIsUltraHigh(std::int64_t i) const {
  return isOneOf(spreadTotalType(i), {T::ultraHigh});
}
bool SpreadAtrIndicator::spreadTotalIsHighOrAbove(std::int64_t i) const {
  return isOneOf(spreadTotalType(i), {T::high, T::veryHigh});
}
bool SpreadAtrIndicator::spreadTotalIsNormalOrBelow(std::int64_t i) const {
  return isOneOf(spreadTotalType(i), {T::normal, T::low, T::veryLow});
}
bool SpreadAtrIndicator::spreadTotalIsLowOrBelow(std::int64_t i) const {
  return isOneOf(spreadTotalType(i), {T::low, T::veryLow});
}

bool SpreadAtrIndicator::spreadBodyIsVeryLow(std::int64_t i) const { return isOneOf(spreadBodyType(i), {B::veryLow}); }
bool SpreadAtrIndicator::spreadBodyIsLow(std::int64_t i) const { return isOneOf(spreadBodyType(i), {B::low}); }
bool SpreadAtrIndicator::spreadBodyIsNormal(std::int64_t i) const { return isOneOf(spreadBodyType(i), {B::normal}); }
bool SpreadAtrIndicator::spreadBodyIsHigh(std::int64_t i) const { return isOneOf(spreadBodyType(i), {B::high}); }
bool SpreadAtrIndicator::spreadBodyIsVeryHighOrAbove(std::int64_t i) const {
  return isOneOf(spreadBodyType(i), {B::veryHigh});
}
bool SpreadAtrIndicator::spreadBodyIsUltraHigh(std::int64_t i) const {
  return isOneOf(spreadBodyType(i), {B::ultraHigh});
}
bool SpreadAtrIndicator::spreadBodyIsHighOrAbove(std::int64_t i) const {
  return isOneOf(spreadBodyType(i), {B::high, B::veryHigh});
}
// Includes ultraHigh, unlike the "high or above" query.
bool SpreadAtrIndicator::spreadBodyIsNormalOrAbove(std::int64_t i) const {
  return isOneOf(spreadBodyType(i), {B::normal, B::high, B::veryHigh, B::ultraHigh});
}
bool SpreadAtrIndicator::spreadBodyIsNormalOrBelow(std::int64_t i) const {
  return isOneOf(spreadBodyType(i), {B::normal, B::low, B::veryLow});
}
bool SpreadAtrIndicator::spreadBodyIsLowOrBelow(std::int64_t i) const {
  return isOneOf(spreadBodyType(i), {B::low, B::veryLow});
}

bool SpreadAtrIndicator::spreadTotalIsAboveAverage(std::int64_t i) const {
  if (const Classes* c = classesAt(i)) return c->totalAboveAverage;
  return flagAt(i, "spreadTotalIsAboveAverage");
}
bool SpreadAtrIndicator::spreadBodyIsAboveAverage(std::int64_t i) const {
  if (const Classes* c = classesAt(i)) return c->bodyAboveAverage;
  return flagAt(i, "spreadBodyIsAboveAverage");
}

// Indices run newest first, so index 2 with offset 3 compares against candle 5. An offset of 0
// compares a candle with itself and is false, as is an absent value on either side. Works during
// ATR warm-up too, since the spread is recorded without a class.
bool SpreadAtrIndicator::spreadBodyIsGreaterThanXIndexPrevious(std::int64_t index, std::int64_t offset) const {
  // A negative offset would compare with a newer candle.
  if (offset < 0 || index < 0) return false;
  const std::optional<double> a = getValue(index, "Spread");
  const std::optional<double> b = getValue(index + offset, "Spread");
  return a && b && *a > *b;
}

bool SpreadAtrIndicator::spreadBodyIsLessThanXIndexPrevious(std::int64_t index, std::int64_t offset) const {
  if (offset < 0 || index < 0) return false;
  const std::optional<double> a = getValue(index, "Spread");
  const std::optional<double> b = getValue(index + offset, "Spread");
  return a && b && *a < *b;
}

// Takes a second absolute index, not an offset. The ranks reverse the enumeration's largest-first
// order: low ranks 1 and high 3, so low after high is true. Equal classes, or a candle without
// one, give false.
bool SpreadAtrIndicator::spreadBodyIsLowerCategoryThanPreviousIndex(std::int64_t index,
                                                                    std::int64_t previousIndex) const {
  if (previousIndex < index) return false;
  const std::optional<B> a = spreadBodyType(index);
  const std::optional<B> b = spreadBodyType(previousIndex);
  return a && b && spreadRank(*a) < spreadRank(*b);
}

bool SpreadAtrIndicator::spreadBodyIsGreaterCategoryThanPreviousIndex(std::int64_t index,
                                                                      std::int64_t previousIndex) const {
  if (previousIndex < index) return false;
  const std::optional<B> a = spreadBodyType(index);
  const std::optional<B> b = spreadBodyType(previousIndex);
  return a && b && spreadRank(*a) > spreadRank(*b);
}

}  // namespace zedevid
