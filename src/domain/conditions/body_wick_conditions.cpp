/*
 * Tests the body and wicks of candles against thresholds, against an older candle or over a run of
 * candles. A table ties each class name to a test function and its default inputs, and one
 * condition class serves the whole table by keeping a pointer to its entry. Evaluation checks that
 * the candle exists and then calls the entry's test with the condition, the feed and the index.
 * The operator and value pair is read once at construction and used by the compare tests; the
 * other tests that take inputs read them on each call.
 */
#include "domain/conditions/body_wick_conditions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/conditions/compare_operator.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/condition_kind_table.h"

namespace zedevid {

namespace {

using BodyWickTest = bool (*)(const BodyWickCondition& c, const CandlesFeed& f, std::int64_t a);
using BodyWickDefaults = std::vector<InputAtomicCondition> (*)();

InputAtomicCondition bodyWickInput(std::string title, InputType type, ConditionInputValue value) {
  InputAtomicCondition i;
  i.title = std::move(title);
  i.type = type;
  i.value = std::move(value);
  return i;
}

// For open 10, close 12, high 15 and low 9 the upper wick is 15 - 12 = 3 and the lower wick is 10
// - 9 = 1. Taking the larger or smaller of open and close makes this hold for rising and falling
// candles alike.
double upperWick(const Candle& c) { return c.high() - std::max(c.open(), c.close()); }
double lowerWick(const Candle& c) { return std::min(c.open(), c.close()) - c.low(); }
// NaN without range, so that every comparison fails.
double upperRangeShare(const Candle& c) {
  // With high 15, low 9 and an upper wick of 3 the share is 3 / 6 = 0.5. The zero check comes
  // before the division because a candle with high equal to low has no range to divide by.
  const double range = c.high() - c.low();
  return range == 0.0 ? std::nan("") : upperWick(c) / range;
}
double lowerRangeShare(const Candle& c) {
  const double range = c.high() - c.low();
  return range == 0.0 ? std::nan("") : lowerWick(c) / range;
}

// Only greaterThan and lessThan compare; any other operator is not met.
BodyWickCondition::Comparison readComparison(const AtomicCondition& c) {
  BodyWickCondition::Comparison out;
  const auto text = c.getInputValue<std::string>("operator");
  const auto value = c.getInputValue<double>("value");
  // Returned as constructed when either input is missing; compareWith answers false for a
  // comparison that is not valid.
  if (!text || !value) return out;
  const auto op = readCompareOperator(*text);
  if (op != CompareOperator::greaterThan && op != CompareOperator::lessThan) return out;
  out.valid = true;
  out.greater = op == CompareOperator::greaterThan;
  out.value = *value;
  return out;
}

bool compareWith(const BodyWickCondition& c, double measure) {
  const BodyWickCondition::Comparison& k = c.comparison();
  if (!k.valid) return false;
  // Both directions are strict, so a measure equal to the value is not met. A NaN measure fails
  // both ways.
  return k.greater ? measure > k.value : measure < k.value;
}

// The measure is a template argument, so each instance is a plain function that fits the test
// pointer in the table.
template <double (*Measure)(const Candle&)>
bool compareMeasure(const BodyWickCondition& c, const CandlesFeed& f, std::int64_t a) {
  return compareWith(c, Measure(f[a]));
}

double bodyRatio(const Candle& c) { return c.bodySizeRatio(); }

template <double (*Wick)(const Candle&)>
bool compareWickPips(const BodyWickCondition& c, const CandlesFeed& f, std::int64_t a) {
  const auto pips = c.engine().valueInPips(Wick(f[a]));
  // Without a pip value for the wick the condition is not met.
  return pips && compareWith(c, *pips);
}

template <bool Upper, bool Greater>
bool wickSizeRatioAgainstX(const BodyWickCondition& c, const CandlesFeed& f, std::int64_t a) {
  // The direction is fixed by the kind, so only "value" is read and no operator is needed. The
  // ratio comes from the candle's own methods, not from the range shares above.
  const auto value = c.getInputValue<double>("value");
  if (!value) return false;
  const double ratio = Upper ? f[a].upperWickSizeRatio() : f[a].lowerWickSizeRatio();
  return Greater ? ratio > *value : ratio < *value;
}

// Against an older candle only: a negative X would read a candle newer than the evaluated one.
template <bool Greater>
bool bodyAgainstPrevX(const BodyWickCondition& c, const CandlesFeed& f, std::int64_t a) {
  const auto x = c.getInputValue<std::int64_t>("value");
  // The older candle must lie inside the feed: with 10 candles and a = 7, X = 2 reads candle 9 and
  // X = 3 is not met. X = 0 compares the candle with itself, which neither strict comparison can
  // meet.
  if (!x || *x < 0 || a + *x >= static_cast<std::int64_t>(f.length())) return false;
  const double body = f[a].bodySize();
  const double other = f[a + *x].bodySize();
  return Greater ? body > other : body < other;
}

// The X candles from the evaluated one towards older ones; `Every` asks all of them, otherwise any.
template <bool Upper, bool Every>
bool lastXWindow(const BodyWickCondition& c, const CandlesFeed& f, std::int64_t a, const char* xTitle,
                 const char* yTitle) {
  const auto x = c.getInputValue<std::int64_t>(xTitle);
  const auto y = c.getInputValue<double>(yTitle);
  // A window that does not fit is not met rather than shortened: with 10 candles and a = 7, X = 3
  // reads candles 7 to 9 and X = 4 fails. X below 1 is refused because an empty window would
  // otherwise count as every candle passing.
  if (!x || !y || *x < 1 || a + *x > static_cast<std::int64_t>(f.length())) return false;
  for (std::int64_t k = a; k < a + *x; ++k) {
    const double share = Upper ? upperRangeShare(f[k]) : lowerRangeShare(f[k]);
    // A candle without range has a NaN share and so is never over: it breaks a run that needs
    // every candle and is passed over when one is enough.
    const bool over = share > *y;
    if (Every && !over) return false;
    if (!Every && over) return true;
  }
  // Reaching the end means no candle failed when all are required, and no candle passed when one
  // would do.
  return Every;
}

std::vector<InputAtomicCondition> operatorDefaults() {
  return {bodyWickInput("operator", InputType::compareOperator, std::string("greaterThan")),
          bodyWickInput("value", InputType::double_, 0.0)};
}
std::vector<InputAtomicCondition> value08() { return {bodyWickInput("value", InputType::double_, 0.8)}; }
std::vector<InputAtomicCondition> value02() {
  InputAtomicCondition v = bodyWickInput("value", InputType::double_, 0.2);
  // These bounds travel with the input; the test itself does not check them.
  v.minValue = 0.0;
  v.maxValue = 1.0;
  return {v};
}
std::vector<InputAtomicCondition> value00() { return {bodyWickInput("value", InputType::double_, 0.0)}; }
std::vector<InputAtomicCondition> consecutiveDefaults() {
  // X starts at 0, which lastXWindow refuses, so the condition is not met until X is set to at
  // least 1.
  return {bodyWickInput("value", InputType::integer, std::int64_t{0}), bodyWickInput("value2", InputType::double_, 0.0)};
}
std::vector<InputAtomicCondition> noBodyWickInputs() { return {}; }

}  // namespace

// Declared outside the unnamed namespace because the constructor of BodyWickCondition takes it by
// reference, so both must mean the same type.
struct BodyWickKind {
  std::string_view name;
  BodyWickTest test;
  BodyWickDefaults defaults;
};

namespace {

// Conditions keep a pointer to their entry, so the table has to outlive them. The titles a test
// reads have to match those in its defaults where it has any.
const BodyWickKind kBodyWickKinds[] = {
    {"CandleBodySizeRatioCompare", compareMeasure<bodyRatio>, operatorDefaults},
    {"CandleBodyRatioCompare", compareMeasure<bodyRatio>, operatorDefaults},
    {"CandleUpperWickRatioCompare", compareMeasure<upperRangeShare>, operatorDefaults},
    {"CandleLowerWickRatioCompare", compareMeasure<lowerRangeShare>, operatorDefaults},
    {"UpperWickInPipsCompare", compareWickPips<upperWick>, operatorDefaults},
    {"LowerWickInPipsCompare", compareWickPips<lowerWick>, operatorDefaults},
    {"UpperWickSizeRatioIsGreaterThanX", wickSizeRatioAgainstX<true, true>, value08},
    {"LowerWickSizeRatioIsGreaterThanX", wickSizeRatioAgainstX<false, true>, value08},
    {"UpperWickSizeRatioIsLessThanX", wickSizeRatioAgainstX<true, false>, value02},
    {"LowerWickSizeRatioIsLessThanX", wickSizeRatioAgainstX<false, false>, value02},
    {"CandleBodySizeGreaterThanPrevX", bodyAgainstPrevX<true>, value00},
    {"CandleBodySizeLessThanPrevX", bodyAgainstPrevX<false>, value00},
    {"AnyOfTheLastXCandlesHaveLowerWickRatioGreaterThanY",
     [](const BodyWickCondition& c, const CandlesFeed& f, std::int64_t a) {
       return lastXWindow<false, false>(c, f, a, "value", "value2");
     },
     noBodyWickInputs},
    {"AnyOfTheLastXCandlesHaveUpperWickRatioGreaterThanY",
     [](const BodyWickCondition& c, const CandlesFeed& f, std::int64_t a) {
       // This window reads "candles" and "ratio", where the other three read "value" and "value2".
       return lastXWindow<true, false>(c, f, a, "candles", "ratio");
     },
     noBodyWickInputs},
    {"ConsecutiveXLowerWickRatioGreaterThanY",
     [](const BodyWickCondition& c, const CandlesFeed& f, std::int64_t a) {
       return lastXWindow<false, true>(c, f, a, "value", "value2");
     },
     consecutiveDefaults},
    {"ConsecutiveXUpperWickRatioGreaterThanY",
     [](const BodyWickCondition& c, const CandlesFeed& f, std::int64_t a) {
       return lastXWindow<true, true>(c, f, a, "value", "value2");
     },
     consecutiveDefaults},
    {"CandleWickIsIndicateBullish",
     [](const BodyWickCondition&, const CandlesFeed& f, std::int64_t a) {
       return f[a].wickIndicator() == WickIndicator::bullish;
     },
     noBodyWickInputs},
    {"CandleWickIsIndicateBearish",
     [](const BodyWickCondition&, const CandlesFeed& f, std::int64_t a) {
       return f[a].wickIndicator() == WickIndicator::bearish;
     },
     noBodyWickInputs},
    {"CandleWickIsIndicateNeutral",
     [](const BodyWickCondition&, const CandlesFeed& f, std::int64_t a) {
       return f[a].wickIndicator() == WickIndicator::neutral;
     },
     noBodyWickInputs},
};

// Taken from the table itself, so a new entry is listed without a second edit. It has to stay
// below the table it reads.
const auto kBodyWickNames = kindTableNames(kBodyWickKinds);

}  // namespace

// readComparison needs only the base part, which is complete by then and already holds the inputs.
// It runs for every kind, including those whose test ignores the result.
BodyWickCondition::BodyWickCondition(const BodyWickKind& kind, ConditionEngine& engine,
                                     AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)),
      kind_(&kind),
      comparison_(readComparison(*this)) {}

// Stays the kind's name even after setName gives the condition another one.
std::string_view BodyWickCondition::className() const { return kind_->name; }

std::vector<InputAtomicCondition> BodyWickCondition::createDefaultInputs() const { return kind_->defaults(); }

bool BodyWickCondition::performEvaluation(EvaluatingIds&, std::int64_t index, const Trade*) const {
  const CandlesFeed& f = feed();
  // The tests index the feed at this candle without checking it again; those that reach older
  // candles check the far end themselves.
  if (index < 0 || index >= static_cast<std::int64_t>(f.length())) return false;
  return kind_->test(*this, f, index);
}

std::span<const std::string_view> bodyWickConditionNames() { return kBodyWickNames; }

std::unique_ptr<AtomicCondition> makeBodyWickCondition(std::string_view className, ConditionEngine& engine,
                                                       AtomicConditionSettings settings) {
  return makeFromKindTable<BodyWickCondition>(kBodyWickKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
