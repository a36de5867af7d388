// The market spotlight over a list the test answers by hand: its texts for the edge cases of the
// featured strategy in each language, the skeleton of a first load only, nothing for an empty list,
// the card kept while the list reloads, the error text of a failed list, and the backtest route.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/core/state/core_providers.h"
#include "app/core/widgets/frosted_strip.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/community/application/community_providers.h"
#include "app/features/community/presentation/community_actions.h"
#include "app/features/community/presentation/market_spotlight.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace market_spotlight_test {

// Checks the market spotlight at two levels. The texts are first computed straight from hand-built
// insights, with no widget involved. A real carousel is then driven through a fixture whose list
// provider does nothing but hand its sink to the test, so a load stays open until the test sends
// data or an error. What is sent travels through the container to the carousel, and both the
// manual loop and Qt's own queue have to be drained before the widgets are read. Strategies share
// a fixed win rate and drawdown, so the cases differ by pips, copiers, parent and market.
StrategyModel strategy(const std::string& id, double pips, std::int64_t users = 0, std::optional<std::string> parent = std::nullopt,
                       std::optional<std::string> market = std::nullopt) {
  StrategyModel::Fields f;
  f.id = id;
  // The two names differ so that a card built from the wrong one fails the comparison.
  f.name = "Stored " + id;
  f.nameEn = "Translated " + id;
  f.totalProfitPips = pips;
  // These two values pin rounding to one decimal in both directions: 61.26 is expected as 61.3 and
  // 7.04 as 7.0.
  f.winRate = 61.26;
  f.drawdown = 7.04;
  f.activeCopiersCount = users;
  // A parent id is what turns the third metric from "Original Blueprint" into "Fork"; the parent
  // need not exist as a strategy anywhere.
  f.parentId = std::move(parent);
  f.market = std::move(market);
  return StrategyModel(f);
}

// Builds the fallback form of an insight: no benchmark, a zero lead and the emerging flag off, so
// no outperforming badge is expected.
EmergingStrategyInsight pick(StrategyModel s, std::string market = "eurusd") {
  return EmergingStrategyInsight{std::move(s), std::nullopt, std::move(market), 0.0, false};
}

TEST(MarketSpotlight, TextsOfTheFeaturedStrategy) {
  // The lead is consistent with the two strategies: 12.5 - 2 = 10.5 pips.
  EmergingStrategyInsight emerging{strategy("e", 12.5, 3), strategy("b", 2), "xauusd", 10.5, true};
  struct Case {
    const char* what;
    EmergingStrategyInsight insight;
    Language language;
    const char* badge;
    // An empty value means that the badge itself must be absent, not that its text is blank.
    std::optional<const char*> outperform;
    std::array<const char*, 3> values;
    std::array<const char*, 3> subtitles;
    // Covers the first two metrics; the third is the lineage text and is expected never to be a
    // loss.
    std::array<bool, 2> loss;
  };
  // The second value is pips times active copiers: 12.5 x 3 = 37.5. With no copiers it equals the
  // plain pips, so 5 stays +5.0 rather than becoming 0. The product uses the unrounded pips:
  // -42.26 x 4 = -169.04 gives -169.0, while the rounded -42.3 would give -169.2. In the Russian
  // row 1500 x 2 = 3000 is shortened to +3.0k, yet the direct 1500 is written out in full. Market
  // names are expected in capitals whatever their stored case.
  const Case cases[] = {
      {"an emerging pick names its benchmark", emerging, Language::en, "EMERGING STRATEGY • XAUUSD",
       "Outperforming Stored b (+10.5 Pips)", {"+12.5 Pips", "+37.5 Pips", "Original Blueprint"},
       {"Win Rate: 61.3%", "3 Active Traders", "Drawdown: 7.0%"}, {false, false}},
      {"a fallback pick has no outperforming badge", pick(strategy("f", 80, 2)), Language::en, "EMERGING STRATEGY • EURUSD",
       std::nullopt, {"+80.0 Pips", "+160.0 Pips", "Original Blueprint"}, {"Win Rate: 61.3%", "2 Active Traders", "Drawdown: 7.0%"},
       {false, false}},
      {"an emerging flag without benchmark has no outperforming badge",
       EmergingStrategyInsight{strategy("n", 5), std::nullopt, "Forex", 0, true}, Language::en, "EMERGING STRATEGY • FOREX",
       std::nullopt, {"+5.0 Pips", "+5.0 Pips", "Original Blueprint"}, {"Win Rate: 61.3%", "0 Active Traders", "Drawdown: 7.0%"},
       {false, false}},
      {"negative pips keep their minus and show as losses", pick(strategy("l", -42.26, 4, "p")), Language::en,
       "EMERGING STRATEGY • EURUSD", std::nullopt, {"-42.3 Pips", "-169.0 Pips", "Fork"},
       {"Win Rate: 61.3%", "4 Active Traders", "Drawdown: 7.0%"}, {true, true}},
      {"zero pips are a gain with a plus", pick(strategy("z", 0)), Language::en, "EMERGING STRATEGY • EURUSD", std::nullopt,
       {"+0.0 Pips", "+0.0 Pips", "Original Blueprint"}, {"Win Rate: 61.3%", "0 Active Traders", "Drawdown: 7.0%"}, {false, false}},
      {"French", EmergingStrategyInsight{strategy("e", 12.5, 3, "p"), strategy("b", 2), "Gold", 10.5, true}, Language::fr,
       "STRATÉGIE ÉMERGENTE • GOLD", "Surperforme Stored b (+10.5 Pips)", {"+12.5 Pips", "+37.5 Pips", "Fork"},
       {"Taux de réussite : 61.3 %", "3 traders actifs", "Drawdown : 7.0%"}, {false, false}},
      {"Russian", EmergingStrategyInsight{strategy("e", 1500, 2), strategy("b", 2), "btcusd", 1498, true}, Language::ru,
       "ПЕРСПЕКТИВНАЯ СТРАТЕГИЯ • BTCUSD", "Опережает Stored b (+1498.0 Pips)", {"+1500.0 пт", "+3.0k пт", "Исходный шаблон (Blueprint)"},
       {"Винрейт: 61.3%", "Активных трейдеров: 2", "Просадка: 7.0%"}, {false, false}},
  };
  for (const Case& c : cases) {
    const SpotlightTexts t = spotlightTexts(c.insight, c.language);
    EXPECT_EQ(toStd(t.emergingBadge), c.badge) << c.what;
    EXPECT_EQ(t.outperformBadge.has_value(), c.outperform.has_value()) << c.what;
    // The presence check above does not stop the test when it fails, so both sides are tested
    // again before either is dereferenced.
    if (t.outperformBadge && c.outperform) EXPECT_EQ(toStd(*t.outperformBadge), *c.outperform) << c.what;
    EXPECT_EQ(toStd(t.name), "Stored " + c.insight.strategy.id()) << c.what << ": the stored name, never the translated one";
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(toStd(t.metrics[i].value), c.values[i]) << c.what << " " << i;
      EXPECT_EQ(toStd(t.metrics[i].subtitle), c.subtitles[i]) << c.what << " " << i;
    }
    EXPECT_EQ(t.metrics[0].loss, c.loss[0]) << c.what;
    EXPECT_EQ(t.metrics[1].loss, c.loss[1]) << c.what;
    EXPECT_FALSE(t.metrics[2].loss) << c.what;
  }
  // Labels and button texts do not depend on the strategy, so they are checked once per language
  // outside the table.
  const SpotlightTexts ru = spotlightTexts(emerging, Language::ru);
  EXPECT_EQ(toStd(ru.metrics[0].label), "ПРЯМАЯ ДОХОДНОСТЬ");
  EXPECT_EQ(toStd(ru.metrics[1].label), "КОЛЛЕКТИВНОЕ ПОДТВЕРЖДЕНИЕ");
  EXPECT_EQ(toStd(ru.metrics[2].label), "ГЕНЕАЛОГИЯ");
  EXPECT_EQ(toStd(ru.inspect), "Проверить логику");
  EXPECT_EQ(toStd(ru.backtest), "Тест: бэктест в 1 клик");
  const SpotlightTexts fr = spotlightTexts(emerging, Language::fr);
  EXPECT_EQ(toStd(fr.metrics[0].label), "RENDEMENT DIRECT");
  EXPECT_EQ(toStd(fr.inspect), "Inspecter la logique");
  EXPECT_EQ(toStd(fr.backtest), "Tester le Backtest en 1 clic");
}

// Stands in for real navigation. Both ways of navigating append to the same list, so a test sees
// where and how often the user was sent, but not whether by go or push.
class RecordingNavigator final : public Navigator {
 public:
  std::vector<std::string> visited;
  void go(const std::string& location) override { visited.push_back(location); }
  void push(const std::string& location) override { visited.push_back(location); }
};

// The list answers only when the test says so.
struct Fixture {
  // Declared before the container, which holds a pointer to it, so that it is destroyed after the
  // container.
  ManualEventLoop loop{DateTime::utc(2026, 12, 30, 3, 0)};
  RecordingNavigator navigator;
  // Gains one entry each time the provider is built; the last one belongs to the newest load.
  std::vector<AsyncSink<std::vector<StrategyModel>>> sinks;
  std::unique_ptr<ProviderContainer> container;
  std::shared_ptr<CommunityActions> actions;
  std::unique_ptr<MarketSpotlightCarousel> carousel;

  Fixture() {
    // The container and the overridden provider share the fixture's loop, so work from either runs
    // when settle() drains it. The list override returns without answering, which leaves the list
    // loading.
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{
            eventLoopProvider.overrideWithValue(&loop),
            spotlightStrategiesProvider.overrideWith(
                [this](Ref&, AsyncSink<std::vector<StrategyModel>> sink) { sinks.push_back(sink); }),
        },
        nullptr, &loop);
    actions = std::make_shared<CommunityActions>(*container, navigator);
    carousel = std::make_unique<MarketSpotlightCarousel>(actions);
    carousel->resize(1000, 400);
    // Qt reports a child as visible only when its ancestors are shown too, so without this every
    // shows() check would be false.
    carousel->show();
    settle();
  }
  // The carousel goes before the container that its actions were built on, and both go while the
  // loop and the navigator still exist.
  ~Fixture() {
    carousel.reset();
    container.reset();
  }
  // The loop runs first because its work is what changes the widgets; Qt then handles the events
  // those changes have posted.
  void settle() {
    loop.runPending();
    QCoreApplication::processEvents();
  }
  // Answers the newest load. At least one sink must have been stored, since back() on an empty
  // vector is undefined.
  void answer(std::vector<StrategyModel> list) {
    sinks.back().data(std::move(list));
    settle();
  }
  QWidget* child(const char* name) const { return carousel->findChild<QWidget*>(QString::fromLatin1(name)); }
  // A child that was never created and one that is merely hidden both count as not shown.
  bool shows(const char* name) const { return child(name) != nullptr && child(name)->isVisible(); }
  // Needs a label of that name to exist, though it may be hidden; the result of the search is
  // dereferenced directly.
  QString text(const char* name) const { return carousel->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
};

TEST(MarketSpotlight, SkeletonOnlyWhileTheListFirstLoads) {
  Fixture f;
  EXPECT_TRUE(f.shows("spotlightSkeleton"));
  EXPECT_FALSE(f.shows("marketSpotlight"));
  // The pick goes by pips, not by pips times copiers: b reaches 20 x 9 = 180 against 50 x 1 for a,
  // yet a is featured. The badge shows the lead over b, 50 - 20 = 30.
  f.answer({strategy("a", 50, 1, std::nullopt, "EURUSD"), strategy("b", 20, 9, std::nullopt, "EURUSD")});
  EXPECT_FALSE(f.shows("spotlightSkeleton"));
  ASSERT_TRUE(f.shows("marketSpotlight"));
  EXPECT_EQ(f.text("spotlightEmergingText"), QStringLiteral("EMERGING STRATEGY • EURUSD"));
  EXPECT_EQ(f.text("spotlightOutperformingText"), QStringLiteral("Outperforming Stored b (+30.0 Pips)"));
  EXPECT_EQ(f.text("spotlightName"), QStringLiteral("Stored a"));
  // These pointers are read again after the refresh, so the test also relies on the card updating
  // its labels in place. The indexes follow the order in which the metrics were created.
  auto values = f.carousel->findChildren<ElidedLabel*>(QStringLiteral("spotlightMetricValue"));
  ASSERT_EQ(values.size(), 3);
  EXPECT_EQ(values[0]->fullText(), QStringLiteral("+50.0 Pips"));
  EXPECT_EQ(values[2]->fullText(), QStringLiteral("Original Blueprint"));

  // A refresh keeps the card until the new list is in, then shows the new pick.
  f.container->invalidate(spotlightStrategiesProvider);
  f.settle();
  // The second sink proves that invalidating started a new load; without it the next answer would
  // go to the finished one.
  ASSERT_EQ(f.sinks.size(), 2u);
  EXPECT_FALSE(f.shows("spotlightSkeleton"));
  EXPECT_TRUE(f.shows("marketSpotlight"));
  EXPECT_EQ(f.text("spotlightName"), QStringLiteral("Stored a"));
  f.answer({strategy("c", 75, 0, "a", "GBPUSD")});
  EXPECT_EQ(f.text("spotlightName"), QStringLiteral("Stored c"));
  EXPECT_FALSE(f.shows("spotlightOutperforming")) << "a single strategy is a fallback pick";
  EXPECT_EQ(values[2]->fullText(), QStringLiteral("Fork"));
  EXPECT_EQ(values[2]->property("textStyle").toString(), QStringLiteral("valueNeutral"));

  // The route must carry the id of the refreshed pick, c, not of the a shown at first. Comparing
  // the whole list also proves that one click navigates once.
  QTest::mouseClick(f.carousel->findChild<QPushButton*>(QStringLiteral("spotlightBacktest")), Qt::LeftButton);
  EXPECT_EQ(f.navigator.visited, std::vector<std::string>{"/backtester?strategyId=c"});
}

TEST(MarketSpotlight, AnEmptyListShowsNothingAndTakesNoRoom) {
  Fixture f;
  f.answer({});
  // The carousel itself has to be hidden, not just its contents, because a Qt layout gives no room
  // to a hidden widget.
  EXPECT_FALSE(f.carousel->isVisible());
  EXPECT_FALSE(f.shows("spotlightSkeleton"));
  EXPECT_FALSE(f.shows("spotlightError"));
}

TEST(MarketSpotlight, AFailedListShowsItsErrorInPlaceOfTheCard) {
  Fixture f;
  // The error goes straight to the sink, past answer(), so the test has to settle by hand.
  f.sinks.back().error(std::make_exception_ptr(GeneralException("offline")));
  f.settle();
  EXPECT_TRUE(f.shows("spotlightError"));
  EXPECT_FALSE(f.text("spotlightError").isEmpty());
  EXPECT_FALSE(f.shows("marketSpotlight"));
  EXPECT_FALSE(f.shows("spotlightSkeleton"));
}

TEST(MarketSpotlight, LossesAreDrawnInTheLossStyle) {
  Fixture f;
  // A single losing strategy is still featured. Its second value is -12 x 3 = -36, and with no
  // market given the badge falls back to FOREX.
  f.answer({strategy("x", -12, 3)});
  auto values = f.carousel->findChildren<ElidedLabel*>(QStringLiteral("spotlightMetricValue"));
  ASSERT_EQ(values.size(), 3);
  EXPECT_EQ(values[0]->property("textStyle").toString(), QStringLiteral("valueNegative"));
  EXPECT_EQ(values[1]->property("textStyle").toString(), QStringLiteral("valueNegative"));
  EXPECT_EQ(values[1]->fullText(), QStringLiteral("-36.0 Pips"));
  // The language change must rewrite the card already on screen: no new list is sent and nothing
  // is settled before the texts are read.
  f.carousel->applyContext(Language::fr, obsidianHybridStyle());
  EXPECT_EQ(f.text("spotlightEmergingText"), QStringLiteral("STRATÉGIE ÉMERGENTE • FOREX"));
  EXPECT_EQ(f.carousel->findChild<QPushButton*>(QStringLiteral("spotlightInspect"))->text(), QStringLiteral("Inspecter la logique"));
}

}  // namespace market_spotlight_test
}  // namespace zedevid
