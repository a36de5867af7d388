/*
 * Answers questions about the running trade, open positions, past results and the strategy's own
 * signals. A table ties each name to a test and to the inputs it starts with; a condition keeps a
 * pointer to its row and forwards evaluations to that row's test. The state comes from the engine,
 * but tests that use the trade passed in take direction, levels and ratios from it when there is
 * one. Tests on signals call back into the engine, which evaluates other conditions in turn.
 * Candle indexes grow towards the past, so walks over history count upwards.
 */
#include "domain/conditions/trade_state_conditions.h"

#include <array>

#include "domain/candles/candles_feed.h"
#include "domain/conditions/compare_operator.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/condition_engine.h"
#include "domain/conditions/reason.h"
#include "domain/core/text.h"
#include "domain/indicators/trend/parabolic_sar_indicator.h"
#include "domain/logging/app_log.h"
#include "domain/models/engine/trade.h"
#include "domain/conditions/condition_kind_table.h"

namespace zedevid {

namespace {

using TradeStateTest = bool (*)(const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade* trade);

}  // namespace

// Outside the anonymous namespace: TradeStateKind, declared in the header, holds one.
enum class TradeStateInputs {
  // Several kinds may share one set, so a changed default reaches each kind that names it:
  // doubleValue serves the ratio tests as well as the profit of the last trade. A new enumerator
  // needs a case in defaults(), or its kinds start without inputs.
  none,
  intValue,
  doubleValue,
  textValue,
  reasonName,
  directionOnly,
  directionAndCount,
  countComparison,
  pipsComparison,
  streakWithGap,
  lossCount,
  randomRatio,
  seeded,
  compositeReference,
  conditionAtIndex,
  sarCoefficient,
};

// One row of the table. The test is a plain function pointer, so it keeps nothing between calls
// and gets what it needs from the condition, the engine behind it and its arguments.
struct TradeStateKind {
  std::string_view name;
  TradeStateInputs inputs;
  TradeStateTest test;
  // The operator input, when the kind reads one; an unreadable stored operator makes it never met.
  bool readsOperator = false;
};

namespace {

// The range is optional and stays open where it is not given; the loss count and the random ratio
// are the two sets that give one.
InputAtomicCondition tradeStateInput(std::string title, InputType type, ConditionInputValue value,
                           std::optional<double> min = {}, std::optional<double> max = {}) {
  return InputAtomicCondition{std::move(title), type, std::move(value), min, max};
}

// Builds a fresh list on each call. Directions, operators and categories are given as text, with
// the input type beside them saying what the text means.
std::vector<InputAtomicCondition> defaults(TradeStateInputs set) {
  switch (set) {
    case TradeStateInputs::none:
      return {};
    case TradeStateInputs::intValue:
      return {tradeStateInput("value", InputType::integer, std::int64_t{0})};
    case TradeStateInputs::doubleValue:
      return {tradeStateInput("value", InputType::double_, 0.0)};
    case TradeStateInputs::textValue:
      return {tradeStateInput("value", InputType::string, std::string())};
    case TradeStateInputs::reasonName:
      return {tradeStateInput("value", InputType::string, std::string("set reason"))};
    case TradeStateInputs::directionOnly:
      return {tradeStateInput("direction", InputType::dealDirection, std::string("BUY"))};
    case TradeStateInputs::directionAndCount:
      return {tradeStateInput("direction", InputType::dealDirection, std::string("BUY")),
              tradeStateInput("minCount", InputType::integer, std::int64_t{1})};
    case TradeStateInputs::countComparison:
      return {tradeStateInput("operator", InputType::compareOperator, std::string("equal")),
              tradeStateInput("value", InputType::integer, std::int64_t{0})};
    case TradeStateInputs::pipsComparison:
      return {tradeStateInput("operator", InputType::compareOperator, std::string("greaterThan")),
              tradeStateInput("value", InputType::double_, 0.0)};
    case TradeStateInputs::streakWithGap:
      return {tradeStateInput("value", InputType::integer, std::int64_t{2}), tradeStateInput("gap", InputType::integer, std::int64_t{4})};
    case TradeStateInputs::lossCount:
      // The range starts at 1 because a count of 0 would make MaxConsecutiveLossesReached true
      // with no loss at all.
      return {tradeStateInput("count", InputType::integer, std::int64_t{3}, 1.0, 999.0)};
    case TradeStateInputs::randomRatio:
      return {tradeStateInput("ratio", InputType::double_, 0.5, 0.0, 1.0)};
    case TradeStateInputs::seeded:
      return {tradeStateInput("seed", InputType::integer, std::int64_t{0}), tradeStateInput("threshold", InputType::double_, 0.5)};
    case TradeStateInputs::compositeReference:
      return {tradeStateInput("category", InputType::reasonCategory, std::string("buy")),
              tradeStateInput("reason", InputType::string, std::string("reason")),
              tradeStateInput("reasonId", InputType::string, std::string()),
              tradeStateInput("logicalStrategyName", InputType::string, std::string("logicalStrategyName")),
              tradeStateInput("isEnabled", InputType::boolean, true)};
    case TradeStateInputs::sarCoefficient:
      return {tradeStateInput("value", InputType::integer, std::int64_t{1})};
    case TradeStateInputs::conditionAtIndex:
      return {tradeStateInput("maxIndexLookBack", InputType::integer, std::int64_t{6}),
              tradeStateInput("baseConditionName", InputType::string, std::string("CandleIsBullish")),
              tradeStateInput("listAtomicCondition", InputType::string, std::string("MarketFacilitationIndexIsGreenBar"))};
  }
  // Reached only by a value outside the enumerators; the cases above cover all of them.
  return {};
}

// ---- Helpers ----

ConditionEngine& eng(const TradeStateCondition& c) { return c.engine(); }
// Uses the index without a range check of its own, so the caller has to bring one that lies in the
// feed.
double closeAt(const TradeStateCondition& c, std::int64_t index) { return eng(c).candlesFeed()[index].close(); }

// Empty both for an absent operator and for text that cannot be read. Tests with a default
// operator therefore ask findInput first, to tell the absent one apart.
std::optional<CompareOperator> operatorInput(const TradeStateCondition& c) {
  const auto text = c.getInputValue<std::string>("operator");
  if (!text) return std::nullopt;
  return readCompareOperator(*text);
}

// Both sides have one type, so counts compare as integers and pips as doubles. Equality on doubles
// is exact, without tolerance: a sum of 0.1 and 0.2 does not equal 0.3.
template <typename N>
bool compare(CompareOperator op, N left, N right) {
  switch (op) {
    case CompareOperator::greaterThan:
      return left > right;
    case CompareOperator::lessThan:
      return left < right;
    case CompareOperator::greaterThanOrEqual:
      return left >= right;
    case CompareOperator::lessThanOrEqual:
      return left <= right;
    case CompareOperator::equal:
      return left == right;
    default:
      return false;
  }
}

// Asks whether any reason of the category is met at the candle. `ids` goes to the engine as given,
// and may be null.
bool met(const TradeStateCondition& c, ReasonCategory category, std::int64_t index, EvaluatingIds* ids) {
  return eng(c).firstMetReason(category, index, ids) != nullptr;
}

// A trade that is passed in decides by its own direction, whatever the engine would answer for
// that candle.
DealDirection directionAt(const TradeStateCondition& c, std::int64_t index, const Trade* trade) {
  return trade != nullptr ? trade->direction : eng(c).getDealDirectionAtIndex(index);
}

// Signed, so that the walks below can compare it with a signed index.
std::int64_t length(const TradeStateCondition& c) { return static_cast<std::int64_t>(eng(c).candlesFeed().length()); }

// Walks from `index` towards older candles to the newest signal at or before it.
bool lastConditionIs(const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, ReasonCategory side) {
  const ReasonCategory other = side == ReasonCategory::buy ? ReasonCategory::sell : ReasonCategory::buy;
  // The side asked for is tested first on each candle, so a candle that meets both sides answers
  // true for either. With a sell at index 2 and a buy at index 5, a walk from 0 stops at 2: sell
  // is true and buy false. A history without signals answers false for both.
  for (std::int64_t j = index; j < length(c); ++j) {
    if (met(c, side, j, &ids)) return true;
    if (met(c, other, j, &ids)) return false;
  }
  return false;
}

// Counts signals of one side from `index` back through the history until "value" of them are
// found. Signals closer than "gap" candles to the last counted one belong to the same group and
// are not counted again.
bool consecutive(const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, ReasonCategory counted) {
  const auto value = c.getInputValue<std::int64_t>("value");
  // A count of zero or less is not met, rather than met at once without any signal.
  if (!value || *value <= 0) return false;
  const std::int64_t gap = c.getInputValue<std::int64_t>("gap").value_or(4);
  const ReasonCategory breaking = counted == ReasonCategory::buy ? ReasonCategory::sell : ReasonCategory::buy;
  std::int64_t count = 0;
  std::optional<std::int64_t> last;
  for (std::int64_t j = index; j < length(c); ++j) {
    // Tested before the counted side, so a candle with both signals breaks the run. Opposite
    // signals older than the last one needed do no harm, since the walk has already returned.
    if (met(c, breaking, j, &ids)) return false;
    if (!met(c, counted, j, &ids)) continue;
    // The distance is measured from the last counted signal, not from the last one seen. With
    // value 2, gap 4 and signals at 0, 2 and 5, index 0 counts, 2 is too near, and 5 counts
    // because 5 - 0 >= 4, which completes the run.
    if (!last || j - *last >= gap) {
      last = j;
      if (++count >= *value) return true;
    }
  }
  return false;
}

// Without a trade the engine's own answer is taken and `index` plays no part. With one, the
// candle's extremes are held against the trade's level, so a touch within the candle counts even
// when the close has moved back.
bool stopOrTarget(const TradeStateCondition& c, std::int64_t index, const Trade* trade, bool stop) {
  if (trade == nullptr) return stop ? eng(c).stopLossReached() : eng(c).takeProfitReached();
  const auto& level = stop ? trade->stopLossPrice : trade->takeProfitPrice;
  if (!level) return false;
  const Candle& candle = eng(c).candlesFeed()[index];
  const bool buy = trade->direction == DealDirection::BUY;
  // Has to come before the comparison below, where any direction other than BUY would be treated
  // as a sell.
  if (trade->direction != DealDirection::BUY && trade->direction != DealDirection::SELL) return false;
  // A buy's stop and a sell's target lie below the price; the others above.
  return (buy == stop) ? candle.low() <= *level : candle.high() >= *level;
}

// The SAR stop pushed out by the coefficient, reached in the direction asked ("direction" BUY reads
// the bullish run, any other the bearish one).
bool sarStopLossReached(const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade*) {
  const auto coefficient = c.getInputValue<double>("value");
  const auto direction = c.getInputValue<DealDirection>("direction");
  const auto id = c.getInputValue<std::int64_t>("indicatorId");
  if (!coefficient || !direction || !id) return false;
  // The cast gives null both when no indicator has the id and when the one found is of another
  // type, so one check covers both.
  const auto* sar = dynamic_cast<const ParabolicSarIndicator*>(eng(c).getIndicatorById(*id));
  if (sar == nullptr) return false;
  const CandlesFeed& feed = eng(c).candlesFeed();
  return *direction == DealDirection::BUY ? sar->sarBullishStopLossReachedCoefficientValue(feed, index, *coefficient)
                                          : sar->sarBearishStopLossReachedCoefficientValue(feed, index, *coefficient);
}

// May be empty when there is no ratio to give; callers treat that as not met.
std::optional<double> ratioAt(const TradeStateCondition& c, std::int64_t index, const Trade* trade) {
  const double close = closeAt(c, index);
  return trade != nullptr ? trade->calculateRiskRewardRatio(close) : eng(c).currentRiskRewardRatio(close);
}

// Strict on both sides: a ratio equal to the value is neither greater nor less.
bool rrrCompare(const TradeStateCondition& c, std::int64_t index, const Trade* trade, bool greater) {
  const auto value = c.getInputValue<double>("value");
  const auto ratio = ratioAt(c, index, trade);
  if (!value || !ratio) return false;
  return greater ? *ratio > *value : *ratio < *value;
}

// Asks whether the ratio ever went past the value, and so reads an extreme: the maximum for
// greater, the minimum for less. A trade with maxRRR 2.3 meets "was greater than 2" even if it
// stands at 0.8 now.
bool rrrWas(const TradeStateCondition& c, const Trade* trade, bool greater) {
  const auto value = c.getInputValue<double>("value");
  std::optional<double> figure;
  if (trade != nullptr) {
    figure = greater ? trade->maxRRR : trade->minRRR;
  } else {
    figure = greater ? eng(c).lastTradeMaxRiskReward() : eng(c).lastTradeMinRiskReward();
  }
  if (!value || !figure) return false;
  return greater ? *figure > *value : *figure < *value;
}

bool rrrDropped(const TradeStateCondition& c, std::int64_t index, const Trade* trade, bool percent) {
  const auto value = c.getInputValue<double>("value");
  // The current ratio is taken at the evaluated candle, not the newest one, so that a replay never
  // reads a later close.
  const auto current = ratioAt(c, index, trade);
  const auto highest = trade != nullptr ? trade->maxRRR : eng(c).lastTradeMaxRiskReward();
  if (!value || !current || !highest) return false;
  const double drop = *highest - *current;
  // Absolute mode compares the drop itself; percent mode takes the value as a fraction of the
  // highest ratio. From 2.0 down to 1.4 the drop is 0.6: a value of 0.5 is passed as it stands,
  // and 0.25 is passed as a share, since 0.25 of 2.0 is 0.5. For 25 percent the input is 0.25, not
  // 25.
  return percent ? drop > *highest * *value : drop > *value;
}

// Compares one of the engine's streak counters strictly with "value": "more than 3" needs a streak
// of 4, and a streak of exactly 3 meets neither side. The getter picks the counter, so wins,
// losses and single directions share this code.
template <typename Getter>
bool streak(const TradeStateCondition& c, Getter getter, bool more) {
  const auto value = c.getInputValue<std::int64_t>("value");
  if (!value) return false;
  const std::int64_t n = getter(eng(c));
  return more ? n > *value : n < *value;
}

bool compositeReference(const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade* trade) {
  // An absent "isEnabled" counts as enabled; one that is present has to read as true, so a value
  // that is not a boolean switches the reference off.
  if (c.findInput("isEnabled") != nullptr && c.getInputValue<bool>("isEnabled") != true) return false;
  const auto category = c.getInputValue<ReasonCategory>("category");
  const auto reason = c.getInputValue<std::string>("reason");
  const auto composite = c.getInputValue<std::string>("logicalStrategyName");
  if (!category || !reason || reason->empty()) return false;
  // The text "logicalStrategyName" is the default of this input and means that no composite has
  // been chosen yet, so it is refused before the lookup.
  if (!composite || composite->empty() || *composite == "logicalStrategyName") return false;
  const auto reasonId = c.getInputValue<std::string>("reasonId");
  // The view points into the local `reasonId`, which stays alive until the function returns.
  const CompositeCondition* found =
      eng(c).getCompositeCondition(*category, *composite, *reason,
                                   reasonId ? std::optional<std::string_view>(*reasonId) : std::nullopt);
  if (found == nullptr) return false;
  // The trade is handed on, so that conditions inside the composite judge the same trade as this
  // one.
  return found->checkAt(index, &ids, trade);
}

bool always(const TradeStateCondition&, EvaluatingIds&, std::int64_t, const Trade*) { return true; }
bool never(const TradeStateCondition&, EvaluatingIds&, std::int64_t, const Trade*) { return false; }

// The candle's open time, not its index: the choice for a candle must not change when newer
// candles arrive.
std::int64_t randomKey(const TradeStateCondition& c, std::int64_t index) {
  return eng(c).candlesFeed()[index].openTime().millisecondsSinceEpoch();
}

// The lambdas capture nothing, which is what lets them convert to plain function pointers. Rows
// are found by name and the list of names is derived from this table, so a new kind needs only a
// row here, with a name of its own.
const TradeStateKind kTradeStateKinds[] = {
    {"HasActivePosition", TradeStateInputs::directionAndCount,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       const DealDirection dir = c.getInputValue<DealDirection>("direction").value_or(DealDirection::BUY);
       // Counts open positions rather than looking at the trade passed in. A "minCount" of 0 is
       // met even with no position open.
       const std::int64_t minCount = c.getInputValue<std::int64_t>("minCount").value_or(1);
       std::int64_t n = 0;
       for (std::size_t i = 0; i < eng(c).positionCount(); ++i) {
         // NO_DEAL serves as "either direction": with two buys and one sell open, BUY counts 2 and
         // NO_DEAL counts 3.
         if (dir == DealDirection::NO_DEAL || eng(c).positionAt(i).direction == dir) ++n;
       }
       return n >= minCount;
     }},
    {"ActivePositionCount", TradeStateInputs::countComparison,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       // Without an operator the test is for exactly "value" positions; NetProfitPipsCompare falls
       // back to greaterThan instead.
       const CompareOperator op = c.findInput("operator") ? *operatorInput(c) : CompareOperator::equal;
       const std::int64_t value = c.getInputValue<std::int64_t>("value").value_or(0);
       return compare(op, static_cast<std::int64_t>(eng(c).positionCount()), value);
     },
     true},
    {"HedgedPositionIsActive", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       // Needs at least one position on each side; how many there are, or how large, does not
       // matter.
       bool buy = false;
       bool sell = false;
       for (std::size_t i = 0; i < eng(c).positionCount(); ++i) {
         buy = buy || eng(c).positionAt(i).direction == DealDirection::BUY;
         sell = sell || eng(c).positionAt(i).direction == DealDirection::SELL;
       }
       return buy && sell;
     }},
    {"NetProfitPipsCompare", TradeStateInputs::pipsComparison,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       const CompareOperator op = c.findInput("operator") ? *operatorInput(c) : CompareOperator::greaterThan;
       const double value = c.getInputValue<double>("value").value_or(0.0);
       double sum = 0.0;
       // A position without a pips figure adds 0. With nothing open the sum is 0, which fails
       // "greater than 0" but meets "equal to 0".
       for (std::size_t i = 0; i < eng(c).positionCount(); ++i) sum += eng(c).positionAt(i).profitPips.value_or(0.0);
       return compare(op, sum, value);
     },
     true},
    {"CurrentDealDirectionIs", TradeStateInputs::directionOnly,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       const auto dir = c.getInputValue<DealDirection>("direction");
       if (!dir) return false;
       // For a given trade NO_DEAL matches any direction; without a trade it has to equal the
       // engine's direction at the candle, like the other values.
       if (trade != nullptr) return *dir == DealDirection::NO_DEAL || *dir == trade->direction;
       return *dir == eng(c).getDealDirectionAtIndex(index);
     }},
    {"CurrentDealDirectionIsBuy", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       return directionAt(c, index, trade) == DealDirection::BUY;
     }},
    {"CurrentDealDirectionIsSell", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       return directionAt(c, index, trade) == DealDirection::SELL;
     }},
    {"DealDirectionIsNoDeal", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       return trade != nullptr || eng(c).getDealDirectionAtIndex(index) == DealDirection::NO_DEAL;
     }},
    {"CurrentDealDirectionIsNone", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       return trade != nullptr || eng(c).getDealDirectionAtIndex(index) == DealDirection::NO_DEAL;
     }},
    {"DealIsOpposite", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       // Without a trade there is nothing to be opposite to, so it is not met.
       return trade != nullptr && eng(c).isOppositeDealFor(*trade, index);
     }},
    {"StopLossReached", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       return stopOrTarget(c, index, trade, true);
     }},
    {"ParabolicSarStopLossReached", TradeStateInputs::sarCoefficient, sarStopLossReached},
    {"TakeProfitReached", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       return stopOrTarget(c, index, trade, false);
     }},
    {"BuyConditions", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade*) {
       return met(c, ReasonCategory::buy, index, &ids);
     }},
    {"SellConditions", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade*) {
       return met(c, ReasonCategory::sell, index, &ids);
     }},
    {"BuyConditionsIs", TradeStateInputs::textValue,
     [](const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade*) {
       // Only the first met reason is compared. If the named reason is met as well but comes after
       // another, the answer is false. Case is ignored for ASCII letters only.
       const Reason* r = eng(c).firstMetReason(ReasonCategory::buy, index, &ids);
       return r != nullptr && equalsIgnoreCaseAscii(r->reason(), c.getInputValue<std::string>("value").value_or(""));
     }},
    {"SellConditionsIs", TradeStateInputs::textValue,
     [](const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade*) {
       const Reason* r = eng(c).firstMetReason(ReasonCategory::sell, index, &ids);
       return r != nullptr && equalsIgnoreCaseAscii(r->reason(), c.getInputValue<std::string>("value").value_or(""));
     }},
    {"IsXConditionsWithoutGlobalCondition", TradeStateInputs::textValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade*) {
       const std::string value = c.getInputValue<std::string>("value").value_or("");
       // Differs from the two tests above in three ways: no ids are handed to the engine, both
       // sides are looked at, and the name has to match in case. A buy reason of another name does
       // not end the search; the first sell reason is still compared.
       const Reason* buy = eng(c).firstMetReason(ReasonCategory::buy, index, nullptr);
       if (buy != nullptr && buy->reason() == value) return true;
       const Reason* sell = eng(c).firstMetReason(ReasonCategory::sell, index, nullptr);
       return sell != nullptr && sell->reason() == value;
     }},
    {"CloseConditionsOnBuyDeal", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade*) {
       return met(c, ReasonCategory::close, index, &ids);
     }},
    {"CloseConditionsOnSellDeal", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade*) {
       return met(c, ReasonCategory::close, index, &ids);
     }},
    {"LastConditionIsBuy", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade*) {
       return lastConditionIs(c, ids, index, ReasonCategory::buy);
     }},
    {"LastConditionIsSell", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade*) {
       return lastConditionIs(c, ids, index, ReasonCategory::sell);
     }},
    {"GetXConsecutiveBuyConditions", TradeStateInputs::streakWithGap,
     [](const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade*) {
       return consecutive(c, ids, index, ReasonCategory::buy);
     }},
    {"GetXConsecutiveSellConditions", TradeStateInputs::streakWithGap,
     [](const TradeStateCondition& c, EvaluatingIds& ids, std::int64_t index, const Trade*) {
       return consecutive(c, ids, index, ReasonCategory::sell);
     }},
    {"LastConditionReasonIs", TradeStateInputs::reasonName,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       const auto value = c.getInputValue<std::string>("value");
       const auto last = eng(c).lastDealReason();
       // Only the input is trimmed, and the comparison minds case. Before any deal reason is known
       // it is not met.
       return value && last && *last == trim(*value);
     }},
    {"AllReasonsIsInverted", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return eng(c).allReasonsIsInverted();
     }},
    {"AllReasonsIsNotInverted", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return eng(c).allReasonsIsNotInverted();
     }},
    {"CompositeConditionIsMet", TradeStateInputs::compositeReference, compositeReference},
    {"LogicalStrategyIsMet", TradeStateInputs::compositeReference, compositeReference},
    {"MoreThanXConsecutiveLoss", TradeStateInputs::intValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return streak(c, [](ConditionEngine& e) { return e.consecutiveLoss(); }, true);
     }},
    {"LessThanXConsecutiveLoss", TradeStateInputs::intValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return streak(c, [](ConditionEngine& e) { return e.consecutiveLoss(); }, false);
     }},
    {"MoreThanXConsecutiveWin", TradeStateInputs::intValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return streak(c, [](ConditionEngine& e) { return e.consecutiveWin(); }, true);
     }},
    {"LessThanXConsecutiveWin", TradeStateInputs::intValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return streak(c, [](ConditionEngine& e) { return e.consecutiveWin(); }, false);
     }},
    {"MoreThanXConsecutiveLossInBuyDirection", TradeStateInputs::intValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return streak(c, [](ConditionEngine& e) { return e.consecutiveLostInBuy(); }, true);
     }},
    {"LessThanXConsecutiveLossInBuyDirection", TradeStateInputs::intValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return streak(c, [](ConditionEngine& e) { return e.consecutiveLostInBuy(); }, false);
     }},
    {"MoreThanXConsecutiveLossInSellDirection", TradeStateInputs::intValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return streak(c, [](ConditionEngine& e) { return e.consecutiveLostInSell(); }, true);
     }},
    {"LessThanXConsecutiveLossInSellDirection", TradeStateInputs::intValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return streak(c, [](ConditionEngine& e) { return e.consecutiveLostInSell(); }, false);
     }},
    {"MaxConsecutiveLossesReached", TradeStateInputs::lossCount,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       const auto count = c.getInputValue<std::int64_t>("count");
       // Inclusive, unlike MoreThanXConsecutiveLoss: with 3 it is met at the third loss in a row,
       // the other only at the fourth.
       return count && eng(c).consecutiveLoss() >= *count;
     }},
    {"IsNegativeBalanceOnXLastTrades", TradeStateInputs::lossCount,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       const auto count = c.getInputValue<std::int64_t>("count");
       // A balance of exactly zero is not negative and does not meet it.
       return count && eng(c).balanceOnXLastTrades(*count) < 0.0;
     }},
    {"LastTradeProfitIsLessThanX", TradeStateInputs::doubleValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       const auto value = c.getInputValue<double>("value");
       const Trade* last = eng(c).lastClosedTrade();
       // No closed trade, or one without a profit figure, is not met rather than counted as zero.
       // With a value of 0 it asks whether the last trade lost money.
       return value && last != nullptr && last->profit && *last->profit < *value;
     }},
    {"AttemptDailyTradeLeft", TradeStateInputs::none,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       return eng(c).attemptsDailyTradeRemaining() > 0;
     }},
    {"RRRGreaterThan", TradeStateInputs::doubleValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       return rrrCompare(c, index, trade, true);
     }},
    {"RRRLessThan", TradeStateInputs::doubleValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       return rrrCompare(c, index, trade, false);
     }},
    {"RRRWasGreaterThan", TradeStateInputs::doubleValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade* trade) {
       return rrrWas(c, trade, true);
     }},
    {"RRRWasLessThan", TradeStateInputs::doubleValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade* trade) {
       return rrrWas(c, trade, false);
     }},
    {"RRRDroppedBelowX", TradeStateInputs::doubleValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       return rrrDropped(c, index, trade, false);
     }},
    {"RRRDroppedBelowXPercent", TradeStateInputs::doubleValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade* trade) {
       return rrrDropped(c, index, trade, true);
     }},
    {"HypotheticalRiskRewardRatioIsGreaterThan", TradeStateInputs::doubleValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       const auto value = c.getInputValue<double>("value");
       // The ratio comes from the engine alone, so neither the evaluated candle nor a given trade
       // changes it.
       const auto ratio = eng(c).hypotheticalRiskRewardRatioFromLastDisableCondition();
       return value && ratio && *ratio > *value;
     }},
    {"HypotheticalRiskRewardRatioIsLessThan", TradeStateInputs::doubleValue,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t, const Trade*) {
       const auto value = c.getInputValue<double>("value");
       const auto ratio = eng(c).hypotheticalRiskRewardRatioFromLastDisableCondition();
       return value && ratio && *ratio < *value;
     }},
    {"PipsCompareX", TradeStateInputs::pipsComparison,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade*) {
       const auto op = operatorInput(c);
       const auto value = c.getInputValue<double>("value");
       // Taken at the close of the evaluated candle, so the answer belongs to that candle and not
       // to the newest price.
       const auto pips = eng(c).currentPips(closeAt(c, index));
       if (!op || !value || !pips) return false;
       // Only the two strict operators can be met here; the others are readable but answer false.
       // An absent operator is not met either, since this test has no default for it.
       if (*op == CompareOperator::greaterThan) return *pips > *value;
       if (*op == CompareOperator::lessThan) return *pips < *value;
       return false;
     },
     true},
    {"TradingStyleIsScalping", TradeStateInputs::none, always},
    {"PrevTradingStyleIsScalping", TradeStateInputs::none, always},
    {"TradingStyleIsTrendFollowing", TradeStateInputs::none, never},
    {"TradingStyleIsInverseShortTakeProfit", TradeStateInputs::none, never},
    {"PrevTradingStyleIsTrendFollowing", TradeStateInputs::none, never},
    {"PrevTradingStyleIsInverseShortTakeProfit", TradeStateInputs::none, never},
    {"LastDealDirectionIsBuy", TradeStateInputs::none, never},
    {"LastDealDirectionIsSell", TradeStateInputs::none, never},
    {"DealIsClosing", TradeStateInputs::none, never},
    {"DealSwitchParabolicSarOnce", TradeStateInputs::none, never},
    {"NeverTrue", TradeStateInputs::none, never},
    {"IsTickAfterTradeOpen", TradeStateInputs::none, never},
    {"IsTickAfterTradeClose", TradeStateInputs::none, never},
    {"ConditionAtIndex", TradeStateInputs::conditionAtIndex,
     [](const TradeStateCondition&, EvaluatingIds&, std::int64_t, const Trade*) {
       AppLog::w("ConditionAtIndex is currently not evaluated dynamically. Returning false.", "ConditionAtIndex");
       return false;
     }},
    {"RandomCondition", TradeStateInputs::randomRatio,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade*) {
       const double ratio = c.getInputValue<double>("ratio").value_or(0.5);
       // The ends are settled without a draw: 0 is never met and 1 is met at every candle.
       if (ratio <= 0.0) return false;
       if (ratio >= 1.0) return true;
       // The draw depends on the candle alone, so conditions of this kind agree with one another:
       // a candle that draws 0.42 meets the ratios 0.5 and 0.9 but not 0.4. For choices that
       // differ, RandomDecisionByIndex takes a seed.
       return randomUnit(randomKey(c, index)) < ratio;
     }},
    {"RandomDecisionByIndex", TradeStateInputs::seeded,
     [](const TradeStateCondition& c, EvaluatingIds&, std::int64_t index, const Trade*) {
       const std::int64_t seed = c.getInputValue<std::int64_t>("seed").value_or(0);
       const double threshold = c.getInputValue<double>("threshold").value_or(0.5);
       // The seed changes the key before it is mixed, so different seeds pick different candles
       // while each stays repeatable. Seed 0 leaves the key as it is and gives the same draw as
       // RandomCondition.
       return randomUnit(randomKey(c, index) ^ seed) < threshold;
     }},
};

// Derived from the table, so the reported names cannot drift from the rows; it has to stand after
// the table it reads.
const auto kTradeStateNames = kindTableNames(kTradeStateKinds);

}  // namespace

// Mixes a key into a number from 0 up to but not including 1. It holds no state, so the same key
// gives the same number on every run and machine, which repeatable replays depend on; another
// constant or shift would pick other candles. Key 0 passes through every step as 0 and gives 0.0.
double randomUnit(std::int64_t x) {
  // Signed arithmetic shifts, products wrapping modulo 2^64.
  auto shr = [](std::int64_t v, int n) { return v >> n; };
  // Multiplies as unsigned because overflow of signed integers is undefined in C++, while unsigned
  // products wrap.
  auto mul = [](std::int64_t v, std::uint64_t k) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(v) * k);
  };
  x ^= shr(x, 16);
  x = mul(x, 0x7feb352dULL);
  x ^= shr(x, 15);
  x = mul(x, 0x846ca68bULL);
  // Keeps the low 31 bits, which removes the sign, so the result runs from 0 to 2147483647.
  const std::int64_t bits = (x ^ shr(x, 16)) & 0x7fffffff;
  // The divisor is 2^31, one more than the largest `bits`, so 1.0 is never reached. Both numbers
  // fit a double exactly.
  return static_cast<double>(bits) / 2147483648.0;
}

// Keeps the address of the row, so the row has to outlive the condition; those of the static table
// do.
TradeStateCondition::TradeStateCondition(const TradeStateKind& kind, ConditionEngine& engine,
                                         AtomicConditionSettings settings)
    : AtomicCondition(std::string(kind.name), engine, std::move(settings)), kind_(&kind) {
  if (kind.readsOperator) {
    // Checked once here, so that a mistyped operator is reported when the condition is built and
    // not at each candle. An absent operator is left alone, as the tests deal with that
    // themselves.
    if (const auto text = getInputValue<std::string>("operator"); text && !readCompareOperator(*text)) {
      markNeverMet("Unknown compare operator \"" + *text + "\" in " + std::string(kind.name) + "; it is never met");
    }
  }
}

std::string_view TradeStateCondition::className() const { return kind_->name; }

std::vector<InputAtomicCondition> TradeStateCondition::createDefaultInputs() const { return defaults(kind_->inputs); }

std::vector<IndicatorName> TradeStateCondition::relatedIndicators() const {
  // The SAR stop is the one test here that looks up an indicator; a new one that does so has to be
  // named here as well.
  if (kind_->test == sarStopLossReached) return {IndicatorName::parabolicSar};
  return {};
}

bool TradeStateCondition::performEvaluation(EvaluatingIds& ids, std::int64_t index, const Trade* trade) const {
  return kind_->test(*this, ids, index, trade);
}

// The span refers to a static array, so callers may keep it.
std::span<const std::string_view> tradeStateConditionNames() { return kTradeStateNames; }

std::unique_ptr<AtomicCondition> makeTradeStateCondition(std::string_view className, ConditionEngine& engine,
                                                         AtomicConditionSettings settings) {
  return makeFromKindTable<TradeStateCondition>(kTradeStateKinds, className, engine, std::move(settings));
}

}  // namespace zedevid
