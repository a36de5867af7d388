// The VPS tab offscreen over scripted sessions and strategies on the test's clock: the empty page,
// the header's and the grid's breakpoints, the search's 200 ms debounce, the cards' pills and
// latency colours, which buttons open the deployment dialog instead of acting, the load dialog's
// candidates, and the chip's menu.

#include "app/features/runner/presentation/vps_tab.h"

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/core/state/core_providers.h"
#include "app/features/runner/domain/runner_texts.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/runner/presentation/runner_dialogs.h"
#include "app/features/runner/presentation/runner_status_chip.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace vps_tab_test {

// Builds the VPS page, the status chip or one of the dialogs over a provider container whose
// sessions and strategies are fixed by the test, then presses buttons and reads texts and dynamic
// properties by object name. Sessions and strategies must be filled in before the first deps() or
// tab() call, because the container is built from them there. Two clocks are at work: timers such
// as the search delay run on the manual loop and move with advance(), while layouts and repaints
// need QApplication::processEvents(). Opening a deployment is recorded in a list instead of
// showing a dialog.
StrategyByMarket strategy(std::string id, std::string name, std::vector<std::string> markets = {"BTCUSDT"}) {
  StrategyByMarket::Fields f;
  f.id = std::move(id);
  f.name = std::move(name);
  f.recommendedMarkets = std::move(markets);
  return StrategyByMarket(std::move(f));
}

// The host is declared last and so is destroyed first, taking the page with it while the
// container, the gateway and the loop are still there. Moving it up would destroy the container
// under a living page.
struct Fixture {
  ManualEventLoop loop{DateTime::utc(2026, 12, 18, 9, 0)};
  SupabaseService gateway{loop};
  std::vector<RunnerSession> sessions;
  std::vector<StrategyByMarket> strategies;
  std::vector<RunnerDeploymentRequest> deployments;
  std::unique_ptr<ProviderContainer> container;
  QWidget host;

  // The parameter `host` hides the host widget of the fixture within this function. Sessions with
  // the same host id are shown as one server, which the header tests rely on.
  RunnerSession session(std::string id, std::string strategyId, std::optional<std::string> host, std::optional<std::string> ip,
                        RunnerStatus status, std::optional<Duration> age = seconds(5)) {
    RunnerSession s;
    s.id = std::move(id);
    s.strategyId = std::move(strategyId);
    // Uses s.id and not the parameter, whose content has been moved out two lines above.
    s.runnerToken = "t-" + s.id;
    s.hostId = std::move(host);
    s.serverIp = std::move(ip);
    s.status = status;
    // Without an age the session has never sent a heartbeat and the field stays unset. Otherwise
    // the time is counted back from the manual clock, so advancing the loop also ages the session.
    if (age) s.lastHeartbeatAt = loop.now().subtract(*age);
    return s;
  }

  // The container is built on the first call and reused by later ones, so a page and a dialog of
  // one test share their state. Each call returns its own copy of the openers, all writing to the
  // same list.
  RunnerScreenDeps deps() {
    if (!container) {
      container = std::make_unique<ProviderContainer>(std::vector<Override>{
          eventLoopProvider.overrideWithValue(&loop), supabaseServiceProvider.overrideWithValue(&gateway),
          authRepositoryProvider.overrideWithValue(nullptr), userRunnerSessionsStreamProvider.overrideWithValue(sessions),
          myStrategiesStreamProvider.overrideWithValue(StrategyList{strategies})});
    }
    RunnerScreenDeps d;
    d.container = container.get();
    d.openers.deployment = [this](QWidget*, const RunnerDeploymentRequest& r) { deployments.push_back(r); };
    return d;
  }

  // The host owns the page; the returned pointer is just for looking at it. The host is shown and
  // the events are run before returning, so that isVisible() and the positions can be trusted by
  // the checks that follow.
  VpsTab* tab(int width = 1280, int height = 900) {
    auto* t = new VpsTab(deps(), &host);
    host.resize(width, height);
    t->resize(width, height);
    host.show();
    QApplication::processEvents();
    return t;
  }
};

// Searches the whole subtree and gives null when no child has both the name and the type, so a
// check on a widget that may be absent has to test for null first.
template <typename W>
W* named(QWidget* root, const QString& name) {
  return root->findChild<W*>(name);
}
template <typename W>
W* named(QWidget* root, const char* name) {
  return root->findChild<W*>(QString::fromLatin1(name));
}

QString text(QWidget* root, const char* name) {
  if (auto* l = named<QLabel>(root, QString::fromLatin1(name))) return l->text();
  if (auto* b = named<QPushButton>(root, QString::fromLatin1(name))) return b->text();
  return QStringLiteral("<none>");
}

// Covers the page of a user with no sessions: fixed texts, dashes for the vitals and disabled or
// hidden controls. Three separate buttons must all lead to the same forced deployment.
TEST(VpsTab, WithoutRunnersTheHeaderIsEmptyAndEveryDeployButtonOpensTheDeploymentForTheFirstStrategy) {
  Fixture f;
  f.strategies = {strategy("s-1", "EMA Trend")};
  VpsTab* t = f.tab();
  EXPECT_EQ(text(t, "vpsActivePill"), QStringLiteral("0 Active"));
  // isVisible() is true just when the widget and all its parents are shown, which works here
  // because tab() has shown the host.
  EXPECT_FALSE(named<QWidget>(t, "vpsNodeTabs")->isVisible());
  EXPECT_EQ(text(t, "vpsNodeName"), QStringLiteral("24/7 VPS RUNNER"));
  EXPECT_EQ(text(t, "vpsNodeBadge"), QStringLiteral("VPS Offline"));
  EXPECT_EQ(named<QLabel>(t, "vpsNodeBadge")->property("tone").toString(), QStringLiteral("neutral"));
  EXPECT_EQ(text(t, "vpsNodeLine"), QStringLiteral("Autonomous non-custodial execution on your secure VPS"));
  for (QLabel* v : t->findChildren<QLabel*>(QStringLiteral("vpsVitalValue"))) EXPECT_EQ(v->text(), QStringLiteral("-"));
  auto* live = named<QPushButton>(t, "vpsLiveConnect");
  EXPECT_FALSE(live->isEnabled());
  EXPECT_EQ(live->toolTip(), QStringLiteral("VPS IP not available for direct WebSocket link."));
  EXPECT_EQ(text(t, "vpsStartVps"), QStringLiteral("Deploy VPS Node"));
  EXPECT_EQ(text(t, "vpsEmptyTitle"), QStringLiteral("No VPS infrastructure deployed yet."));
  EXPECT_FALSE(named<QPushButton>(t, "vpsLoadStrategy")->isVisible());
  for (const char* button : {"vpsEmptyAction", "vpsHeaderDeployNew", "vpsStartVps"}) {
    named<QPushButton>(t, QString::fromLatin1(button))->click();
  }
  // One entry for each of the three buttons; a button that acted twice or not at all would change
  // the count.
  ASSERT_EQ(f.deployments.size(), 3u);
  for (const auto& d : f.deployments) {
    EXPECT_EQ(d.strategyId, "s-1");
    EXPECT_TRUE(d.forceShowDeployer);
  }
  // Audit and emergency without a session open nothing (and do not crash).
  named<QPushButton>(t, "vpsAudit")->click();
  named<QPushButton>(t, "vpsEmergencyAll")->click();

  // A user without strategies is offered a deployment named "VPS 24/7" without a strategy.
  Fixture none;
  none.tab()->findChild<QPushButton*>(QStringLiteral("vpsEmptyAction"))->click();
  ASSERT_EQ(none.deployments.size(), 1u);
  // With no strategy to take, the id is empty and the name falls back to a fixed one, so a
  // receiver of the request has to accept an empty id.
  EXPECT_EQ(none.deployments[0].strategyId, "");
  EXPECT_EQ(none.deployments[0].strategyName, "VPS 24/7");
  EXPECT_EQ(none.deployments[0].broker, std::nullopt);
}

// Two sessions on one host id form a single server, and the table varies their states and the
// address. The address decides between starting the server and deploying a new one when everything
// is offline.
TEST(VpsTab, TheHeaderBadgeAndButtonsFollowTheServersState) {
  struct Case {
    const char* what;
    RunnerStatus primary;
    RunnerStatus second;
    std::optional<std::string> ip;
    const char* badge;
    const char* tone;
    bool stopShown;
    const char* start;  // "" when the start button is hidden
    const char* cpu;
  };
  // The badge follows the first session: when that one is paused it reads Paused, though the
  // second is online. The stop button is there as soon as one of the two is online or paused.
  const std::vector<Case> cases{
      {"all offline with an address", RunnerStatus::offline, RunnerStatus::offline, "10.0.0.1", "VPS Offline", "warning", false, "Start VPS", "-"},
      {"all offline without an address", RunnerStatus::offline, RunnerStatus::offline, std::nullopt, "VPS Offline", "warning", false,
       "Deploy VPS Node", "-"},
      {"online, primary paused", RunnerStatus::paused, RunnerStatus::online, "10.0.0.1", "Paused", "warning", true, "", "40.0 %"},
      {"online", RunnerStatus::online, RunnerStatus::offline, "10.0.0.1", "24/7 Online", "success", true, "", "40.0 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.strategies = {strategy("a", "Alpha"), strategy("b", "Beta")};
    f.sessions = {f.session("1", "a", "H", c.ip, c.primary), f.session("2", "b", "H", c.ip, c.second)};
    // The first session has the smaller load, yet 40.0 % is expected in both online cases, even
    // when the second session is the offline one. So the header shows the highest load on the
    // server, and a dash when all is offline.
    f.sessions[0].cpuPercent = 12;
    f.sessions[1].cpuPercent = 40;
    VpsTab* t = f.tab();
    EXPECT_EQ(text(t, "vpsNodeBadge"), QString::fromLatin1(c.badge));
    EXPECT_EQ(named<QLabel>(t, "vpsNodeBadge")->property("tone").toString(), QString::fromLatin1(c.tone));
    EXPECT_EQ(named<QPushButton>(t, "vpsStopVps")->isVisible(), c.stopShown);
    auto* start = named<QPushButton>(t, "vpsStartVps");
    // An empty expected text stands for a hidden button, so visibility is checked in every case
    // and the caption just where there is one.
    EXPECT_EQ(start->isVisible(), *c.start != '\0');
    if (*c.start) EXPECT_EQ(start->text(), QString::fromLatin1(c.start));
    // The processor load is the first of the vitals, so a change in their order breaks this line.
    EXPECT_EQ(t->findChildren<QLabel*>(QStringLiteral("vpsVitalValue")).front()->text(), QString::fromUtf8(c.cpu));
  }
}

// Checks the limits at the last width on one side and the first on the other: 899 and 900 for the
// header, 649 and 650, then 1099 and 1100 for the grid.
TEST(VpsTab, TheHeaderStacksBelow900AndTheGridHasOneTwoOrThreeColumns) {
  Fixture f;
  f.strategies = {strategy("a", "Alpha"), strategy("b", "Beta")};
  f.sessions = {f.session("1", "a", "H", "10.0.0.1", RunnerStatus::online), f.session("2", "b", "H", "10.0.0.1", RunnerStatus::online)};
  VpsTab* t = f.tab(1440, 900);
  auto* header = named<QWidget>(t, "vpsNodeHeader");
  auto* grid = named<QWidget>(t, "vpsStrategyGrid");
  // The grid has to be visible here: Qt delivers the resize event of a visible widget at once, but
  // holds it back for a hidden one, and the column count would not follow the widths below.
  ASSERT_TRUE(grid->isVisible());
  struct HeaderCase {
    int width;
    bool stacked;
  };
  for (const HeaderCase& c : {HeaderCase{899, true}, HeaderCase{900, false}, HeaderCase{1200, false}}) {
    // The header alone is resized and not the page, so this shows that the header decides by its
    // own width.
    header->resize(c.width, header->height());
    EXPECT_EQ(header->property("stacked").toBool(), c.stacked) << c.width;
    auto* actions = named<QWidget>(t, "vpsHeaderActions");
    auto* identity = named<QWidget>(t, "vpsNodeIdentity");
    // Without this the children would keep their old positions until Qt handled the posted layout
    // request, and the y values compared next would be stale.
    header->layout()->activate();
    if (c.stacked) {
      EXPECT_GT(actions->y(), identity->y()) << c.width;
    } else {
      EXPECT_EQ(actions->y(), identity->y()) << c.width;
    }
  }
  struct GridCase {
    int width;
    int columns;
  };
  for (const GridCase& c : {GridCase{649, 1}, GridCase{650, 2}, GridCase{1099, 2}, GridCase{1100, 3}}) {
    grid->resize(c.width, grid->height());
    EXPECT_EQ(grid->property("columns").toInt(), c.columns) << c.width;
    // The static rule and the live grid have to give the same count for each width.
    EXPECT_EQ(VpsTab::gridColumnsFor(c.width), c.columns);
  }
  // In one column the two cards stand one above the other.
  grid->resize(600, grid->height());
  grid->layout()->activate();
  auto* first = named<QWidget>(t, "vpsCard_a");
  auto* second = named<QWidget>(t, "vpsCard_b");
  EXPECT_GT(second->y(), first->y());
}

// Drives the typing delay on the manual clock to the exact millisecond, then checks the three ways
// out of it: clearing, a search without a match, and a page deleted while the delay runs.
TEST(VpsTab, TheSearchReachesTheGrid200msAfterTheLastKeystrokeAndClearingAtOnce) {
  Fixture f;
  // The query "btc" is found in the market of the second strategy and not in its name, Beta, so
  // this also shows that markets are searched.
  f.strategies = {strategy("a", "Alpha", {"ETHUSDT"}), strategy("b", "Beta", {"BTCUSDT"})};
  f.sessions = {f.session("1", "a", "H", "10.0.0.1", RunnerStatus::online), f.session("2", "b", "H", "10.0.0.1", RunnerStatus::offline)};
  VpsTab* t = f.tab();
  auto view = f.container->read(vpsViewStateProvider);
  std::vector<std::string> queries;
  // Notes the query at each change of the view state. An empty list therefore means that no change
  // was announced at all, not just that the query was still empty.
  auto sub = view->changes.listen([&](const int&) { queries.push_back(view->dashboard.searchQuery); });
  auto* search = named<QLineEdit>(t, "vpsSearch");
  for (const char* key : {"b", "t", "c"}) {
    QTest::keyClicks(search, QString::fromLatin1(key));
    // The keys fall at 0, 60 and 120 ms, and the clock stands at 180 ms after the loop.
    f.loop.advance(milliseconds(60));
  }
  EXPECT_TRUE(queries.empty());
  // Moves to 319 ms, one short of 120 + 200. A delay counted from the first key would have ended
  // at 200 ms and be caught here.
  f.loop.advance(milliseconds(200 - 60 - 1));
  EXPECT_TRUE(queries.empty());
  f.loop.advance(milliseconds(1));
  // A single entry with the whole word: the three keys led to one change, not three.
  EXPECT_EQ(queries, (std::vector<std::string>{"btc"}));
  EXPECT_TRUE(named<QWidget>(t, "vpsCard_b") != nullptr);
  QApplication::processEvents();
  // The pattern matches every card whatever its strategy, so one match means the other card has
  // left the grid.
  EXPECT_EQ(t->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^vpsCard_"))).size(), 1);
  // The counts ignore the search.
  EXPECT_EQ(text(t, "vpsFilterAll"), QStringLiteral("All (2)"));
  EXPECT_EQ(text(t, "vpsFilterRunning"), QStringLiteral("Running (1)"));
  EXPECT_EQ(text(t, "vpsFilterStopped"), QStringLiteral("Stopped (1)"));

  auto* clear = named<QPushButton>(t, "vpsClearSearch");
  ASSERT_TRUE(clear->isVisible());
  clear->click();
  // The clock has not moved since the click, so clearing does not wait for the delay.
  EXPECT_EQ(queries.back(), "");
  EXPECT_TRUE(search->text().isEmpty());

  // Nothing matching keeps the toolbar and says so.
  QTest::keyClicks(search, QStringLiteral("zzz"));
  f.loop.advance(milliseconds(200));
  QApplication::processEvents();
  EXPECT_TRUE(named<QLabel>(t, "vpsNoMatch")->isVisible());
  EXPECT_EQ(text(t, "vpsNoMatch"), QStringLiteral("No strategies match the selected filter."));

  // A page that goes within the 200 ms sets nothing.
  queries.clear();
  QTest::keyClicks(search, QStringLiteral("x"));
  // Deleting the page also removes it from the host's children, so the fixture does not delete it
  // again. The pointer must not be used after this.
  delete t;
  f.loop.advance(milliseconds(500));
  EXPECT_TRUE(queries.empty());
}

// Puts six strategies on one server and compares each card with its row. Looking up the parts
// within the card and not in the page matters, as the cards share the same inner object names.
TEST(VpsTab, CardsShowTheirRunnersStateAndLatencyColour) {
  Fixture f;
  struct Case {
    const char* id;
    RunnerStatus status;
    std::optional<Duration> age;
    std::int64_t latency;
    const char* pill;
    const char* tone;
    const char* grade;  // "" when the card shows the runner offline
    const char* runStop;
    const char* loadUnload;
  };
  // The latencies sit on the limits: below 100 ms is success, 100 to 299 is warning, from 300 on
  // it is error. A paused but fresh runner still reads 24/7 Online and offers Stop. Status online
  // with a heartbeat 90 s old reads VPS Offline, and all six offer Unload since each has a
  // session.
  const std::vector<Case> cases{
      {"l99", RunnerStatus::online, seconds(5), 99, "24/7 Online", "success", "success", "Stop", "Unload"},
      {"l100", RunnerStatus::online, seconds(5), 100, "24/7 Online", "success", "warning", "Stop", "Unload"},
      {"l299", RunnerStatus::paused, seconds(5), 299, "24/7 Online", "success", "warning", "Stop", "Unload"},
      {"l300", RunnerStatus::online, seconds(5), 300, "24/7 Online", "success", "error", "Stop", "Unload"},
      {"err", RunnerStatus::error, seconds(5), 10, "Node Error", "error", "", "Run", "Unload"},
      {"stale", RunnerStatus::online, seconds(90), 10, "VPS Offline", "neutral", "", "Run", "Unload"},
  };
  for (const Case& c : cases) {
    f.strategies.push_back(strategy(c.id, c.id));
    auto s = f.session(std::string("s-") + c.id, c.id, "H", "10.0.0.1", c.status, c.age);
    s.latencyMs = c.latency;
    f.sessions.push_back(s);
  }
  VpsTab* t = f.tab();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto* card = named<QWidget>(t, QStringLiteral("vpsCard_") + QString::fromLatin1(c.id));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text(card, "vpsCardPill"), QString::fromUtf8(c.pill));
    EXPECT_EQ(named<QLabel>(card, "vpsCardPill")->property("tone").toString(), QString::fromLatin1(c.tone));
    EXPECT_EQ(named<QLabel>(card, "vpsCardTelemetry")->property("grade").toString(), QString::fromLatin1(c.grade));
    EXPECT_EQ(text(card, "vpsCardRunStop"), QString::fromLatin1(c.runStop));
    EXPECT_EQ(text(card, "vpsCardLoadUnload"), QString::fromLatin1(c.loadUnload));
    EXPECT_EQ(text(card, "vpsCardMarkets"), QStringLiteral("Markets: BTCUSDT"));
  }
  // Four of six are online here; the pill counts online and not paused over all servers.
  EXPECT_EQ(text(t, "vpsActivePill"), QStringLiteral("3 Active"));
}

// Shows which buttons fall back to a deployment when there is no address to act on, and which ask
// first. The steps build on each other: the load dialog belongs to the first server, and the
// second has to be picked before the card for "b" can be found.
TEST(VpsTab, ActionsWithoutAServerOpenTheDeploymentAndTheLoadDialogOffersOnlyStrategiesNotOnTheServer) {
  Fixture f;
  f.strategies = {strategy("a", "Alpha"), strategy("b", "Beta"), strategy("c", "Gamma")};
  // "a" runs on H; "b" has a record of its own without a server and no runner.
  f.sessions = {f.session("1", "a", "H", std::nullopt, RunnerStatus::offline, std::nullopt),
                f.session("2", "b", std::nullopt, std::nullopt, RunnerStatus::offline, std::nullopt)};
  VpsTab* t = f.tab();
  // The server has no address: its start opens the deployment instead.
  EXPECT_EQ(text(t, "vpsStartVps"), QStringLiteral("Deploy VPS Node"));
  named<QPushButton>(t, "vpsStartVps")->click();
  ASSERT_EQ(f.deployments.size(), 1u);
  // The card's run, offline without an address: the deployment for that strategy, not forced.
  named<QWidget>(t, "vpsCard_a")->findChild<QPushButton*>(QStringLiteral("vpsCardRunStop"))->click();
  ASSERT_EQ(f.deployments.size(), 2u);
  EXPECT_EQ(f.deployments[1].strategyId, "a");
  // The header's deploy buttons force the deployer, while the run button of a card does not.
  EXPECT_FALSE(f.deployments[1].forceShowDeployer);

  named<QPushButton>(t, "vpsLoadStrategy")->click();
  // Looked up from the host and not from the page.
  auto* dialog = f.host.findChild<ModalOverlay*>(QStringLiteral("vpsLoadStrategyDialog"));
  ASSERT_NE(dialog, nullptr);
  // Strategy "a" is already on the selected server and is left out. Strategy "b" is still offered,
  // since its record belongs to no named server.
  EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("loadStrategyTile_a")), nullptr);
  EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("loadStrategyTile_b")), nullptr);
  EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("loadStrategyTile_c")), nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("loadStrategyTitle"))->text(), QStringLiteral("Load Strategy to VPS#1"));
  dialog->findChild<QPushButton*>(QStringLiteral("loadStrategyCancel"))->click();

  // Picking the second server shows its strategy; the unload of a record asks first.
  named<QPushButton>(t, "vpsNodeTab_2")->click();
  // Lets the page show the cards of the picked server before the next line looks for one.
  QApplication::processEvents();
  auto* card = named<QWidget>(t, "vpsCard_b");
  ASSERT_NE(card, nullptr);
  card->findChild<QPushButton*>(QStringLiteral("vpsCardLoadUnload"))->click();
  auto* confirm = f.host.findChild<ModalOverlay*>(QStringLiteral("runnerConfirmDialog"));
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->findChild<QLabel*>(QStringLiteral("runnerConfirmTitle"))->text(), QStringLiteral("Unload Strategy from VPS"));
  confirm->findChild<QPushButton*>(QStringLiteral("runnerConfirmCancel"))->click();
  // After Cancel no unload may be running for "b"; the press on the card's button has done no more
  // than ask.
  EXPECT_FALSE(f.container->read(runnerOperationsControllerProvider)->isActionLoading(kLoadUnloadAction, "b"));
}

// Builds a chip for each state of a session and compares the entries of its menu, in order. The
// label is checked by containment because the button may carry more than the state.
TEST(RunnerStatusChip, TheMenuFollowsTheSessionsState) {
  struct Case {
    const char* what;
    std::optional<RunnerStatus> status;  // none: no session
    std::optional<Duration> age;
    std::optional<std::string> ip;
    const char* label;
    std::vector<std::string> menu;
  };
  // A runner that counts as online gets stop_vps even without an address, whereas start_vps needs
  // one. An empty address is the same as none, so the last case gets neither. Age wins over
  // status: online but 90 s old is offered a start.
  const std::vector<Case> cases{
      {"no session", std::nullopt, std::nullopt, std::nullopt, "", {}},
      {"error with an address", RunnerStatus::error, seconds(5), "1.2.3.4", "Node Error", {"config", "incidents", "start_vps", "emergency"}},
      {"online but 90 s old", RunnerStatus::online, seconds(90), "1.2.3.4", "VPS Offline", {"config", "incidents", "start_vps", "emergency"}},
      {"paused and fresh", RunnerStatus::paused, seconds(5), std::nullopt, "24/7 Online", {"config", "incidents", "stop_vps", "emergency"}},
      {"offline without an address", RunnerStatus::offline, seconds(5), std::string(""), "VPS Offline", {"config", "incidents", "emergency"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    if (c.status) f.sessions = {f.session("1", "s-1", "H", c.ip, *c.status, c.age)};
    // Declared after the fixture, so it is destroyed first and takes itself out of the host's
    // children before the host goes.
    RunnerStatusChip chip(f.deps(), "s-1", "EMA", std::nullopt, &f.host);
    if (!c.status) {
      // Neither the chip nor the host is shown in this test, so isVisible() would be false for any
      // button. isVisibleTo(&chip) asks whether the button would be seen if the chip were.
      EXPECT_FALSE(chip.findChild<QPushButton*>(QStringLiteral("runnerChipButton"))->isVisibleTo(&chip));
      EXPECT_FALSE(chip.findChild<QPushButton*>(QStringLiteral("runnerChipEmergency"))->isVisibleTo(&chip));
      EXPECT_EQ(chip.findChild<QPushButton*>(QStringLiteral("runnerChipActivate"))->text(), QStringLiteral("Activate 24/7"));
      continue;
    }
    EXPECT_TRUE(chip.findChild<QPushButton*>(QStringLiteral("runnerChipEmergency"))->isVisibleTo(&chip));
    EXPECT_TRUE(chip.findChild<QPushButton*>(QStringLiteral("runnerChipButton"))->text().contains(QString::fromUtf8(c.label)));
    EXPECT_EQ(chip.menuValues(), c.menu);
  }
}

void savePicture(QWidget* widget, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  // One turn of the loop so that pending layouts and repaints are in the picture.
  QCoreApplication::processEvents();
  widget->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + qs(name));
}

// Compares real widths with the size each button asks for, in three languages and two window
// sizes. The measures depend on the fonts of the machine, so the checks are inequalities and not
// fixed numbers.
TEST(VpsTab, InEachLanguageAtCommonWindowSizesNoButtonIsCut) {
  struct Size {
    int width;
    int height;
  };
  for (const Language l : {Language::en, Language::fr, Language::ru}) {
    for (const Size size : {Size{1280, 720}, Size{1440, 900}}) {
      SCOPED_TRACE(std::string(languageCode(l)) + " " + std::to_string(size.width));
      Fixture f;
      f.strategies = {strategy("a", "Alpha"), strategy("b", "Beta", {}), strategy("c", "Gamma")};
      // Two sessions share the first server and the third is alone on another, which gives the
      // page two servers.
      f.sessions = {f.session("1", "a", "fra-1", "10.0.0.1", RunnerStatus::online), f.session("2", "b", "fra-1", "10.0.0.1", RunnerStatus::paused),
                    f.session("3", "c", "nyc-2", "10.0.0.2", RunnerStatus::offline)};
      f.sessions[0].hostName = "fra-1";
      f.sessions[0].latencyMs = 42;
      f.sessions[0].cpuPercent = 12;
      VpsTab* t = f.tab(size.width, size.height);
      t->applyContext(ScreenContext{l, nullptr});
      // New texts re-lay the rows over a turn or two of the loop.
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
      EXPECT_EQ(text(t, "vpsSubtitle"), qs(runner_texts::kTabSubtitle.in(l)));
      // The count is 2 and not 3, as it covers the strategies of the selected server.
      EXPECT_EQ(text(t, "vpsFilterAll"), qs(runner_texts::fill(runner_texts::kSegmentAll, l, {"2"})));
      // An ampersand is shown, not taken for a shortcut mark.
      EXPECT_EQ(text(t, "vpsAudit"), buttonText(qs(runner_texts::kAuditSafetyNet.in(l))));
      if (l != Language::ru) EXPECT_TRUE(text(t, "vpsAudit").contains(QStringLiteral("&&")));
      for (const char* name : {"vpsLiveConnect", "vpsAudit", "vpsEmergencyAll", "vpsStopVps", "vpsHeaderDeployNew", "vpsLoadStrategy", "vpsSort"}) {
        auto* b = named<QPushButton>(t, name);
        ASSERT_NE(b, nullptr) << name;
        // Hidden buttons are passed over, since a layout gives them no room and their width says
        // nothing.
        if (b->isVisible()) EXPECT_GE(b->width(), b->sizeHint().width()) << name << " " << b->text().toStdString();
      }
      // The header stacks rather than pushing the page past the window's right edge.
      auto* header = named<QWidget>(t, "vpsNodeHeader");
      // The right edge of the header in the page's coordinates, with 24 px kept free: in a page
      // 1280 wide it must end at 1256 or before.
      EXPECT_LE(header->mapTo(t, QPoint(header->width(), 0)).x(), t->width() - 24);
      for (QPushButton* b : named<QWidget>(t, "vpsCard_a")->findChildren<QPushButton*>()) {
        // Two pixels of tolerance, unlike the header's buttons, which must reach the full size
        // hint.
        EXPECT_GE(b->width(), b->sizeHint().width() - 2) << b->text().toStdString();
      }
      savePicture(&f.host, "vps-tab-" + std::string(languageCode(l)) + "-" + std::to_string(size.width) + ".png");
      // A new trader's empty page has the widest header (both deploy buttons beside the four actions).
      Fixture empty;
      // In the window the tab is the width left beside the collapsed sidebar.
      VpsTab* e = empty.tab(size.width - 80, size.height);
      e->applyContext(ScreenContext{l, nullptr});
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
      auto* emptyHeader = named<QWidget>(e, "vpsNodeHeader");
      EXPECT_LE(emptyHeader->mapTo(e, QPoint(emptyHeader->width(), 0)).x(), e->width() - 24) << "empty page";
    }
  }
}

// Runs the dialog with no, two and three servers, the last being where the search field appears.
// Each server has its own host id, which is also the suffix of its tile and button names.
TEST(VpsSelectNodeDialog, ListsTheServersMarksTheCurrentHostAndSearchesFromThreeServers) {
  struct Case {
    int servers;
    bool search;
  };
  for (const Case& c : {Case{0, false}, Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE(c.servers);
    Fixture f;
    for (int i = 0; i < c.servers; ++i) {
      auto s = f.session(std::to_string(i), i == 0 ? "mine" : "other" + std::to_string(i), "k" + std::to_string(i),
                         "10.0.0." + std::to_string(i), RunnerStatus::online);
      // Index 1 is the odd one out, "eu-node" between "node0" and "node2", so the search further
      // down has a single match.
      s.hostName = i == 1 ? "eu-node" : "node" + std::to_string(i);
      s.latencyMs = 30;
      f.sessions.push_back(s);
    }
    // The strategy has an empty name, which the prompt replaces with 'Unnamed Strategy'. Its id
    // matches the session on k0, and that makes k0 the current host.
    ModalOverlay* dialog = showVpsSelectNodeDialog(&f.host, f.deps(), strategy("mine", ""));
    // The host is shown before the visibility checks, since isVisible() is false for everything in
    // a window that is not shown.
    f.host.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("selectNodePrompt"))->text(),
              QStringLiteral("Choose which VPS server to deploy 'Unnamed Strategy' to:"));
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("selectNodeSearch"))->isVisible(), c.search);
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("selectNodeEmpty"))->isVisible(), c.servers == 0);
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("selectNodeAutoStart"))->isVisible(), c.servers > 0);
    EXPECT_TRUE(dialog->findChild<QWidget*>(QStringLiteral("selectNodeDeployNew"))->isVisible());
    // Without servers there are no tiles to look up, so the rest of the case is skipped, including
    // the press on the deploy button.
    if (c.servers == 0) continue;
    auto* current = dialog->findChild<QPushButton*>(QStringLiteral("deployHere_k0"));
    ASSERT_NE(current, nullptr);
    // The server that already has the strategy is listed but cannot be chosen again; its button is
    // disabled and says so.
    EXPECT_EQ(current->text(), QStringLiteral("VPS Loaded"));
    EXPECT_FALSE(current->isEnabled());
    auto* other = dialog->findChild<QPushButton*>(QStringLiteral("deployHere_k1"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->text(), QStringLiteral("Deploy Here"));
    EXPECT_TRUE(other->isEnabled());
    auto* line = dialog->findChild<QWidget*>(QStringLiteral("selectNodeTile_k1"))->findChild<QLabel*>(QStringLiteral("selectNodeLine"));
    EXPECT_EQ(line->text(), QStringLiteral("10.0.0.1 • auto • 1 running   30ms"));
    if (c.search) {
      // Typed in capitals to show that case is ignored. It takes effect after one turn of the Qt
      // loop, without advancing the manual clock.
      QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("selectNodeSearch")), QStringLiteral("EU"));
      QApplication::processEvents();
      EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("selectNodeTile_k0")), nullptr);
      EXPECT_NE(dialog->findChild<QWidget*>(QStringLiteral("selectNodeTile_k1")), nullptr);
      EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("selectNodeTile_k2")), nullptr);
    }
    // A new server goes through the deployment dialog, forced to the deployer.
    dialog->findChild<QPushButton*>(QStringLiteral("selectNodeDeployNew"))->click();
    ASSERT_EQ(f.deployments.size(), 1u);
    EXPECT_TRUE(f.deployments[0].forceShowDeployer);
    EXPECT_EQ(f.deployments[0].strategyId, "mine");
  }
}

// The two runs differ in cloudInstanceId alone, so that field decides whether the switch and the
// token field are built. Without it they do not exist at all, which is why null is tested and not
// visibility.
TEST(VpsMigrationDialog, TheDestroySwitchAndTokenOnlyForACloudServer) {
  for (const bool cloud : {false, true}) {
    SCOPED_TRACE(cloud);
    Fixture f;
    auto s = f.session("1", "s-1", "H", "10.0.0.1", RunnerStatus::offline);
    if (cloud) s.cloudInstanceId = "droplet-7";
    // Empty until the dialog reports, so the last check tells an answer of no from no answer.
    std::optional<bool> answer;
    ModalOverlay* dialog = showVpsMigrationDialog(&f.host, f.deps(), s, [&](bool done) { answer = done; });
    f.host.show();
    QApplication::processEvents();
    auto* destroy = dialog->findChild<QCheckBox*>(QStringLiteral("migrationDestroy"));
    auto* token = dialog->findChild<QLineEdit*>(QStringLiteral("migrationToken"));
    EXPECT_EQ(destroy != nullptr, cloud);
    EXPECT_EQ(token != nullptr, cloud);
    if (cloud) {
      EXPECT_TRUE(destroy->isChecked());
      EXPECT_EQ(token->echoMode(), QLineEdit::Password);
      EXPECT_TRUE(token->isVisible());
      // Switching the destruction off hides the token field, as it goes with that choice.
      destroy->click();
      EXPECT_FALSE(token->isVisible());
    }
    dialog->findChild<QPushButton*>(QStringLiteral("migrationCancel"))->click();
    EXPECT_EQ(answer, std::optional<bool>(false));
  }
}

// Covers the three ways to close the question. A press outside is not the same as Cancel: it gives
// an empty answer and not false.
TEST(RunnerConfirmation, AnswersTrueFalseOrNothing) {
  struct Case {
    const char* press;  // a button, or "" for a press outside
    std::optional<bool> answer;
  };
  for (const Case& c : {Case{"runnerConfirmOk", true}, Case{"runnerConfirmCancel", false}, Case{"", std::nullopt}}) {
    QWidget host;
    host.resize(800, 600);
    host.show();
    // The outer optional says whether the callback ran, the inner one what it answered. After a
    // press outside the outer is set and the inner is empty, which a single optional could not
    // tell from a callback that never ran.
    std::optional<std::optional<bool>> got;
    ModalOverlay* dialog = askRunnerConfirmation(&host, Language::fr, RunnerConfirmation::stopServer, "eu-1", 3,
                                                 [&](std::optional<bool> a) { got = a; });
    QApplication::processEvents();
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("runnerConfirmTitle"))->text(), QStringLiteral("Arrêter le VPS & toutes les stratégies"));
    if (*c.press) {
      dialog->findChild<QPushButton*>(QString::fromLatin1(c.press))->click();
    } else {
      // The corner of the overlay, outside the box in its middle.
      QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    }
    // Ends the test if the callback has not run, as the next line reads the outer optional.
    ASSERT_TRUE(got.has_value()) << c.press;
    EXPECT_EQ(*got, c.answer) << c.press;
  }
}

}  // namespace vps_tab_test
}  // namespace zedevid
