#include "domain/conditions/volume_spread_conditions.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/indicator_lookup.h"
#include "domain/indicators/volatility/spread_atr_indicator.h"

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

std::vector<InputAtomicCondition> none() { return {}; }
std::vector<InputAtomicCondition> offsetDefaults() {
  return {input("value", InputType::listInteger, std::string("1"))};
}
std::vector<InputAtomicCondition> volumeDefaults() { return {input("value", InputType::integer, std::int64_t{5})}; }

constexpr int kVeryLow = 0, kLow = 1, kNormal = 2, kHigh = 3, kVeryHigh = 4, kUltraHigh = 5;

}  // namespace

struct VolumeSpreadKind {
  std::string_view name;
  Test test;
  Defaults defaults;
  bool readsSpread;
};

namespace {

const VolumeSpreadKind kKinds[] = {
    {"SpreadTotalIs", classIs<false>, none, true},
    {"SpreadTotalIsAboveAverage", aboveAverage<false>, none, true},
    {"SpreadTotalIsHighOrAbove", classIn<false, kHigh, kUltraHigh>, none, true},
    {"SpreadTotalIsVeryHighOrAbove", classIn<false, kVeryHigh, kUltraHigh>, none, true},
    {"SpreadTotalIsNormalOrBelow", classIn<false, kVeryLow, kNormal>, none, true},
    {"SpreadTotalIsLowOrBelow", classIn<false, kVeryLow, kLow>, none, true},
    {"SpreadBodyIs", classIs<true>, none, true},
    {"SpreadBodyIsAboveAverage", aboveAverage<true>, none, true},
    {"SpreadBodyIsHighOrAbove", classIn<true, kHigh, kUltraHigh>, none, true},
    {"SpreadBodyIsVeryHighOrAbove", classIn<true, kVeryHigh, kUltraHigh>, none, true},
    {"SpreadBodyIsVeryHigh", classIn<true, kVeryHigh, kVeryHigh>, none, true},
    {"SpreadBodyIsUltraHigh", classIn<true, kUltraHigh, kUltraHigh>, none, true},
    {"SpreadBodyIsVeryLow", classIn<true, kVeryLow, kVeryLow>, none, true},
    {"SpreadBodyIsNormalOrAbove", classIn<true, kNormal, kUltraHigh>, none, true},
    {"SpreadBodyIsNormalOrBelow", classIn<true, kVeryLow, kNormal>, none, true},
    {"SpreadBodyIsLowOrBelow", classIn<true, kVeryLow, kLow>, none, true},
    {"SpreadBodyIsGreaterCategoryThanPrevious", categoryAgainstPrevious<true>, none, true},
    {"SpreadBodyIsLowerCategoryThanPrevious", categoryAgainstPrevious<false>, none, true},
    {"SpreadBodyIsGreaterThanXIndexPrevious", againstOffsets<true>, offsetDefaults, true},
    {"SpreadBodyIsLessThanXIndexPrevious", againstOffsets<false>, offsetDefaults, true},
    {"VolumeIsGreaterThanXLastVolume", volumeIsGreaterThanXLastVolume, volumeDefaults, false},
};

constexpr std::size_t kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

const std::array<std::string_view, kKindCount> kNames = [] {
  std::array<std::string_view, kKindCount> names{};
  for (std::size_t i = 0; i < kKindCount; ++i) names[i] = kKinds[i].name;
  return names;
}();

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

std::string_view VolumeSpreadCondition::className() const { return kind_->name; }

std::vector<InputAtomicCondition> VolumeSpreadCondition::createDefaultInputs() const { return kind_->defaults(); }

std::vector<IndicatorName> VolumeSpreadCondition::relatedIndicators() const {
  if (kind_->readsSpread) return {IndicatorName::spreadAtrIndicator};
  return {};
}

bool VolumeSpreadCondition::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  return kind_->test(*this, index);
}

std::span<const std::string_view> volumeSpreadConditionNames() { return kNames; }

std::unique_ptr<AtomicCondition> makeVolumeSpreadCondition(std::string_view className, ConditionEngine& engine,
                                                           AtomicConditionSettings settings) {
  for (const auto& kind : kKinds) {
    if (kind.name == className) return std::make_unique<VolumeSpreadCondition>(kind, engine, std::move(settings));
  }
  return nullptr;
}

}  // namespace zedevid
