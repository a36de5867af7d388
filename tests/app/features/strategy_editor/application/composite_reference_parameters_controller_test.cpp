// The composite-reference editor's state: the first selection, the automatic choice, manual entries
// (refused for the edited composite and for loops), the enable switch and the search.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/application/composite_reference_parameters_controller.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace composite_reference_parameters_controller_test {

AtomicConditionsString row(std::string name, ConditionParams params) {
  AtomicConditionsString::Fields f;
  f.name = std::move(name);
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

// The single child decides whether this composite links to another. With refersTo it names that
// composite in its params, which is how the tests build a chain; without it the child is a plain
// candle condition.
CompositeConditionString composite(const std::string& name, std::optional<std::string> refersTo = {}) {
  CompositeConditionString::Fields f;
  f.id = "c-" + name;
  f.name = name;
  f.children.push_back({"0", refersTo ? row("CompositeConditionIsMet", {{"logicalStrategyName", *refersTo}})
                                      : row("CandleIsBullish", {})});
  return CompositeConditionString(std::move(f));
}

ReasonString reasonRow(const std::string& id, const std::string& name, ReasonCategory category) {
  ReasonString::Fields f;
  f.id = id;
  f.reason = name;
  f.category = category;
  return ReasonString(f);
}

struct Editor {
  TradeController engine;
  ProviderContainer container;
  std::optional<NotifierProvider<CompositeReferenceParametersController>> provider;

  // The reason map is handed to the parser before initStrategies() runs, so the engine is set up
  // with the rules of the test.
  explicit Editor(ReasonCompositeMap map) {
    engine.conditionParser().setReasonStrings(std::move(map));
    engine.initStrategies();
  }
  // The editing argument is the name of the composite whose condition is open. Self references and
  // loops are judged against it, so the default matches the "Edited" entry of strategy().
  CompositeReferenceParametersState open(ConditionParams params, std::string editing = "Edited") {
    provider.emplace(compositeReferenceParametersControllerProvider(
        {std::make_shared<const AtomicConditionsString>(row("LogicalStrategyIsMet", std::move(params))), &engine,
         std::move(editing)}));
    return container.read(*provider);
  }
  CompositeReferenceParametersController& controller() { return container.notifier(*provider); }
  CompositeReferenceParametersState state() { return container.read(*provider); }
};

// Loop refers to Edited, so choosing it while Edited is open would close the circle Edited, Loop,
// Edited. That leaves Trend and Momentum as the selectable targets, one in each category.
ReasonCompositeMap strategy() {
  ReasonCompositeMap map;
  map.set(reasonRow("b1", "Long", ReasonCategory::buy), {composite("Edited"), composite("Trend")});
  map.set(reasonRow("s1", "Short", ReasonCategory::sell), {composite("Momentum"), composite("Loop", "Edited")});
  return map;
}

TEST(CompositeReferenceParametersController, FirstStateFromTheParams) {
  {
    Editor e(strategy());
    // A name equal to its own key counts as not chosen yet, which triggers the automatic choice.
    // Trend wins over Momentum because buy targets sort before sell targets, and Edited is passed
    // over as the open composite.
    const auto s = e.open({{"logicalStrategyName", "logicalStrategyName"}});
    ASSERT_TRUE(s.selectedTarget);
    EXPECT_EQ(s.selectedTarget->logicalStrategyName, "Trend");  // the first selectable in sorted order
    EXPECT_TRUE(s.shouldAutoNotifyInitial);
    EXPECT_EQ(s.reasonManualText, "Long");
    EXPECT_EQ(s.logicalStrategyManualText, "Trend");
    EXPECT_TRUE(s.isEnabled);
  }
  {
    ReasonCompositeMap onlyItself;
    onlyItself.set(reasonRow("b1", "Long", ReasonCategory::buy), {composite("Edited")});
    Editor e(onlyItself);
    // Nothing is selectable here, so the manual texts fall back to the key names. The enable flag
    // is accepted in capitals, unlike the category, where "SELL" is not recognised and buy is
    // used.
    const auto s = e.open({{"category", "SELL"}, {"isEnabled", "TRUE"}});
    EXPECT_FALSE(s.selectedTarget);
    EXPECT_FALSE(s.shouldAutoNotifyInitial);
    EXPECT_EQ(s.manualCategory, ReasonCategory::buy);  // the category name is read exactly
    EXPECT_EQ(s.reasonManualText, "reason");
    EXPECT_EQ(s.logicalStrategyManualText, "logicalStrategyName");
    EXPECT_TRUE(s.isEnabled);
  }
  {
    Editor e(strategy());
    // A stored name that matches no target is not replaced by an automatic choice, so opening the
    // editor cannot silently change the user's reference. "yes" does not count as true and leaves
    // the condition disabled.
    const auto s = e.open({{"logicalStrategyName", "Deleted"}, {"isEnabled", "yes"}});
    EXPECT_FALSE(s.selectedTarget);
    EXPECT_FALSE(s.shouldAutoNotifyInitial);
    EXPECT_FALSE(s.isEnabled);
  }
  {
    // The stored reason id selects although the reason text names neither key nor display name.
    Editor e(strategy());
    const auto s = e.open({{"category", "sell"}, {"logicalStrategyName", "momentum"}, {"reason", "Renamed"},
                           {"reasonId", "s1"}});
    ASSERT_TRUE(s.selectedTarget);
    EXPECT_EQ(s.selectedTarget->logicalStrategyName, "Momentum");
    EXPECT_EQ(s.manualCategory, ReasonCategory::sell);
  }
}

TEST(CompositeReferenceParametersController, ActionsAnswerTheUpdatedCondition) {
  Editor e(strategy());
  // Two of these params are there to be followed: the outdated reasonId must be replaced or
  // dropped, and "note", which the editor does not use, must survive.
  e.open({{"logicalStrategyName", "Trend"}, {"reasonId", "old"}, {"note", "kept"}});
  auto& c = e.controller();
  // The list is copied out because state() returns a temporary and the actions below replace the
  // state. The references to Loop and Momentum stay valid through them.
  const auto targets = *e.state().targets;
  // Targets that may not be chosen are still listed, with a status that says why. The search
  // result is dereferenced unchecked, so it relies on Loop being in the list.
  const auto& loop = *std::find_if(targets.begin(), targets.end(), [](const auto& t) { return t.logicalStrategyName == "Loop"; });
  EXPECT_EQ(loop.status, TargetSelectionStatus::circularDependency);
  const auto before = e.state();
  // Applying a refused target answers the condition as it was opened, under its old name, and
  // leaves the state equal to the copy taken before.
  EXPECT_EQ(c.applyTarget(loop).name(), "LogicalStrategyIsMet");
  EXPECT_EQ(e.state(), before);

  const auto& momentum =
      *std::find_if(targets.begin(), targets.end(), [](const auto& t) { return t.logicalStrategyName == "Momentum"; });
  const auto applied = c.applyTarget(momentum);
  EXPECT_EQ(applied.name(), "CompositeConditionIsMet");
  // An accepted target rewrites the reference as a whole: category, reason, id and label come from
  // Momentum, "old" gives way to s1, and the note is carried over. The condition name changes as
  // well.
  EXPECT_EQ(*applied.params(), (ConditionParams{{"logicalStrategyName", "Momentum"}, {"note", "kept"}, {"category", "sell"},
                                                {"reason", "Short"}, {"reasonId", "s1"}, {"isEnabled", "true"},
                                                {"autoLabel", "Ref: Momentum"}}));
  EXPECT_EQ(e.state().manualCategory, ReasonCategory::sell);

  // No target has this name, so the text is written as typed but the reason id is removed. Left in
  // place, s1 would still point at Momentum's reason.
  const auto manual = c.onManualChanged(ReasonCategory::buy, "Nowhere", "Long");
  EXPECT_FALSE(manual.params()->contains("reasonId"));
  EXPECT_EQ(*manual.params()->find("logicalStrategyName"), "Nowhere");
  EXPECT_FALSE(e.state().selectedTarget);
  // Without a category the name and the reason text are enough to find Trend, in any letter case,
  // and its reason id comes back.
  EXPECT_EQ(*c.onManualChanged(std::nullopt, "trend", "Long").params()->find("reasonId"), "b1");
  EXPECT_EQ(e.state().selectedTarget->logicalStrategyName, "Trend");

  // The edited composite and a loop are refused: the condition stays as the editor gave it.
  EXPECT_EQ(c.manualRefusal("EDITED"), TargetSelectionStatus::directSelfReference);
  EXPECT_EQ(c.manualRefusal("loop"), TargetSelectionStatus::circularDependency);
  EXPECT_EQ(c.manualRefusal("Trend"), std::nullopt);
  // The answer goes back to the condition given at open, which named Trend, and not to the last
  // one applied. The typed text stays in the state, so the field still shows what the user
  // entered.
  const auto refused = c.onManualChanged(std::nullopt, "Loop", "Short");
  EXPECT_EQ(refused.name(), "LogicalStrategyIsMet");
  EXPECT_EQ(*refused.params()->find("logicalStrategyName"), "Trend");
  EXPECT_EQ(e.state().logicalStrategyManualText, "Loop");

  // The switch also starts from the opened condition: its name is still LogicalStrategyIsMet,
  // although earlier answers carried the new one.
  const auto off = c.toggleEnabled(false);
  EXPECT_EQ(off.name(), "LogicalStrategyIsMet");
  EXPECT_EQ(*off.params()->find("isEnabled"), "false");
  EXPECT_FALSE(e.state().isEnabled);
}

TEST(CompositeReferenceParametersController, SearchFiltersAndGroups) {
  Editor e(strategy());
  e.open({});
  auto& c = e.controller();
  EXPECT_EQ(e.state().filteredTargets.size(), e.state().targets->size());
  // The query is trimmed and compared without regard to case, and it matches the category here.
  // Loop is found although it cannot be chosen, so searching does not hide refused targets.
  c.setSearchQuery("  SELL ");
  std::vector<std::string> names;
  for (const auto& t : e.state().filteredTargets) names.push_back(t.logicalStrategyName);
  EXPECT_EQ(names, (std::vector<std::string>{"Loop", "Momentum"}));
  // Groups are built from the filtered targets, so a category without a hit has no group. A blank
  // query brings both back, with buy first.
  ASSERT_EQ(e.state().groupedTargets.size(), 1u);
  EXPECT_EQ(e.state().groupedTargets[0].first, ReasonCategory::sell);
  // Edited and Trend both sit under the reason "Long", which gives the two hits; neither composite
  // name contains the word.
  c.setSearchQuery("long");  // the reason display name
  EXPECT_EQ(e.state().filteredTargets.size(), 2u);
  c.setSearchQuery("   ");
  EXPECT_EQ(e.state().groupedTargets.size(), 2u);
  EXPECT_EQ(e.state().groupedTargets[0].first, ReasonCategory::buy);
}

}  // namespace composite_reference_parameters_controller_test
}  // namespace zedevid
