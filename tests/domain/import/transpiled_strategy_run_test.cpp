// Strategies translated from Pine Script load into the trade controller, and each translated
// condition is met exactly where its Pine Script clause holds on the controller's own values.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "domain/conditions/atomic_condition.h"
#include "domain/engine/controller_test_support.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/import/pine_script_transpiler.h"

namespace zedevid {
namespace {

using testing::Bar;

// Two slow waves with a faster ripple: averages cross several times and the RSI reaches both ends.
std::vector<Candle> waves() {
  std::vector<Bar> bars;
  for (int i = 0; i < 160; ++i) {
    const double mid = 1.10 + 0.02 * std::sin(i / 9.0) + 0.004 * std::sin(i / 2.0);
    bars.push_back(Bar{mid - 0.001, mid + 0.002, mid - 0.002, mid});
  }
  return testing::makeBars(bars, DateTime::utc(2024, 3, 1), 15);
}

struct RunCase {
  const char* label;
  const char* script;
  std::int64_t firstIndicatorId;
  std::int64_t expectedLength;
};

const RunCase kCases[] = {
    {"average cross",
     "fast = ta.ema(close, 3)\nslow = ta.ema(close, 8)\n"
     "longCondition = ta.crossover(fast, slow)\nshortCondition = ta.crossunder(fast, slow)\n"
     "if longCondition\n    strategy.entry(\"L\", strategy.long)\n"
     "if shortCondition\n    strategy.entry(\"S\", strategy.short)\n",
     100, 3},
    {"thresholds on the RSI and a price",
     "r = ta.rsi(close, 5)\nbase = ta.sma(close, 20)\n"
     "longCondition = r < 30 and close < base\nshortCondition = r >= 70 && high > base\n"
     "if longCondition\n    strategy.entry(\"L\", strategy.long)\n"
     "if shortCondition\n    strategy.entry(\"S\", strategy.short)\n",
     101, 20},
};

// The value of one side of a translated comparison, read the way the clause means it.
std::optional<double> operand(const ConditionParams& p, const std::string& side, std::int64_t index,
                              IndicatorsHandler& handler, const CandlesFeed& feed) {
  const std::string type = *p.find(side + "SourceType");
  if (type == "Indicator") {
    const Indicator* indicator = handler.getIndicatorById(std::stoll(*p.find(side + "IndicatorId")));
    if (indicator == nullptr) return std::nullopt;
    return indicator->getValue(index, *p.find(side + "IndicatorCurve"));
  }
  if (type == "Price") {
    const Candle& c = feed[index];
    const std::string field = *p.find(side + "PriceField");
    return field == "close" ? c.close() : field == "open" ? c.open() : field == "high" ? c.high() : c.low();
  }
  return std::stod(*p.find(side + "ConstantValue"));
}

bool expected(const ConditionParams& p, std::int64_t i, IndicatorsHandler& handler, const CandlesFeed& feed) {
  const auto l = operand(p, "left", i, handler, feed);
  const auto r = operand(p, "right", i, handler, feed);
  if (!l || !r) return false;
  const std::string op = *p.find("operator");
  if (op == "greaterThan") return *l > *r;
  if (op == "lessThan") return *l < *r;
  if (op == "greaterThanOrEqual") return *l >= *r;
  if (op == "lessThanOrEqual") return *l <= *r;
  if (op == "equal") return *l == *r;
  const auto pl = operand(p, "left", i + 1, handler, feed);
  const auto pr = operand(p, "right", i + 1, handler, feed);
  if (!pl || !pr) return false;
  if (op == "crossover") return *l > *r && *pl <= *pr;
  return *l < *r && *pl >= *pr;
}

TEST(TranspiledStrategyRun, LoadsAndMeetsItsConditionsWhereTheScriptSays) {
  const std::vector<Candle> candles = waves();
  for (const RunCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const PineScriptTranspileResult t = PineScriptTranspiler::tryTranspile(c.script);
    ASSERT_TRUE(t.isSuccess()) << t.reason();
    const StrategyByMarket& strategy = *t.strategy();

    auto feed = testing::feedOf(candles);
    IndicatorsHandler handler;
    TradeController controller(&strategy);
    controller.init(*feed, handler);
    ASSERT_EQ(controller.buyReasons().size(), 1u);
    ASSERT_EQ(controller.sellReasons().size(), 1u);

    // The period reaches the indicator through the input it reads.
    Indicator* first = handler.getIndicatorById(c.firstIndicatorId);
    ASSERT_NE(first, nullptr);
    const InputIndicator* length = first->findInput("length");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(std::get<std::int64_t>(length->value()), c.expectedLength);

    const auto lastIndex = static_cast<std::int64_t>(candles.size()) - 30;
    for (const auto& [reason, composites] : strategy.strategyReasonStringAndCompositeList()) {
      ASSERT_FALSE(composites.empty());
      for (const auto& [key, atom] : composites.front().children()) {
        SCOPED_TRACE(std::string(enumName(reason.category())) + " condition " + key);
        const std::unique_ptr<AtomicCondition> condition = controller.conditionParser().getAtomicConditions(atom);
        ASSERT_NE(condition, nullptr);
        EXPECT_FALSE(condition->neverMetReason().has_value()) << *condition->neverMetReason();
        int met = 0;
        for (std::int64_t i = 0; i < lastIndex; ++i) {
          const bool want = expected(*atom.params(), i, handler, *feed);
          EXPECT_EQ(condition->checkAt(i), want) << "at candle " << i;
          met += want ? 1 : 0;
        }
        EXPECT_GT(met, 0) << "the series should meet the clause somewhere";
      }
    }
    controller.dispose();
  }
}

}  // namespace
}  // namespace zedevid
