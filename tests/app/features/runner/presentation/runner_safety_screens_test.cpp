// The emergency stop dialog, the incidents sheet and the health dashboard, offscreen and by object
// name, on scripted stops, incident lists and records: what the dialog says before, during and
// after a stop (and that nothing closes it while it runs), the sheet's form on both sides of 1024
// px with live additions and its colours, and the vitals on both sides of 600 px.

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/runner/application/runner_incidents_streams.h"
#include "app/features/runner/presentation/emergency_stop_dialog.h"
#include "app/features/runner/presentation/runner_health_dashboard_screen.h"
#include "app/features/runner/presentation/runner_incidents_sheet.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace runner_safety_screens_test {

// Each test puts one widget on the fixture's host window, feeds it through callbacks the fixture
// has captured, and reads the result back from child widgets found by object name. The services
// handed to a widget do no real work: a stop request, an incidents subscription or a sessions
// subscription just stores its callback, and the test later calls that callback to play the
// backend. A widget therefore has to exist, and have subscribed, before the test can push data to
// it. The clock is fixed at kNow, both in the loop and in the services, so the age of a heartbeat
// is the same on every run.
const DateTime kNow = DateTime::utc(2026, 3, 2, 12, 0, 0);

// Saves a picture of `widget` when ZEDEVID_SCREENSHOT_DIR names a folder.
void snap(QWidget* widget, const std::string& name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  // An unset and an empty variable both mean no pictures, so a run without the variable writes
  // nothing to disk.
  if (folder == nullptr || *folder == '\0') return;
  // A wrapped text settles its height over a few layout rounds.
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
  widget->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + qs(name));
}

// The status is online whichever way `live` goes. What makes a session count as offline is the age
// of its heartbeat, so `live` changes nothing but that time.
RunnerSession session(bool live, const std::string& broker = "binance") {
  RunnerSession s;
  s.id = "s1";
  s.userId = "u1";
  s.strategyId = "strategy-1234567890";
  s.broker = broker;
  s.status = RunnerStatus::online;
  // With kNow at 12:00:00 a live session was last heard at 11:59:55 and a silent one at 11:58:00.
  // The tests expect the first to read as online and the second as offline.
  s.lastHeartbeatAt = kNow.subtract(seconds(live ? 5 : 120));
  return s;
}

// Every incident has the same creation time and reason, so rows differ just by id, event type and
// channel. A test that looks at the order of rows is looking at the order of the list it pushed.
RunnerIncident incident(const std::string& id, const std::string& type, const std::string& via) {
  RunnerIncident i;
  i.id = id;
  i.userId = "u1";
  i.strategyId = "strategy-1";
  i.eventType = type;
  i.triggerReason = "VPS silent (response timeout > 3s)";
  i.executedVia = via;
  i.createdAt = DateTime::utc(2026, 3, 2, 9, 7, 5);
  return i;
}

// Members are destroyed in reverse order, so the host and the widgets on it go first, while the
// streams, the stored callbacks and the loop they may still refer to exist. Keep `host` below the
// members its widgets use. The lambdas capture `this`, so neither the fixture nor its address may
// change while a widget lives.
struct Fixture {
  ManualEventLoop loop{kNow};
  // The completion callbacks of the requested stops, in order of request. Nothing calls them but
  // the test, which is how a dialog can be held in its running state for as long as the checks
  // need.
  std::vector<std::function<void(FailoverExecutionResult)>> stops;
  std::vector<std::vector<std::string>> stopMarkets;
  // Empty until something subscribes through `incidents`; calling it before that throws
  // std::bad_function_call. A later subscription replaces the callback, so a push reaches the
  // latest subscriber.
  std::function<void(std::vector<RunnerIncident>)> pushIncidents;
  RunnerIncidentsStreams incidents{[this](const std::string&, std::function<void(std::vector<RunnerIncident>)> onData) {
    pushIncidents = std::move(onData);
    return Subscription();
  }};
  std::function<void(std::vector<RunnerSession>)> pushSessions;
  QWidget host;

  // The size is set before any widget is added because the incidents sheet picks its form from the
  // width of the host. The default of 1280 lies on the wide side of its 1024 px limit.
  Fixture(int width = 1280, int height = 800) {
    host.resize(width, height);
    host.show();
  }
  // Replaced parts are deleted once control returns to the loop, which these tests never run.
  ~Fixture() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  // Builds a new set of services on each call, all bound to this fixture, so two widgets of one
  // test can have different languages yet share the same incidents stream and the same recorded
  // stops.
  RunnerScreenServices services(Language language = Language::en) {
    RunnerScreenServices s;
    s.context = ScreenContext{language, &obsidianHybridStyle()};
    s.loop = &loop;
    s.now = [] { return kNow; };
    s.emergencyStop = [this](const RunnerSession&, const std::vector<std::string>& markets, std::function<void(FailoverExecutionResult)> done) {
      // The markets and the callback are stored together, so stopMarkets[n] belongs to stops[n].
      stopMarkets.push_back(markets);
      stops.push_back(std::move(done));
    };
    // Answers before it returns. That is why a click on the stop button has already produced an
    // entry in `stops` when click() comes back, without a turn of any loop.
    s.strategyMarkets = [](const std::string&, std::function<void(std::vector<std::string>)> done) { done({"BTCUSDT", "ETHUSDT"}); };
    s.incidents = &incidents;
    // The error callback is dropped, so no test here can play a failing sessions stream.
    s.watchSessions = [this](std::function<void(std::vector<RunnerSession>)> onData, std::function<void(std::exception_ptr)>) {
      pushSessions = std::move(onData);
      return Subscription();
    };
    return s;
  }
  // Searches the whole tree under the host and gives null when no child has both the name and the
  // type T. With the default T a widget of any class matches.
  template <typename T = QWidget>
  T* find(const char* name) const {
    return host.findChild<T*>(QString::fromLatin1(name));
  }
  // A widget that does not exist counts as not shown, so a negative check passes for a hidden
  // widget and for one that was never built.
  bool shown(const char* name) const {
    auto* w = find(name);
    return w != nullptr && w->isVisibleTo(&host);
  }
  // A missing label gives a text that names it, so a failed comparison says which label was absent
  // instead of crashing on a null pointer.
  std::string text(const char* name) const {
    auto* l = find<QLabel>(name);
    return l ? toStd(l->text()) : std::string("<missing ") + name + ">";
  }
};

// Derives the flags from the ending, so that they cannot contradict it: everything but
// failoverFailed is a success, and everything but vpsSuccess used the failover. For
// failoverSuccess both flags are true; for failoverFailed just usedFailover is.
FailoverExecutionResult outcome(FailoverOutcome kind, std::vector<FailoverStep> steps = {}, Json details = Json::object()) {
  FailoverExecutionResult r;
  r.outcome = kind;
  r.success = kind != FailoverOutcome::failoverFailed;
  r.usedFailover = kind != FailoverOutcome::vpsSuccess;
  // These two figures come back in the channel line of the dialog, as 420ms for the runner and
  // 3350ms for the safety net.
  r.elapsedMs = kind == FailoverOutcome::vpsSuccess ? 420 : 3350;
  r.steps = std::move(steps);
  r.details = std::move(details);
  // Sets both texts, on failure alone. The failing endings below expect the message of the step in
  // the dialog, not this general one.
  if (!r.success) r.error = r.message = "manual action";
  return r;
}

// Follows one stop through its three states in order: the question, the locked wait, and the
// result. Each state is left by one action of the test, the press on the stop button and then the
// call of the stored callback.
TEST(EmergencyStopDialog, SaysWhatHappensAndLocksItselfWhileTheStopRuns) {
  Fixture f;
  // A list rather than a single value, so the test can tell a dialog that has not closed from one
  // that closed twice.
  std::vector<std::optional<FailoverExecutionResult>> closed;
  auto* layer = showEmergencyStopDialog(&f.host, f.services(), session(false, "binance"), "EMA cross",
                                        [&](std::optional<FailoverExecutionResult> r) { closed.push_back(std::move(r)); });
  EXPECT_EQ(f.text("emergencyTitle"), "Emergency Stop & Liquidation");
  EXPECT_EQ(f.text("emergencySubtitle"), "EMA cross");
  EXPECT_EQ(f.text("emergencyWhatHappens"),
            "Your runner is asked to stop this strategy first. If it does not confirm within 3 s, this device cancels the open orders "
            "of the strategy's markets directly on your BINANCE account. Open positions are never closed by this device: close them yourself.");
  EXPECT_EQ(f.text("emergencyStatusBox"), "VPS Offline (Direct broker safety net will trigger automatically)");
  EXPECT_FALSE(f.shown("emergencyProgress"));
  snap(&f.host, "emergency-confirm-en.png");
  f.find<QPushButton>("cutAllPositions")->click();
  // An assertion that ends the test, because the next line and the answer further down index the
  // first entry.
  ASSERT_EQ(f.stops.size(), 1u);
  EXPECT_EQ(f.stopMarkets[0], (std::vector<std::string>{"BTCUSDT", "ETHUSDT"})) << "the strategy's markets are what the net cancels";
  // The wording for a runner already known to be offline: the session's heartbeat is 120 s old. A
  // live session gets another text, checked in the next test.
  EXPECT_EQ(f.text("emergencyProgress"), "VPS detected offline. Activating immediate direct broker failover...");
  EXPECT_FALSE(f.find<QPushButton>("cutAllPositions")->isEnabled());
  EXPECT_FALSE(f.find<QPushButton>("emergencyCancel")->isEnabled());
  // Neither a second press, nor cancel, nor a press outside the dialog does anything meanwhile.
  f.find<QPushButton>("cutAllPositions")->click();
  // QPushButton::click() does nothing on a disabled button, so these two presses are stopped by
  // the disabled state. The mouse press on the corner of the overlay is not, and has to be refused
  // by the overlay itself.
  f.find<QPushButton>("emergencyCancel")->click();
  QTest::mouseClick(layer, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_EQ(f.stops.size(), 1u);
  EXPECT_TRUE(closed.empty());
  EXPECT_FALSE(layer->dismissed());
  // Plays the answer of the safety net. Each step becomes "market: message" and the steps are
  // joined with a semicolon, while the HTTP-like numbers at their ends do not appear in the text.
  f.stops[0](outcome(FailoverOutcome::failoverSuccess, {{"BTCUSDT", true, "cancelled", 200}, {"ETHUSDT", true, "nothing to cancel", 400}}));
  EXPECT_EQ(f.text("emergencyResultTitle"), "Emergency stop validated");
  EXPECT_EQ(f.text("emergencyResultText"),
            "Your runner did not confirm. This device cancelled the open orders on BINANCE for: BTCUSDT: cancelled; ETHUSDT: nothing "
            "to cancel. Positions were not closed.");
  EXPECT_EQ(f.text("emergencyChannel"), "✓ Executed via Direct Safety Net (3350ms)");
  snap(&f.host, "emergency-result-en.png");
  f.find<QPushButton>("emergencyUnderstood")->click();
  // The callback has run exactly once in the whole life of the dialog, and it carries the result
  // that was given to the stop.
  ASSERT_EQ(closed.size(), 1u);
  ASSERT_TRUE(closed[0]);
  EXPECT_EQ(closed[0]->outcome, FailoverOutcome::failoverSuccess);
}

// Runs the same path for three endings and compares every text of the result page. The expected
// strings are written out in full, so a change of wording has to be made here too.
TEST(EmergencyStopDialog, EachEndingIsShownWithWhatItMeans) {
  // An open position as the result's details carry it. The size 2.0 is expected in the dialog as a
  // plain 2, followed by the deal id in brackets.
  const Json igPositions{{"open_positions", Json::array({Json{{"deal_id", "DIAAA1"}, {"epic", "CS.D.EURUSD.CFD.IP"}, {"direction", "BUY"}, {"size", 2.0}}})}};
  // A step whose first field is empty is expected as its message alone, without a market and colon
  // in front. The broker's identifier appears in capitals, so "igGroup" reads as IGGROUP.
  const struct {
    const char* what;
    RunnerSession session;
    FailoverExecutionResult result;
    const char* title;
    const char* text;
    const char* channel;
  } cases[] = {
      {"runner confirmed", session(true), outcome(FailoverOutcome::vpsSuccess), "Emergency stop validated",
       "All positions have been successfully closed by your VPS runner.", "✓ Executed via VPS Runner (420ms)"},
      {"no keys on this device", session(false), outcome(FailoverOutcome::failoverFailed, {{"", false, "no API key stored on this device", 0}}),
       "Incident during position closure",
       "Your runner did not confirm and the safety net could not finish on BINANCE: no API key stored on this device. Act on the "
       "broker's own platform; positions were not closed.",
       "✓ Executed via Direct Safety Net (3350ms)"},
      {"IG lists positions", session(false, "igGroup"),
       outcome(FailoverOutcome::failoverFailed, {{"", false, "1 open positions listed: close them on IG", 200}}, igPositions),
       "Incident during position closure",
       "Your runner did not confirm and the safety net could not finish on IGGROUP: 1 open positions listed: close them on IG. Act on "
       "the broker's own platform; positions were not closed.\nOpen positions to close by hand: CS.D.EURUSD.CFD.IP BUY 2 (DIAAA1)",
       "✓ Executed via Direct Safety Net (3350ms)"},
  };
  for (const auto& c : cases) {
    // A new fixture for each case, so that stops[0] is the stop of this case and the names are
    // looked up among the widgets of one dialog.
    Fixture f;
    showEmergencyStopDialog(&f.host, f.services(), c.session, "S");
    // The expected text is chosen by the session's own rule at kNow, so the box has to agree with
    // isActuallyOnline and not with the bare status, which is online in all three cases.
    EXPECT_EQ(f.text("emergencyStatusBox"),
              c.session.isActuallyOnline(kNow) ? "VPS Online (Realtime acknowledgment active)" : "VPS Offline (Direct broker safety net will trigger automatically)");
    f.find<QPushButton>("cutAllPositions")->click();
    if (c.session.isActuallyOnline(kNow)) EXPECT_EQ(f.text("emergencyProgress"), "Contacting your VPS...") << c.what;
    ASSERT_EQ(f.stops.size(), 1u) << c.what;
    f.stops[0](c.result);
    EXPECT_FALSE(f.shown("emergencyConfirmation")) << c.what;
    EXPECT_EQ(f.text("emergencyResultTitle"), c.title) << c.what;
    EXPECT_EQ(f.text("emergencyResultText"), c.text) << c.what;
    EXPECT_EQ(f.text("emergencyChannel"), c.channel) << c.what;
    EXPECT_EQ(f.find("emergencyResult")->property("success").toBool(), c.result.success) << c.what;
  }
  // In French the figures take a space before "ms".
  Fixture f;
  showEmergencyStopDialog(&f.host, f.services(Language::fr), session(true), "S");
  f.find<QPushButton>("cutAllPositions")->click();
  f.stops[0](outcome(FailoverOutcome::vpsSuccess));
  EXPECT_EQ(f.text("emergencyChannel"), "✓ Exécuté via le Runner VPS (420 ms)");
  EXPECT_EQ(f.text("emergencyResultTitle"), "Arrêt d'urgence validé");
}

// Two widths one pixel apart pin the limit: 1023 still gives the panel with a handle, 1024 already
// gives the dialog without one. The list and its empty text have to work in both forms.
TEST(RunnerIncidentsSheet, ADialogFrom1024PixelsAndADraggablePanelBelow) {
  for (const int width : {1023, 1024}) {
    Fixture f(width, 800);
    auto* layer = showRunnerIncidentsSheet(&f.host, f.services(), "strategy-1", "Strategy #strategy");
    const bool desktop = width >= 1024;
    EXPECT_EQ(toStd(layer->objectName()), desktop ? "incidentsDialogLayer" : "incidentsSheetLayer") << width;
    EXPECT_EQ(f.find("sheetDragHandle") != nullptr, !desktop) << width;
    if (!desktop) {
      auto* sheet = f.find("incidentsSheet");
      ASSERT_NE(sheet, nullptr);
      // 60 % of the 800 px host is 480.
      EXPECT_EQ(sheet->height(), 480) << "opens at 60 % of the window";
      auto* handle = f.find<SheetDragHandle>("sheetDragHandle");
      // Dragging up past the top bound stops at 85 %, down past the bottom one at 40 %.
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 500), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      // The events go straight to the handle and are handled before sendEvent returns. The local
      // position stays at (5, 5) in all three, so the movement is carried by the global y alone:
      // 500, then 100, then 900.
      QApplication::sendEvent(handle, &press);
      QMouseEvent up(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(handle, &up);
      // A move of 400 px up from 480 would give 880, which is held at 85 % of 800, or 680.
      EXPECT_EQ(sheet->height(), 680);
      QMouseEvent down(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 900), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(handle, &down);
      // 400 px below the press would leave 80, which is held at 40 % of 800, or 320.
      EXPECT_EQ(sheet->height(), 320);
    }
    EXPECT_EQ(f.text("incidentsTitle"), "Audit Trail & Safety Net");
    f.pushIncidents({incident("2", "FAILOVER_FAILED", "direct_broker_api"), incident("1", "FAILOVER_EXECUTED", "local_runner")});
    snap(&f.host, "incidents-" + std::to_string(width) + "-en.png");
    // An empty list after a filled one has to bring the status text back, not just leave the rows
    // away.
    f.pushIncidents({});
    EXPECT_EQ(f.text("incidentsStatus"), "✓\nNo incidents recorded\nYour VPS and market streams are operating optimally.");
  }
}

// Checks that each push replaces the whole list, and that the row number in an object name is the
// position in the list: incident "1" is row 0 after the first push and row 2 after the second.
TEST(RunnerIncidentsSheet, NewIncidentsComeOnTopWithTheirChannelAndColour) {
  Fixture f;
  showRunnerIncidentsSheet(&f.host, f.services(), "strategy-1", "S");
  f.pushIncidents({incident("1", "FAILOVER_EXECUTED", "direct_broker_api")});
  EXPECT_EQ(f.text("incidentEvent0"), "⚠ FAILOVER_EXECUTED");
  // A runner writes one of its own: it is shown at the top without a reload.
  f.pushIncidents({incident("3", "WATCHDOG_RESTART", "vps_daemon"), incident("2", "FAILOVER_FAILED", "local_runner"),
                   incident("1", "FAILOVER_EXECUTED", "direct_broker_api")});
  // The role and the sign in front come from the event type: a failed failover is an error, an
  // executed one a warning, and another type is neutral with a bullet. The channel line depends on
  // executedVia alone.
  const struct {
    int index;
    const char* event;
    const char* role;
    const char* channel;
  } rows[] = {{0, "• WATCHDOG_RESTART", "neutral", "Execution channel: VPS Runner"},
              {1, "⚠ FAILOVER_FAILED", "error", "Execution channel: Local Runner (Desktop)"},
              {2, "⚠ FAILOVER_EXECUTED", "warning", "Execution channel: Direct Broker (Client failover)"}};
  for (const auto& r : rows) {
    const std::string i = std::to_string(r.index);
    // The joined name is a temporary that lives to the end of the full expression, so the pointer
    // from c_str() is still valid inside the call.
    EXPECT_EQ(f.text(("incidentEvent" + i).c_str()), r.event);
    EXPECT_EQ(toStd(f.find(("incidentEvent" + i).c_str())->property("colourRole").toString()), r.role);
    EXPECT_EQ(f.text(("incidentChannel" + i).c_str()), r.channel);
  }
  EXPECT_EQ(f.text("incidentTime0"), "3/2/2026, 09:07:05");
  EXPECT_FALSE(f.shown("incidentsStatus"));
  // Opened again, the sheet shows the last list at once.
  Fixture* same = &f;
  auto* again = showRunnerIncidentsSheet(&same->host, same->services(Language::ru), "strategy-1", "S");
  // The search starts from the second sheet because the first is still on the host with labels of
  // the same names. The scripted stream pushes nothing on a new subscription, so the row must come
  // from the list that `incidents` kept.
  EXPECT_EQ(again->findChildren<QLabel*>(QStringLiteral("incidentChannel0")).size(), 1);
  EXPECT_EQ(toStd(again->findChild<QLabel*>(QStringLiteral("incidentChannel0"))->text()), "Канал исполнения: VPS-раннер");
}

// Walks one screen through no runner, a healthy one, a loaded one and a silent one. It ends with
// the vitals cards alone, at both sides of their 600 px limit.
TEST(RunnerHealthDashboard, VitalsFollowTheHeartbeatsAndFourFitFrom600Pixels) {
  Fixture f;
  auto* screen = new RunnerHealthDashboardScreen(f.services(), std::string("strategy-1234567890"), &f.host);
  screen->resize(1000, 800);
  screen->show();
  EXPECT_EQ(f.text("healthTitle"), "Runner Health & Telemetry");
  f.pushSessions({});
  EXPECT_EQ(f.text("healthStatus"), "Node Disconnected");
  RunnerSession s = session(true);
  s.cpuPercent = 12.0;
  s.memoryRssMb = 200;
  s.latencyMs = 120;
  // 3700 s is 1 h, 1 min and 40 s; the subtitle drops the seconds and reads "1h 1m".
  s.uptimeSeconds = 3700;
  RunnerSession other = s;
  other.strategyId = "someone-else";
  other.cpuPercent = 99;
  // The foreign session comes first and has a processor load of 99, so a screen that took the
  // first entry instead of matching the strategy would show 99.0 %.
  f.pushSessions({other, s});
  EXPECT_EQ(f.text("vitalValue_health"), "Healthy & Optimal");
  EXPECT_EQ(f.text("vitalValue_cpu"), "12.0 %");
  EXPECT_EQ(f.text("vitalSubtitle_health"), "1h 1m");
  s.cpuPercent = 86.0;
  f.pushSessions({other, s});
  EXPECT_EQ(f.text("vitalValue_health"), "High Resource Load");
  snap(&f.host, "health-dashboard-en.png");
  const auto bar = [&](const char* name) { return f.find<QProgressBar>(name); };
  EXPECT_EQ(toStd(bar("vitalBar_health")->property("colourRole").toString()), "warning");
  EXPECT_EQ(toStd(bar("vitalBar_cpu")->property("colourRole").toString()), "error");
  // The memory bar is full at 512 MB, so 200 MB fills about 0.39 of it. The tolerance is there
  // because the value is a computed fraction.
  EXPECT_NEAR(bar("vitalBar_memory")->property("fill").toDouble(), 200.0 / 512.0, 1e-9);
  EXPECT_EQ(toStd(bar("vitalBar_memory")->property("colourRole").toString()), "success");
  EXPECT_NEAR(bar("vitalBar_ping")->property("fill").toDouble(), 0.7, 1e-9);
  EXPECT_EQ(f.text("metric_latency"), "120 ms");
  EXPECT_TRUE(f.shown("pingButton"));
  // Offline: an empty health bar, no ping figure and no ping button; 600 MB fills the memory bar.
  s.lastHeartbeatAt = kNow.subtract(seconds(300));
  s.memoryRssMb = 600;
  s.latencyMs = 0;
  f.pushSessions({s});
  EXPECT_EQ(f.text("vitalValue_health"), "Offline");
  EXPECT_EQ(bar("vitalBar_health")->property("fill").toDouble(), 0.0);
  EXPECT_EQ(f.text("vitalValue_ping"), "-");
  EXPECT_EQ(f.text("metric_latency"), "-");
  EXPECT_FALSE(f.shown("pingButton"));
  // 600 / 512 is about 1.17, so the fill is capped at 1. The equality is exact because the cap
  // itself is the value.
  EXPECT_EQ(bar("vitalBar_memory")->property("fill").toDouble(), 1.0);

  for (const auto& [width, columns] : {std::pair{599, 2}, std::pair{600, 4}}) {
    RunnerVitalsCards cards(ScreenContext{Language::en, &obsidianHybridStyle()});
    // Qt holds back the resize event of a hidden widget until it is shown, so the column count is
    // read after show() and a turn of the loop.
    cards.resize(width, 300);
    cards.show();
    QApplication::processEvents();
    EXPECT_EQ(cards.columns(), columns) << width;
  }
}

// With no strategy asked for, the order of the list decides: the first session has a load of 5 and
// the second 50, so the value tells which one was taken.
TEST(RunnerHealthDashboard, WithoutAStrategyTheFirstRunnerIsShown) {
  Fixture f;
  auto* screen = new RunnerHealthDashboardScreen(f.services(Language::fr), std::nullopt, &f.host);
  screen->show();
  RunnerSession a = session(true);
  a.cpuPercent = 5;
  RunnerSession b = session(true);
  b.strategyId = "b";
  b.cpuPercent = 50;
  f.pushSessions({a, b});
  EXPECT_EQ(f.text("vitalValue_cpu"), "5.0 %");
  EXPECT_EQ(f.text("vitalValue_health"), "Sain & optimal");
  f.pushSessions({});
  EXPECT_EQ(f.text("healthStatus"), "Nœud déconnecté");
}

// The route is built before the window knows the trader's language: the screen follows it after.
TEST(RunnerHealthDashboard, AChangedLanguageRewritesEveryTextAndKeepsFollowingTheRunner) {
  Fixture f;
  auto* screen = new RunnerHealthDashboardScreen(f.services(), std::string("strategy-1234567890"), &f.host);
  screen->show();
  f.pushSessions({});
  EXPECT_EQ(f.text("healthStatus"), "Node Disconnected");
  screen->applyContext(ScreenContext{Language::ru, &obsidianHybridStyle()});
  EXPECT_EQ(f.text("healthTitle"), "Состояние и телеметрия раннера");
  // pushSessions holds the callback of the latest subscription. Pushing again after the change
  // shows that the screen still listens and now writes the new language.
  f.pushSessions({});
  EXPECT_EQ(f.text("healthStatus"), "Нода отключена");
  RunnerSession s = session(true);
  s.cpuPercent = 12.0;
  f.pushSessions({s});
  EXPECT_EQ(f.text("vitalValue_cpu"), "12.0 %");
  // Exactly one title means the change of language left no second copy among the screen's
  // children.
  EXPECT_EQ(screen->findChildren<QLabel*>(QStringLiteral("healthTitle")).size(), 1);
}

}  // namespace runner_safety_screens_test
}  // namespace zedevid
