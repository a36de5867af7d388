// The indicator deletion guard against a recording store and screen: what blocks, what it asks,
// what it writes and in which order, and what a refusal leaves behind.

#include <gtest/gtest.h>

#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/indicator_deletion_guard.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {
namespace indicator_deletion_guard_test {

AtomicConditionsString atomic(std::string name, ConditionParams params) {
  AtomicConditionsString::Fields f;
  f.name = std::move(name);
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

// The id doubles as the name, which keeps the composites of one strategy distinct as long as the
// ids differ.
CompositeConditionString composite(const std::string& id, AtomicConditionsString child) {
  CompositeConditionString::Fields f;
  f.id = id;
  f.name = id;
  f.children.push_back({"0", std::move(child)});
  return CompositeConditionString(std::move(f));
}

ReasonString reason(const std::string& id) {
  ReasonString::Fields f;
  f.id = id;
  f.reason = "Reason " + id;
  return ReasonString(f);
}

IndicatorSettings indicator(std::int64_t id, IndicatorName name) {
  return IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name));
}

// The link to an indicator lies in the param and its number, not in the condition's name. Tests
// that use this row therefore delete indicator 7.
const AtomicConditionsString readsSeven = atomic("RsiAbove", {{"indicatorId", "7"}});
const AtomicConditionsString readsNothing = atomic("CandleIsBullish", {});

// The defaults describe a strategy that nothing stops from losing an indicator: RSI as 7, MACD as
// 8, and no rule that reads either. A test fills in just the part it is about.
struct StrategyShape {
  std::vector<IndicatorSettings> indicators{indicator(7, IndicatorName::relativeStrengthIndex),
                                            indicator(8, IndicatorName::macd)};
  std::vector<std::pair<std::string, AtomicConditionsString>> reasons;
  std::vector<std::pair<std::string, AtomicConditionsString>> triggerEntries;  // one trigger function
  std::optional<DealTicketSettings> ticket;
};

StrategyByMarket strategy(const StrategyShape& shape, std::string id = "s1") {
  StrategyByMarket::Fields f;
  f.id = std::move(id);
  // overridesCleared() looks up this market name as well as the id s1, so the three texts have to
  // agree.
  f.recommendedMarkets = {"EURUSD"};
  f.indicatorSettings = shape.indicators;
  for (const auto& [rid, child] : shape.reasons) f.strategyReasonStringAndCompositeList.set(reason(rid), {composite("c" + rid, child)});
  // Without entries no trigger function is made, so the deletion then has no trigger_functions
  // column to write.
  if (!shape.triggerEntries.empty()) {
    TriggerFunctionString::Fields t;
    t.id = "t1";
    t.name = "Trigger";
    for (const auto& [rid, child] : shape.triggerEntries) t.strategyReasons.set(reason(rid), {composite("c" + rid, child)});
    f.triggerFunctions.push_back(TriggerFunctionString(t));
  }
  StrategyProperties::Fields p;
  // The default ticket uses fixed pips and a risk-reward target, neither of which needs an
  // indicator, so it does not block a deletion unless a test supplies its own ticket.
  p.dealTickets = {shape.ticket.value_or(DealTicketSettings(DealTicketSettings::Fields{
      "default", "Default", 1.0, 1.5, StopLossType::fixedPips, 50.0, TakeProfitType::riskReward, 75.0, false}))};
  f.properties = StrategyProperties(p);
  return StrategyByMarket(f);
}

// Each method answers before it returns, so a whole deletion finishes inside one call. Reads,
// removals and writes share one list, which is what lets the tests check their order.
struct RecordingStore : IndicatorDeletionStore {
  std::vector<std::string> calls;
  // What the guard gets when it reads the strategy again. It can differ from the strategy passed
  // in, which imitates a change made in the meantime.
  std::optional<StrategyByMarket> fresh;
  std::set<std::string> refusedReasons;
  AppExceptionPtr writeError;
  std::vector<Json> written;

  void getFullStrategyByMarket(const std::string& id, GuardDone<std::optional<StrategyByMarket>> done) override {
    calls.push_back("read " + id);
    done(Result<std::optional<StrategyByMarket>>::success(fresh));
  }
  void removeReasonString(const std::string&, const std::string& reasonId, GuardDone<Unit> done) override {
    calls.push_back("remove " + reasonId);
    if (refusedReasons.count(reasonId)) return done(Result<Unit>::failure(GeneralException("Removal refused")));
    done(Result<Unit>::success({}));
  }
  void updateStrategyByMarketByField(const std::string&, const std::pair<std::string, Json>& column,
                                     GuardDone<Unit> done) override {
    calls.push_back("write " + column.first);
    // The value is recorded before the error is considered, so a refused write also appears in the
    // list.
    written.push_back(column.second);
    if (writeError) return done(Result<Unit>::failure(writeError));
    done(Result<Unit>::success({}));
  }
};

// The screen answers its dialogs at once and notes what was shown, with "ok: " and "error: "
// telling the two messages apart.
struct RecordingScreen : IndicatorDeletionScreen {
  bool shown = true;
  Language lang = Language::en;
  std::optional<bool> confirmAnswer = true;
  std::vector<std::string> seen;
  bool isShown() const override { return shown; }
  Language language() const override { return lang; }
  void showIndicatorInUse(const std::string& title, const std::string& message, const std::string&,
                          std::function<void()> closed) override {
    seen.push_back(title + ": " + message);
    // Closing at once stands for the user dismissing the notice, so the guard can go on within the
    // same call.
    closed();
  }
  void confirmRemoveReasons(const std::string& title, const std::string&, const std::string&, const std::string&,
                            std::function<void(bool)> answer) override {
    // Of the question, just the title is kept, which is enough to see that it was asked and in
    // which language. The answer is dereferenced unchecked, so confirmAnswer must hold a value.
    seen.push_back(title);
    answer(*confirmAnswer);
  }
  void showSuccess(const std::string& text) override { seen.push_back("ok: " + text); }
  void showError(const std::string& text) override { seen.push_back("error: " + text); }
};

struct Fixture {
  ProviderContainer container;
  std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
  std::shared_ptr<RecordingScreen> screen = std::make_shared<RecordingScreen>();
  // Declared last because it is built from the container and the store above it, and members are
  // initialised in declaration order.
  IndicatorDeletionGuard guard{container, store};

  std::optional<bool> remove(const IndicatorSettings& settings, const StrategyByMarket& s) {
    // The fresh read returns the passed strategy unless the test set another one first. The first
    // one stays in the store, so a second call on the same fixture reads it again.
    if (!store->fresh) store->fresh = s;
    std::optional<bool> answer;
    // The callback writes to a local by reference, which works because the store and the screen
    // answer before this call returns. If the guard gave no answer, the empty optional would match
    // neither true nor false.
    guard.checkAndProcessDeletion(screen, settings, s, [&](bool a) { answer = a; });
    return answer;
  }
  bool overridesCleared() {
    // A strategy can be overridden under its id and under its market, so both must be empty before
    // a deletion counts as leaving nothing behind.
    return !container.read(strategyOverrideProvider(StrategyOverrideKey::ofId("s1"))) && !container.read(strategyOverrideProvider(StrategyOverrideKey::ofEpic("EURUSD")));
  }
};

TEST(IndicatorDeletionGuard, PlaceholderStrategyPassesAtOnce) {
  Fixture f;
  // The id "none" is let through without a read, a question or a message. The second half shows
  // that a closed screen still turns the answer into false.
  EXPECT_EQ(f.remove(indicator(7, IndicatorName::relativeStrengthIndex), strategy({}, "none")), true);
  EXPECT_TRUE(f.store->calls.empty());
  EXPECT_TRUE(f.screen->seen.empty());
  f.screen->shown = false;
  EXPECT_EQ(f.remove(indicator(7, IndicatorName::relativeStrengthIndex), strategy({}, "none")), false);
}

// The first four rows delete the one indicator that the ticket's stop or target is based on, and
// are blocked. In the last row the ticket relies on ATR Bands but RSI is deleted, so the ticket
// has no say.
TEST(IndicatorDeletionGuard, DealTicketsBlockTheLastIndicatorOfTheirKind) {
  struct Case {
    IndicatorName kind;
    StopLossType stop;
    TakeProfitType take;
    bool blocks;
  } cases[] = {
      {IndicatorName::parabolicSar, StopLossType::parabolicSar, TakeProfitType::none, true},
      {IndicatorName::superTrend, StopLossType::none, TakeProfitType::superTrend, true},
      {IndicatorName::chandelierExit, StopLossType::chandelierExit, TakeProfitType::none, true},
      {IndicatorName::atrBands, StopLossType::fixedPips, TakeProfitType::atrBands, true},
      {IndicatorName::relativeStrengthIndex, StopLossType::atrBands, TakeProfitType::atrBands, false},
  };
  for (const auto& c : cases) {
    Fixture f;
    StrategyShape shape;
    shape.indicators = {indicator(1, c.kind), indicator(2, IndicatorName::macd)};
    shape.ticket = DealTicketSettings(DealTicketSettings::Fields{"t", "T", 1.0, 1.5, c.stop, 50.0, c.take, 75.0, false});
    EXPECT_EQ(f.remove(indicator(1, c.kind), strategy(shape)), !c.blocks) << enumName(c.kind);
    if (c.blocks) {
      // A block is decided from the strategy passed in, before the store is touched, and leaves a
      // single notice.
      EXPECT_TRUE(f.store->calls.empty());
      ASSERT_EQ(f.screen->seen.size(), 1u);
      // Searching for the opening part keeps the check independent of the rest of the message,
      // which goes on to explain the block.
      EXPECT_NE(f.screen->seen[0].find("Indicator in Use: This indicator (" + std::string(enumName(c.kind)) + ")"),
                std::string::npos);
    }
  }
  // Another ATR Bands indicator remains: the ticket keeps what it needs.
  Fixture f;
  StrategyShape shape;
  shape.indicators = {indicator(1, IndicatorName::atrBands), indicator(2, IndicatorName::atrBands)};
  shape.ticket = DealTicketSettings(DealTicketSettings::Fields{"t", "T", 1.0, 1.5, StopLossType::atrBands, 50.0,
                                                              TakeProfitType::none, 75.0, false});
  // No rule reads the indicator, so no question is asked: the guard goes straight from the fresh
  // read to the write.
  EXPECT_EQ(f.remove(indicator(1, IndicatorName::atrBands), strategy(shape)), true);
  EXPECT_EQ(f.store->calls, (std::vector<std::string>{"read s1", "write indicator_settings"}));
  // The column is written whole, as a map from the id text to the settings, so removing indicator
  // 1 leaves the single key "2".
  EXPECT_EQ(f.store->written[0], (Json{{"2", indicator(2, IndicatorName::atrBands).toMap()}}));
  EXPECT_EQ(f.screen->seen, std::vector<std::string>{"ok: " + std::string(displayName(IndicatorName::atrBands)) + " removed successfully"});
}

// Keys are matched without regard to case, underscores or hyphens, and values are read as numbers:
// " 7 " and "7.9" both give 7. indicatorName is not an id key even when it holds a 7. The short
// keys such as rightid count for CompareValuesCondition alone, and an indicator nested inside a
// valuewhen source is not found.
TEST(IndicatorDeletionGuard, WhichAtomicConditionsReadTheIndicator) {
  struct Case {
    AtomicConditionsString atomic;
    bool reads;
  } cases[] = {
      {atomic("X", {{"indicator_id", " 7 "}}), true},
      {atomic("X", {{"IndicatorId", "7.9"}}), true},
      {atomic("X", {{"left-Indicator_Id", "7"}}), true},
      {atomic("X", {{"INDICATOR_REF", "7"}}), true},
      {atomic("X", {{"indicator", "7"}}), true},
      {atomic("X", {{"indicatorName", "7"}}), false},
      {atomic("X", {{"indicatorId", "8"}}), false},
      {atomic("X", {{"indicatorId", ""}}), false},
      {atomic("CompareValuesCondition", {{"source1", R"({"type":"Indicator","indicatorId":7,"curveName":"RSI"})"}}), true},
      {atomic("CompareValuesCondition", {{"source2", R"({"type":"indicator","indicatorId":"7"})"}}), true},
      {atomic("CompareValuesCondition", {{"rightSourceType", "INDICATOR"}, {"rightIndicatorId", "7.0"}}), true},
      {atomic("CompareValuesCondition", {{"lefttype", "indicator"}, {"leftid", "7"}}), true},
      {atomic("CompareValuesCondition",
              {{"source1", R"({"type":"valuewhen","source":{"type":"indicator","indicatorId":7},"conditionName":"A"})"}}),
       false},
      {atomic("CompareValuesCondition", {{"source1", "not json"}}), false},
      {atomic("OtherCondition", {{"rightSourceType", "indicator"}, {"rightid", "7"}}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isIndicatorUsedInAtomic(c.atomic, 7), c.reads) << c.atomic.toString();
}

TEST(IndicatorDeletionGuard, CancelWritesNothing) {
  Fixture f;
  StrategyShape shape;
  shape.reasons = {{"r1", readsSeven}};
  f.screen->confirmAnswer = false;
  f.screen->lang = Language::fr;
  // The rule that reads indicator 7 makes the guard ask first. After a refusal not even the fresh
  // read takes place, so the list of calls stays empty.
  EXPECT_EQ(f.remove(indicator(7, IndicatorName::relativeStrengthIndex), strategy(shape)), false);
  EXPECT_TRUE(f.store->calls.empty());
  EXPECT_EQ(f.screen->seen, std::vector<std::string>{"Supprimer l'indicateur en cours d'utilisation"});
  EXPECT_TRUE(f.overridesCleared());
}

TEST(IndicatorDeletionGuard, RemovesFromTheFreshReadAndWritesTheIndicatorListLast) {
  Fixture f;
  StrategyShape shape;
  shape.reasons = {{"r1", readsSeven}, {"r2", readsNothing}};
  // The trigger function covers three situations: r1 is also a normal reason, tr exists just here,
  // and keep does not read the indicator.
  shape.triggerEntries = {{"r1", readsSeven}, {"tr", readsSeven}, {"keep", readsNothing}};
  StrategyShape later = shape;  // a rule written while the dialog was open
  // r3 is absent from the strategy the question was based on. It can be removed only if the guard
  // searches the fresh read for links.
  later.reasons.push_back({"r3", atomic("CompareValuesCondition", {{"leftSourceType", "indicator"}, {"leftIndicatorId", "7"}})});
  f.store->fresh = strategy(later);
  std::optional<StrategyByMarket> shownMeanwhile;
  EXPECT_EQ(f.remove(indicator(7, IndicatorName::relativeStrengthIndex), strategy(shape)), true);
  // r2 does not read the indicator and is left alone. tr is not removed by id but disappears when
  // the trigger functions are rewritten. The indicator list comes last, so a failure in an earlier
  // step cannot leave rules that read a deleted indicator.
  EXPECT_EQ(f.store->calls, (std::vector<std::string>{"read s1", "remove r1", "remove r3", "write trigger_functions",
                                                      "write indicator_settings"}));
  const Json& functions = f.store->written[0];
  ASSERT_EQ(functions.size(), 1u);
  const auto kept = TriggerFunctionString::fromMap(functions[0]).strategyReasons();
  // The r1 entry goes from the trigger function as well, although the reason was already removed
  // by id, which leaves keep alone.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.entries()[0].first.id(), "keep");
  EXPECT_EQ(f.store->written[1], (Json{{"8", indicator(8, IndicatorName::macd).toMap()}}));
  EXPECT_TRUE(f.overridesCleared());
  EXPECT_EQ(f.screen->seen.back(), "ok: " + std::string(displayName(IndicatorName::relativeStrengthIndex)) + " removed successfully");
}

TEST(IndicatorDeletionGuard, AFailedRemovalKeepsTheIndicatorAndEveryLink) {
  Fixture f;
  StrategyShape shape;
  shape.reasons = {{"r1", readsSeven}, {"r2", readsSeven}};
  shape.triggerEntries = {{"tr", readsSeven}};
  // Refusing the first of two removals shows that the guard stops there: r2 is not tried, and
  // neither column is written.
  f.store->refusedReasons = {"r1"};
  f.screen->lang = Language::ru;
  EXPECT_EQ(f.remove(indicator(7, IndicatorName::relativeStrengthIndex), strategy(shape)), false);
  EXPECT_EQ(f.store->calls, (std::vector<std::string>{"read s1", "remove r1"}));
  EXPECT_TRUE(f.overridesCleared());
  ASSERT_FALSE(f.screen->seen.empty());
  // A search from the end that starts at position 0 is a test for a prefix, so the translated text
  // after it is not tied down.
  EXPECT_EQ(f.screen->seen.back().rfind("error: ", 0), 0u);

  // A locked strategy refuses the last write: its text is shown, nothing stays optimistic.
  Fixture locked;
  locked.store->writeError = std::make_shared<const GeneralException>("Strategy is locked");
  // No rule reads MACD, so the write of the indicator list is the first step that can fail, and
  // the error is the one thing the user sees.
  EXPECT_EQ(locked.remove(indicator(8, IndicatorName::macd), strategy({})), false);
  EXPECT_EQ(locked.screen->seen, std::vector<std::string>{"error: Strategy is locked"});
  EXPECT_TRUE(locked.overridesCleared());
}

}  // namespace indicator_deletion_guard_test
}  // namespace zedevid
