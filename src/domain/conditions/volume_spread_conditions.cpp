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

using Test = bool (*)(const VolumeSpreadCondition& c, std::int64_t a);
using Defaults = std::vector<InputAtomicCondition> (*)();

InputAtomicCondition input(std::string title, InputType type, ConditionInputValue value) {
  InputAtomicCondition i;
  i.title = std::move(title);
  i.type = type;
  i.value = std::move(value);
  return i;
}

const SpreadAtrIndicator* spreadOf(const VolumeSpreadCondition& c, std::int64_t a, std::int64_t older = 0) {
  const auto* s = findIndicatorOf<SpreadAtrIndicator>(c);
  return s != nullptr && inHistory(*s, a, older) ? s : nullptr;
}

// Ranks run from veryLow 0 to ultraHigh 5.
template <bool Body, int Low, int High>
bool classIn(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* s = spreadOf(c, a);
  if (s == nullptr) return false;
  std::optional<int> rank;
  if constexpr (Body) {
    if (const auto t = s->spreadBodyType(a)) rank = spreadRank(*t);
  } else {
    if (const auto t = s->spreadTotalType(a)) rank = spreadRank(*t);
  }
  return rank && *rank >= Low && *rank <= High;
}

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

template <bool Body>
bool aboveAverage(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* s = spreadOf(c, a);
  return s != nullptr && (Body ? s->spreadBodyIsAboveAverage(a) : s->spreadTotalIsAboveAverage(a));
}

template <bool Greater>
bool categoryAgainstPrevious(const VolumeSpreadCondition& c, std::int64_t a) {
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
    if (*d == static_cast<double>(static_cast<std::int64_t>(*d))) offsets.push_back(static_cast<std::int64_t>(*d));
  } else if (text) {
    offsets = parseOffsetList(*text);
  }
  if (offsets.empty()) return false;
  const auto* s = findIndicatorOf<SpreadAtrIndicator>(c);
  if (s == nullptr) return false;
  for (const std::int64_t x : offsets) {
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
  if (static_cast<double>(a) + *x > static_cast<double>(n - 1)) return false;
  const double v = f[a].volume();
  for (std::int64_t i = 1; static_cast<double>(i) <= *x; ++i) {
    if (f[a + i].volume() > v) return false;
  }
  return true;
}

const WyckoffVolumeIndicator* wyckoffAt(const VolumeSpreadCondition& c, std::int64_t a,
                                        std::string_view title = "indicatorId") {
  const auto* w = findIndicatorOf<WyckoffVolumeIndicator>(c, title);
  return w != nullptr && inHistory(*w, a) ? w : nullptr;
}

bool wyckoffIs(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* w = wyckoffAt(c, a);
  const auto wanted = c.getInputValue<WyckoffVolumeType>("volumeType");
  return w != nullptr && wanted && w->wyckoffVolumeTypeAt(a) == *wanted;
}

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
  if (pivots == nullptr || w == nullptr || !inHistory(*pivots, a) || a >= static_cast<std::int64_t>(f.length())) {
    return false;
  }
  return c.pivotVolumeIndex().reached(*pivots, *w, Highs, a, f[a]);
}

const MarketFacilitationIndex* mfiAt(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* m = findIndicatorOf<MarketFacilitationIndex>(c);
  return m != nullptr && inHistory(*m, a) ? m : nullptr;
}

template <BarColorMFI First, BarColorMFI Second>
bool mfiBar(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* m = mfiAt(c, a);
  if (m == nullptr) return false;
  const auto bar = m->barColorAt(a);
  return bar && (*bar == First || *bar == Second);
}

enum class MfiTrend { increasing, decreasing, evolving };

// "bars" comparisons of each value with the one before, from a back; absent "bars" is 3 (4 for
// evolving), and 0 or less is met.
template <MfiTrend T>
bool mfiTrend(const VolumeSpreadCondition& c, std::int64_t a) {
  const auto* m = mfiAt(c, a);
  if (m == nullptr) return false;
  std::int64_t bars = T == MfiTrend::evolving ? 4 : 3;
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

std::vector<InputAtomicCondition> none() { return {}; }
std::vector<InputAtomicCondition> offsetDefaults() {
  return {input("value", InputType::listInteger, std::string("1"))};
}
std::vector<InputAtomicCondition> volumeDefaults() { return {input("value", InputType::integer, std::int64_t{5})}; }
std::vector<InputAtomicCondition> risingCountDefaults() {
  auto i = input("count", InputType::integer, std::int64_t{3});
  i.minValue = 2.0;
  return {i};
}
std::vector<InputAtomicCondition> fallingCountDefaults() {
  auto i = input("count", InputType::integer, std::int64_t{3});
  i.minValue = 2.0;
  i.maxValue = 999.0;
  return {i};
}
std::vector<InputAtomicCondition> pivotVolumeDefaults() {
  return {input("pivotIndicatorId", InputType::integer, std::int64_t{0}),
          input("wyckoffIndicatorId", InputType::integer, std::int64_t{0})};
}

using W = WyckoffVolumeIndicator;

constexpr int kVeryLow = 0, kLow = 1, kNormal = 2, kHigh = 3, kVeryHigh = 4, kUltraHigh = 5;

}  // namespace

struct VolumeSpreadKind {
  std::string_view name;
  Test test;
  Defaults defaults;
  std::optional<IndicatorName> reads;
};

namespace {

const VolumeSpreadKind kKinds[] = {
    {"SpreadTotalIs", classIs<false>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsAboveAverage", aboveAverage<false>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsHighOrAbove", classIn<false, kHigh, kUltraHigh>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsVeryHighOrAbove", classIn<false, kVeryHigh, kUltraHigh>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsNormalOrBelow", classIn<false, kVeryLow, kNormal>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadTotalIsLowOrBelow", classIn<false, kVeryLow, kLow>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIs", classIs<true>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsAboveAverage", aboveAverage<true>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsHighOrAbove", classIn<true, kHigh, kUltraHigh>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsVeryHighOrAbove", classIn<true, kVeryHigh, kUltraHigh>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsVeryHigh", classIn<true, kVeryHigh, kVeryHigh>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsUltraHigh", classIn<true, kUltraHigh, kUltraHigh>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsVeryLow", classIn<true, kVeryLow, kVeryLow>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsNormalOrAbove", classIn<true, kNormal, kUltraHigh>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsNormalOrBelow", classIn<true, kVeryLow, kNormal>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsLowOrBelow", classIn<true, kVeryLow, kLow>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsGreaterCategoryThanPrevious", categoryAgainstPrevious<true>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsLowerCategoryThanPrevious", categoryAgainstPrevious<false>, none, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsGreaterThanXIndexPrevious", againstOffsets<true>, offsetDefaults, IndicatorName::spreadAtrIndicator},
    {"SpreadBodyIsLessThanXIndexPrevious", againstOffsets<false>, offsetDefaults, IndicatorName::spreadAtrIndicator},
    {"VolumeIsGreaterThanXLastVolume", volumeIsGreaterThanXLastVolume, volumeDefaults, std::nullopt},
    {"WyckoffVolumeIs", wyckoffIs, none, IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsVeryHighVolumeOrAbove", wyckoffQuery<&W::isVeryHighVolumeOrAbove>, none,
     IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsHighVolumeOrAbove", wyckoffQuery<&W::isHighVolumeOrAbove>, none,
     IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsLowVolumeOrBelow", wyckoffQuery<&W::isLowVolumeOrBelow>, none,
     IndicatorName::wyckoffVolumeIndicator},
    {"WyckoffVolumeIsAboveAverageHighVolume", wyckoffQuery<&W::isAboveAverageHighVolume>, none,
     IndicatorName::wyckoffVolumeIndicator},
    {"ConsecutiveVolumesAreIncreasing", consecutiveVolumes<true>, risingCountDefaults,
     IndicatorName::wyckoffVolumeIndicator},
    {"ConsecutiveVolumesAreDecreasing", consecutiveVolumes<false>, fallingCountDefaults,
     IndicatorName::wyckoffVolumeIndicator},
    {"ReachedAnyPivotHighWithUltraHighVolume", pivotWithUltraHighVolume<true>, pivotVolumeDefaults,
     IndicatorName::pivotPointHighLow},
    {"ReachedAnyPivotLowWithUltraHighVolume", pivotWithUltraHighVolume<false>, pivotVolumeDefaults,
     IndicatorName::pivotPointHighLow},
    {"MarketFacilitationIndexIsGreenBar", mfiBar<BarColorMFI::greenBar, BarColorMFI::greenBar>, none, std::nullopt},
    {"MarketFacilitationIndexIsFadeBar", mfiBar<BarColorMFI::fadeBar, BarColorMFI::fadeBar>, none, std::nullopt},
    {"MarketFacilitationIndexIsFakeBar", mfiBar<BarColorMFI::fakeBar, BarColorMFI::fakeBar>, none, std::nullopt},
    {"MarketFacilitationIndexIsSquatBar", mfiBar<BarColorMFI::squatBar, BarColorMFI::squatBar>, none, std::nullopt},
    {"MarketFacilitationIndexIsNoBar", mfiBar<BarColorMFI::none, BarColorMFI::none>, none, std::nullopt},
    {"MarketFacilitationIndexIsFakeOrGreenBar", mfiBar<BarColorMFI::fakeBar, BarColorMFI::greenBar>, none,
     std::nullopt},
    {"MarketFacilitationIndexIsGreenBarOrSquat", mfiBar<BarColorMFI::greenBar, BarColorMFI::squatBar>, none,
     std::nullopt},
    {"MarketFacilitationIndexIsIncreasing", mfiTrend<MfiTrend::increasing>, none, std::nullopt},
    {"MarketFacilitationIndexIsDecreasing", mfiTrend<MfiTrend::decreasing>, none, std::nullopt},
    {"MarketFacilitationIndexIsEvolving", mfiTrend<MfiTrend::evolving>, none, std::nullopt},
};

const auto kNames = kindTableNames(kKinds);

}  // namespace

std::vector<std::int64_t> parseOffsetList(std::string_view text) {
  std::vector<std::int64_t> out;
  std::string_view t = text;
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  t = trim(t);
  if (t.size() >= 2 && t.front() == '[' && t.back() == ']') t = t.substr(1, t.size() - 2);
  while (true) {
    const std::size_t comma = t.find(',');
    const std::string_view piece = trim(t.substr(0, comma));
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), v);
    if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size()) return {};
    out.push_back(v);
    if (comma == std::string_view::npos) break;
    t = t.substr(comma + 1);
  }
  return out;
}

VolumeSpreadCondition::VolumeSpreadCondition(const VolumeSpreadKind& kind, ConditionEngine& engine,
                                             AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)), kind_(&kind) {}

VolumeSpreadCondition::~VolumeSpreadCondition() = default;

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

bool VolumeSpreadCondition::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  return kind_->test(*this, index);
}

std::span<const std::string_view> volumeSpreadConditionNames() { return kNames; }

std::unique_ptr<AtomicCondition> makeVolumeSpreadCondition(std::string_view className, ConditionEngine& engine,
                                                           AtomicConditionSettings settings) {
  return makeFromKindTable<VolumeSpreadCondition>(kKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
