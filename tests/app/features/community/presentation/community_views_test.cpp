// The community explorer's views on the offscreen platform over overridden lists: the leaderboard
// keeps its page when the same strategies reload and starts over for others, the search field
// reaches the filter once 300 ms after the last key and at once when cleared, a failed followed
// read shows its error with a retry that recovers, and the originality card's figures, verdict and
// fingerprint with no second comparison for unchanged hashes.

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/core/preferences/preferences.h"
#include "app/core/state/core_providers.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/community/application/community_providers.h"
#include "app/features/community/presentation/community_manifesto_banner.h"
#include "app/features/community/presentation/originality_meter.h"
#include "app/features/community/presentation/strategies_filter_modal.h"
#include "app/features/community/presentation/strategies_tab.h"
#include "app/features/community/presentation/strategy_inspector_dialog.h"
#include "app/features/market_data/application/market_search_providers.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/core/crypto.h"
#include "domain/core/json.h"
#include "domain/models/deals/deal_history.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace community_views_test {

// Drives real widgets with simulated clicks and keys and reads their labels back by object name. A
// fixture replaces the data providers with its own fields, so a test changes a field, invalidates
// a provider or presses a button, then runs the loop to see the new state. Time stands still until
// a test advances it, which makes delays exact. Provider answers arrive through the manual loop
// and layout work through Qt's queue, so many checks need both to run first. This navigator stores
// the locations asked for instead of opening them, in the order they came.
class RecordingNavigator final : public Navigator {
 public:
  std::vector<std::string> visited;
  void go(const std::string& location) override { visited.push_back(location); }
  void push(const std::string& location) override { visited.push_back(location); }
};

// The figures keep their defaults, so the strategies differ by id and name alone.
StrategyModel listed(const std::string& id) {
  StrategyModel::Fields f;
  f.id = id;
  f.name = "Strategy " + id;
  return StrategyModel(f);
}

// A community strategy of the spotlight's list, traded on EURUSD.
StrategyModel spotlit(const std::string& id, const std::string& name, double pips, std::int64_t users, double winRate) {
  StrategyModel::Fields f;
  f.id = id;
  f.name = name;
  f.totalProfitPips = pips;
  f.activeCopiersCount = users;
  f.winRate = winRate;
  f.drawdown = 8.4;
  f.market = "eurusd";
  return StrategyModel(f);
}

// The ids run from s0 to s(n - 1), so with ten rows a page, page 3 of 25 holds s20 to s24.
std::vector<StrategyModel> listOf(int n) {
  std::vector<StrategyModel> out;
  for (int i = 0; i < n; ++i) out.push_back(listed("s" + std::to_string(i)));
  return out;
}

// Gives the same answer for whatever strategy id the provider family is asked about.
AsyncProvider<bool> answer(bool value) {
  return AsyncProvider<bool>("mark", [value](Ref&, AsyncSink<bool> sink) { sink.data(value); });
}

// The id and name are set on the decoded map and not pasted into the text, so they need no
// escaping. Leaving parent out leaves out the parent_id key, which makes the strategy an original
// for the views.
StrategyByMarket strategyOf(const std::string& id, const std::string& name, int rsiLength,
                            std::optional<std::string> parent = std::nullopt) {
  Json map = decodeJson(R"({"indicator_settings": [{"id": 1, "indicatorName": "relativeStrengthIndex",
       "inputIndicators": [{"title": "rsiLength", "value": )" + std::to_string(rsiLength) +
                        R"(, "type": "integer"}]}]})");
  map["id"] = id;
  map["name"] = name;
  if (parent) map["parent_id"] = *parent;
  return StrategyByMarket::fromMap(map);
}

// The overrides capture this and pointers to the loop and gateway, so a fixture must stay where it
// was built. They read the fields when a provider runs: changing a field has no effect on a value
// already delivered until that provider is read anew. Tests declare the fixture before their
// widgets, so the widgets are destroyed first.
struct Fixture {
  // The clock starts at a fixed moment and moves when a test calls advance(), so no test waits in
  // real time.
  ManualEventLoop loop{DateTime::utc(2026, 12, 30, 1, 0)};
  SupabaseService gateway{loop};
  RecordingNavigator navigator;
  std::vector<StrategyModel> list = listOf(25);
  // What the spotlight lists: none unless a test wants the card.
  std::vector<StrategyModel> spotlight;
  StrategyStats stats;
  // The followed list fails unless a test clears this flag, and must be cleared before the read or
  // the retry.
  bool followedFails = true;
  // One deal has no exit price and counts as ongoing. The other buys at 1.1 and closes at 1.1025,
  // a gain of 0.0025, or 25 pips of 0.0001.
  std::shared_ptr<const std::vector<DealHistory>> deals = std::make_shared<const std::vector<DealHistory>>(
      std::vector<DealHistory>{DealHistory::fromMap(decodeJson(R"({"deal_id": "open", "strategy_id": "s1", "market_name": "EURUSD",
                                 "direction": "BUY", "entry_price": 1.1})")),
                               DealHistory::fromMap(decodeJson(R"({"deal_id": "closed", "strategy_id": "s1", "market_name": "EURUSD",
                                 "direction": "BUY", "entry_price": 1.1, "exit_price": 1.1025})"))});
  std::vector<StrategyByMarket> ancestors;
  std::vector<StrategyByMarket> forks;
  // Returned for any id asked of the full strategy provider, so it plays the parent of each fork
  // whose parent_id is p1.
  std::optional<StrategyByMarket> parent = strategyOf("p1", "Alpha", 14);
  // A random name per fixture keeps stored preferences from leaking between tests, or between runs
  // at the same time.
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zedevid-community-views-" + uuidV4());
  std::shared_ptr<Preferences> preferences;
  std::unique_ptr<ProviderContainer> container;
  std::shared_ptr<CommunityActions> actions;

  // The order matters: the folder must exist before the preferences point into it, the container
  // takes the finished preferences, and the actions take a reference to the finished container.
  Fixture() {
    std::filesystem::create_directories(folder);
    preferences = std::make_shared<Preferences>(folder / "preferences.json");
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{
            eventLoopProvider.overrideWithValue(&loop),
            supabaseServiceProvider.overrideWithValue(&gateway),
            preferencesProvider.overrideWithValue(preferences),
            strategiesListProvider.overrideWith(
                [this](Ref&, AsyncSink<std::vector<StrategyModel>> sink) { sink.data(list); }),
            strategiesStatsProvider.overrideWith([this](Ref&, AsyncSink<StrategyStats> sink) { sink.data(stats); }),
            spotlightStrategiesProvider.overrideWith(
                [this](Ref&, AsyncSink<std::vector<StrategyModel>> sink) { sink.data(spotlight); }),
            followedStrategiesProvider.overrideWith([this](Ref&, AsyncSink<std::vector<StrategyModel>> sink) {
              // Decided at each run of the provider, so a retry after the flag is cleared gets the
              // list.
              if (followedFails) return sink.error(std::make_exception_ptr(GeneralException("offline")));
              sink.data({listed("s1")});
            }),
            usedStrategiesProvider.overrideWithValue(std::vector<StrategyModel>{}),
            followedDealsProvider.overrideWith(
                [this](Ref&, AsyncSink<std::shared_ptr<const std::vector<DealHistory>>> sink) { sink.data(deals); }),
            isFollowingStrategyProvider.overrideWith([](const std::string&) { return answer(false); }),
            isUsingStrategyProvider.overrideWith([](const std::string&) { return answer(false); }),
            linkedBrokersProvider.overrideWithValue(std::vector<BrokerEnvKey>{}),
            strategyByMarketInitPanelWidgetProvider.overrideWith([](const std::string&) {
              return AsyncProvider<ReasonCompositeMap>("logic", [](Ref&, AsyncSink<ReasonCompositeMap> sink) { sink.data({}); });
            }),
            strategyAncestorsProvider.overrideWith([this](const std::string&) {
              return AsyncProvider<StrategyList>("ancestors", [this](Ref&, AsyncSink<StrategyList> sink) { sink.data({ancestors}); });
            }),
            strategyDescendantsProvider.overrideWith([this](const std::string&) {
              return AsyncProvider<StrategyList>("forks", [this](Ref&, AsyncSink<StrategyList> sink) { sink.data({forks}); });
            }),
            fullStrategyProvider.overrideWith([this](const std::string&) {
              return AsyncProvider<std::optional<StrategyByMarket>>(
                  "parent", [this](Ref&, AsyncSink<std::optional<StrategyByMarket>> sink) { sink.data(parent); });
            }),
        },
        nullptr, &loop);
    actions = std::make_shared<CommunityActions>(*container, navigator);
  }
  // The container goes first, while the fields its providers captured and the preferences folder
  // still exist. The removal uses the error_code form, since an exception leaving a destructor
  // would end the whole test program.
  ~Fixture() {
    container.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

// Sets language and size before the first show, so the first layout is the English one at 1400
// wide. The loop run delivers the provider answers; Qt's own queue is not run here, so a test that
// measures or looks for newly added widgets calls settle() first.
std::unique_ptr<StrategiesTab> shownTab(Fixture& f) {
  auto tab = std::make_unique<StrategiesTab>(f.actions, std::nullopt);
  tab->applyContext(ScreenContext{Language::en, nullptr});
  tab->resize(1400, 900);
  tab->show();
  f.loop.runPending();
  return tab;
}

// The shown button of a name: a page's old buttons stay until the loop deletes them.
QPushButton* shownButton(const QWidget& root, const char* name) {
  // Several buttons can share a name while old ones wait for deletion, so plain findChild could
  // return a stale one. Null means that none is shown, which a test also uses to prove that page 4
  // does not exist.
  for (auto* b : root.findChildren<QPushButton*>(QString::fromLatin1(name))) {
    if (b->isVisible()) return b;
  }
  return nullptr;
}

// Queued work of the loop and of Qt (widgets added to a shown layout appear on the next turn).
void settle(ManualEventLoop& loop) {
  // The loop runs first, because its callbacks change widgets and so queue the Qt events handled
  // next. The other way round, those events would wait for the next call.
  loop.runPending();
  QCoreApplication::processEvents();
}

// With ZEDEVID_SCREENSHOT_DIR set, the widget in each language at 1280×720 and 1440×900, for people
// to look at.
void shoot(QWidget& widget, ManualEventLoop& loop, const std::string& shot) {
  const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  // Without a folder the function changes nothing, so ordinary runs skip the resizing and the
  // language changes.
  if (dir == nullptr || *dir == '\0') return;
  // Null for a widget that is no Screen, and then the language switches are skipped.
  auto* screen = dynamic_cast<Screen*>(&widget);
  for (const auto language : {Language::en, Language::fr, Language::ru}) {
    if (screen != nullptr) screen->applyContext(ScreenContext{language, nullptr});
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1440, 900}}) {
      widget.resize(w, h);
      // The new size and texts must be laid out before the grab, or the picture would show the
      // previous state.
      settle(loop);
      const QString file = QStringLiteral("%1/community_%2_%3_%4x%5.png")
                               .arg(QString::fromUtf8(dir), qs(shot), qs(std::string(languageCode(language))))
                               .arg(w)
                               .arg(h);
      // A picture that cannot be written fails the test and names its path, for example when the
      // folder does not exist.
      EXPECT_TRUE(widget.grab().save(file)) << toStd(file);
    }
  }
  // Back to English, since the checks after a shot compare English texts. The last size, 1440×900,
  // stays.
  if (screen != nullptr) screen->applyContext(ScreenContext{Language::en, nullptr});
  // The rows written again in English appear on the next turn.
  settle(loop);
}

// Expects the label to exist; there is no null check.
QString rangeText(const QWidget& tab) { return tab.findChild<QLabel*>(QStringLiteral("paginationText"))->text(); }

TEST(CommunityViews, TheLeaderboardKeepsItsPageForTheSameStrategies) {
  Fixture f;
  // The gap named in the card is 1840.5 - 920 = 920.5 pips.
  f.spotlight = {spotlit("rising", "London Breakout Momentum", 1840.5, 12, 64.2), spotlit("veteran", "Trend Rider", 920, 140, 58)};
  auto tab = shownTab(f);
  // The tab is found to be visible here first, as the positions compared below mean little for a
  // hidden card.
  ASSERT_TRUE(tab->findChild<QWidget*>(QStringLiteral("marketSpotlight"))->isVisible());
  EXPECT_EQ(tab->findChild<QLabel*>(QStringLiteral("spotlightOutperformingText"))->text(),
            QStringLiteral("Outperforming Trend Rider (+920.5 Pips)"));
  EXPECT_LT(tab->findChild<QWidget*>(QStringLiteral("marketSpotlightCarousel"))->y(),
            tab->findChild<QWidget*>(QStringLiteral("manifestoBanner"))->y())
      << "the spotlight stands above the manifesto";
  EXPECT_EQ(rangeText(*tab), QStringLiteral("Showing 1 to 10 of 25 strategies"));
  auto* third = shownButton(*tab, "page3");
  ASSERT_NE(third, nullptr);
  QTest::mouseClick(third, Qt::LeftButton);
  settle(f.loop);
  EXPECT_EQ(rangeText(*tab), QStringLiteral("Showing 21 to 25 of 25 strategies"));
  // The buttons are looked up again after the click, because the page change may have replaced
  // them and left the old pointer stale.
  ASSERT_NE(shownButton(*tab, "page3"), nullptr);
  EXPECT_TRUE(shownButton(*tab, "page3")->isChecked());
  EXPECT_FALSE(shownButton(*tab, "pageNext")->isEnabled());
  EXPECT_TRUE(shownButton(*tab, "pagePrevious")->isEnabled());
  EXPECT_EQ(shownButton(*tab, "page4"), nullptr);

  // The provider reads the fixture's list again and delivers new objects with the same 25 ids, so
  // page 3 must survive.
  f.container->invalidate(strategiesListProvider);  // a follow reloads the same list
  settle(f.loop);
  EXPECT_EQ(rangeText(*tab), QStringLiteral("Showing 21 to 25 of 25 strategies"));

  shoot(*tab, f.loop, "discovery");

  // A tap on a row's figures opens its inspector.
  QWidget* data = nullptr;
  // Rows of earlier pages may still exist unseen, so the row must be visible as well as carry the
  // right id. s22 stands on page 3, which also shows that the page outlived the reload.
  for (auto* w : tab->findChildren<QWidget*>(QStringLiteral("rowData"))) {
    if (w->isVisible() && w->property("strategyId").toString() == QStringLiteral("s22")) data = w;
  }
  ASSERT_NE(data, nullptr);
  QTest::mouseClick(data, Qt::LeftButton);
  settle(f.loop);
  auto* inspector = tab->findChild<QDialog*>(QStringLiteral("strategyInspector"));
  ASSERT_NE(inspector, nullptr);
  EXPECT_EQ(toStd(inspector->findChild<QLabel*>(QStringLiteral("inspectorTitle"))->text()), "Strategy s22");
  // No published reason: each column says it has none.
  std::vector<std::string> columnLines;
  // The labels come in the order of their columns: buy, sell, close. The fixture's logic map is
  // empty, so each shows its placeholder.
  for (auto* lines : inspector->findChildren<QLabel*>(QStringLiteral("inspectorLogicLines"))) columnLines.push_back(toStd(lines->text()));
  EXPECT_EQ(columnLines, (std::vector<std::string>{"No active BUY conditions configured for this strategy.",
                                                   "No active SELL conditions configured for this strategy.",
                                                   "No active CLOSE / Risk conditions configured for this strategy."}));
  inspector->close();
  // 24 strategies still have a third page, so the return to page 1 is caused by the missing id and
  // not by a page that no longer exists.
  f.list = listOf(24);
  f.container->invalidate(strategiesListProvider);
  settle(f.loop);
  EXPECT_EQ(rangeText(*tab), QStringLiteral("Showing 1 to 10 of 24 strategies"));
}

TEST(CommunityViews, TheSelectorsWidenToTheirTextsInTheLanguageChosenAfterTheFirstShow) {
  Fixture f;
  auto tab = shownTab(f);
  auto* screen = dynamic_cast<Screen*>(tab.get());
  ASSERT_NE(screen, nullptr);
  // Both sizes are laid out in English first, so the selectors have settled on the short texts
  // before the language changes. Without this a width kept from the first show would go unnoticed.
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1440, 900}}) {
    tab->resize(w, h);
    settle(f.loop);
  }
  for (const auto language : {Language::fr, Language::ru}) {
    screen->applyContext(ScreenContext{language, nullptr});
    tab->resize(1280, 720);
    settle(f.loop);
    for (const char* name : {"sortSelector", "timeframeSelector"}) {
      auto* box = tab->findChild<QComboBox*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr) << name;
      // The English texts were shown first; "Toutes les unités de temps" is longer than "All Timeframes".
      EXPECT_GE(box->width(), box->sizeHint().width()) << name << " in " << languageCode(language);
      // Strictly wider than the text alone, because the box also has to fit its frame and arrow.
      EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(box->currentText())) << name << " in " << languageCode(language);
    }
  }
}

TEST(CommunityViews, SearchReachesTheFilterOnceAfterTheLastKeyAndClearsAtOnce) {
  Fixture f;
  auto tab = shownTab(f);
  std::vector<std::string> searches;
  // Collects the query of each filter state published from here on. The list is still empty at 299
  // ms, which shows that subscribing adds no entry of its own.
  auto watching = f.container->listen(
      strategiesFilterProvider,
      [&searches](const StrategiesFilter*, const StrategiesFilter& next) { searches.push_back(next.searchQuery); }, false);
  auto* search = tab->findChild<QLineEdit*>(QStringLiteral("communitySearch"));
  ASSERT_NE(search, nullptr);
  QTest::keyClicks(search, QStringLiteral("abc"));
  // 299 ms and then 1 ms more pin the delay to exactly 300. The single entry "abc" shows that the
  // three keys did not each publish a query.
  f.loop.advance(std::chrono::milliseconds(299));
  EXPECT_TRUE(searches.empty());
  f.loop.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(searches, (std::vector<std::string>{"abc"}));
  auto* clear = tab->findChild<QPushButton*>(QStringLiteral("clearSearch"));
  ASSERT_TRUE(clear->isVisible());
  // This key starts a new wait that is still open when the field is cleared. The clear has to
  // cancel it, or "d" would arrive after the empty query.
  QTest::keyClicks(search, QStringLiteral("d"));
  QTest::mouseClick(clear, Qt::LeftButton);
  // Read before the loop runs again, so the empty query must be published by the click itself.
  EXPECT_EQ(searches, (std::vector<std::string>{"abc", ""}));
  // Well past the 300 ms delay, so a wait left running would have fired by now.
  f.loop.advance(std::chrono::milliseconds(1000));
  EXPECT_EQ(searches.size(), 2u) << "the typed letter never arrives";
  EXPECT_FALSE(clear->isVisible());
}

TEST(CommunityViews, TheFollowingViewStartsAtTheTop) {
  Fixture f;
  f.followedFails = false;
  auto tab = shownTab(f);
  // A low window makes the leaderboard taller than its viewport. The assertion below confirms it,
  // since without a scroll range the final offset of 0 would prove nothing.
  tab->resize(1280, 600);
  settle(f.loop);
  auto* scroll = tab->findChild<QScrollArea*>(QStringLiteral("explorerScroll"));
  ASSERT_NE(scroll, nullptr);
  ASSERT_GT(scroll->widget()->height(), scroll->viewport()->height()) << "the leaderboard scrolls";
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("tabFollowing")), Qt::LeftButton);
  settle(f.loop);
  // The first turn delivers the followed list and adds its widgets; the second lets them appear
  // and the scroll range adapt, so the offset is read in its final state.
  settle(f.loop);
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "not at the leaderboard's offset";
}

TEST(CommunityViews, AFailedFollowedReadShowsItsErrorUntilARetryWorks) {
  Fixture f;
  auto tab = shownTab(f);
  QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("tabFollowing")), Qt::LeftButton);
  // The followed list is overridden to fail, so its error arrives here; the strategies list still
  // succeeds.
  f.loop.runPending();
  auto* error = tab->findChild<QWidget*>(QStringLiteral("followingError"));
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->isVisible()) << "not an empty list";
  EXPECT_FALSE(tab->findChild<QWidget*>(QStringLiteral("followingEmpty"))->isVisible());
  // The flag changes before the press, because the retry runs the provider again and reads it
  // then.
  f.followedFails = false;
  QTest::mouseClick(tab->findChild<QPushButton*>(QStringLiteral("followingRetry")), Qt::LeftButton);
  f.loop.runPending();
  EXPECT_FALSE(error->isVisible());
  EXPECT_EQ(tab->findChildren<QPushButton*>(QStringLiteral("followedStrategy")).size(), 1);
  auto* ongoing = tab->findChild<QPushButton*>(QStringLiteral("segmentOngoing"));
  auto* executed = tab->findChild<QPushButton*>(QStringLiteral("segmentExecuted"));
  EXPECT_EQ(toStd(ongoing->text()), "Ongoing (1)");
  EXPECT_EQ(toStd(executed->text()), "Executed (1)");
  EXPECT_TRUE(executed->isChecked()) << "a new list starts on the executed deals";
  // Asks isHidden() and not isVisible(): it tells whether the label itself is hidden, whatever the
  // state of its parents. Labels of the other segment must not be counted.
  auto shownDeals = [&tab] {
    std::vector<std::string> out;
    for (auto* l : tab->findChildren<QLabel*>(QStringLiteral("followedDeal"))) {
      if (!l->isHidden()) out.push_back(toStd(l->text()));
    }
    return out;
  };
  settle(f.loop);
  EXPECT_EQ(shownDeals(), (std::vector<std::string>{"EURUSD  +25.0 pips"}));
  QTest::mouseClick(ongoing, Qt::LeftButton);
  settle(f.loop);
  EXPECT_TRUE(ongoing->isChecked());
  // Without an exit price the ongoing deal has no result yet and shows as zero.
  EXPECT_EQ(shownDeals(), (std::vector<std::string>{"EURUSD  +0.0 pips"}));
  shoot(*tab, f.loop, "following");
}

TEST(CommunityViews, TheOriginalityCardComparesOnlyWhenAHashChanges) {
  Fixture f;
  StrategyOriginalityMeter meter(*f.container);
  meter.applyContext(ScreenContext{Language::en, nullptr});
  meter.show();
  // Without a parent the meter hides itself, even though show() was called just before.
  meter.setCurrent(strategyOf("c1", "No parent", 14));
  EXPECT_FALSE(meter.isVisible()) << "an original shows nothing";

  meter.setCurrent(strategyOf("c1", "Copy of Alpha", 14, "p1"));
  // The parent is read through a provider, so the figures exist once its answer has been
  // delivered.
  f.loop.runPending();
  auto text = [&meter](const char* name) { return toStd(meter.findChild<QLabel*>(QString::fromLatin1(name))->text()); };
  // Fork and parent both have length 14 and differ in id and name, which are no part of the
  // structure.
  EXPECT_EQ(text("originalitySimilarity"), "Similarity: 100.0%");
  EXPECT_EQ(text("originalityDivergence"), "Divergence: 0.0%");
  EXPECT_EQ(text("originalityVerdict"), "Derivative Community Fork (< 25% divergence)");
  EXPECT_EQ(text("originalityParent"), "Live structural divergence vs Parent Blueprint (Alpha)");
  EXPECT_FALSE(meter.findChild<QLabel*>(QStringLiteral("originalityJitter"))->isVisible());
  EXPECT_FALSE(meter.findChild<QWidget*>(QStringLiteral("originalityFacets"))->isVisible());
  // The facets start folded and one press unfolds them at once, without a loop run.
  QTest::mouseClick(meter.findChild<QPushButton*>(QStringLiteral("originalityToggle")), Qt::LeftButton);
  EXPECT_TRUE(meter.findChild<QWidget*>(QStringLiteral("originalityFacets"))->isVisible());
  const std::string fingerprint = text("originalityFingerprint");
  // 23 is the 20 characters kept of the hash plus the three dots.
  EXPECT_EQ(fingerprint.size(), std::string("DNA Fingerprint: ").size() + 23) << fingerprint;
  EXPECT_EQ(fingerprint.substr(fingerprint.size() - 3), "...");
  // The count is kept as a baseline, so the checks below measure what one change adds, however
  // many comparisons came before.
  const auto compares = meter.comparer().compareCount();

  meter.setCurrent(strategyOf("c1", "Renamed copy", 14, "p1"));
  EXPECT_EQ(meter.comparer().compareCount(), compares) << "a rename changes no hash";
  // Length 30 against the parent's 14 changes the fork's hash, which must cost exactly one
  // comparison. The parent is already loaded, so no loop run is needed.
  meter.setCurrent(strategyOf("c1", "Renamed copy", 30, "p1"));
  EXPECT_EQ(meter.comparer().compareCount(), compares + 1);
  EXPECT_NE(text("originalitySimilarity"), "Similarity: 100.0%");
  shoot(meter, f.loop, "meter");
}

TEST(CommunityViews, TheStatisticsCardsShowTheirFiguresAndStackWhenNarrow) {
  Fixture f;
  // Read in pairs of figure and change, for volume, active strategies and growth. 12345678 becomes
  // 12.35M, and a change of 0 is shown with a plus. Set before the tab is built, so the first read
  // already has it.
  f.stats = StrategyStats(12345678, -3.2, 42, 0, 150, 12.34);
  auto tab = shownTab(f);
  auto* stats = tab->findChild<QWidget*>(QStringLiteral("communityStats"));
  ASSERT_NE(stats, nullptr);
  std::vector<std::string> shown;
  for (const char* card : {"statVolume", "statActive", "statGrowth"}) {
    auto* frame = stats->findChild<QWidget*>(QString::fromLatin1(card));
    ASSERT_NE(frame, nullptr) << card;
    // The labels are searched inside one card, because the three cards use the same names for
    // theirs.
    shown.push_back(toStd(frame->findChild<QLabel*>(QStringLiteral("statValue"))->text()) + " " +
                    toStd(frame->findChild<QLabel*>(QStringLiteral("statChange"))->text()));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"12.35M PIPS -3.2%", "42 +0.0%", "+150 Pips +12.3%"}));
  auto* volume = stats->findChild<QWidget*>(QStringLiteral("statVolume"));
  auto* active = stats->findChild<QWidget*>(QStringLiteral("statActive"));
  // The direction belongs to QBoxLayout, so the cast must succeed before the cards' arrangement
  // can be asked for.
  auto* cards = qobject_cast<QBoxLayout*>(stats->layout());
  ASSERT_NE(cards, nullptr);
  tab->resize(740, 900);
  settle(f.loop);
  // The limit applies to the card area and not to the tab, so its own width is checked before the
  // direction. If margins changed, this would fail instead of misleading the next line.
  ASSERT_LT(stats->width(), 768);
  EXPECT_EQ(cards->direction(), QBoxLayout::TopToBottom) << "one above the other below 768";
  tab->resize(1400, 900);
  settle(f.loop);
  ASSERT_GE(stats->width(), 768);
  EXPECT_EQ(cards->direction(), QBoxLayout::LeftToRight) << "side by side from 768";
  settle(f.loop);
  // Equal tops confirm that the cards really stand in one row, beyond what the layout reports.
  EXPECT_EQ(volume->y(), active->y());
}

TEST(CommunityViews, TheFilterDialogEditsTheSharedFilterAtOnce) {
  Fixture f;
  auto tab = shownTab(f);
  // The dialog and the tab work on one filter in the container, so values set here must be seen by
  // both.
  auto& notifier = f.container->notifier(strategiesFilterProvider);
  notifier.setTimeframe("H4");
  notifier.setSearchQuery("alpha");
  StrategiesFilterModal dialog(*f.container, Language::en);
  dialog.show();
  auto button = [&dialog](const char* name) { return dialog.findChild<QPushButton*>(QString::fromLatin1(name)); };
  auto filter = [&f] { return f.container->read(strategiesFilterProvider); };
  EXPECT_FALSE(button("resetFilters")->isEnabled()) << "timeframe and search are no advanced filters";
  EXPECT_TRUE(button("minWinRateAll")->isChecked());

  QTest::mouseClick(button("minWinRate70"), Qt::LeftButton);
  EXPECT_EQ(filter().minWinRate, 70.0);
  // A second press on the chosen chip removes the limit, leaving no value instead of 70 and
  // marking All again.
  QTest::mouseClick(button("minWinRate70"), Qt::LeftButton);
  EXPECT_FALSE(filter().minWinRate.has_value()) << "the chosen chip again returns to All";
  EXPECT_TRUE(button("minWinRateAll")->isChecked());

  // Its ampersand is shown as one, not taken for a shortcut mark.
  EXPECT_TRUE(dialog.findChild<QCheckBox*>(QStringLiteral("onlyImmutable"))->text().startsWith(QStringLiteral("Protected && Immutable Only\n")));
  QTest::mouseClick(dialog.findChild<QCheckBox*>(QStringLiteral("onlyImmutable")), Qt::LeftButton);
  QTest::mouseClick(button("minWinRate60"), Qt::LeftButton);
  // Protection and win rate make two. The timeframe H4 and the search text are set as well but are
  // left out of the count.
  EXPECT_EQ(toStd(dialog.findChild<QLabel*>(QStringLiteral("advancedFiltersCount"))->text()), "Filters (2)");
  // The dialog's own label follows at once, while the tab's button is checked after its queued
  // updates have run.
  settle(f.loop);
  EXPECT_EQ(toStd(shownButton(*tab, "filtersButton")->text()), "Filters (2)");
  ASSERT_TRUE(button("resetFilters")->isEnabled());
  QTest::mouseClick(button("resetFilters"), Qt::LeftButton);
  // Reset clears the advanced filters and must leave the timeframe and search set before the
  // dialog opened.
  EXPECT_FALSE(filter().onlyImmutable);
  EXPECT_FALSE(filter().minWinRate.has_value());
  EXPECT_EQ(filter().timeframe, "H4");
  EXPECT_EQ(filter().searchQuery, "alpha");
  EXPECT_TRUE(dialog.isVisible()) << "Reset leaves the dialog open";
}

// Works on a copy, so the strategy passed in stays without the markets.
StrategyByMarket onMarket(StrategyByMarket s, std::vector<std::string> markets) {
  StrategyByMarketChanges c;
  c.recommendedMarkets = std::move(markets);
  return s.copyWith(c);
}

TEST(CommunityViews, TheLineageTreeOpensANodeAndAsksForAMissingMarket) {
  Fixture f;
  {
    // The inner scope destroys this widget before the forks are filled in, so the tree below is
    // built afresh. With neither ancestors nor forks in the fixture, the message takes the place
    // of the nodes.
    StrategyLineageWidget baseline(*f.actions, "p1", Language::en);
    baseline.resize(900, 380);
    baseline.show();
    settle(f.loop);
    auto* state = baseline.findChild<QLabel*>(QStringLiteral("lineageState"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(toStd(state->text()), "Baseline Strategy\n\"Alpha\" has no parent or fork lineage.");
  }
  // Fork one carries a market and can open directly; fork two has none and must ask. Their order
  // here is the order of the nodes clicked below.
  f.forks = {onMarket(strategyOf("f1", "Fork one", 15, "p1"), {"CS.D.EURUSD.CFD.IP"}), strategyOf("f2", "Fork two", 16, "p1"),
             strategyOf("f3", "Fork three", 17, "p1")};
  StrategyLineageWidget tree(*f.actions, "p1", Language::en);
  tree.resize(900, 380);
  tree.show();
  settle(f.loop);
  const auto nodes = tree.findChildren<QPushButton*>(QStringLiteral("lineageNode"));
  // Three forks give three nodes; the strategy in the middle has a name of its own and is not
  // among them.
  ASSERT_EQ(nodes.size(), 3);
  EXPECT_TRUE(nodes[0]->text().contains(QStringLiteral("\nIP"))) << toStd(nodes[0]->text());
  ASSERT_NE(tree.findChild<QPushButton*>(QStringLiteral("lineageCurrent")), nullptr);

  QTest::mouseClick(nodes[0], Qt::LeftButton);
  // The location is stored during the click, so no loop run is needed. It carries the full epic,
  // not the short label IP drawn on the node.
  ASSERT_EQ(f.navigator.visited.size(), 1u);
  EXPECT_EQ(f.navigator.visited[0],
            "/broker-workspace/binance?isDemo=true&epic=CS.D.EURUSD.CFD.IP&strategyId=f1&showBuilder=true");

  QTest::mouseClick(nodes[1], Qt::LeftButton);
  settle(f.loop);
  EXPECT_EQ(f.navigator.visited.size(), 1u) << "no market: nothing opens before the user picks one";
  QDialog* choice = tree.findChild<QDialog*>(QStringLiteral("marketChoice"));
  ASSERT_NE(choice, nullptr);
  auto* open = choice->findChild<QPushButton*>(QStringLiteral("marketChoiceOpen"));
  // Opening is refused while the field is empty, so a location without an epic cannot be asked for
  // this way.
  EXPECT_FALSE(open->isEnabled());
  // Typed in lower case on purpose: the stored location must carry GBPUSD in upper case.
  QTest::keyClicks(choice->findChild<QLineEdit*>(QStringLiteral("marketChoiceField")), QStringLiteral("gbpusd"));
  QTest::mouseClick(open, Qt::LeftButton);
  ASSERT_EQ(f.navigator.visited.size(), 2u);
  EXPECT_EQ(f.navigator.visited[1], "/broker-workspace/binance?isDemo=true&epic=GBPUSD&strategyId=f2&showBuilder=true");
}


TEST(CommunityViews, ManifestoPillarsTakeFourTwoOrOneColumnsByWidth) {
  // Each limit is tested on both sides: 900 and 550 still belong to the narrower form, so 901
  // gives four columns, 900 gives two and 550 gives one.
  const std::pair<int, int> widths[] = {{1400, 4}, {901, 4}, {900, 2}, {551, 2}, {550, 1}, {320, 1}};
  for (const auto& [width, columns] : widths) EXPECT_EQ(manifestoPillarColumns(width), columns) << width;
}

TEST(CommunityViews, TheManifestoFollowsItsStoredFormAndAHeaderPressFlipsIt) {
  struct Case {
    std::optional<bool> stored;
    bool expandedAfterRead;
  };
  // With nothing stored the banner stays expanded, the same as for a stored true; a stored false
  // alone folds it.
  const Case cases[] = {{std::nullopt, true}, {false, false}, {true, true}};
  for (const auto& c : cases) {
    Fixture f;
    // Written before the banner exists, since it is the stored value of an earlier visit that is
    // being played back.
    if (c.stored) f.preferences->store().setBool(kManifestoBannerKey, *c.stored);
    CommunityManifestoBanner banner(*f.container, nullptr);
    banner.applyLanguage(Language::fr);
    banner.resize(1200, 400);
    banner.show();
    auto* pillars = banner.findChild<QWidget*>(QStringLiteral("manifestoPillars"));
    auto* toggle = banner.findChild<QPushButton*>(QStringLiteral("manifestoToggle"));
    EXPECT_TRUE(pillars->isVisible()) << "drawn expanded before the preference is read";
    // Delivers the stored value. With false stored, this is the moment the pillars fold.
    f.loop.runPending();
    EXPECT_EQ(pillars->isVisible(), c.expandedAfterRead);
    // The tip names what a press would do next, so an expanded banner offers to fold.
    EXPECT_EQ(toggle->toolTip(), c.expandedAfterRead ? QStringLiteral("Réduire le manifeste") : QStringLiteral("Déplier le manifeste"));
    auto* header = banner.findChild<QWidget*>(QStringLiteral("manifestoHeader"));
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(10, 10));
    f.loop.runPending();
    EXPECT_EQ(pillars->isVisible(), !c.expandedAfterRead) << "the header flips it at once";
    // The press must also store the new form, and even a preference that was missing before has a
    // value afterwards.
    EXPECT_EQ(f.preferences->store().getBool(kManifestoBannerKey), std::optional<bool>(!c.expandedAfterRead));
  }
  // A second fixture with an unshown banner: the language alone fills in the texts, without show()
  // or a loop run.
  Fixture f;
  CommunityManifestoBanner banner(*f.container, nullptr);
  banner.applyLanguage(Language::ru);
  EXPECT_EQ(banner.findChild<QLabel*>(QStringLiteral("manifestoTitle"))->text(), QStringLiteral("Манифест Сообщества Zedevid"));
  const auto titles = banner.findChildren<QLabel*>(QStringLiteral("manifestoPillarTitle"));
  ASSERT_EQ(titles.size(), 4);
  // Index 3 is the fourth pillar, and the same index picks its frame for the accent colour, so
  // titles and frames must be created in the same order.
  EXPECT_EQ(titles[3]->text(), QStringLiteral("4. Открытый код и порог <75%"));
  EXPECT_EQ(banner.findChildren<QFrame*>(QStringLiteral("manifestoPillar"))[3]->property("accent").toString(), QStringLiteral("#f97316"));
}

}  // namespace community_views_test
}  // namespace zedevid
