/*
 * Answers yes-or-no questions about one candle's spread and volume, each question being a row of
 * one table that pairs a name with a test function, default inputs and a related indicator. A
 * condition object keeps a pointer to its row; evaluation calls the row's test, which reads its
 * inputs by title, finds its indicator or the feed, and checks the history before querying.
 * Indices grow towards older candles, so a + 1 is the candle before a. An absent input, indicator
 * or recorded value ends in false. The state kept between evaluations is the lazily built pivot
 * index.
 */
#include "domain/conditions/volume_spread_conditions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/indicator_lookup.h"
#include "domain/conditions/pivot_volume_index.h"
#include "domain/indicators/structure/pivot_point_high_low_indicator.h"
#include "domain/indicators/volatility/spread_atr_indicator.h"
#include "domain/indicators/volume/market_facilitation_index.h"
#include "domain/indicators/volume/wyckoff_volume_indicator.h"
#include "domain/conditions/condition_kind_table.h"

namespace zedevid {

namespace {

using VolumeSpreadTest = bool (*)(const VolumeSpreadCondition& c, std::int64_t a);
using VolumeSpreadDefaults = std::vector<InputAtomicCondition> (*)();

// The value's static type picks the alternative held by the input, so the callers below spell out
// std::string and std::int64_t instead of passing bare literals. Fields not set here keep their
// defaults.
InputAtomicCondition volumeSpreadInput(std::string title, InputType type, ConditionInputValue value) {
  InputAtomicCondition i;
  i.title = std::move(title);
  i.type = type;
  i.value = std::move(value);
  return i;
}

// Folds "no such indicator" and "candle outside its history" into one null, so callers need a
// single check before they query. A test that also reads older candles passes how far back it goes
// in `older`, as categoryAgainstPrevious does with 1.
const SpreadAtrIndicator* spreadOf(const VolumeSpreadCondition& c, std::int64_t a, std::int64_t older = 0) {
  const auto* s = findIndicatorOf<SpreadAtrIndicator>(c);
  return s != nullptr && inHistory(*s, a, older) ? s : nullptr;
}

// Ranks run from veryLow 0 to ultraHigh 5.
template <bool Body, int Low, int High>
bool classIn(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* s = spreadOf(c, a);
  if (s == nullptr) return false;
  // Body and total classes are separate enum types; turning both into an int rank lets one range
  // check serve the two.
  std::optional<int> rank;
  if constexpr (Body) {
    if (const auto t = s->spreadBodyType(a)) rank = spreadRank(*t);
  } else {
    if (const auto t = s->spreadTotalType(a)) rank = spreadRank(*t);
  }
  // Both ends are inclusive: Low 3 with High 5 accepts ranks 3, 4 and 5. A candle without a
  // recorded class fails every range, so "NormalOrBelow" is not the plain negation of
  // "HighOrAbove": both are false there.
  return rank && *rank >= Low && *rank <= High;
}

// Exact match with the class chosen in the "spreadType" input, which is read as the enum of the
// measured side. The table gives these kinds no default inputs, so until that input is supplied
// the condition is not met.
template <bool Body>
bool classIs(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* s = spreadOf(c, a);
  if (s == nullptr) return false;
  if constexpr (Body) {
    const auto wanted = c.getInputValue<SpreadBody>("spreadType");
    const auto t = s->spreadBodyType(a);
    return wanted && t && *wanted == *t;
  } else {
    const auto wanted = c.getInputValue<SpreadTotal>("spreadType");
    const auto t = s->spreadTotalType(a);
    return wanted && t && *wanted == *t;
  }
}

// The average comparison itself belongs to the indicator; this adds the lookup and history check,
// and Body selects which of the two measures is asked for.
template <bool Body>
bool aboveAverage(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* s = spreadOf(c, a);
  return s != nullptr && (Body ? s->spreadBodyIsAboveAverage(a) : s->spreadTotalIsAboveAverage(a));
}

template <bool Greater>
bool categoryAgainstPrevious(const VolumeSpreadCondition& c, std::int64_t a) {
  // Asking for one older candle up front keeps a + 1 inside the history; at the oldest recorded
  // candle there is nothing to compare with and the condition is not met.
  const auto* s = spreadOf(c, a, 1);
  if (s == nullptr) return false;
  return Greater ? s->spreadBodyIsGreaterCategoryThanPreviousIndex(a, a + 1)
                 : s->spreadBodyIsLowerCategoryThanPreviousIndex(a, a + 1);
}

// A stored row holds the list as text (or one number); every offset must pass.
template <bool Greater>
bool againstOffsets(const VolumeSpreadCondition& c, std::int64_t a) {
  const ConditionInputValue* v = c.findInput("value");
  if (v == nullptr) return false;
  const auto text = inputAsText(*v);
  std::vector<std::int64_t> offsets;
  if (const auto* d = std::get_if<double>(v)) {
    // A number counts only when it is whole: 2.0 gives the list {2}, while 2.5 leaves the list
    // empty and the condition unmet.
    if (*d == static_cast<double>(static_cast<std::int64_t>(*d))) offsets.push_back(static_cast<std::int64_t>(*d));
  } else if (text) {
    offsets = parseOffsetList(*text);
  }
  // Without this exit an empty or malformed list would skip the loop below and count as met.
  if (offsets.empty()) return false;
  const auto* s = findIndicatorOf<SpreadAtrIndicator>(c);
  if (s == nullptr) return false;
  for (const std::int64_t x : offsets) {
    // The bound is checked per offset because the history may reach one and not the next.
    // parseOffsetList accepts a minus sign, so negative offsets, which would point at newer
    // candles, are turned away here. With a = 10 and "1,3", candle 10 is compared with 11 and then
    // 13; note that the indicator takes the distance x, not the index a + x.
    if (x < 0 || !inHistory(*s, a, x)) return false;
    const bool ok = Greater ? s->spreadBodyIsGreaterThanXIndexPrevious(a, x) : s->spreadBodyIsLessThanXIndexPrevious(a, x);
    if (!ok) return false;
  }
  return true;
}

// Not below the volume of each of the X older candles; X beyond the feed is not met.
bool volumeIsGreaterThanXLastVolume(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto x = c.getInputValue<double>("value");
  const CandlesFeed& f = c.engine().candlesFeed();
  const auto n = static_cast<std::int64_t>(f.length());
  if (!x || a < 0 || a >= n) return false;
  // The oldest candle needed is a + x and the last valid index is n - 1. With n = 10 and x = 5, a
  // = 4 passes and reads candles 5 to 9, while a = 5 would need candle 10 and is not met. Adding
  // as doubles keeps a huge x from overflowing an integer before it is rejected.
  if (static_cast<double>(a) + *x > static_cast<double>(n - 1)) return false;
  const double v = f[a].volume();
  for (std::int64_t i = 1; static_cast<double>(i) <= *x; ++i) {
    // Only a strictly larger older volume fails, so a tie still counts as met despite the
    // condition's name.
    if (f[a + i].volume() > v) return false;
  }
  return true;
}

// The title names the input that holds the indicator's id. Most tests use the default; the pivot
// test refers to two indicators and so passes its own title.
const WyckoffVolumeIndicator* wyckoffAt(const VolumeSpreadCondition& c, std::int64_t a,
                                        std::string_view title = "indicatorId") {
  const auto* w = findIndicatorOf<WyckoffVolumeIndicator>(c, title);
  return w != nullptr && inHistory(*w, a) ? w : nullptr;
}

// The null check has to stay ahead of the type query, since `w` is dereferenced there.
bool wyckoffIs(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* w = wyckoffAt(c, a);
  const auto wanted = c.getInputValue<WyckoffVolumeType>("volumeType");
  return w != nullptr && wanted && w->wyckoffVolumeTypeAt(a) == *wanted;
}

// The query is a template argument, so each member function gives a distinct plain function whose
// address fits the table's `test` field.
template <bool (WyckoffVolumeIndicator::*Query)(std::int64_t) const>
bool wyckoffQuery(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* w = wyckoffAt(c, a);
  return w != nullptr && (w->*Query)(a);
}

// Rises (falls) of the plotted volume over `count` candles ending at a; a run that reaches past the
// history, or through an undefined volume (neither a rise nor a fall), is not met.
template <bool Increasing>
bool consecutiveVolumes(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* w = wyckoffAt(c, a);
  const auto count = c.getInputValue<std::int64_t>("count");
  // A missing count is not replaced by the default of 3; that value comes from
  // createDefaultInputs, not from the test.
  if (w == nullptr || !count) return false;
  return Increasing ? w->consecutiveVolumesAreIncreasing(*count, a) : w->consecutiveVolumesAreDecreasing(*count, a);
}

// Some pivot of the side known at a whose candle had ultra-high volume has its middle inside candle
// a's range. The condition's index follows the two histories, so a replay is not quadratic.
template <bool Highs>
bool pivotWithUltraHighVolume(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* pivots = findIndicatorOf<PivotPointHighLowIndicator>(c, "pivotIndicatorId");
  const auto* w = wyckoffAt(c, a, "wyckoffIndicatorId");
  const CandlesFeed& f = c.engine().candlesFeed();
  // Three bounds are needed: wyckoffAt has checked the volume history, inHistory covers the
  // pivots, and the length check protects f[a], as the feed is a separate object from both
  // histories.
  if (pivots == nullptr || w == nullptr || !inHistory(*pivots, a) || a >= static_cast<std::int64_t>(f.length())) {
    return false;
  }
  // The index belongs to this condition, whose kind never changes, so it is asked for just one
  // side, highs or lows.
  return c.pivotVolumeIndex().reached(*pivots, *w, Highs, a, f[a]);
}

// Null when the indicator is absent or has no entry for candle a; mfiBar and mfiTrend both rely on
// this before querying.
const MarketFacilitationIndex* mfiAt(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* m = findIndicatorOf<MarketFacilitationIndex>(c);
  return m != nullptr && inHistory(*m, a) ? m : nullptr;
}

// Accepts either of two colours; single-colour rows pass the same one twice. A missing colour
// differs from BarColorMFI::none: the "IsNoBar" row needs `none` to be recorded and is not met
// when there is no value.
template <BarColorMFI First, BarColorMFI Second>
bool mfiBar(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* m = mfiAt(c, a);
  if (m == nullptr) return false;
  const auto bar = m->barColorAt(a);
  return bar && (*bar == First || *bar == Second);
}

// Used as a template argument, so each trend becomes its own table function and also selects its
// default length.
enum class MfiTrend { increasing, decreasing, evolving };

// "bars" comparisons of each value with the one before, from a back; absent "bars" is 3 (4 for
// evolving), and 0 or less is met.
template <MfiTrend T>
bool mfiTrend(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* m = mfiAt(c, a);
  if (m == nullptr) return false;
  std::int64_t bars = T == MfiTrend::evolving ? 4 : 3;
  // An absent "bars" keeps the default, whereas one that is present but unreadable as an integer
  // makes the condition unmet instead of silently using 3 or 4. The table's defaults for these
  // kinds contain no "bars", so a freshly created condition takes the first path.
  if (c.findInput("bars") != nullptr) {
    const auto given = c.getInputValue<std::int64_t>("bars");
    if (!given) return false;
    bars = *given;
  }
  switch (T) {
    case MfiTrend::increasing:
      return m->mfiIsIncreasing(bars, a);
    case MfiTrend::decreasing:
      return m->mfiIsDecreasing(bars, a);
    case MfiTrend::evolving:
      return m->mfiIsEvolving(bars, a);
  }
  return false;
}

std::vector<InputAtomicCondition> noVolumeSpreadInputs() { return {}; }
// Stored as text because the input is a list: "1" compares with the candle just before, and "1,3"
// would add a second comparison.
std::vector<InputAtomicCondition> offsetDefaults() {
  return {volumeSpreadInput("value", InputType::listInteger, std::string("1"))};
}
std::vector<InputAtomicCondition> volumeDefaults() { return {volumeSpreadInput("value", InputType::integer, std::int64_t{5})}; }
// The minimum of 2 travels with the input as a limit; consecutiveVolumes hands the count to the
// indicator without checking it again.
std::vector<InputAtomicCondition> risingCountDefaults() {
  auto i = volumeSpreadInput("count", InputType::integer, std::int64_t{3});
  i.minValue = 2.0;
  return {i};
}
std::vector<InputAtomicCondition> fallingCountDefaults() {
  auto i = volumeSpreadInput("count", InputType::integer, std::int64_t{3});
  i.minValue = 2.0;
  i.maxValue = 999.0;
  return {i};
}
// The titles must match those looked up by pivotWithUltraHighVolume, letter for letter.
std::vector<InputAtomicCondition> pivotVolumeDefaults() {
  return {volumeSpreadInput("pivotIndicatorId", InputType::integer, std::int64_t{0}),
          volumeSpreadInput("wyckoffIndicatorId", InputType::integer, std::int64_t{0})};
}

using W = WyckoffVolumeIndicator;

// These must agree with the numbers spreadRank returns, because classIn compares the two directly.
constexpr int kVeryLow = 0, kLow = 1, kNormal = 2, kHigh = 3, kVeryHigh = 4, kUltraHigh = 5;

}  // namespace

// Declared outside the unnamed namespace because the header forward-declares it and the condition
// class holds a pointer to it. `test` is the evaluation, `defaults` builds fresh inputs on each
// call, and `reads` is what relatedIndicators reports, empty when the row names none.
struct VolumeSpreadKind {
  std::string_view name;
  VolumeSpreadTest test;
  VolumeSpreadDefaults defaults;
  std::optional<IndicatorName> reads;
};

namespace {

// The factory, the list of names and each condition's behaviour all draw on this table, so a new
// condition of this family needs one row here. Rows live for the whole program, which lets
// conditions keep a bare pointer to them.
const VolumeSpreadKind kVolumeSpreadKinds[] = {
    {"SpreadTotalIs", classIs<false>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsAboveAverage", aboveAverage<false>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsHighOrAbove", classIn<false, kHigh, kUltraHigh>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsVeryHighOrAbove", classIn<false, kVeryHigh, kUltraHigh>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsNormalOrBelow", classIn<false, kVeryLow, kNormal>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsLowOrBelow", classIn<false, kVeryLow, kLow>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIs", classIs<true>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsAboveAverage", aboveAverage<true>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsHighOrAbove", classIn<true, kHigh, kUltraHigh>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsVeryHighOrAbove", classIn<true, kVeryHigh, kUltraHigh>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsVeryHigh", classIn<true, kVeryHigh, kVeryHigh>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsUltraHigh", classIn<true, kUltraHigh, kUltraHigh>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsVeryLow", classIn<true, kVeryLow, kVeryLow>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsNormalOrAbove", classIn<true, kNormal, kUltraHigh>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsNormalOrBelow", classIn<true, kVeryLow, kNormal>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsLowOrBelow", classIn<true, kVeryLow, kLow>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsGreaterCategoryThanPrevious", categoryAgainstPrevious<true>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsLowerCategoryThanPrevious", categoryAgainstPrevious<false>, noVolumeSpreadInputs, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsGreaterThanXIndexPrevious", againstOffsets<true>, offsetDefaults, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsLessThanXIndexPrevious", againstOffsets<false>, offsetDefaults, IndicatorName::spreadAtrIndicator},
    {"VolumeIsGreaterThanXLastVolume", volumeIsGreaterThanXLastVolume, volumeDefaults, std::nullopt},
    {"WyckoffVolumeIs", wyckoffIs, noVolumeSpreadInputs, IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsVeryHighVolumeOrAbove", wyckoffQuery<&W::isVeryHighVolumeOrAbove>, noVolumeSpreadInputs,
     IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsHighVolumeOrAbove", wyckoffQuery<&W::isHighVolumeOrAbove>, noVolumeSpreadInputs,
     IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsLowVolumeOrBelow", wyckoffQuery<&W::isLowVolumeOrBelow>, noVolumeSpreadInputs,
     IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsAboveAverageHighVolume", wyckoffQuery<&W::isAboveAverageHighVolume>, noVolumeSpreadInputs,
     IndicatorName::wyckoffVolumeIndicator},
    {"ConsecutiveVolumesAreIncreasing", consecutiveVolumes<true>, risingCountDefaults,
     IndicatorName::wyckoffVolumeIndicator},
    {"ConsecutiveVolumesAreDecreasing", consecutiveVolumes<false>, fallingCountDefaults,
     IndicatorName::wyckoffVolumeIndicator},
    {"ReachedAnyPivotHighWithUltraHighVolume", pivotWithUltraHighVolume<true>, pivotVolumeDefaults,
     IndicatorName::pivotPointHighLow},
    {"ReachedAnyPivotLowWithUltraHighVolume", pivotWithUltraHighVolume<false>, pivotVolumeDefaults,
     IndicatorName::pivotPointHighLow},
    {"MarketFacilitationIndexIsGreenBar", mfiBar<BarColorMFI::greenBar, BarColorMFI::greenBar>, noVolumeSpreadInputs, std::nullopt},
    {"MarketFacilitationIndexIsFadeBar", mfiBar<BarColorMFI::fadeBar, BarColorMFI::fadeBar>, noVolumeSpreadInputs, std::nullopt},
    {"MarketFacilitationIndexIsFakeBar", mfiBar<BarColorMFI::fakeBar, BarColorMFI::fakeBar>, noVolumeSpreadInputs, std::nullopt},
    {"MarketFacilitationIndexIsSquatBar", mfiBar<BarColorMFI::squatBar, BarColorMFI::squatBar>, noVolumeSpreadInputs, std::nullopt},
    {"MarketFacilitationIndexIsNoBar", mfiBar<BarColorMFI::none, BarColorMFI::none>, noVolumeSpreadInputs, std::nullopt},
    {"MarketFacilitationIndexIsFakeOrGreenBar", mfiBar<BarColorMFI::fakeBar, BarColorMFI::greenBar>, noVolumeSpreadInputs,
     std::nullopt},
    {"MarketFacilitationIndexIsGreenBarOrSquat", mfiBar<BarColorMFI::greenBar, BarColorMFI::squatBar>, noVolumeSpreadInputs,
     std::nullopt},
    {"MarketFacilitationIndexIsIncreasing", mfiTrend<MfiTrend::increasing>, noVolumeSpreadInputs, std::nullopt},
    {"MarketFacilitationIndexIsDecreasing", mfiTrend<MfiTrend::decreasing>, noVolumeSpreadInputs, std::nullopt},
    {"MarketFacilitationIndexIsEvolving", mfiTrend<MfiTrend::evolving>, noVolumeSpreadInputs, std::nullopt},
};

// Has to follow the table it is built from, and has to be a lasting object because
// volumeSpreadConditionNames returns a non-owning span over it.
const auto kVolumeSpreadNames = kindTableNames(kVolumeSpreadKinds);

}  // namespace

// All or nothing: one bad piece discards the numbers already read, so a caller never acts on half
// a list. "[1, 3]" loses its brackets, splits into "1" and " 3", and yields {1, 3}; "1,,3", "1,"
// and "[]" each contain an empty piece and yield an empty list.
std::vector<std::int64_t> parseOffsetList(std::string_view text) {
  std::vector<std::int64_t> out;
  std::string_view t = text;
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  t = trim(t);
  // The size test stops a lone bracket from being cut, and brackets are removed only as a pair; an
  // unmatched one stays in its piece and fails the number parse.
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  while (true) {
    const std::size_t comma = t.find(',');
    // With no comma left, `comma` is npos and substr takes the whole remainder, which makes the
    // last piece go through the same path as the others.
    const std::string_view piece = trim(t.substr(0, comma));
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    // from_chars stops at the first character it cannot use, so comparing `end` with the piece's
    // end is what rejects "1.5" or "3x". `ec` catches text without a number and values too large
    // for 64 bits.
    if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return {};
    out.push_back(v);
    if (comma == std::string_view::npos) break;
    t = t.substr(comma + 1);
  }
  return out;
}

// `kind` is kept by address, not copied, so it must outlive the condition.
VolumeSpreadCondition::VolumeSpreadCondition(const VolumeSpreadKind& kind, ConditionEngine& engine,
                                             AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)), kind_(&kind) {}

// Defined here, where PivotVolumeIndex is a complete type; the header only forward-declares it,
// and the unique_ptr member needs the full type to delete it.
VolumeSpreadCondition::~VolumeSpreadCondition() = default;

// Callable from const evaluation because `pivotIndex_` is mutable. Kinds that never ask for it
// never allocate one.
PivotVolumeIndex& VolumeSpreadCondition::pivotVolumeIndex() const {
  if (!pivotIndex_) pivotIndex_ = std::make_unique<PivotVolumeIndex>();
  return *pivotIndex_;
}

std::string_view VolumeSpreadCondition::className() const { return kind_->name; }

std::vector<InputAtomicCondition> VolumeSpreadCondition::createDefaultInputs() const { return kind_->defaults(); }

std::vector<IndicatorName> VolumeSpreadCondition::relatedIndicators() const {
  if (kind_->reads) return {*kind_->reads};
  return {};
}

// The evaluating ids and the trade are left unused: a test receives just the condition and the
// index, so its answer cannot depend on the trade, in line with testReadsCandlesOnly.
bool VolumeSpreadCondition::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  return kind_->test(*this, index);
}

std::span<const std::string_view> volumeSpreadConditionNames() { return kVolumeSpreadNames; }

// Looks up the row by `className` and builds the condition on it; `settings` is moved along, so
// the caller's object is given up.
std::unique_ptr<AtomicCondition> makeVolumeSpreadCondition(std::string_view className, ConditionEngine& engine,
                                                           AtomicConditionSettings settings) {
  return makeFromKindTable<VolumeSpreadCondition>(kVolumeSpreadKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
