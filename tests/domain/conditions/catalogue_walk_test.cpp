#include <gtest/gtest.h>

#include <set>
#include <string>

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/models/conditions/condition_catalogue.h"
#include "fake_condition_engine.h"

namespace zedevid::testing {
namespace {

// Catalogue names whose classes wait for indicator kinds this build does not have yet. The list may
// only shrink: a name here that the factory builds fails the walk, so it cannot go stale.
const std::set<std::string, std::less<>>& pendingNames() {
  static const std::set<std::string, std::less<>> names{};
  return names;
}

// The editor's template row for `name` with the class's own default inputs as its params. The
// compare-values condition has no defaults of its own (its operands are the user's choice).
AtomicConditionsString defaultRow(std::string_view name, FakeConditionEngine& engine) {
  if (name == "CompareValuesCondition") {
    return atomicRow("CompareValuesCondition", {{"source1", R"({"type":"candle","property":"close"})"},
                                                {"source2", R"({"type":"candle","property":"open"})"},
                                                {"operator", ">"}});
  }
  AtomicConditionsString row = getAtomicConditionsParams(name);
  auto probe = AtomicConditionFactory::getAtomicCondition(row, engine);
  ConditionParams params = row.params().value_or(ConditionParams());
  for (const InputAtomicCondition& input : probe->createDefaultInputs()) {
    if (auto text = inputAsText(input.value)) params.set(input.title, *text);
  }
  return atomicRow(std::string(name), params);
}

// Every catalogue name, built from the editor's template row, loads without a warning and is
// evaluated at every candle of a feed; the names still pending load as "never met" with a warning.
TEST(ConditionCatalogueWalk, EveryNameIsBuiltAndEvaluatedOrExplicitlyPending) {
  const std::vector<Candle> candles = syntheticCandles(60);
  FakeConditionEngine engine(candles);
  engine.decisionClock = candles.back().closeTime();
  const auto n = static_cast<std::int64_t>(candles.size());
  std::size_t built = 0;
  for (std::string_view name : atomicConditionNames()) {
    std::vector<ConditionLoadWarning> warnings;
    auto condition = AtomicConditionFactory::getAtomicCondition(defaultRow(name, engine), engine, &warnings);
    ASSERT_NE(condition, nullptr) << name;
    const bool pending = pendingNames().contains(name);
    if (pending) {
      EXPECT_FALSE(AtomicConditionFactory::isBuiltCondition(name)) << name << " is built: take it off the pending list";
      EXPECT_TRUE(condition->neverMetReason().has_value()) << name;
      continue;
    }
    ++built;
    EXPECT_TRUE(AtomicConditionFactory::isBuiltCondition(name)) << name << " is neither built nor pending";
    EXPECT_TRUE(warnings.empty()) << name << ": " << (warnings.empty() ? "" : warnings[0].message);
    for (std::int64_t i = 0; i < n; ++i) {
      (void)condition->checkAt(i);
      (void)condition->checkAt(i, nullptr, nullptr);
    }
    // Inverted rows evaluate too.
    auto inverted = AtomicConditionFactory::getAtomicCondition(atomicRow(std::string(name), {}, true), engine);
    for (std::int64_t i = 0; i < n; ++i) (void)inverted->checkAt(i);
  }
  for (const std::string& name : pendingNames()) {
    EXPECT_TRUE(AtomicConditionFactory::isKnownCondition(name)) << name << " is pending but not in the catalogue";
  }
  EXPECT_EQ(built + pendingNames().size(), atomicConditionNames().size());
}

// Names outside the catalogue still load with the unknown-name warning.
TEST(ConditionCatalogueWalk, NamesOutsideTheCatalogueKeepTheirLoadWarning) {
  FakeConditionEngine engine(syntheticCandles(5));
  for (const char* name : {"NotACondition", "pivotPointBreakOfStructureBullish", "IsInSelectedTime "}) {
    std::vector<ConditionLoadWarning> warnings;
    auto condition = AtomicConditionFactory::getAtomicCondition(atomicRow(name), engine, &warnings);
    ASSERT_EQ(warnings.size(), 1u) << name;
    EXPECT_EQ(warnings[0].message,
              std::string("Unknown condition name \"") + name + "\" encountered. Falling back to NeverTrue.");
    for (std::int64_t i = 0; i < 5; ++i) EXPECT_FALSE(condition->checkAt(i));
  }
}

}  // namespace
}  // namespace zedevid::testing
