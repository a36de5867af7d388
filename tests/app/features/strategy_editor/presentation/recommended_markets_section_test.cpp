// The markets section over a recording store: a pick writes the list and its primary market at
// once (an exact duplicate writes nothing and says nothing), a removed first market hands the
// primary place to the next, the starting broker follows the stored broker, else the primary
// market's, and a locked strategy has neither delete marks nor the search row.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/core/state/core_providers.h"
#include "app/features/strategy_editor/application/strategy_properties_controller.h"
#include "app/features/strategy_editor/presentation/recommended_markets_section.h"
#include "app/support/recording_builder_store.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace recommended_markets_section_test {

using testing::RecordingBuilderStore;

// Runs the markets section against a store that records field writes and a search callback that
// only notes its arguments and keeps the handler for a pick. A test shows a strategy, acts on the
// section by key, click or direct call, and then reads fieldWrites, searched and messages. Writing
// and showing are separate steps: the chips change when showStrategy is called with the new list,
// so tests make that call themselves. Each test has its own fixture and counts its writes from
// zero.
class MarketsSection : public ::testing::Test {
 protected:
  MarketsSection() {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        eventLoopProvider.overrideWithValue(static_cast<EventLoop*>(&loop)),
        strategyBuilderStoreProvider.overrideWithValue(std::static_pointer_cast<StrategyBuilderStore>(store))});
    container->notifier(strategyPropertiesControllerProvider);
    section = std::make_unique<RecommendedMarketsSection>(
        *container,
        [this](QWidget*, SupportedBroker broker, const std::string& seed, auto picked) {
          searched.emplace_back(broker, seed);
          pick = std::move(picked);
        },
        [this](const std::string& text, bool) { messages.push_back(text); });
  }
  // The section was given a reference to the container, so it goes first. Resetting it here also
  // ends it while searched, pick and messages still exist; they are declared after it and would
  // otherwise be destroyed before it.
  ~MarketsSection() override {
    section.reset();
    container.reset();
  }
  // Yields null when no chip carries that exact name, which the tests use to show that a market is
  // absent.
  QWidget* chip(const char* epic) { return section->findChild<QWidget*>(QStringLiteral("marketChip.") + QLatin1String(epic)); }

  // The loop and the store are declared before the container because its overrides point to them.
  ManualEventLoop loop{DateTime::utc(2026, 12, 19, 9, 0)};
  std::shared_ptr<RecordingBuilderStore> store = std::make_shared<RecordingBuilderStore>();
  std::unique_ptr<ProviderContainer> container;
  std::unique_ptr<RecommendedMarketsSection> section;
  std::vector<std::pair<SupportedBroker, std::string>> searched;
  // Empty until the first search, and calling an empty std::function throws, so a test checks it
  // before using it.
  std::function<void(const std::string&, const std::string&)> pick;
  std::vector<std::string> messages;
};

TEST_F(MarketsSection, APickIsWrittenAtOnceAndAnExactDuplicateNeverIs) {
  section->showStrategy("s1", {"BTCUSDT"}, std::nullopt);
  auto* search = section->findChild<QLineEdit*>(QStringLiteral("marketSearch"));
  ASSERT_NE(search, nullptr);
  QTest::keyClicks(search, QStringLiteral("E"));
  ASSERT_EQ(searched.size(), 1u);
  // No broker is stored, so the search starts with the one derived from BTCUSDT. The seed is the
  // text typed so far.
  EXPECT_EQ(searched[0], std::make_pair(SupportedBroker::binance, std::string("E")));
  ASSERT_TRUE(pick);
  pick("ETHUSDT", "Ethereum / Tether");
  ASSERT_EQ(store->fieldWrites.size(), 1u);
  // The write holds the whole list, not just the addition, together with the primary market, which
  // is the first entry.
  EXPECT_EQ(store->fieldWrites[0]["recommended_markets"], Json(std::vector<std::string>{"BTCUSDT", "ETHUSDT"}));
  EXPECT_EQ(store->fieldWrites[0]["epic"], "BTCUSDT");
  // The message uses the readable name, while the list and the search field take the market's
  // code.
  EXPECT_EQ(messages, (std::vector<std::string>{"Market \"Ethereum / Tether\" added to recommended markets"}));
  EXPECT_EQ(search->text(), QStringLiteral("ETHUSDT"));
  store->answer(true);
  // The chips follow the stored list, not the pick.
  EXPECT_EQ(chip("ETHUSDT"), nullptr);
  section->showStrategy("s1", {"BTCUSDT", "ETHUSDT"}, std::nullopt);
  EXPECT_NE(chip("ETHUSDT"), nullptr);

  // The comparison is exact: "BTCUSDT" again writes nothing, "btcusdt" is another market.
  section->addMarket("BTCUSDT", "BTCUSDT");
  EXPECT_EQ(store->fieldWrites.size(), 1u);
  EXPECT_EQ(messages.size(), 1u);
  section->setLanguage(Language::fr);
  section->addMarket("btcusdt", "btcusdt");
  ASSERT_EQ(store->fieldWrites.size(), 2u);
  EXPECT_EQ(messages.back(), "Marché \"btcusdt\" ajouté aux marchés recommandés");
}

TEST_F(MarketsSection, RemovingTheFirstMakesTheNextPrimaryAndTheLastLeavesNone) {
  section->showStrategy("s1", {"EURUSD", "BTCUSDT", "EURUSD"}, std::nullopt);
  auto* remove = chip("EURUSD")->findChild<QPushButton*>(QStringLiteral("removeMarket"));
  ASSERT_NE(remove, nullptr);
  QTest::mouseClick(remove, Qt::LeftButton);
  ASSERT_EQ(store->fieldWrites.size(), 1u);
  // One removal takes out both EURUSD entries: from EURUSD, BTCUSDT, EURUSD only BTCUSDT is left,
  // and it becomes the primary market.
  EXPECT_EQ(store->fieldWrites[0]["recommended_markets"], Json(std::vector<std::string>{"BTCUSDT"}));
  EXPECT_EQ(store->fieldWrites[0]["epic"], "BTCUSDT");
  store->answer(true);
  section->showStrategy("s1", {"BTCUSDT"}, std::nullopt);
  section->removeMarket("BTCUSDT");
  ASSERT_EQ(store->fieldWrites.size(), 2u);
  EXPECT_EQ(store->fieldWrites[1]["recommended_markets"], Json::array());
  // With no market left, the primary is written as an empty string and the list as an empty array,
  // so neither field is skipped.
  EXPECT_EQ(store->fieldWrites[1]["epic"], "");
  // Unlike an added market, a removed one is not announced.
  EXPECT_TRUE(messages.empty());
}

TEST_F(MarketsSection, TheStartingBrokerIsTheStoredOneElseThePrimaryMarketsAndOnlyScopesTheSearch) {
  // A stored broker wins over the market: BTCUSDT alone gives binance, but alpaca once that is
  // stored. Without any market the choice falls to igGroup.
  struct Case {
    std::vector<std::string> markets;
    std::optional<SupportedBroker> stored;
    SupportedBroker expected;
  };
  const std::vector<Case> cases{{{"CS.D.EURUSD.CFD.IP"}, std::nullopt, SupportedBroker::igGroup},
                                {{"BTCUSDT"}, std::nullopt, SupportedBroker::binance},
                                {{"BTCUSDT"}, SupportedBroker::alpaca, SupportedBroker::alpaca},
                                {{}, std::nullopt, SupportedBroker::igGroup}};
  int n = 0;
  for (const Case& c : cases) {
    // Each case is another strategy, so the broker is chosen again.
    section->showStrategy("s" + std::to_string(++n), c.markets, c.stored);
    EXPECT_EQ(section->selectedBroker(), c.expected) << n;
  }
  auto* brokers = section->findChild<QComboBox*>(QStringLiteral("marketBroker"));
  ASSERT_NE(brokers, nullptr);
  EXPECT_EQ(brokers->count(), 21);
  EXPECT_EQ(brokers->itemText(0), QStringLiteral("Interactive Brokers"));
  const int bybit = brokers->findData(static_cast<int>(SupportedBroker::bybit));
  brokers->setCurrentIndex(bybit);
  // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so the
  // test sends it by hand.
  Q_EMIT brokers->activated(bybit);
  // A newer record of the same strategy keeps the choice; nothing is written for it.
  section->showStrategy("s4", {"BTCUSDT"}, std::nullopt);
  EXPECT_EQ(section->selectedBroker(), SupportedBroker::bybit);
  EXPECT_TRUE(store->fieldWrites.empty());
}

TEST_F(MarketsSection, ALockedStrategyShowsItsMarketsWithoutDeleteMarksOrTheSearchRow) {
  // Without this the search field would count as invisible in any state, and the check under the
  // lock would prove nothing.
  section->show();
  section->showStrategy("s1", {"BTCUSDT"}, std::nullopt);
  section->setLocked(true);
  ASSERT_NE(chip("BTCUSDT"), nullptr);
  EXPECT_EQ(chip("BTCUSDT")->findChild<QPushButton*>(QStringLiteral("removeMarket")), nullptr);
  EXPECT_FALSE(section->findChild<QLineEdit*>(QStringLiteral("marketSearch"))->isVisible());
  // The lock holds for direct calls as well, not just for the controls it hides.
  section->addMarket("ETHUSDT", "ETHUSDT");
  section->removeMarket("BTCUSDT");
  EXPECT_TRUE(store->fieldWrites.empty());
  section->setLocked(false);
  EXPECT_TRUE(section->findChild<QLineEdit*>(QStringLiteral("marketSearch"))->isVisible());
  // The delete mark returns on unlocking alone, with no new showStrategy call.
  EXPECT_NE(chip("BTCUSDT")->findChild<QPushButton*>(QStringLiteral("removeMarket")), nullptr);
}

}  // namespace recommended_markets_section_test
}  // namespace zedevid
