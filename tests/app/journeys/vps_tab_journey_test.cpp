// The VPS tab in the program against the development backend, driven by object names, with a fake
// runner that acts only when the journey says so: a stopped runner that still beats shows its
// strategy "VPS Offline" on its server's card; Run reads "requested" while the runner has only
// acknowledged the start, and only once it executed does the card read "24/7 Online" (the rows say
// online and running); Stop asks first, then waits for the runner the same way.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/core/widgets/modal_overlay.h"
#include "program_run.h"
#include "support/fakes/fake_runner.h"

namespace zedevid::vps_tab_journey {
namespace {

using testing::DevBackend;

// The journey plays three sides against each other: the tab's widgets, found by object name, the
// database rows, read directly with SQL, and a fake runner that takes commands and reports on
// them. The strategy and session ids made at the start tie the three together. The runner has to
// be enrolled and beating before the program starts, and each command has to be taken before it
// can be reported. Texts are read through a lookup that tries a label, then a button, and gives an
// empty string when neither is there, so a wait can poll it safely.
QString labelOf(QWidget* root, const char* name) {
  auto* label = root ? root->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
  if (label) return label->text();
  auto* button = root ? root->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
  return button ? button->text() : QString();
}

TEST(VpsTabJourney, RunAndStopAStrategyOnItsServerThroughTheRunnersAcknowledgement) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("vps-tab-journey", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  const std::string token = seeded["access_token"].get<std::string>();
  testing::PgConnection db(loaded->db);
  const auto value = [&](const std::string& sql, const std::vector<std::string>& params) {
    return testing::pgValue(loaded->db, sql, params).value_or("<none>");
  };
  const std::string strategyId = value(
      "insert into public.strategies (author_id, name, status, recommended_markets) values ($1, 'Grid BTC', 'stopped', "
      "'[\"BTCUSDT\",\"ETHUSDT\"]'::jsonb) returning id",
      {userId});
  // The user's runner record on a server of theirs, its runner enrolled, stopped but beating.
  auto http = loaded->http();
  auto headers = loaded->headers(token);
  // Makes the insert answer with the stored row; without it there would be no generated id to read
  // from the body.
  headers.emplace("Prefer", "return=representation");
  auto res = http.Post("/rest/v1/runner_sessions", headers,
                       Json{{"user_id", userId}, {"strategy_id", strategyId}, {"host_id", "fra-1"}, {"host_name", "fra-1"},
                            {"server_ip", "10.20.30.40"}, {"datacenter_region", "fra1"}}
                           .dump(),
                       "application/json");
  ASSERT_TRUE(res && res->status == 201) << (res ? res->body : "no answer");
  // The answer is an array even for a single inserted row, hence at(0).
  const std::string sessionId = decodeJson(res->body).at(0)["id"].get<std::string>();
  res = http.Post("/rest/v1/rpc/create_runner_enrolment", headers, Json{{"p_session", sessionId}}.dump(), "application/json");
  ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
  testing::FakeRunner runner(loaded->url, loaded->anonKey);
  ASSERT_TRUE(runner.enrol(decodeJson(res->body).at(0)["code"].get<std::string>()));
  // Sent before the program starts, so the tab's first load already finds a runner that is
  // reachable though stopped.
  ASSERT_TRUE(runner.heartbeat("offline", {{"latency_ms", 42}, {"cpu_percent", 12.0}}));

  testing::TempFolder folder("zedevid-vps-tab-journey");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  testing::ProgramRun run(*loaded, preferences);
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  QWidget& window = run.window().window();
  // The sidebar's row, by the tour target it carries.
  QPushButton* navVps = nullptr;
  // The 20000 ms is a ceiling, not a delay: the wait keeps the event loop turning and ends at the
  // first poll that finds a visible row.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (auto* b : window.findChildren<QPushButton*>()) {
          if (b->isVisible() && b->property("tourTarget").toString() == QLatin1String("nav_vps")) navVps = b;
        }
        return navVps != nullptr;
      },
      20000));
  QTest::mouseClick(navVps, Qt::LeftButton);
  ASSERT_TRUE(testing::reaches(run, "/vps")) << run.window().router().location();

  // The card's object name ends in the strategy's id, so the same string finds it again later in
  // the journey.
  const std::string cardName = "vpsCard_" + strategyId;
  QWidget* card = testing::shownChild(window, cardName.c_str());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(labelOf(card, "vpsCardPill"), QStringLiteral("VPS Offline"));
  EXPECT_EQ(labelOf(&window, "vpsNodeName"), QStringLiteral("fra-1"));
  EXPECT_EQ(labelOf(&window, "vpsNodeLine"), QStringLiteral("10.20.30.40 • fra1"));
  EXPECT_EQ(labelOf(&window, "vpsFilterAll"), QStringLiteral("All (1)"));
  auto* run1 = card->findChild<QPushButton*>(QStringLiteral("vpsCardRunStop"));
  ASSERT_NE(run1, nullptr);
  EXPECT_EQ(run1->text(), QStringLiteral("Run"));
  QTest::mouseClick(run1, Qt::LeftButton);

  // The runner takes the start (acknowledged): the card says "requested" and nothing is written yet.
  std::vector<Json> taken;
  // The assignment inside the predicate keeps the batch that ended the wait. An empty answer just
  // leads to another poll, so taken[0] is there afterwards.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !(taken = runner.takeCommands()).empty(); }, 20000));
  EXPECT_EQ(taken[0]["command"], "RESUME");
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(taken[0]["payload"], (Json{{"action", "RESUME"}}));
  // The card is looked up afresh on each poll, and a missing card counts as "not yet" rather than
  // as a failure.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* c = testing::visibleChild(window, cardName.c_str());
        return c && labelOf(c, "vpsCardRunStop") == QStringLiteral("Requested…");
      },
      20000));
  // Read only after the card shows "Requested…", which proves that the text appears while both
  // rows still hold their old statuses.
  EXPECT_EQ(value("select status from public.runner_sessions where id = $1", {sessionId}), "offline");
  EXPECT_EQ(value("select status from public.strategies where id = $1", {strategyId}), "stopped");
  const std::string startId = taken[0]["id"].get<std::string>();
  EXPECT_EQ(value("select status from public.runner_commands where id = $1", {startId}), "acknowledged");

  // Executed: then the statuses, and the card follows the stream.
  ASSERT_EQ(runner.report(startId, "executed"), 200);
  // The join returns both statuses as one row, so the session and its strategy have to match
  // together: online with running.
  EXPECT_TRUE(testing::rowsBecome(db, "select r.status, s.status from public.runner_sessions r join public.strategies s on s.id = r.strategy_id where r.id = $1",
                                  {sessionId}, {{"online", "running"}}));
  // Pill and button are tested in the same poll, so a card that has changed only one of them does
  // not end the wait.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* c = testing::visibleChild(window, cardName.c_str());
        return c && labelOf(c, "vpsCardPill") == QStringLiteral("24/7 Online") && labelOf(c, "vpsCardRunStop") == QStringLiteral("Stop");
      },
      20000));
  EXPECT_EQ(labelOf(&window, "vpsActivePill"), QStringLiteral("1 Active"));
  EXPECT_EQ(labelOf(&window, "vpsNodeBadge"), QStringLiteral("24/7 Online"));

  // Stop asks first; the runner then executes the orderly stop.
  card = testing::visibleChild(window, cardName.c_str());
  QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("vpsCardRunStop")), Qt::LeftButton);
  auto* confirm = testing::shownChild<ModalOverlay>(window, "runnerConfirmDialog");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(labelOf(confirm, "runnerConfirmTitle"), QStringLiteral("Stop Strategy on VPS"));
  QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("runnerConfirmOk")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !(taken = runner.takeCommands()).empty(); }, 20000));
  // The start carries RESUME both as command and as action, but the stop carries two different
  // words: EMERGENCY_STOP as command and STOP as action. Both are pinned here.
  EXPECT_EQ(taken[0]["command"], "EMERGENCY_STOP");
  EXPECT_EQ(taken[0]["payload"], (Json{{"action", "STOP"}}));
  ASSERT_EQ(runner.report(taken[0]["id"].get<std::string>(), "executed"), 200);
  EXPECT_TRUE(testing::rowsBecome(db, "select r.status, s.status from public.runner_sessions r join public.strategies s on s.id = r.strategy_id where r.id = $1",
                                  {sessionId}, {{"offline", "stopped"}}));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* c = testing::visibleChild(window, cardName.c_str());
        return c && labelOf(c, "vpsCardRunStop") == QStringLiteral("Run");
      },
      20000));
  auto* bar = window.findChild<QLabel*>(QStringLiteral("runnerMessageBar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->text(), QStringLiteral("VPS Offline"));
  // Commands are counted by the session's runner token: one start and one stop make 2, so a click
  // that queued its command twice would show up as 3. The count comes back as text.
  EXPECT_EQ(value("select count(*) from public.runner_commands where runner_token = (select runner_token from public.runner_sessions where id = $1)",
                  {sessionId}),
            "2");
}

}  // namespace
}  // namespace zedevid::vps_tab_journey
