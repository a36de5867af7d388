// The portfolio desk in the main window against the development backend: IG demo (EUR) and Bybit
// demo (USDT) linked, the fake runner writes both accounts' figures and deals with its service key,
// and "/portfolio" shows one currency group per currency whose blotter equals that group's deal rows
// with their brokers, the allocation's empty state (no positions source), the exposure alert a
// registered chart controller's open 45 000 EUR trade raises, and an audit export in each format
// that holds exactly the deals of the group.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cstdlib>
#include <set>
#include <sstream>

#include "app/core/l10n/app_locale.h"
#include "app/features/portfolio/application/portfolio_providers.h"
#include "app/features/portfolio/presentation/portfolio_tab.h"
#include "domain/core/json.h"
#include "domain/engine/trade_controller.h"
#include "program_run.h"
#include "support/fakes/fake_runner.h"

namespace zedevid {
namespace {

using testing::DevBackend;

// Links a demo account as the trader: the RPC carries the session's own access token, not the
// service key. The broker name makes the secret different per account ("key-bybit").
void deskLink(const DevBackend& backend, const Json& session, const std::string& broker) {
  auto http = backend.http();
  const Json body{{"p_broker", broker}, {"p_is_demo", true}, {"p_access_mode", "trade"}, {"p_secret", "key-" + broker}};
  const auto res = http.Post("/rest/v1/rpc/link_broker_account", backend.headers(session["access_token"].get<std::string>()),
                             body.dump(), "application/json");
  // The response is tested before its status, so a call that got no reply fails with "no answer"
  // instead of being dereferenced. A fatal assertion returns from this helper only.
  ASSERT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
}

// Writes a running strategy and its runner session straight into the database and returns the
// strategy's id. The deal rows of the test name a strategy but no broker, so the session row is
// what ties each strategy, and with it its deals, to a demo broker.
std::string deskStrategy(const DevBackend& backend, const std::string& owner, const std::string& broker) {
  const auto id = *testing::pgValue(backend.db,
                                    "insert into public.strategies (author_id, name, status) values ($1, 'Desk', 'running') returning id",
                                    {owner});
  testing::pgExec(backend.db,
                  "insert into public.runner_sessions (user_id, strategy_id, broker, broker_env) values ($1, $2, $3, 'demo')",
                  {owner, id, broker});
  return id;
}

// Does nothing unless the screenshot folder is set and not empty. Pending events are handled
// before the grab, so the picture has the latest layout and text. The name must bring its own
// extension.
void deskPicture(QWidget* window, const char* name) {
  const char* folder = std::getenv("ZEDEVID_SCREENSHOT_DIR");
  if (folder == nullptr || *folder == '\0') return;
  QCoreApplication::processEvents();
  window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + QString::fromLatin1(name));
}

// Collects ids into a set, so comparisons don't depend on how the blotter is sorted.
std::set<std::string> blotterIds(const PortfolioTab& tab) {
  std::set<std::string> ids;
  const DeskTradesModel* model = tab.blotterModel();
  for (int r = 0; r < model->rowCount(); ++r) ids.insert(model->tradeAt(r)->dealId);
  return ids;
}

// Column 1 holds the broker text as displayed. The set reduces it to distinct names: two EUR deals
// at IG give the single entry "IG Group Demo".
std::set<std::string> brokersShown(const PortfolioTab& tab) {
  std::set<std::string> brokers;
  const DeskTradesModel* model = tab.blotterModel();
  for (int r = 0; r < model->rowCount(); ++r) brokers.insert(model->data(model->index(r, 1), Qt::DisplayRole).toString().toStdString());
  return brokers;
}

TEST(PortfolioDeskJourney, CurrencyGroupsBlottersExposureAlertAndLedger) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  // With the walkthrough marked as seen, the sign-in below lands on "/dashboard" rather than
  // "/walkthrough".
  const Json session = loaded->signUp("portfolio-desk", Json{{"has_seen_walkthrough", true}});
  const std::string userId = session["user"]["id"].get<std::string>();
  deskLink(*loaded, session, "igGroup");
  deskLink(*loaded, session, "bybit");
  const std::string ig = deskStrategy(*loaded, userId, "igGroup");
  const std::string bybit = deskStrategy(*loaded, userId, "bybit");
  testing::FakeRunner runner(loaded->url, loaded->anonKey);
  runner.useServiceKey(loaded->serviceKey);
  // Equity is balance plus open profit, 10250 + 50 = 10300. The two differ on purpose here: the
  // text ledger at the end must show 10300.00 as the EUR group's NAV.
  ASSERT_TRUE(runner.writeAccountFigures(userId, "igGroup", true,
                                         {{"balance", 10250}, {"equity", 10300}, {"available", 9000}, {"profit_loss", 50}, {"currency", "EUR"}}));
  ASSERT_TRUE(runner.writeAccountFigures(userId, "bybit", true,
                                         {{"balance", 5000}, {"equity", 5000}, {"available", 5000}, {"profit_loss", 0}, {"currency", "USDT"}}));
  const DateTime now = DateTime::now().toUtc();
  Json rows = Json::array();
  // Each deal stays open for one hour and closes hoursAgo before now, with the price difference as
  // profit: "by-1" opened three hours ago, closed two hours ago and made 45100 - 45000 = 100. Rows
  // only gather here; one writeDeals call sends them together.
  const auto dealRow = [&](const std::string& strategy, const std::string& id, const char* market, double entry, double exit, int hoursAgo) {
    rows.push_back({{"user_id", userId}, {"strategy_id", strategy}, {"deal_id", id}, {"market_name", market}, {"direction", "BUY"},
                    {"status", "CLOSED"}, {"entry_price", entry}, {"exit_price", exit}, {"profit", exit - entry},
                    {"opened_at", now.subtract(hours(hoursAgo + 1)).toIso8601String()},
                    {"closed_at", now.subtract(hours(hoursAgo)).toIso8601String()}});
  };
  dealRow(ig, "ig-1", "CS.D.EURUSD.CFD.IP", 1.10, 1.12, 1);
  dealRow(ig, "ig-2", "CS.D.EURUSD.CFD.IP", 1.12, 1.11, 3);
  dealRow(bybit, "by-1", "BTCUSDT", 45000, 45100, 2);
  ASSERT_TRUE(runner.writeDeals(rows));

  testing::TempFolder folder("zedevid-portfolio-desk");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  testing::ProgramRun run(*loaded, preferences);
  run.signIn(session["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  run.window().router().go("/portfolio");
  ASSERT_TRUE(testing::reaches(run, "/portfolio"));
  PortfolioTab* tab = nullptr;
  // The cast yields null until the current page is the portfolio tab, so the wait ends with a
  // usable pointer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (tab = dynamic_cast<PortfolioTab*>(run.window().router().currentPage())) != nullptr; }, 20000));
  ASSERT_NE(testing::shownChild<QPushButton>(*tab, "currency_USDT"), nullptr) << "both currency groups";
  testing::clickNamed(*tab, "tab_trades");
  testing::clickNamed(*tab, "currency_EUR");
  // Waits for exact equality, so neither a missing deal nor one of the other currency passes. The
  // brokers are read only afterwards, from rows known to be this group's.
  ASSERT_TRUE(QTest::qWaitFor([&] { return blotterIds(*tab) == std::set<std::string>{"ig-1", "ig-2"}; }, 20000));
  EXPECT_EQ(brokersShown(*tab), std::set<std::string>{"IG Group Demo"});
  EXPECT_TRUE(testing::visibleChild<QLabel>(*tab, "portfolioSync")->text().startsWith(QStringLiteral("Runner figures as of")));
  EXPECT_NE(testing::visibleChild<QLabel>(*tab, "allocationEmpty"), nullptr);
  EXPECT_EQ(testing::visibleChild<QPushButton>(*tab, "rebalanceButton"), nullptr) << "no positions source";
  testing::clickNamed(*tab, "currency_USDT");
  ASSERT_TRUE(QTest::qWaitFor([&] { return blotterIds(*tab) == std::set<std::string>{"by-1"}; }, 20000));
  EXPECT_EQ(brokersShown(*tab), std::set<std::string>{"Bybit Demo"});
  // Back to EUR, since the export opened further down is expected to hold this group's deals.
  testing::clickNamed(*tab, "currency_EUR");

  // A chart's strategy registered with the window's guard opens a virtual trade of 45 000 EUR.
  std::shared_ptr<PortfolioRiskManager> risk = run.window().container().read(portfolioRiskManagerProvider);
  ASSERT_NE(risk, nullptr);
  // A local declared after the program run, so it is destroyed first; it is unregistered at the
  // end of the test while both still exist.
  TradeController chart;
  chart.setEpic("CS.D.EURUSD.CFD.IP");
  chart.setQuoteCurrency("USD");
  chart.setBroker(SupportedBroker::igGroup);
  chart.setTradingActive(true);
  const std::vector<Candle> bar = {Candle(now, now.add(minutes(1)), 1.1, 1.1, 1.1, 1.1, 1)};
  chart.feed().addAll(bar);
  risk->registerController(chart);
  TradeList open;
  // The list owns the trade through TradeOwner and is moved into the controller. This happens
  // after registration, so the guard has to take in a change of a controller it already knows.
  open.push_back(TradeOwner(new Trade("v1", "v1", "CS.D.EURUSD.CFD.IP", "-", 1.1, DealDirection::BUY, 45000, now, "L", TradeType::projection)));
  chart.replaceActiveTrades(std::move(open));
  QWidget* alerts = testing::shownChild<QWidget>(*tab, "riskAlerts");
  ASSERT_NE(alerts, nullptr);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The labels are looked up again on every poll, so alerts added or replaced meanwhile are
        // found. Only the start of the text is compared, not any figures after it.
        for (const QLabel* l : alerts->findChildren<QLabel*>(QStringLiteral("riskAlert"))) {
          if (l->text().startsWith(QStringLiteral("High EUR Exposure"))) return true;
        }
        return false;
      },
      20000));
  if (std::getenv("ZEDEVID_SCREENSHOT_DIR") != nullptr) {
    // The desk as the trader sees it in each language and two window sizes (pictures only).
    auto& locale = run.window().container().notifier(appLocaleProvider);
    QWidget* top = &run.window().window();
    // Takes only a scroll area directly under the tab, not one nested in a panel. It may be null,
    // hence the checks before each use.
    auto* scroll = tab->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    for (const char* code : {"en", "fr", "ru"}) {
      locale.setLocale(code);
      for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
        top->resize(size);
        // The new size must be laid out before the scroll bar's maximum is read, or the "-end"
        // picture would use the old range.
        QCoreApplication::processEvents();
        for (const bool end : {false, true}) {
          if (scroll != nullptr) scroll->verticalScrollBar()->setValue(end ? scroll->verticalScrollBar()->maximum() : 0);
          // Gives names such as "portfolio-desk-fr-1280x720-end.png". The temporary string lives
          // until the call returns, so its c_str() stays valid.
          deskPicture(top, (std::string("portfolio-desk-") + code + "-" + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                            (end ? "-end" : "") + ".png")
                               .c_str());
        }
      }
      if (scroll != nullptr) scroll->verticalScrollBar()->setValue(0);
      PortfolioAuditExportDialog* ledger = tab->openAuditExport();
      ledger->show();
      deskPicture(ledger, (std::string("portfolio-ledger-") + code + ".png").c_str());
      ledger->close();
    }
    // The checks below compare English text, so the language is set back before them.
    locale.setLocale("en");
    QCoreApplication::processEvents();
  }

  // The ledger of the EUR group, in each format, holds its two deals.
  testing::clickNamed(*tab, "exportAudit");
  auto* dialog = testing::shownChild<PortfolioAuditExportDialog>(*tab, "auditExportDialog");
  ASSERT_NE(dialog, nullptr);
  // Reads the widget anew on each call, so after a click on a format button it returns that
  // format's text.
  const auto preview = [&] { return testing::visibleChild<QPlainTextEdit>(*dialog, "auditPreview")->toPlainText().toStdString(); };
  std::set<std::string> csvIds;
  std::istringstream csv(preview());
  for (std::string line; std::getline(csv, line);) {
    // Counts a line as a deal only if it begins with a quoted id, which skips headings and totals.
    // For a line starting "ig-1", the closing quote is at index 5, so substr(1, 4) gives ig-1.
    // Bybit ids are collected too, so a deal of the wrong group would break the comparison.
    if (line.rfind("\"ig-", 0) == 0 || line.rfind("\"by-", 0) == 0) csvIds.insert(line.substr(1, line.find('"', 1) - 1));
  }
  EXPECT_EQ(csvIds, (std::set<std::string>{"ig-1", "ig-2"}));
  // Ties the preview to the bundle, so what was just read on screen holds for the bundle's content
  // as well.
  EXPECT_EQ(preview(), dialog->bundle().content);
  testing::clickNamed(*dialog, "auditFormat_json");
  const Json json = Json::parse(preview());
  std::set<std::string> jsonIds;
  for (const Json& r : json["tradeExecutionBlotter"]) {
    jsonIds.insert(r["dealId"].get<std::string>());
    EXPECT_EQ(r["brokerText"], "IG Group Demo");
  }
  EXPECT_EQ(jsonIds, (std::set<std::string>{"ig-1", "ig-2"}));
  EXPECT_EQ(json["currency"], "EUR");
  testing::clickNamed(*dialog, "auditFormat_txt");
  EXPECT_NE(preview().find("[TRADE EXECUTION HISTORY] (Count: 2)"), std::string::npos);
  // The NAV is the IG account's equity alone: not its balance of 10250, and not 15300, which
  // adding the USDT account's 5000 would give.
  EXPECT_NE(preview().find("Consolidated NAV:    EUR 10300.00"), std::string::npos);
  deskPicture(dialog, "portfolio-ledger.png");
  dialog->close();
  risk->unregisterController(chart);
}

}  // namespace
}  // namespace zedevid
