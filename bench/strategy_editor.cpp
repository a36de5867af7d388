// The editor's per-keystroke work on a large strategy: validating every composite's expression and
// summarising every reason (200 conditions in 40 composites, half the compare rows without a stored
// label), one language per run; and the reference discovery over composites that each refer to the
// next five, at 100 to 1,600 composites. Goals: validate <= 0.2 ms, summarise <= 2 ms per
// language, discover <= 5 ms at 200 and linear growth.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/features/strategy_editor/domain/composite_expression.h"
#include "app/features/strategy_editor/domain/composite_reference_discovery.h"
#include "app/features/strategy_editor/domain/condition_summary_formatter.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/engine/trade_controller.h"
#include "domain/models/conditions/reason_composite_map.h"

namespace zedevid {
namespace {

AtomicConditionsString row(std::string name, ConditionParams params) {
  AtomicConditionsString::Fields f;
  f.name = std::move(name);
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

ReasonString reasonRow(int i, ReasonCategory category) {
  ReasonString::Fields f;
  f.id = "r" + std::to_string(i);
  f.reason = "Reason " + std::to_string(i);
  f.category = category;
  return ReasonString(f);
}

// 40 composites of five conditions each: two compare rows (every other one labelled), a
// time slot, a random ratio and a catalogue condition; "(0 AND 1) OR (2 AND NOT 3) AND 4"-like.
ReasonCompositeMap largeStrategy() {
  ReasonCompositeMap map;
  int compareRows = 0;
  for (int r = 0; r < 8; ++r) {
    std::vector<CompositeConditionString> composites;
    for (int c = 0; c < 5; ++c) {
      CompositeConditionString::Fields f;
      f.id = "c" + std::to_string(r) + "_" + std::to_string(c);
      f.name = "Composite " + f.id;
      for (int k = 0; k < 2; ++k) {
        ConditionParams p{{"source1", R"({"type":"candle","property":"close","offset":0})"},
                          {"source2", R"({"type":"indicator","indicatorName":"exponentialMovingAverage","indicatorId":1,"curveName":"EMA","offset":0})"},
                          {"operator", k ? "crossover" : ">"}};
        if (compareRows++ % 2 == 0) p.set("autoLabel", "Close > EMA");
        f.children.push_back({std::to_string(k), row("CompareValuesCondition", p)});
      }
      f.children.push_back({"2", row("IsInSelectedTime", {{"startHour", "8"}, {"startMinute", "0"}, {"endHour", "16"},
                                                          {"endMinute", "30"}})});
      f.children.push_back({"3", row("RandomCondition", {{"ratio", "0.33"}})});
      f.children.push_back({"4", row("CandleIsBullish", {})});
      f.expressionString = "(0 AND 1) OR (2 AND 3) AND 4";
      composites.push_back(CompositeConditionString(std::move(f)));
    }
    map.set(reasonRow(r, r % 3 == 0 ? ReasonCategory::buy : r % 3 == 1 ? ReasonCategory::sell : ReasonCategory::close),
            std::move(composites));
  }
  return map;
}

void BM_ValidateStrategy(benchmark::State& state) {
  const ReasonCompositeMap map = largeStrategy();
  for (auto _ : state) {
    int valid = 0;
    for (const auto& [reason, composites] : map) {
      for (const auto& composite : composites) {
        valid += CompositeExpressionValidator::validateExpressionString(*composite.expressionString()).status ==
                 ExpressionValidationStatus::valid;
      }
    }
    benchmark::DoNotOptimize(valid);
  }
}
BENCHMARK(BM_ValidateStrategy)->Unit(benchmark::kMicrosecond);

void BM_SummariseStrategy(benchmark::State& state) {
  const ReasonCompositeMap map = largeStrategy();
  const auto language = static_cast<Language>(state.range(0));
  for (auto _ : state) {
    std::size_t length = 0;
    for (const auto& [reason, composites] : map) {
      length += ConditionSummaryFormatter::formatReason(composites, language, reason.invertedType()).size();
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetLabel(language == Language::en ? "en" : language == Language::fr ? "fr" : "ru");
}
BENCHMARK(BM_SummariseStrategy)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// `count` composites in one buy reason, each referring to the next five (wrapping round).
void BM_DiscoverTargets(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  std::vector<CompositeConditionString> composites;
  for (int i = 0; i < count; ++i) {
    CompositeConditionString::Fields f;
    f.id = "c" + std::to_string(i);
    f.name = "Composite" + std::to_string(i);
    for (int k = 1; k <= 5; ++k) {
      f.children.push_back({std::to_string(k - 1),
                            row("CompositeConditionIsMet", {{"category", "buy"},
                                                            {"reason", "Reason 0"},
                                                            {"logicalStrategyName", "Composite" + std::to_string((i + k) % count)}})});
    }
    composites.push_back(CompositeConditionString(std::move(f)));
  }
  ReasonCompositeMap map;
  map.set(reasonRow(0, ReasonCategory::buy), std::move(composites));
  TradeController engine;
  engine.conditionParser().setReasonStrings(std::move(map));
  engine.initStrategies();
  const auto& service = compositeReferenceDiscoveryService();
  for (auto _ : state) {
    auto targets = service.discoverTargets("Composite0", engine);
    benchmark::DoNotOptimize(targets.data());
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_DiscoverTargets)->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace zedevid
