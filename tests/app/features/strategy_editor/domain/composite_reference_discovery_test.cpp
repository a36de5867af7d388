// Which composites a reference may point at: loops and self-references marked with their paths,
// depths, the live-then-stored listing without duplicates, order, params and matching.

#include <gtest/gtest.h>

#include "app/features/strategy_editor/domain/composite_reference_discovery.h"
#include "domain/conditions/strategy_condition_parser.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace composite_reference_discovery_test {

// The target is named by "logicalStrategyName". The category is "buy" and the reason is a
// placeholder in every reference made here, yet references between composites under a sell reason
// are still followed, as the loop of P and Q shows.
AtomicConditionsString reference(const std::string& target) {
  AtomicConditionsString::Fields f;
  f.name = "CompositeConditionIsMet";
  f.params = ConditionParams{{"category", "buy"}, {"reason", "reason"}, {"logicalStrategyName", target}};
  return AtomicConditionsString(std::move(f));
}

AtomicConditionsString plain(const std::string& name) {
  AtomicConditionsString::Fields f;
  f.name = name;
  f.params = ConditionParams{};
  return AtomicConditionsString(std::move(f));
}

// A composite named `name` that refers to each of `targets` (or holds one plain condition).
CompositeConditionString composite(const std::string& name, const std::vector<std::string>& targets) {
  CompositeConditionString::Fields f;
  f.id = "c-" + name;
  f.name = name;
  // A composite without targets still gets one child, so it is not empty, but that child is no
  // reference and the depth stays 0.
  if (targets.empty()) f.children.push_back({"0", plain("CandleIsBullish")});
  for (std::size_t i = 0; i < targets.size(); ++i) f.children.push_back({std::to_string(i), reference(targets[i])});
  return CompositeConditionString(std::move(f));
}

ReasonString reasonRow(const std::string& id, const std::string& name, ReasonCategory category,
                       InvertedType inverted = InvertedType::isNotInverted) {
  ReasonString::Fields f;
  f.id = id;
  f.reason = name;
  f.category = category;
  f.invertedType = inverted;
  return ReasonString(f);
}

// Takes the map by value, so the caller's copy stays intact, and hands the reasons to the parser
// before the strategies are initialised from them.
void load(TradeController& engine, ReasonCompositeMap map) {
  engine.conditionParser().setReasonStrings(std::move(map));
  engine.initStrategies();
}

// Returns the first item with exactly this name, as a reference into the caller's list, so that
// list must outlive the result. A missing name throws, which fails the test with the name in the
// message.
const CompositeTargetItem& item(const std::vector<CompositeTargetItem>& items, const std::string& name) {
  for (const auto& i : items) {
    if (i.logicalStrategyName == name) return i;
  }
  throw std::runtime_error("no item " + name);
}

TEST(CompositeReferenceDiscovery, DepthsOfChainsLoopsAndSelfLoops) {
  TradeController engine;
  ReasonCompositeMap map;
  map.set(reasonRow("r1", "Chain", ReasonCategory::buy),
          {composite("A", {"B"}), composite("B", {"c"}), composite("C", {})});
  map.set(reasonRow("r2", "Loop", ReasonCategory::sell), {composite("P", {"Q"}), composite("Q", {"P"}),
                                                          composite("Self", {"Self"}), composite("Into", {"P"})});
  load(engine, map);
  // "Other" is none of the composites loaded, so no reference can lead back to the edited one. P
  // and Q form a loop among themselves and are still selectable: only loops through the edited
  // composite are marked.
  const auto items = compositeReferenceDiscoveryService().discoverTargets("Other", engine);
  struct Case {
    std::string name;
    // Depth counts the references along the longest path and stops at a composite already on it. A
    // to B to C gives 2, P to Q and back to P gives 2, Self to itself gives 1, and Into to P to Q
    // to P gives 3.
    std::int64_t depth;
  } cases[] = {{"A", 2}, {"B", 1}, {"C", 0}, {"P", 2}, {"Q", 2}, {"Self", 1}, {"Into", 3}};
  for (const auto& c : cases) EXPECT_EQ(item(items, c.name).depth, c.depth) << c.name;
  // The lower-case reference is an edge to the same node, shown as the composite is written.
  EXPECT_EQ(item(items, "B").dependencies, std::vector<std::string>{"C"});
  for (const auto& i : items) EXPECT_EQ(i.status, TargetSelectionStatus::selectable) << i.toString();
}

TEST(CompositeReferenceDiscovery, LoopsAndSelfReferencesCarryTheirPaths) {
  TradeController engine;
  ReasonCompositeMap map;
  // Gamma refers to Beta and Beta to Alpha. If Alpha, the composite being edited, pointed at
  // either, the chain would come back to it.
  map.set(reasonRow("r1", "Trend", ReasonCategory::buy),
          {composite("Alpha", {}), composite("Beta", {"Alpha"}), composite("Gamma", {"Beta"})});
  map.set(reasonRow("r2", "Free", ReasonCategory::buy), {composite("Delta", {"Gamma"}), composite("Free", {})});
  load(engine, map);
  const auto items = compositeReferenceDiscoveryService().discoverTargets("Alpha", engine);
  EXPECT_EQ(item(items, "Alpha").status, TargetSelectionStatus::directSelfReference);
  EXPECT_EQ(item(items, "Alpha").cyclePath, "Alpha \u2192 Alpha");
  // The path starts at the edited composite, goes to the candidate and follows its references
  // until it returns. Delta, listed under another reason, is caught as well, so the search is not
  // confined to one reason.
  EXPECT_EQ(item(items, "Beta").status, TargetSelectionStatus::circularDependency);
  EXPECT_EQ(item(items, "Beta").cyclePath, "Alpha \u2192 Beta \u2192 Alpha");
  EXPECT_EQ(item(items, "Gamma").cyclePath, "Alpha \u2192 Gamma \u2192 Beta \u2192 Alpha");
  EXPECT_EQ(item(items, "Delta").cyclePath, "Alpha \u2192 Delta \u2192 Gamma \u2192 Beta \u2192 Alpha");
  EXPECT_EQ(item(items, "Free").status, TargetSelectionStatus::selectable);
  EXPECT_FALSE(item(items, "Free").cyclePath.has_value());

  TradeController lonely;
  ReasonCompositeMap one;
  one.set(reasonRow("r", "R", ReasonCategory::buy), {composite("X", {})});
  load(lonely, one);
  const auto only = compositeReferenceDiscoveryService().discoverTargets("X", lonely);
  // The edited composite is listed and marked even when it is the only one, so the result is not
  // empty.
  ASSERT_EQ(only.size(), 1u);
  EXPECT_EQ(only[0].cyclePath, "X \u2192 X");
  // Another letter case of the edited name is the same composite.
  const auto cased = compositeReferenceDiscoveryService().discoverTargets("x", lonely);
  EXPECT_EQ(cased[0].status, TargetSelectionStatus::directSelfReference);
  // The path opens with the name as the caller wrote it and closes with the name as the composite
  // is stored.
  EXPECT_EQ(cased[0].cyclePath, "x → X");
}

TEST(CompositeReferenceDiscovery, ListsLiveThenStoredOnceSkippingInvertedEntriesAndSorts) {
  TradeController engine;
  ReasonCompositeMap map;
  // "Shared" sits under three reasons and gives three items, since the same name under another
  // reason is a separate target.
  map.set(reasonRow("s1", "zeta", ReasonCategory::sell), {composite("Shared", {})});
  map.set(reasonRow("b1", "Beta reason", ReasonCategory::buy), {composite("Shared", {}), composite("CloseAboveEMA", {})});
  map.set(reasonRow("b2", "alpha reason", ReasonCategory::buy), {composite("Shared", {})});
  // An inverted buy reason is left out together with its composite, whereas the inverted close
  // reason below stays in the list.
  map.set(reasonRow("b3", "Hidden", ReasonCategory::buy, InvertedType::isInverted), {composite("Gone", {})});
  map.set(reasonRow("c1", "Exit", ReasonCategory::close, InvertedType::isInverted), {composite("Kept", {})});
  load(engine, map);
  const auto items = compositeReferenceDiscoveryService().discoverTargets("New", engine);
  std::vector<std::string> order;
  for (const auto& i : items) order.push_back(std::string(enumName(i.category)) + ":" + i.reasonDisplayName + ":" + i.condition);
  // Items are ordered by category, then by reason, then by condition. Reasons sort without regard
  // to case: by character code "Beta reason" would come before "alpha reason". The sell reason was
  // added first and still follows the buy ones.
  EXPECT_EQ(order, (std::vector<std::string>{"buy:alpha reason:Shared", "buy:Beta reason:Close Above EMA",
                                             "buy:Beta reason:Shared", "sell:zeta:Shared", "close:Exit:Kept"}));
  EXPECT_EQ(items[0].reasonId, "b2");
  EXPECT_EQ(items[0].reasonKey, "alpha reason");
  EXPECT_EQ(items[0].childCount, 1);
}

TEST(CompositeReferenceDiscovery, ParamsAndMatching) {
  CompositeTargetItem target;
  target.category = ReasonCategory::sell;
  target.reasonKey = "Short";
  target.reasonDisplayName = "Short entry";
  target.logicalStrategyName = "TrendUp";
  target.condition = "Trend Up";
  // The map stores the reason's key, not its display name, and writes the enabled flag as text. No
  // "reasonId" entry is expected here, because the id is only set afterwards.
  EXPECT_EQ(target.toParamsMap(false), (ConditionParams{{"category", "sell"}, {"reason", "Short"},
                                                        {"logicalStrategyName", "TrendUp"}, {"isEnabled", "false"},
                                                        {"autoLabel", "Ref: Trend Up"}}));
  target.reasonId = "r9";
  EXPECT_EQ(*target.toParamsMap(true).find("reasonId"), "r9");

  // The target carries the id "r9" by now. A given id settles the reason, so "Other" matches with
  // "r9" and fails with "R9". Without an id the reason may be the key, the display name or the
  // placeholder. An empty name does not match.
  struct Case {
    std::optional<std::string> category;
    std::string name;
    std::optional<std::string> reason;
    std::optional<std::string> reasonId;
    bool expected;
  } cases[] = {
      {"SELL", "trendup", "reason", {}, true},          // placeholder reason, names and categories any case
      {"buy", "TrendUp", {}, {}, false},                // another category
      {{}, "TrendUp", "Other", "r9", true},             // the reason id decides
      {{}, "TrendUp", "Other", "R9", false},            // exact case for the id
      {{}, "TrendUp", "Short entry", {}, true},         // the display name
      {{}, "TrendUp", "short", {}, false},              // exact case for the reason
      {{}, "", {}, {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(target.matches(c.category, c.name, c.reason, c.reasonId), c.expected)
        << c.name << " " << c.reason.value_or("-") << " " << c.reasonId.value_or("-");
  }
  // Status and depth were not set on this target, so the text shows their defaults, selectable and
  // 0. The condition is followed by the composite's own name in brackets.
  EXPECT_EQ(target.toString(),
            "CompositeTargetItem(category: sell, reason: Short entry, condition: Trend Up [TrendUp], status: "
            "selectable, depth: 0)");
}

}  // namespace composite_reference_discovery_test
}  // namespace zedevid
