// A workspace of a broker account that no runner serves shows why there is no chart instead of a
// chart without candles: "Chart Unavailable" and which account to connect, in the trader's
// language. An exchange's workspace, whose candles are public, shows its chart with or without an
// account.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "app/features/chart/presentation/chart_view.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"
#include "app/window/window_application.h"
#include "program_run.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace chart_unavailable_journey {

using testing::DevBackend;
using testing::FakeExchange;
using testing::ProgramRun;
using testing::TempFolder;

TEST(ChartUnavailableJourney, AnAccountNoRunnerServesSaysWhyInsteadOfAnEmptyChart) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("chart-unavailable", Json{{"has_seen_walkthrough", true}});
  FakeExchange exchange;
  exchange.generateSeries("BTCUSDT", minutes(1), DateTime::utc(2024, 5, 1), 300, 64000);
  TempFolder folder("zedevid-chart-unavailable");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.marketData.streams.binance = exchange.webSocketUrl();
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
  });
  run.program->mainWindow().window().resize(1280, 720);
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();

  struct Case {
    const char* route;
    bool unavailable;
  };
  // IG's candles come through the trader's account; an exchange's are public, account or not.
  for (const Case& c : {Case{"/broker-workspace/igGroup?isDemo=false", true}, Case{"/broker-workspace/binance?isDemo=false", false},
                        Case{"/broker-workspace/binance?isDemo=true", false}}) {
    run.window().router().go(c.route);
    WorkspaceChartHost* host = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
      auto* workspace = dynamic_cast<BrokerWorkspaceScreen*>(run.window().router().currentPage());
      host = workspace != nullptr ? workspace->findChild<WorkspaceChartHost*>(QStringLiteral("workspaceChartHost")) : nullptr;
      return host != nullptr && host->unavailable() == c.unavailable && host->isVisible();
    }, 20000)) << c.route;
    EXPECT_EQ(host->view().isVisible(), !c.unavailable) << c.route;
    if (!c.unavailable) continue;
    auto* title = host->findChild<QLabel*>(QStringLiteral("chartUnavailableTitle"));
    auto* body = host->findChild<QLabel*>(QStringLiteral("chartUnavailableBody"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Chart Unavailable"));
    EXPECT_EQ(body->text(), QStringLiteral("Connect your IG Group account in the dashboard to load live charts."));
    ScreenContext french = run.window().context();
    french.language = Language::fr;
    host->applyContext(french);
    EXPECT_EQ(title->text(), QStringLiteral("Graphique indisponible"));
    EXPECT_EQ(body->text(),
              QStringLiteral("Connectez votre compte IG Group dans le tableau de bord pour charger les graphiques en direct."));
    host->applyContext(run.window().context());
  }
}

}  // namespace chart_unavailable_journey
}  // namespace zedevid
