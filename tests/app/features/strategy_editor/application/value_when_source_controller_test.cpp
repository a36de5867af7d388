// The value-when source editor's state: the conditions offered from the strategy's reasons, the
// normalised name, and that an unchanged field announces nothing.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/application/value_when_source_controller.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace value_when_source_controller_test {

ReasonString reasonRow(std::string id, std::string name, ReasonCategory category) {
  ReasonString::Fields f;
  f.id = std::move(id);
  f.reason = std::move(name);
  f.category = category;
  return ReasonString(f);
}

// The key stores the engine by address, so the engine has to outlive the container that uses the
// key. Both tests get this by declaring the engine before the container, since locals are
// destroyed in reverse order.
ValueWhenSourceParams key(const TradeController& engine, std::string name) {
  return {std::make_shared<const ValueWhenSource>(std::make_unique<CandleValueSource>(), std::move(name)), &engine};
}

TEST(ValueWhenSourceController, OffersNamedReasonsThenCandleConditionsThenTheStoredName) {
  TradeController engine;
  ReasonCompositeMap map;
  map.set(reasonRow("1", "A", ReasonCategory::buy), {});
  map.set(reasonRow("2", "", ReasonCategory::buy), {});
  // This reason shares its name with a candle condition. It takes its place after "A" and is
  // listed once, while the reason above with an empty name adds nothing.
  map.set(reasonRow("3", "CandleIsBearish", ReasonCategory::sell), {});
  engine.conditionParser().setReasonStrings(map);
  engine.initStrategies();
  EXPECT_EQ(valueWhenAvailableConditions(engine, ""),
            (std::vector<std::string>{"A", "CandleIsBearish", "CandleIsBullish", "CandleColorIsGreen", "CandleColorIsRed"}));

  ProviderContainer container;
  // "Gone" names no reason and no candle condition. The stored name is kept and appended last, so
  // the current choice still appears among those offered. The empty name below is instead replaced
  // by the first condition on offer, "A".
  const auto deleted = valueWhenSourceControllerProvider(key(engine, "Gone"));
  EXPECT_EQ(container.read(deleted).source->conditionName(), "Gone");
  EXPECT_EQ(container.read(deleted).availableConditions->back(), "Gone");
  EXPECT_EQ(container.read(valueWhenSourceControllerProvider(key(engine, ""))).source->conditionName(), "A");
}

TEST(ValueWhenSourceController, EmptyNameWithoutReasonsAndUnchangedFields) {
  TradeController engine;
  ProviderContainer container;
  const auto provider = valueWhenSourceControllerProvider(key(engine, ""));
  int changes = 0;
  auto subscription = container.listen(provider, [&](const auto*, const auto&) { ++changes; });
  EXPECT_EQ(container.read(provider).source->conditionName(), "CandleIsBullish");
  auto& controller = container.notifier(provider);
  // The baseline is taken after the first read and after fetching the notifier, so a change
  // announced while the state is being set up does not count against the setters.
  const int before = changes;
  // These four calls repeat what the state already holds, including the name that replaced the
  // empty one. The inner source is a new object, so it has to be compared by value to count as
  // unchanged.
  controller.setOccurrence(0);
  controller.setMaxLookback(100);
  controller.setConditionName("CandleIsBullish");
  controller.setInnerSource(CandleValueSource());
  EXPECT_EQ(changes, before);
  const auto list = container.read(provider).availableConditions;
  controller.setOccurrence(2);
  controller.setInnerSource(CandleValueSource("high", 1));
  EXPECT_EQ(changes, before + 2);
  EXPECT_EQ(container.read(provider).source->occurrence(), 2);
  EXPECT_EQ(container.read(provider).source->source(), CandleValueSource("high", 1));
  EXPECT_EQ(container.read(provider).availableConditions, list);  // the same list object
}

}  // namespace value_when_source_controller_test
}  // namespace zedevid
