#include "domain/conditions/candle_pattern_conditions.h"

#include <algorithm>
#include <array>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/condition_kind_table.h"

namespace zedevid {

namespace {

// c[0] is the evaluated candle, c[k] the k-th older one.
using Candles = std::array<const Candle*, 8>;
using CandlePatternTest = bool (*)(const Candles& c);

bool bull(const Candle* c) { return c->open() < c->close(); }
bool bear(const Candle* c) { return c->open() > c->close(); }
bool shape(const Candle* c, CandlePattern p) { return c->type() == p; }

bool allBull(const Candles& c, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i <= to; ++i) {
    if (!bull(c[i])) return false;
  }
  return true;
}
bool allBear(const Candles& c, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i <= to; ++i) {
    if (!bear(c[i])) return false;
  }
  return true;
}

double lowerWickShare(const Candle* c) { return (std::min(c->open(), c->close()) - c->low()) / (c->high() - c->low()); }
double upperWickShare(const Candle* c) { return (c->high() - std::max(c->open(), c->close())) / (c->high() - c->low()); }

}  // namespace

struct CandlePatternKind {
  std::string_view name;
  // How many older candles the test reads. There is no minimum index: whether a pattern holds at a
  // candle must not depend on how many newer candles exist.
  std::size_t older;
  CandlePatternTest test;
};

namespace {

const CandlePatternKind kCandlePatternKinds[] = {
    {"CandleIsBullish", 0, [](const Candles& c) { return bull(c[0]); }},
    {"CandleIsBearish", 0, [](const Candles& c) { return bear(c[0]); }},
    {"CandleIsNeutral", 0, [](const Candles& c) { return c[0]->open() == c[0]->close(); }},
    {"CandleIsDoji", 0, [](const Candles& c) { return shape(c[0], CandlePattern::doji); }},
    {"CandleIsDragonflyDoji", 0, [](const Candles& c) { return shape(c[0], CandlePattern::dragonflyDoji); }},
    {"CandleIsGravestoneDoji", 0, [](const Candles& c) { return shape(c[0], CandlePattern::gravestoneDoji); }},
    {"CandleIsHammer", 0, [](const Candles& c) { return shape(c[0], CandlePattern::hammer); }},
    {"CandleIsHangingMan", 0, [](const Candles& c) { return shape(c[0], CandlePattern::hangingMan); }},
    {"CandleIsInvertedHammer", 0, [](const Candles& c) { return shape(c[0], CandlePattern::invertedHammer); }},
    {"CandleIsShootingStar", 0, [](const Candles& c) { return shape(c[0], CandlePattern::shootingStar); }},
    {"CandleIsSpinningTop", 0, [](const Candles& c) { return shape(c[0], CandlePattern::spinningTop); }},
    {"CandleIsMarubozu", 0, [](const Candles& c) { return shape(c[0], CandlePattern::marubozu); }},
    {"CandleIsBullishEngulfing", 1,
     [](const Candles& c) {
       return bull(c[0]) && bear(c[1]) && c[0]->open() < c[1]->close() && c[0]->close() > c[1]->open();
     }},
    {"CandleIsBearishEngulfing", 1,
     [](const Candles& c) {
       return bear(c[0]) && bull(c[1]) && c[0]->open() > c[1]->close() && c[0]->close() < c[1]->open();
     }},
    {"CandleIsBullishHarami", 1,
     [](const Candles& c) {
       return bull(c[0]) && bear(c[1]) && c[0]->open() > c[1]->close() && c[0]->close() < c[1]->open();
     }},
    {"CandleIsBearishHarami", 1,
     [](const Candles& c) {
       return bear(c[0]) && bull(c[1]) && c[0]->open() < c[1]->close() && c[0]->close() > c[1]->open();
     }},
    {"CandleIsPiercing", 1,
     [](const Candles& c) {
       return bull(c[0]) && bear(c[1]) && c[0]->open() < c[1]->close() && c[0]->close() > c[1]->open() &&
              c[0]->close() > (c[1]->high() + c[1]->low()) / 2.0;
     }},
    {"CandleIsDarkCloudCover", 1,
     [](const Candles& c) {
       return bear(c[0]) && bull(c[1]) && c[0]->open() > c[1]->close() && c[0]->close() < c[1]->open() &&
              c[0]->close() < (c[1]->high() + c[1]->low()) / 2.0;
     }},
    {"CandleIsMorningStar", 2,
     [](const Candles& c) {
       return bull(c[0]) && bear(c[1]) && bear(c[2]) && c[0]->open() < c[1]->close() && c[0]->close() > c[1]->open() &&
              c[1]->open() > c[2]->close() && c[1]->close() < c[2]->open();
     }},
    {"CandleIsEveningStar", 2,
     [](const Candles& c) {
       return bear(c[0]) && bull(c[1]) && bull(c[2]) && c[0]->open() > c[1]->close() && c[0]->close() < c[1]->open() &&
              c[1]->open() < c[2]->close() && c[1]->close() > c[2]->open();
     }},
    {"CandleIsThreeWhiteSoldiers", 2,
     [](const Candles& c) {
       return allBull(c, 0, 2) && c[0]->open() < c[1]->close() && c[0]->close() > c[1]->open() &&
              c[1]->open() < c[2]->close() && c[1]->close() > c[2]->open();
     }},
    {"CandlesIs2Bullish1Bearish", 2, [](const Candles& c) { return bear(c[0]) && allBull(c, 1, 2); }},
    {"CandlesIs2Bearish1Bullish", 2, [](const Candles& c) { return bull(c[0]) && allBear(c, 1, 2); }},
    {"CandleIsBullish3AndBearish1", 3, [](const Candles& c) { return bear(c[0]) && allBull(c, 1, 3); }},
    {"CandleIsBearish3AndBullish1", 3, [](const Candles& c) { return bull(c[0]) && allBear(c, 1, 3); }},
    {"CandleIsBullishEngulfing62", 7, [](const Candles& c) { return allBull(c, 0, 1) && allBear(c, 2, 7); }},
    {"CandleIsBearishEngulfing62", 7, [](const Candles& c) { return allBear(c, 0, 1) && allBull(c, 2, 7); }},
    {"CandlesIs6Bullish2Bearish", 7, [](const Candles& c) { return allBear(c, 0, 1) && allBull(c, 2, 7); }},
    {"CandlesIs6Bearish2Bullish", 7, [](const Candles& c) { return allBull(c, 0, 1) && allBear(c, 2, 7); }},
    {"CandleIsSuperBullishEngulfing", 3,
     [](const Candles& c) {
       return bull(c[0]) && allBear(c, 1, 3) && c[0]->bodySize() > c[1]->bodySize() && c[0]->isWickIndicateBullish() &&
              c[1]->isWickIndicateBullish() && c[0]->bodySizeRatio() > 0.4 && c[1]->bodySizeRatio() > 0.4;
     }},
    {"CandleIsSuperBearishEngulfing", 3,
     [](const Candles& c) {
       return bear(c[0]) && allBull(c, 1, 3) && c[0]->bodySize() > c[1]->bodySize() && c[0]->isWickIndicateBearish() &&
              c[1]->isWickIndicateBearish() && c[0]->bodySizeRatio() > 0.4 && c[1]->bodySizeRatio() > 0.4;
     }},
    {"CandlesIsBullishEngulfing", 3,
     [](const Candles& c) {
       if (!bull(c[0])) return false;
       for (std::size_t i = 1; i <= 3; ++i) {
         if (!(bear(c[i]) || lowerWickShare(c[i]) > 0.5)) return false;
       }
       return c[0]->bodySize() > c[1]->bodySize();
     }},
    {"CandlesIsBearishEngulfing", 3,
     [](const Candles& c) {
       if (!bear(c[0])) return false;
       for (std::size_t i = 1; i <= 3; ++i) {
         if (!(bull(c[i]) || upperWickShare(c[i]) > 0.5)) return false;
       }
       return c[0]->bodySize() > c[1]->bodySize();
     }},
    // The run walk reads the feed itself.
    {"ConsecutiveBullishCandleIsEngulfing", 0, nullptr},
};

const auto kCandlePatternNames = kindTableNames(kCandlePatternKinds);

bool consecutiveBullishIsEngulfing(const CandlesFeed& feed, std::int64_t a) {
  const auto length = static_cast<std::int64_t>(feed.length());
  if (a < 0 || a >= length) return false;
  if (bear(&feed[a])) return false;
  double sum = 0.0;
  std::int64_t n = a;
  while (n < length && bull(&feed[n])) {
    sum += feed[n].bodySize();
    ++n;
  }
  if (n >= length) return false;
  return sum > feed[n].bodySize();
}

}  // namespace

CandlePatternCondition::CandlePatternCondition(const CandlePatternKind& kind, ConditionEngine& engine,
                                               AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)), kind_(&kind) {}

std::string_view CandlePatternCondition::className() const { return kind_->name; }

std::vector<IndicatorName> CandlePatternCondition::relatedIndicators() const { return {}; }

bool CandlePatternCondition::performEvaluation(EvaluatingIds&, std::int64_t a, const Trade*) const {
  const CandlesFeed& f = feed();
  if (kind_->test == nullptr) return consecutiveBullishIsEngulfing(f, a);
  const auto older = static_cast<std::int64_t>(kind_->older);
  if (a < 0 || a + older >= static_cast<std::int64_t>(f.length())) return false;
  Candles c{};
  for (std::int64_t k = 0; k <= older; ++k) c[static_cast<std::size_t>(k)] = &f[a + k];
  return kind_->test(c);
}

std::span<const std::string_view> candlePatternConditionNames() { return kCandlePatternNames; }

std::unique_ptr<AtomicCondition> makeCandlePatternCondition(std::string_view className, ConditionEngine& engine,
                                                            AtomicConditionSettings settings) {
  return makeFromKindTable<CandlePatternCondition>(kCandlePatternKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
