// The dashboard against the development backend with the fake runner writing what a runner's
// broker sync writes: IG demo (EUR) and Bybit demo (USDT) linked, the runner writes IG's figures and
// both accounts' deals, nothing for Bybit: "/dashboard" shows the runner's EUR figures and USDT
// "Not synchronised", every deal with its broker; then the runner writes Bybit's figures and the
// dashboard follows without a click; "Sync Accounts" re-reads the rows and says so; the strategy
// cards carry signed pips and their runner's broker.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <cstdlib>
#include <set>

#include "app/core/l10n/app_locale.h"
#include "app/features/dashboard/presentation/dashboard_tab.h"
#include "app/features/portfolio/presentation/portfolio_tab.h"
#include "program_run.h"
#include "support/fakes/fake_runner.h"

namespace zedevid {
namespace {

using testing::DevBackend;

QString labelText(QWidget& root, const char* name) {
  auto* label = testing::visibleChild<QLabel>(root, name);
  return label != nullptr ? label->text() : QStringLiteral("<none>");
}

// With ZEDEVID_SCREENSHOT_DIR set, the window in each language (as the program's locale sets it) at
// two sizes, at the top of the page and scrolled to its end.
void dashboardPictures(testing::ProgramRun& run, DashboardTab& tab, const char* stage) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  QWidget& window = run.window().window();
  const QSize before = window.size();
  auto& locale = run.window().container().notifier(appLocaleProvider);
  auto* scroll = tab.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
  for (const char* code : {"en", "fr", "ru"}) {
    locale.setLocale(code);
    for (const QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      window.resize(size);
      QTest::qWait(50);
      for (const bool end : {false, true}) {
        if (scroll != nullptr) scroll->verticalScrollBar()->setValue(end ? scroll->verticalScrollBar()->maximum() : 0);
        QTest::qWait(20);
        window.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/dashboard-%1-%2-%3x%4%5.png")
                                                                .arg(QString::fromLatin1(stage), QString::fromLatin1(code))
                                                                .arg(size.width())
                                                                .arg(size.height())
                                                                .arg(end ? QStringLiteral("-end") : QString()));
      }
    }
  }
  if (scroll != nullptr) scroll->verticalScrollBar()->setValue(0);
  locale.setLocale("en");
  window.resize(before);
  QTest::qWait(20);
}

bool labelBecomes(QWidget& root, const char* name, const QString& text) {
  return QTest::qWaitFor([&] { return labelText(root, name) == text; }, 20000);
}

TEST(DashboardJourney, TheRunnersFiguresPerCurrencyAndTheUsersDealsWithTheirBrokers) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("dashboard", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  const std::string token = seeded["access_token"].get<std::string>();
  testing::PgConnection db(loaded->db);

  // Linked as the program links them: one row per broker and mode, with no figures.
  auto http = loaded->http();
  for (const char* broker : {"igGroup", "bybit"}) {
    const Json body{{"p_broker", broker}, {"p_is_demo", true}, {"p_access_mode", "trade"}, {"p_secret", "key"}};
    const auto res = http.Post("/rest/v1/rpc/link_broker_account", loaded->headers(token), body.dump(), "application/json");
    ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
  }
  // One strategy trading on each account through its runner session.
  std::map<std::string, std::string> strategyOf;
  for (const char* broker : {"igGroup", "bybit"}) {
    strategyOf[broker] =
        db.value("insert into public.strategies (author_id, name, status) values ($1, $2, 'running') returning id", {userId, broker})
            .value_or("");
    db.rows("insert into public.runner_sessions (user_id, strategy_id, broker, broker_env) values ($1, $2, $3, 'demo')",
            {userId, strategyOf[broker], broker});
  }
  db.rows("update public.strategies set total_profit_pips = -3.5, win_rate = 40 where id = $1", {strategyOf["igGroup"]});
  testing::FakeRunner runner(loaded->url, loaded->anonKey);
  runner.useServiceKey(loaded->serviceKey);
  ASSERT_TRUE(runner.writeAccountFigures(
      userId, "igGroup", true,
      {{"balance", 10250}, {"equity", 10300.5}, {"available", 9800}, {"profit_loss", 50.5}, {"currency", "EUR"}}));
  // Within the last week, so that the curve has steps.
  const auto ago = [](Duration d) { return DateTime::now().subtract(d).toUtc().toIso8601String(); };
  Json deals = Json::array();
  for (int i = 0; i < 3; ++i) {
    deals.push_back({{"user_id", userId},
                     {"strategy_id", strategyOf["igGroup"]},
                     {"deal_id", "IG-" + std::to_string(i)},
                     {"market_name", "CS.D.EURUSD.CFD.IP"},
                     {"direction", "BUY"},
                     {"status", "CLOSED"},
                     {"entry_price", 1.08},
                     {"exit_price", 1.09},
                     {"profit", 10.0 + i},
                     {"opened_at", ago(days(5 - i) + hours(1))},
                     {"closed_at", ago(days(5 - i))}});
  }
  deals.push_back({{"user_id", userId},
                   {"strategy_id", strategyOf["bybit"]},
                   {"deal_id", "BY-0"},
                   {"market_name", "BTCUSDT"},
                   {"direction", "SELL"},
                   {"status", "CLOSED"},
                   {"entry_price", 45000},
                   {"exit_price", 44000},
                   {"profit", 100},
                   {"opened_at", ago(days(1) + hours(2))},
                   {"closed_at", ago(days(1))}});
  ASSERT_TRUE(runner.writeDeals(deals));

  testing::TempFolder folder("zedevid-dashboard");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  testing::ProgramRun run(*loaded, preferences);
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  auto* tab = testing::screenIn<DashboardTab>(run.window().router().currentPage());
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tab->shown().has_value(); }, 20000));

  EXPECT_TRUE(labelBecomes(*tab, "account_igGroup_demo_balance", QStringLiteral("EUR 10250.00")));
  EXPECT_EQ(labelText(*tab, "account_bybit_demo_balance"), QStringLiteral("Not synchronised"));
  EXPECT_EQ(labelText(*tab, "accountTotals"), QStringLiteral("EUR 10250.00"));
  EXPECT_EQ(labelText(*tab, "totalPl"), QStringLiteral("EUR +50.50"));
  EXPECT_EQ(labelText(*tab, "equityMargin"), QStringLiteral("EUR 10300.50"));
  EXPECT_NE(testing::visibleChild(*tab, "brokerAccountsSection"), nullptr);
  EXPECT_EQ(labelText(*tab, "accountTotalsNote"),
            QStringLiteral("Not synchronised yet, so not in these totals: Bybit Demo"));

  // The deals on screen are the user's rows, each with its strategy's broker and account currency.
  auto* table = testing::shownChild<QTableWidget>(*tab, "recentTrades");
  ASSERT_NE(table, nullptr);
  const auto rows = db.rows(
      "select d.market_name, case s.broker when 'igGroup' then 'IG Group Demo' else 'Bybit Demo' end,"
      " coalesce(a.currency, '\u2014') from public.deal_history d join public.runner_sessions s on s.strategy_id = d.strategy_id"
      " join public.broker_accounts a on a.user_id = d.user_id and a.broker = s.broker and a.is_demo"
      " where d.user_id = $1 order by d.opened_at desc",
      {userId});
  ASSERT_EQ(rows.size(), 4u);
  ASSERT_EQ(table->rowCount(), 4);
  for (int r = 0; r < 4; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(toStd(table->item(r, 1)->text()), rows[r][0]);
    EXPECT_EQ(toStd(table->item(r, 3)->text()), rows[r][1]);
    EXPECT_EQ(toStd(table->item(r, 5)->text()), rows[r][2]);
  }
  EXPECT_EQ(table->item(0, 7)->text(), QStringLiteral("+100.00")) << "Bybit has no currency yet";
  EXPECT_EQ(table->item(1, 7)->text(), QStringLiteral("EUR +12.00"));
  dashboardPictures(run, *tab, "one-synchronised");

  // The runner writes Bybit's figures: the dashboard follows on its own.
  ASSERT_TRUE(runner.writeAccountFigures(userId, "bybit", true,
                                         {{"balance", 5000}, {"equity", 5000}, {"available", 5000}, {"profit_loss", 0}, {"currency", "USDT"}}));
  EXPECT_TRUE(labelBecomes(*tab, "accountTotals", QStringLiteral("EUR 10250.00 \u00b7 USDT 5000.00")));
  EXPECT_TRUE(labelBecomes(*tab, "account_bybit_demo_balance", QStringLiteral("USDT 5000.00")));
  EXPECT_EQ(testing::visibleChild(*tab, "accountTotalsNote"), nullptr) << "every account synchronised";
  dashboardPictures(run, *tab, "two-currencies");
  ASSERT_TRUE(QTest::qWaitFor([&] { return table->rowCount() == 4 && table->item(0, 7)->text() == QStringLiteral("USDT +100.00"); }, 20000));

  // "Sync Accounts" re-reads the rows and says what it found.
  testing::clickNamed(*tab, "syncAccounts");
  EXPECT_TRUE(labelBecomes(*tab, "dashboardMessage", QStringLiteral("Accounts re-read: 2, 2 with runner figures")));

  // The strategy cards: signed pips and the broker of each strategy's runner session.
  const std::string ig = strategyOf["igGroup"];
  EXPECT_TRUE(labelBecomes(*tab, ("strategyPips_" + ig).c_str(), QStringLiteral("-3.50 pips")));
  EXPECT_EQ(labelText(*tab, ("strategyBroker_" + ig).c_str()), QStringLiteral("IG Group Demo"));
  EXPECT_EQ(labelText(*tab, ("strategyBroker_" + strategyOf["bybit"]).c_str()), QStringLiteral("Bybit Demo"));

  // Live mode needs the disclosure: cancelled, the dashboard stays in demo; accepted, it goes live.
  EXPECT_TRUE(labelText(*tab, "tradingModeBanner").startsWith(QStringLiteral("DEMO MODE")));
  auto* live = testing::shownChild<QCheckBox>(*tab, "liveMode");
  ASSERT_NE(live, nullptr);
  QTest::mouseClick(live, Qt::LeftButton);
  auto* cancel = testing::shownChild<QPushButton>(run.window().window(), "disclaimerCancel");
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(cancel, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::visibleChild(run.window().window(), "disclaimerCancel") == nullptr; }, 20000));
  EXPECT_FALSE(live->isChecked());
  EXPECT_TRUE(labelText(*tab, "tradingModeBanner").startsWith(QStringLiteral("DEMO MODE")));
  QTest::mouseClick(live, Qt::LeftButton);
  auto* box = testing::shownChild<QCheckBox>(run.window().window(), "disclaimerAcceptBox");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return box->isEnabled(); }, 20000));
  box->setChecked(true);
  testing::clickNamed(run.window().window(), "disclaimerAccept");
  EXPECT_TRUE(QTest::qWaitFor([&] { return live->isChecked(); }, 20000));
  EXPECT_TRUE(labelText(*tab, "tradingModeBanner").startsWith(QStringLiteral("LIVE MODE")));
  EXPECT_EQ(db.value("select disclaimer_accepted::text from public.app_users where id = $1", {userId}), "true");

  // The thought stream follows the first running strategy, which has not woken its agent yet.
  EXPECT_TRUE(labelBecomes(*tab, "agentStatus", QStringLiteral("\u25cf ANALYZING")));
  EXPECT_TRUE(labelText(*tab, "thoughtLines").endsWith(QStringLiteral("Waiting for first AI wakeup event..."))) << toStd(labelText(*tab, "thoughtLines"));

  // The copilot is one click away.
  testing::clickNamed(*tab, "openCopilot");
  EXPECT_TRUE(testing::reaches(run, "/strategy-hub?mode=copilot")) << run.window().router().location();
}

// A new user: nothing linked, no strategy. Each of the dashboard's own cards says why it is empty and
// offers the way on; once an account is linked the figures say it has not been synchronised, and
// once the runner writes them they are the account's.
TEST(DashboardJourney, ANewUserIsToldWhyEachCardIsEmpty) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("dashboard-new", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  const std::string token = seeded["access_token"].get<std::string>();
  testing::PgConnection db(loaded->db);
  ASSERT_EQ(db.value("select count(*)::text from public.broker_accounts where user_id = $1", {userId}), "0");

  testing::TempFolder folder("zedevid-dashboard-new");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  testing::ProgramRun run(*loaded, preferences);
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  auto* tab = testing::screenIn<DashboardTab>(run.window().router().currentPage());
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tab->shown().has_value() && tab->shown()->accountsRead; }, 20000));

  EXPECT_TRUE(labelBecomes(*tab, "accountTotalsNote",
                           QStringLiteral("No broker account is linked: link one, and the figures its runner writes appear here.")));
  for (const char* card : {"totalBalance", "totalPl", "equityMargin", "availableFunds"}) {
    SCOPED_TRACE(card);
    EXPECT_EQ(labelText(*tab, card), QStringLiteral("\u2014"));
    EXPECT_EQ(labelText(*tab, (std::string(card) + "Note").c_str()), QStringLiteral("No linked account"));
  }
  EXPECT_EQ(labelText(*tab, "curveUnavailable"), QStringLiteral("Equity curve unavailable \u2014 No linked account"));
  EXPECT_TRUE(labelBecomes(*tab, "noAccounts", QStringLiteral("No linked broker account yet.")));
  EXPECT_EQ(labelText(*tab, "noExecutionSwitches"), QStringLiteral("No linked account: there is no execution to switch."));
  EXPECT_TRUE(labelBecomes(*tab, "noDashboardStrategies", QStringLiteral("No active strategies found.")));
  EXPECT_NE(testing::shownChild<QPushButton>(*tab, "createStrategy"), nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return labelText(*tab, "thoughtLines").contains(QStringLiteral("System Standby")); }, 20000));
  dashboardPictures(run, *tab, "new-user");

  // The desk says the same, and offers the broker linking.
  run.window().router().go("/portfolio");
  ASSERT_TRUE(testing::reaches(run, "/portfolio"));
  QWidget* desk = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (desk = dynamic_cast<PortfolioTab*>(run.window().router().currentPage())) != nullptr; }, 20000));
  EXPECT_TRUE(labelBecomes(*desk, "portfolioSync", QStringLiteral("No broker account linked yet")));
  EXPECT_NE(testing::shownChild<QPushButton>(*desk, "linkBroker"), nullptr);
  if (const char* pictures = std::getenv("ZEDEVID_SCREENSHOT_DIR"); pictures != nullptr && *pictures != '\0') {
    auto& locale = run.window().container().notifier(appLocaleProvider);
    for (const char* code : {"en", "fr", "ru"}) {
      locale.setLocale(code);
      QTest::qWait(50);
      run.window().window().grab().save(QString::fromLocal8Bit(pictures) + QStringLiteral("/portfolio-new-user-%1.png").arg(QString::fromLatin1(code)));
    }
    locale.setLocale("en");
  }
  testing::clickNamed(*desk, "linkBroker");
  EXPECT_TRUE(testing::reaches(run, "/broker-integration")) << run.window().router().location();
  run.window().router().go("/dashboard");
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));
  tab = testing::screenIn<DashboardTab>(run.window().router().currentPage());
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tab->shown().has_value() && tab->shown()->accountsRead; }, 20000));

  // Linked as the program links it, not yet written by a runner: "Not synchronised", said why.
  auto http = loaded->http();
  const Json body{{"p_broker", "igGroup"}, {"p_is_demo", true}, {"p_access_mode", "trade"}, {"p_secret", "key"}};
  const auto res = http.Post("/rest/v1/rpc/link_broker_account", loaded->headers(token), body.dump(), "application/json");
  ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
  testing::clickNamed(*tab, "syncAccounts");
  EXPECT_TRUE(labelBecomes(*tab, "accountTotalsNote", QStringLiteral("No runner has written the figures of your linked accounts yet.")));
  EXPECT_EQ(labelText(*tab, "totalPlNote"), QStringLiteral("Not synchronised"));
  EXPECT_TRUE(labelBecomes(*tab, "account_igGroup_demo_balance", QStringLiteral("Not synchronised")));
  EXPECT_EQ(testing::visibleChild(*tab, "noExecutionSwitches"), nullptr);
  EXPECT_EQ(testing::visibleChild(*tab, "linkBroker"), nullptr) << "an account is linked";

  // The runner writes the account's figures: they are the row's, and nothing is left to explain.
  testing::FakeRunner runner(loaded->url, loaded->anonKey);
  runner.useServiceKey(loaded->serviceKey);
  ASSERT_TRUE(runner.writeAccountFigures(
      userId, "igGroup", true, {{"balance", 800}, {"equity", 812.25}, {"available", 700}, {"profit_loss", -12.5}, {"currency", "EUR"}}));
  EXPECT_TRUE(labelBecomes(*tab, "totalPl", QStringLiteral("EUR -12.50")));
  EXPECT_EQ(db.value("select balance::float8::text || ' ' || currency from public.broker_accounts where user_id = $1", {userId}), "800 EUR");
  EXPECT_EQ(labelText(*tab, "totalBalance"), QStringLiteral("EUR 800.00"));
  EXPECT_EQ(testing::visibleChild(*tab, "accountTotalsNote"), nullptr);
  EXPECT_EQ(testing::visibleChild(*tab, "totalPlNote"), nullptr);

  // Without a strategy, the way to a first one.
  testing::clickNamed(*tab, "createStrategy");
  EXPECT_TRUE(testing::reaches(run, "/strategy-hub?mode=forge")) << run.window().router().location();
}

}  // namespace
}  // namespace zedevid
