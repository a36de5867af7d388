/*
 * Judges each candle against running averages of volume and true range and stores its signs as
 * data on a plot that has no value. Live updates go through `calculateRow`, the whole history
 * through `calculateRowsPass`. Both feed the calculator first, then class volume and spread, then
 * look for a pin bar, then pick the signs, since each step takes the results before it. The
 * judgements are free functions over three copied candles and keep no state; what lasts between
 * candles is in the calculator and `candleData_`. `signOfStrengthAt` and `signOfWeaknessAt` read
 * the stored signs back.
 */
#include "domain/indicators/volume/volume_spread_analysis.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "domain/candles/candles_feed.h"
#include "domain/indicators/volatility/length_inputs.h"
#include "domain/models/indicators/defaults/default_input_tables.h"

namespace zedevid {

// ---- RollingVolumeSpreadAnalysis ----

RollingVolumeSpreadAnalysis::RollingVolumeSpreadAnalysis(int lengthVolumeMA, int lengthSpreadMA)
    : lengthVolumeMA_(clampLength(lengthVolumeMA)),
      lengthSpreadMA_(clampLength(lengthSpreadMA)),
      volumeAverage_(lengthVolumeMA_),
      atr_(lengthSpreadMA_, SmoothType::rma) {}

// Both averages take the same candle in one call, so they always describe the same point of the
// feed.
void RollingVolumeSpreadAnalysis::add(const FeedIndexInput& input) {
  volumeAverage_.add(ValueInput{input.isNewCandle, input.candlesFeed[input.index].volume()});
  atr_.add(input);
}

// Lengths are compared after clamping, and each average is touched only if its own length changed.
// Moving the volume length from 20 to 30 thus leaves the ATR warmed up.
void RollingVolumeSpreadAnalysis::reconfigure(const VsaConfig& config) {
  const int volumeLength = clampLength(config.lengthVolumeMA);
  const int spreadLength = clampLength(config.lengthSpreadMA);
  if (volumeLength != lengthVolumeMA_) {
    lengthVolumeMA_ = volumeLength;
    volumeAverage_.reconfigure(LengthConfig{lengthVolumeMA_});
  }
  if (spreadLength != lengthSpreadMA_) {
    lengthSpreadMA_ = spreadLength;
    atr_.reconfigure(AtrConfig{lengthSpreadMA_, std::nullopt});
  }
}

void RollingVolumeSpreadAnalysis::clear() {
  volumeAverage_.clear();
  atr_.clear();
}

// ---- Judgements ----

namespace {

// The candle's numbers as plain doubles. With open 10, high 15, low 8 and close 12 the body is 2,
// the upper wick 3, the lower wick 2, the lower share 2/7 (0.29) and the upper share 3/7 (0.43).
struct Shape {
  double open, high, low, close, volume;
  double body() const { return std::abs(open - close); }
  double upperWick() const { return high - std::max(open, close); }
  double lowerWick() const { return std::min(open, close) - low; }
  // NaN for a candle without range: every comparison with it fails.
  double lowerShare() const { return (std::min(open, close) - low) / (high - low); }
  double upperShare() const { return (high - std::max(open, close)) / (high - low); }
  // A candle that closes at its open is neither bullish nor bearish, so `!bearish()` is wider than
  // `bullish()`; the tests below rely on that difference.
  bool bullish() const { return open < close; }
  bool bearish() const { return open > close; }
};

// Does not check the index: callers ask `has` first for the older candles and must pass an
// existing index for the judged one.
Shape shapeAt(const CandlesFeed& feed, std::int64_t index) {
  const Candle& c = feed[index];
  return Shape{c.open(), c.high(), c.low(), c.close(), c.volume()};
}

// Indexes count from the newest candle, so this asks whether the feed reaches that far back. Only
// the upper bound is tested; the index must not be negative.
bool has(const CandlesFeed& feed, std::int64_t index) { return index < static_cast<std::int64_t>(feed.length()); }

// The classes are selected from the last up, so the first match (the highest class) is written last:
// selects rather than branches, which a candle's class mispredicts on about every candle.
[[gnu::always_inline]] inline Spread spreadClass(double x, double atr, double ratioHigh, double ratioLow) {
  // Both limits are strict. With an ATR of 10 and ratios 1.8 and 0.8, a spread of 19 is high, 18
  // is normal, and 8 is low.
  int k = static_cast<int>(Spread::low);
  k = x > ratioLow * atr ? static_cast<int>(Spread::normal) : k;
  k = x > ratioHigh * atr ? static_cast<int>(Spread::high) : k;
  return static_cast<Spread>(k);
}

// Unlike the spread limits, these are inclusive. With a mean of 100 and the default ratios, a
// volume of 130 passes 0.4, 0.8 and 1.2 and ends as high, while exactly 180 is already veryHigh.
[[gnu::always_inline]] inline WyckoffVolume volumeClass(double v, double m, const VolumeSpreadAnalysisSettings& s) {
  int k = static_cast<int>(WyckoffVolume::veryLow);
  k = v >= s.ratioLowVolume * m ? static_cast<int>(WyckoffVolume::low) : k;
  k = v >= s.ratioNormalVolume * m ? static_cast<int>(WyckoffVolume::normal) : k;
  k = v >= s.ratioHighVolume * m ? static_cast<int>(WyckoffVolume::high) : k;
  k = v >= s.ratioVeryHighVolume * m ? static_cast<int>(WyckoffVolume::veryHigh) : k;
  k = v >= s.ratioUltraVolume * m ? static_cast<int>(WyckoffVolume::ultraHigh) : k;
  return static_cast<WyckoffVolume>(k);
}

}  // namespace

namespace {

// The judgements are inlined into both of their callers, a candle's row and the history pass: out of
// line, a live candle would pass the neighbours through memory on each call.
// The candle and the two before it, each read once for all the judgements.
struct Neighbours {
  // `c0` is the judged candle, `c1` the one before it, `c2` the one before that. A shape whose
  // flag is false is not a candle (zeros, for instance), so check the flag before using it.
  Shape c0{};
  Shape c1{};
  Shape c2{};
  bool hasC1 = false;
  bool hasC2 = false;
};

// Older candles have higher indexes, hence the additions. The oldest candle of the feed gets
// neither flag, the second oldest only `hasC1`.
Neighbours neighboursAt(const CandlesFeed& feed, std::int64_t index) {
  Neighbours n;
  n.c0 = shapeAt(feed, index);
  n.hasC1 = has(feed, index + 1);
  n.hasC2 = has(feed, index + 2);
  if (n.hasC1) n.c1 = shapeAt(feed, index + 1);
  if (n.hasC2) n.c2 = shapeAt(feed, index + 2);
  return n;
}

// Range and body are held to the same limits, so a long-wicked candle can be high in one and low
// in the other: with an ATR of 10 and the default ratios, range 20 and body 3 give exactly that
// pair, which the first test of each sign table asks for.
[[gnu::always_inline]] inline SpreadMap spreadOf(const Shape& c, double atr, double ratioHighSpread, double ratioLowSpread) {
  const double range = c.high - c.low;
  return SpreadMap{spreadClass(range, atr, ratioHighSpread, ratioLowSpread),
                   spreadClass(c.body(), atr, ratioHighSpread, ratioLowSpread), range > atr, c.body() > atr};
}

// The index of the first of `holds` that is true, or -1. The judgements' tests are coin tosses on
// prices: each is worked out rather than short-circuited, and the first that holds is picked by
// selects from the last up, where a chain of branches would mispredict on about every candle.
template <std::size_t N>
[[gnu::always_inline]] inline int firstHolding(const std::array<bool, N>& holds) {
  // For {false, true, true} `k` goes 2, then 1, and stays 1, as index 0 does not hold.
  int k = -1;
  // The test runs before the decrement, so the body sees N-1 down to 0 and the unsigned counter
  // never wraps inside it.
  for (std::size_t i = N; i-- > 0;) {
    // A mask rather than `?:`, which the compiler turns back into a branch here.
    const int mask = -static_cast<int>(holds[i]);
    // A true entry makes the mask all ones, which replaces `k` by `i`; a false one makes it 0,
    // which keeps `k`.
    k = (k & ~mask) | (static_cast<int>(i) & mask);
  }
  return k;
}

// Every test worked out, as `&` of them: none is skipped by the ones before it.
template <typename... Tests>
[[gnu::always_inline]] inline bool allOf(Tests... tests) {
  // No test can guard a later one here, since all arguments are evaluated before the call.
  // Preconditions such as a missing neighbour need an early return in the caller. At least one
  // test is required: a fold over `&` has no value for an empty pack.
  return (static_cast<int>(tests) & ...) != 0;
}

// The two arrays are parallel: the value at the position of the first true entry is returned, or
// none if nothing holds.
template <typename T, std::size_t N>
[[gnu::always_inline]] inline std::optional<T> firstOf(const std::array<bool, N>& holds, const std::array<T, N>& values) {
  const int k = firstHolding(holds);
  return k < 0 ? std::nullopt : std::optional<T>(values[static_cast<std::size_t>(k)]);
}

// The previous candle's direction decides which pin is possible, so the two tests exclude each
// other; the judged candle's own colour plays no part. After a rise from 100 to 110, a candle with
// open 110, high 114, low 107 and close 108 has body 2, upper wick 4 and lower wick 1: 4 > 1 and 4
// > 2 make it bearish.
[[gnu::always_inline]] inline std::optional<PinBar> pinBarOf(const Neighbours& n) {
  if (!n.hasC1) return std::nullopt;
  const Shape& c0 = n.c0;
  const Shape& c1 = n.c1;
  const std::array<bool, 2> holds{
      allOf(c1.bullish(), c1.body() > c0.body(), c0.upperWick() > 0.5 * c0.body(), c0.upperWick() > 2 * c0.lowerWick()),
      allOf(c1.bearish(), c1.body() > c0.body(), c0.lowerWick() > 0.5 * c0.body(), c0.lowerWick() > 2 * c0.upperWick())};
  return firstOf(holds, std::array<PinBar, 2>{PinBar::bearish, PinBar::bullish});
}

// The sign's value, or -1 for none: the tests are listed in the order of the signs.
[[gnu::always_inline]] inline int strengthOf(bool aboveAverage, const Neighbours& n, std::optional<PinBar> pin,
                                             const SpreadMap& s, WyckoffVolume vc) {
  // Two older candles are required for every sign, even those whose tests do not use `c2`, so the
  // two oldest candles of a feed never get one.
  if (!n.hasC2) return -1;
  const Shape& c0 = n.c0;
  const Shape& c1 = n.c1;
  const Shape& c2 = n.c2;
  // Less volume than both candles before it; an equal volume fails.
  const bool r = allOf(c0.volume < c1.volume, c0.volume < c2.volume);
  const bool lowBody = s.openClose == Spread::low;
  // A flat candle passes too, as long as its upper wick is the longer.
  const bool q = allOf(!c0.bearish(), c0.upperWick() > c0.lowerWick(), lowBody);
  const bool bullishPin = pin == PinBar::bullish;
  using S = SignOfStrength;
  // Position is both priority and result: the index of the first true entry becomes the sign. A
  // candle passing entries 4 and 6 gets 4, so moving a row changes which sign wins as well as its
  // name.
  const std::array<bool, 9> holds{
      allOf(bullishPin, lowBody, s.highLow == Spread::high, vc == WyckoffVolume::ultraHigh),
      allOf(c0.bearish(), s.openClose == Spread::high, c0.lowerShare() > 0.2, (vc == WyckoffVolume::high) | aboveAverage),
      allOf(c0.bearish(), c0.body() > c1.body(), c0.volume < c1.volume, aboveAverage),
      allOf(c0.bearish(), c1.bearish(), c0.lowerShare() > 0.2, c0.body() < c1.body(), c0.volume > c1.volume, aboveAverage),
      allOf(lowBody, c0.lowerShare() > 0.2, r),
      allOf(bullishPin, lowBody, c0.body() < c1.body(), r),
      allOf(q, r),
      allOf(q, (vc == WyckoffVolume::ultraHigh) | aboveAverage),
      allOf(c0.bullish(), c1.body() > c2.body(), c1.volume > c2.volume)};
  // Pins the first and last signs only; the seven between must be kept in the order of the tests
  // by hand.
  static_assert(static_cast<int>(S::downThrust) == 0 && static_cast<int>(S::failedEffortSellingClimax) == 8);
  return firstHolding(holds);
}

// As `strengthOf`.
[[gnu::always_inline]] inline int weaknessOf(bool aboveAverage, const Neighbours& n, std::optional<PinBar> pin,
                                             const SpreadMap& s, WyckoffVolume vc) {
  if (!n.hasC2) return -1;
  const Shape& c0 = n.c0;
  const Shape& c1 = n.c1;
  const Shape& c2 = n.c2;
  const bool r = allOf(c0.volume < c1.volume, c0.volume < c2.volume);
  const bool lowBody = s.openClose == Spread::low;
  // The wick test is turned round from `strengthOf`, so a flat candle with equal wicks passes
  // neither.
  const bool q = allOf(!c0.bullish(), c0.lowerWick() > c0.upperWick(), lowBody);
  const bool bearishPin = pin == PinBar::bearish;
  using W = SignOfWeakness;
  // The same priority rule as in `strengthOf`. Entry 4 also asks for a bullish candle, where the
  // strength table takes any colour.
  const std::array<bool, 9> holds{
      allOf(bearishPin, lowBody, s.highLow == Spread::high, vc == WyckoffVolume::ultraHigh),
      allOf(c0.bullish(), s.openClose == Spread::high, c0.upperShare() > 0.2, (vc == WyckoffVolume::high) | aboveAverage),
      allOf(c0.bullish(), c0.body() > c1.body(), c0.volume < c1.volume, aboveAverage),
      allOf(c0.bullish(), c1.bullish(), c0.upperShare() > 0.2, c0.body() < c1.body(), c0.volume > c1.volume, aboveAverage),
      allOf(c0.bullish(), lowBody, c0.upperShare() > 0.2, r),
      allOf(bearishPin, lowBody, c0.body() < c1.body(), r),
      allOf(q, r),
      allOf(q, (vc == WyckoffVolume::ultraHigh) | aboveAverage),
      allOf(c0.bearish(), c1.body() > c2.body(), c1.volume > c2.volume)};
  static_assert(static_cast<int>(W::upThrust) == 0 && static_cast<int>(W::failedEffortBuyingClimax) == 8);
  return firstHolding(holds);
}

}  // namespace

SpreadMap VolumeSpreadAnalysis::spread(const CandlesFeed& feed, std::int64_t index, double atr, double ratioHighSpread,
                                       double ratioLowSpread) {
  return spreadOf(shapeAt(feed, index), atr, ratioHighSpread, ratioLowSpread);
}

std::optional<PinBar> VolumeSpreadAnalysis::pinBar(const CandlesFeed& feed, std::int64_t index) {
  return pinBarOf(neighboursAt(feed, index));
}

// `pin`, `s`, `vc` and `aboveAverage` are taken as given, so the caller must have worked them out
// for this same index.
std::optional<SignOfStrength> VolumeSpreadAnalysis::signOfStrength(bool aboveAverage, const CandlesFeed& feed,
                                                                   std::int64_t index, std::optional<PinBar> pin,
                                                                   const SpreadMap& s, WyckoffVolume vc) {
  const int k = strengthOf(aboveAverage, neighboursAt(feed, index), pin, s, vc);
  return k < 0 ? std::nullopt : std::optional<SignOfStrength>(static_cast<SignOfStrength>(k));
}

std::optional<SignOfWeakness> VolumeSpreadAnalysis::signOfWeakness(bool aboveAverage, const CandlesFeed& feed,
                                                                   std::int64_t index, std::optional<PinBar> pin,
                                                                   const SpreadMap& s, WyckoffVolume vc) {
  const int k = weaknessOf(aboveAverage, neighboursAt(feed, index), pin, s, vc);
  return k < 0 ? std::nullopt : std::optional<SignOfWeakness>(static_cast<SignOfWeakness>(k));
}

// ---- VolumeSpreadAnalysis ----

VolumeSpreadAnalysis::VolumeSpreadAnalysis(std::int64_t id, Settings settings,
                                           std::shared_ptr<RollingVolumeSpreadAnalysis> calculator)
    : IndicatorKind(IndicatorName::volumeSpreadAnalysis, IndicatorPosition::overlayOnTheChart, id, settings,
                    std::move(calculator)) {}

// The two 20s repeat the default lengths in `Settings` and must stay equal to them; other lengths
// reach the calculator through the `reconfigure` callback.
std::unique_ptr<VolumeSpreadAnalysis> VolumeSpreadAnalysis::make(std::int64_t id,
                                                                 const std::vector<InputIndicator>& inputs) {
  return Indicator::create<VolumeSpreadAnalysis>(inputs, id, Settings{},
                                                 std::make_shared<RollingVolumeSpreadAnalysis>(20, 20));
}

std::vector<InputIndicator> VolumeSpreadAnalysis::defaultInputs() { return default_inputs::volumeSpreadAnalysis(); }

const VolumeSpreadAnalysis::Bindings& VolumeSpreadAnalysis::inputBindings() {
  // Reads the lengths from the settings, so the new value must already be stored when this runs.
  // The checked lengths are written back, and both are passed on, as the calculator skips an
  // unchanged one. The ratios need no callback because they are read afresh for each row.
  const After reconfigure = [](VolumeSpreadAnalysis& k) {
    Settings& s = k.settings_;
    s.lengthVolumeMA = checkedLength("Volume Spread Analysis", "lengthVolumeMA", s.lengthVolumeMA);
    s.lengthSpreadMA = checkedLength("Volume Spread Analysis", "lengthSpreadMA", s.lengthSpreadMA);
    // Filled by position, spread length first, the reverse of the calculator's constructor. Both
    // are ints, so a swap would compile unnoticed.
    k.calculator_->reconfigure(VsaConfig{s.lengthSpreadMA, s.lengthVolumeMA});
  };
  static const Bindings table{
      bind("lengthVolumeMA", &Settings::lengthVolumeMA, reconfigure),
      bind("ratioUltraVolume", &Settings::ratioUltraVolume),
      bind("ratioVeryHighVolume", &Settings::ratioVeryHighVolume),
      bind("ratioHighVolume", &Settings::ratioHighVolume),
      bind("ratioNormalVolume", &Settings::ratioNormalVolume),
      bind("ratioLowVolume", &Settings::ratioLowVolume),
      bind("ratioVeryLowVolume", &Settings::ratioVeryLowVolume),
      bind("lengthSpreadMA", &Settings::lengthSpreadMA, reconfigure),
      bind("ratioLowSpread", &Settings::ratioLowSpread),
      bind("ratioHighSpread", &Settings::ratioHighSpread),
  };
  return table;
}

// The calculator is shared with the indicator's copies, so this empties it for them as well.
void VolumeSpreadAnalysis::resetState() {
  calculator_->clear();
  Indicator::resetState();
}

// Rows: 0 before the averages have values (an empty list), 1 the signs' line, its map with each candle.
bool VolumeSpreadAnalysis::calculateRow(std::int64_t index, bool isNewCandle, const CandlesFeed& feed, PlotHistory&,
                                        RowValues& out) {
  RollingVolumeSpreadAnalysis& c = *calculator_;
  c.add(FeedIndexInput{feed, index, isNewCandle});
  const std::optional<double> m = c.currentVolumeMA();
  const std::optional<double> a = c.currentAtr();
  // The candle has already been added at this point, so the warm-up advances even though nothing
  // is drawn.
  if (!m || !a) {
    out.use(0);
    return true;
  }
  const Settings& s = drawn_;
  const Neighbours n = neighboursAt(feed, index);
  const double volume = n.c0.volume;
  const WyckoffVolume vc = volumeClass(volume, *m, s);
  const SpreadMap map = spreadOf(n.c0, *a, s.ratioHighSpread, s.ratioLowSpread);
  const std::optional<PinBar> pin = pinBarOf(n);
  // Independent of the volume classes, which follow the user's ratios. With a `ratioHighVolume` of
  // 0.9 and a mean of 100, a volume of 95 is high yet not above average, which is why some tests
  // accept either.
  const bool aboveAverage = volume > *m;
  const auto strength = strengthOf(aboveAverage, n, pin, map, vc);
  const auto weakness = weaknessOf(aboveAverage, n, pin, map, vc);
  // Row 1 is used even when neither sign holds; the record then carries -1 twice.
  out.set(1, {std::nullopt});
  CandleRecord record;
  record.strength = static_cast<std::int8_t>(strength);
  record.weakness = static_cast<std::int8_t>(weakness);
  out.setData(0, candleData_.make(record, isNewCandle));
  return true;
}

// Must judge exactly as `calculateRow` does, or a candle's signs would depend on whether it came
// live or with the history. Change the two together.
bool VolumeSpreadAnalysis::calculateRowsPass(const CandlesFeed& feed, RowWriter& rows) {
  const Settings& s = drawn_;
  // The candle and the two before it, carried along the candles in order.
  Neighbours n;
  // Candles passed before the current one. It is raised after the flags are set, so the third
  // candle sees 2 and is the first with both neighbours.
  std::size_t seen = 0;
  // The map of each pair of signs, asked for once: a pair's map is made once and given to every
  // candle of that pair (its shape), so the pass holds it instead of asking on each change. The
  // records change every few candles, too often for runs of one map to pay.
  std::array<PlotData, CandleRecord::kShapes> maps;
  // Marks the filled slots of `maps`. Nine signs or none on each side make 100 possible pairs.
  std::array<bool, CandleRecord::kShapes> asked{};
  const std::array<std::uint64_t, 1> absent{PlotHistory::bitsOf(std::nullopt)};
  // Starts by clearing the calculator and runs from the oldest candle on, the order the carried
  // neighbours depend on. An empty feed calls nothing and adds no rows.
  calculator_->addHistory(feed, [&](std::int64_t, const Candle& candle, RollingReading<double> m,
                                    RollingReading<double> a) {
    // Shifted oldest first, since the other order would copy one candle into both places. This
    // also has to come before the warm-up return, or the first judged candle would have wrong
    // neighbours.
    n.c2 = n.c1;
    n.c1 = n.c0;
    n.c0 = Shape{candle.open(), candle.high(), candle.low(), candle.close(), candle.volume()};
    n.hasC2 = seen >= 2;
    n.hasC1 = seen >= 1;
    ++seen;
    if (!m.present || !a.present) {
      // Each candle adds exactly one row, empty or not, which keeps the rows in step with the
      // feed.
      rows.add(0, {});
      return;
    }
    const double volume = n.c0.volume;
    const WyckoffVolume vc = volumeClass(volume, m.value, s);
    const SpreadMap map = spreadOf(n.c0, a.value, s.ratioHighSpread, s.ratioLowSpread);
    const std::optional<PinBar> pin = pinBarOf(n);
    const bool aboveAverage = volume > m.value;
    const auto strength = strengthOf(aboveAverage, n, pin, map, vc);
    const auto weakness = weaknessOf(aboveAverage, n, pin, map, vc);
    CandleRecord record;
    record.strength = static_cast<std::int8_t>(strength);
    record.weakness = static_cast<std::int8_t>(weakness);
    // Strength 4 with no weakness gives (4 + 1) * 10 + 0 = 50.
    const std::size_t shape = record.shape();
    if (!asked[shape]) [[unlikely]] {
      // Passes true so that a new map is made: refilling the previous one in place would change
      // the signs of the candles already holding it.
      maps[shape] = candleData_.make(record, true);
      asked[shape] = true;
    }
    rows.addSharing(1, absent, std::span<const PlotData>(&maps[shape], 1));
  });
  return true;
}

// Both keys are listed even without a sign, with an empty value, which keeps the count at
// `kEntries`. The two readers below look up these same keys.
void VolumeSpreadAnalysis::CandleRecord::list(PlotDataMap::Entries& out) const {
  out.emplace_back(SharedText("signOfStrength"),
                   strength < 0 ? PlotData() : PlotData(static_cast<SignOfStrength>(strength)));
  out.emplace_back(SharedText("signOfWeakness"),
                   weakness < 0 ? PlotData() : PlotData(static_cast<SignOfWeakness>(weakness)));
}

// The name "sign" is also what the readers pass to `findData`, so the two must change together.
PlotList VolumeSpreadAnalysis::rowPlots(std::uint32_t row) const {
  PlotList plots;
  if (row == 0) return plots;
  plots.emplace_back(PlotLine("sign", std::nullopt, SharedColor()));
  return plots;
}

// Matches the single data slot filled by both calculation paths.
std::uint32_t VolumeSpreadAnalysis::rowDataPerCandle(std::uint32_t) const { return 1; }

// Takes the sign straight from the record when the map was built from one, and otherwise looks it
// up by key. Without data at the index `map` is null and the result is none.
std::optional<SignOfStrength> VolumeSpreadAnalysis::signOfStrengthAt(std::int64_t index) const {
  const PlotData* data = findData("sign", index);
  const PlotDataMap* map = data ? data->asMap() : nullptr;
  if (const CandleRecord* r = RecordDataMap<CandleRecord>::recordOf(map)) {
    return r->strength < 0 ? std::nullopt : std::optional(static_cast<SignOfStrength>(r->strength));
  }
  const PlotData* v = map ? map->find("signOfStrength") : nullptr;
  return v ? v->asEnum<SignOfStrength>() : std::nullopt;
}

std::optional<SignOfWeakness> VolumeSpreadAnalysis::signOfWeaknessAt(std::int64_t index) const {
  const PlotData* data = findData("sign", index);
  const PlotDataMap* map = data ? data->asMap() : nullptr;
  if (const CandleRecord* r = RecordDataMap<CandleRecord>::recordOf(map)) {
    return r->weakness < 0 ? std::nullopt : std::optional(static_cast<SignOfWeakness>(r->weakness));
  }
  const PlotData* v = map ? map->find("signOfWeakness") : nullptr;
  return v ? v->asEnum<SignOfWeakness>() : std::nullopt;
}

}  // namespace zedevid
