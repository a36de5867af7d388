// The properties controller's direct writes against a recording store: the columns each writes,
// which entries are read again and in what order, the shared status, and the indicator list's
// optimistic copies (set only when the strategy is loaded, by epic only when there is one, cleared
// whether the write is stored or refused).

#include <gtest/gtest.h>

#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/application/strategy_properties_controller.h"
#include "app/support/recording_builder_store.h"

namespace zedevid {
namespace strategy_properties_sections_test {

using Kind = PropertiesSaveState::Kind;
using testing::RecordingBuilderStore;

// Runs the controller in a provider container whose store and two strategy providers are replaced
// by doubles. A controller call leaves a write open in the recording store, and the test then
// gives the answer by hand, so it can look at the state both while the write is open and
// afterwards. The replaced providers append to a shared log whenever they are built, which shows
// what the controller invalidated and in what order. Tests that check this log call watch first,
// since it subscribes to the entries and empties the log.
StrategyByMarket stored(std::vector<IndicatorSettings> indicators = {}) {
  StrategyByMarket::Fields f;
  f.id = "s1";
  f.name = "Trend";
  f.recommendedMarkets = {"EURUSD"};
  f.indicatorSettings = std::move(indicators);
  return StrategyByMarket(f);
}

IndicatorSettings rsi(std::int64_t id) {
  return IndicatorSettings::createDefault(id, IndicatorName::relativeStrengthIndex,
                                          IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::relativeStrengthIndex));
}

class PropertiesSections : public ::testing::Test {
 protected:
  PropertiesSections() {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store)),
        fullStrategyProvider.overrideWith([this](const std::string& id) {
          return AsyncProvider<std::optional<StrategyByMarket>>(
              "fullStrategyProvider", [this, id](Ref&, AsyncSink<std::optional<StrategyByMarket>> sink) {
                reads.push_back("full " + id);
                // With loaded false the read is still logged but no value arrives, so the entry
                // stays without a strategy, as during a first load that has not finished.
                if (loaded) sink.data(strategy);
              });
        }),
        activeStrategyByMarketProvider.overrideWith([this](const std::string& epic) {
          return AsyncProvider<StrategyByMarket>("activeStrategyByMarketProvider",
                                                 [this, epic](Ref&, AsyncSink<StrategyByMarket> sink) {
                                                   reads.push_back("market " + epic);
                                                   sink.data(strategy);
                                                 });
        })});
  }
  // Keeps the entries alive, so that each invalidation reads again, then forgets the first reads.
  void watch(std::initializer_list<std::string> epics) {
    held.push_back(container->listen(fullStrategyProvider("s1"),
                                     [](const AsyncValue<std::optional<StrategyByMarket>>*,
                                        const AsyncValue<std::optional<StrategyByMarket>>&) {}));
    for (const auto& epic : epics) {
      held.push_back(container->listen(activeStrategyByMarketProvider(epic),
                                       [](const AsyncValue<StrategyByMarket>*, const AsyncValue<StrategyByMarket>&) {}));
    }
    reads.clear();
  }
  StrategyPropertiesController& controller() { return container->notifier(strategyPropertiesControllerProvider); }
  Kind status() { return container->read(strategyPropertiesControllerProvider).kind; }
  std::optional<StrategyByMarket> overrideOf(StrategyOverrideKey key) { return container->read(strategyOverrideProvider(key)); }

  std::shared_ptr<RecordingBuilderStore> store = std::make_shared<RecordingBuilderStore>();
  StrategyByMarket strategy = stored({rsi(1)});
  bool loaded = true;
  std::vector<std::string> reads;
  std::vector<Subscription> held;
  // Declared last, so it is destroyed first, while the log, the strategy and the store that its
  // providers use still exist.
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(PropertiesSections, RecommendedMarketsWriteListAndFirstThenReadPreviousNewAndStrategy) {
  struct Case {
    const char* name;
    std::vector<std::string> markets, previous;
    Json written;
    std::vector<std::string> readsAfter;
  };
  // The previous markets are read first, then the new ones, and repeats are not merged. In the
  // first case EURUSD is in both lists, so it is read twice: EURUSD as previous, then GBPUSD and
  // EURUSD as new, then the strategy. Clearing the list leaves no first market, so epic is written
  // as an empty string.
  for (const Case& c : std::vector<Case>{
           {"a market in front", {"GBPUSD", "EURUSD"}, {"EURUSD"},
            Json{{"recommended_markets", {"GBPUSD", "EURUSD"}}, {"epic", "GBPUSD"}},
            {"market EURUSD", "market GBPUSD", "market EURUSD", "full s1"}},
           {"the first removed", {"GBPUSD"}, {"EURUSD", "GBPUSD"},
            Json{{"recommended_markets", {"GBPUSD"}}, {"epic", "GBPUSD"}},
            {"market EURUSD", "market GBPUSD", "market GBPUSD", "full s1"}},
           {"the last removed", {}, {"GBPUSD"}, Json{{"recommended_markets", Json::array()}, {"epic", ""}},
            {"market GBPUSD", "full s1"}},
       }) {
    SCOPED_TRACE(c.name);
    held.clear();
    watch({"EURUSD", "GBPUSD"});
    store->fieldWrites.clear();
    controller().updateRecommendedMarkets(c.markets, c.previous, "s1");
    EXPECT_EQ(status(), Kind::saving);
    ASSERT_EQ(store->fieldWrites.size(), 1u);
    EXPECT_EQ(store->fieldWrites[0], c.written);
    EXPECT_TRUE(reads.empty());  // nothing is read again before the store answers
    store->answer(true);
    EXPECT_EQ(reads, c.readsAfter);
    EXPECT_EQ(status(), Kind::idle);
  }
}

TEST_F(PropertiesSections, ARefusedWriteFailsAndReadsNothingAgain) {
  watch({"EURUSD"});
  controller().updateResolutions("EURUSD", {Resolution::MINUTE_5, Resolution::HOUR}, "s1");
  ASSERT_EQ(store->fieldWrites.size(), 1u);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(store->fieldWrites[0], (Json{{"resolutions", {"MINUTE_5", "HOUR"}}}));
  store->answer(false);
  EXPECT_TRUE(reads.empty());
  const auto& state = container->read(strategyPropertiesControllerProvider);
  EXPECT_EQ(state.kind, Kind::failed);
  EXPECT_NE(state.error, nullptr);
  // A stored write after it reads the market, then the strategy.
  controller().updateResolutions("EURUSD", {}, "s1");
  // Index 1, because the refused write stays recorded. An empty selection is written as an empty
  // array.
  EXPECT_EQ(store->fieldWrites[1], (Json{{"resolutions", Json::array()}}));
  store->answer(true);
  EXPECT_EQ(reads, (std::vector<std::string>{"market EURUSD", "full s1"}));
  EXPECT_EQ(status(), Kind::idle);
}

// Two writes share one status. The refusal leaves one write open, so saving stays; when the other
// is stored the status becomes idle and the earlier failure no longer shows.
TEST_F(PropertiesSections, TheStatusSettlesOnlyWhenEveryWriteIsAnswered) {
  controller().updateResolutions("EURUSD", {Resolution::HOUR}, "s1");
  controller().updateRecommendedMarkets({"EURUSD"}, {}, "s1");
  store->answer(false);
  EXPECT_EQ(status(), Kind::saving);
  store->answer(true);  // the newest answer is the state
  EXPECT_EQ(status(), Kind::idle);
}

TEST_F(PropertiesSections, IndicatorListShowsAtOnceAndItsOverridesGoWhateverTheAnswer) {
  struct Case {
    const char* name;
    bool loaded;
    std::string epic;
    bool stored;
  };
  for (const Case& c : std::vector<Case>{{"stored, with epic", true, "EURUSD", true},
                                         {"refused, with epic", true, "EURUSD", false},
                                         {"empty epic", true, "", true},
                                         {"strategy not loaded yet", false, "EURUSD", true}}) {
    SCOPED_TRACE(c.name);
    loaded = c.loaded;
    // The flag is looked at only when the provider is built, so the entry has to be invalidated
    // after the flag changes. Otherwise the last case could still find the strategy loaded by the
    // cases before it.
    container->invalidate(fullStrategyProvider("s1"));
    held.clear();
    watch({"EURUSD", ""});
    store->fieldWrites.clear();
    // The list has one entry more than the stored strategy, so a size of 2 below proves that the
    // copy carries the new list. The second id does not fit in 32 bits and must come out whole as
    // a decimal key.
    const std::vector<IndicatorSettings> list{rsi(1), rsi(1766000000000)};
    controller().updateIndicatorSettings(c.epic, list, "s1");
    ASSERT_EQ(store->fieldWrites.size(), 1u);
    const Json& column = store->fieldWrites[0]["indicator_settings"];
    ASSERT_EQ(column.size(), 2u);
    EXPECT_EQ(column["1766000000000"], list[1].toMap());
    EXPECT_EQ(column["1"], list[0].toMap());

    const auto byId = overrideOf(StrategyOverrideKey::ofId("s1"));
    const auto byEpic = overrideOf(StrategyOverrideKey::ofEpic(c.epic));
    EXPECT_EQ(byId.has_value(), c.loaded);
    if (byId) {
      EXPECT_EQ(byId->indicatorSettings().size(), 2u);
    }
    // With the empty epic the copy by id is set and the copy by epic is not. With the strategy not
    // loaded there is nothing to copy from, so both are missing.
    EXPECT_EQ(byEpic.has_value(), c.loaded && !c.epic.empty());
    // An epic "s1" is not the strategy "s1".
    EXPECT_FALSE(overrideOf(StrategyOverrideKey::ofEpic("s1")).has_value());

    store->answer(c.stored);
    EXPECT_FALSE(overrideOf(StrategyOverrideKey::ofId("s1")).has_value());
    EXPECT_FALSE(overrideOf(StrategyOverrideKey::ofEpic(c.epic)).has_value());
    // The empty epic's entry is read again too.
    EXPECT_EQ(reads, (std::vector<std::string>{"market " + c.epic, "full s1"}));
    EXPECT_EQ(status(), c.stored ? Kind::idle : Kind::failed);
  }
}

TEST_F(PropertiesSections, ALateAnswerAfterTheControllerIsGoneChangesNothing) {
  controller().updateResolutions("EURUSD", {Resolution::HOUR}, "s1");
  // The answers are moved out so that they can still be called once the container, and the
  // controller in it, is destroyed. No state is left to compare: the test passes when the late
  // calls return.
  auto pending = std::move(store->pending);
  container.reset();
  for (auto& answer : pending) answer(true);
  SUCCEED();
}

}  // namespace strategy_properties_sections_test
}  // namespace zedevid
