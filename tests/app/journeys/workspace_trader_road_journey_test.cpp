// One trader's road through the Binance demo workspace, against a development backend whose
// "strategy-chat" function forwards to the loopback AI provider, with the loopback exchange for
// candles and streams: the period goes to 1h and back to 1m, each time the one chart loading that
// period's candles from the exchange and the layout row following; a strategy made for ETHUSDT is
// attached keeping BTCUSDT, which the layout row records; the report runs it; a chart window shows
// its own chart, and a line drawn there appears on the main window's chart and in the drawings
// row; then the copilot saves a good reply's strategy once and a cut-off reply's never.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/core/windows/window_host.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/chart/presentation/chart_drawing_toolbar.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/workspace/presentation/strategy_report_panel.h"
#include "app/window/sub_window_chart_screen.h"
#include "copilot_journey_steps.h"
#include "program_run.h"
#include "support/backend/dev_server_process.h"
#include "support/fakes/fake_ai_provider.h"
#include "workspace_journey_steps.h"

namespace zedevid {
namespace {

using testing::FakeExchange;

TEST(WorkspaceTraderRoadJourney, PeriodThereAndBackAStrategyKeptOnTheMarketItsReportADrawingSharedAndTheCopilot) {
  auto loaded = testing::DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  testing::FakeAiProvider ai;
  testing::DevServerProcess server(loaded->server, loaded->db, loaded->dir + "/storage", loaded->secret(),
                                   {"--ai-provider-url", "openai=" + ai.url()});
  ASSERT_FALSE(server.url().empty());
  const Json user = loaded->signUp("trader-road", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  FakeExchange exchange;
  const auto minutesSeries = exchange.generateSeries("BTCUSDT", minutes(1), DateTime::utc(2024, 5, 1), 300, 64000);
  const auto hoursSeries = exchange.generateSeries("BTCUSDT", hours(1), DateTime::utc(2024, 4, 1), 300, 61000);
  exchange.generateSeries("ETHUSDT", minutes(1), DateTime::utc(2024, 5, 1), 300, 3100);
  testing::TempFolder folder("zedevid-trader-road");
  auto preferences = std::make_shared<Preferences>(folder.path() / "prefs.json");
  testing::ProgramRun run(server.url(), server.anonKey(), preferences, testing::ProgramRun::loopbackProbe(server.url()),
                          [&](Program::Options& options) { testing::useLoopbackExchange(options, exchange); });
  run.program->mainWindow().window().resize(1280, 720);
  run.signIn(user["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));
  testing::storeOpenAiKey(run, "sk-journey-Rd4Tr8Ad3eR9oAd2Wq");

  BrokerWorkspaceScreen* workspace = testing::openBinanceDemoWorkspace(run);
  ASSERT_NE(workspace, nullptr);
  ASSERT_NE(testing::onlyChartAt(*workspace, Resolution::MINUTE, minutesSeries.size()), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::subscribed(exchange, "btcusdt@kline_1m"); }, 20000));
  const int streamsOfOneChart = exchange.openStreamCount();

  // The period to 1h and back: the one chart loads each period's candles from the exchange, streams
  // it, lets the old period's stream go, and the layout row follows.
  struct Step {
    Resolution resolution;
    const char* interval;
    const char* stored;
    std::size_t candles;
    double lastClose;
  };
  for (const Step& step : {Step{Resolution::HOUR, "1h", "HOUR", hoursSeries.size(), hoursSeries.back().close},
                           Step{Resolution::MINUTE, "1m", "1MINUTE", minutesSeries.size(), minutesSeries.back().close}}) {
    SCOPED_TRACE(step.interval);
    const int before = testing::klineRequests(exchange, step.interval);
    auto* combo = workspace->findChild<QComboBox*>(QStringLiteral("toolbarResolution"));
    ASSERT_NE(combo, nullptr);
    const int index = combo->findData(static_cast<int>(step.resolution));
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    ChartView* chart = testing::onlyChartAt(*workspace, step.resolution, step.candles);
    ASSERT_NE(chart, nullptr) << "one chart, at the chosen period";
    EXPECT_GT(testing::klineRequests(exchange, step.interval), before) << "its candles came from the exchange";
    EXPECT_EQ(chart->controller().feed()[0].close(), step.lastClose);
    EXPECT_TRUE(QTest::qWaitFor([&] { return testing::subscribed(exchange, std::string("btcusdt@kline_") + step.interval); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return exchange.openStreamCount() == streamsOfOneChart; }, 20000))
        << exchange.openStreamCount() << " streams open";
    EXPECT_TRUE(testing::rowsBecome(db,
                                    "select market_epic, resolution from public.chart_profiles where user_id = $1 and "
                                    "broker = 'binance'",
                                    {userId}, {{"BTCUSDT", step.stored}}));
  }
  // What the exchange was asked: BTCUSDT's candles only, a page of 1000 each, through the window's
  // HTTP client (its interceptor names every request).
  const auto klines = exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines);
  ASSERT_FALSE(klines.empty());
  for (const auto& request : klines) {
    EXPECT_EQ(request.query("symbol"), std::optional<std::string>("BTCUSDT"));
    EXPECT_EQ(request.query("limit"), std::optional<std::string>("1000"));
    EXPECT_TRUE(request.header("X-Request-Id").has_value()) << "a request that bypassed the HTTP client";
  }

  // A strategy made for ETHUSDT, picked in the search: the trader keeps BTCUSDT, the strategy is
  // attached there, and the layout row records it.
  auto& container = run.window().container();
  const StrategyByMarket strategy = testing::strategyOf(userId, "Road Made For ETH", "ETHUSDT");
  std::optional<bool> created;
  container.read(strategyByMarketRepositoryProvider)->createStrategyByMarket(strategy, [&](Outcome<StrategyByMarket> made) {
    created = static_cast<bool>(made);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, 20000));
  ASSERT_TRUE(*created);
  testing::pickInSearch(run, *workspace, QStringLiteral("Road Made For ETH"));
  ModalOverlay* ask = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    ask = run.window().window().findChild<ModalOverlay*>(QStringLiteral("attachStrategyLayer"));
    return ask != nullptr && ask->isVisible();
  }, 20000));
  EXPECT_EQ(testing::buttonIn(ask, "attachKeepMarket")->text(), QStringLiteral("Keep BTCUSDT"));
  QTest::mouseClick(testing::buttonIn(ask, "attachKeepMarket"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return container.read(activeStrategyIdProvider("BTCUSDT")) == std::optional<std::string>(strategy.id()); }, 20000));
  EXPECT_EQ(workspace->controller().state().activeMarket->epic(), "BTCUSDT");
  EXPECT_NE(testing::onlyChartAt(*workspace, Resolution::MINUTE, 1), nullptr);
  EXPECT_TRUE(testing::rowsBecome(db,
                                  "select market_epic, active_strategy_id, resolution from public.chart_profiles "
                                  "where user_id = $1 and broker = 'binance'",
                                  {userId}, {{"BTCUSDT", strategy.id(), "1MINUTE"}}));

  // The report runs the attached strategy on the chart's candles, by itself or by "Run strategy".
  if (!workspace->controller().state().isStrategyReportVisible) workspace->controller().toggleStrategyReport();
  ASSERT_NE(testing::reportOfAttachedStrategy(*workspace), nullptr) << "no report of the attached strategy";
  EXPECT_TRUE(testing::rowsBecome(db,
                                  "select is_strategy_report_visible::text from public.chart_profiles where user_id = $1 "
                                  "and broker = 'binance'",
                                  {userId}, {{"true"}}));
  testing::languagePictures(run, "trader-road-report");

  // A chart window of the market: its own chart, where a line drawn appears on the main window's
  // chart and is stored once for the market.
  WindowApplication* chartWindow = nullptr;
  SubWindowChartScreen* screen = testing::openBtcChartWindow(run, chartWindow);
  ASSERT_NE(screen, nullptr) << "the chart window shows no chart";
  const std::string drawn = testing::drawTrendLine(*screen->chart());
  ASSERT_FALSE(drawn.empty()) << "no line drawn in the chart window";
  ChartView* mainChart = testing::onlyChartAt(*workspace, Resolution::MINUTE, 1);
  ASSERT_NE(mainChart, nullptr);
  EXPECT_TRUE(testing::drawingArrives(*mainChart, drawn)) << "the line drawn in the chart window is not on the main window's chart";
  EXPECT_TRUE(testing::rowsBecome(db,
                                  "select count(*)::text from public.chart_drawings where user_id = $1 and market_epic = "
                                  "'BTCUSDT' and drawings::text like $2",
                                  {userId, "%" + drawn + "%"}, {{"1"}}));
  chartWindow->window().close();

  // The copilot: a good reply's strategy is saved once (stopped, whatever the reply asked); a reply
  // whose strategy is cut off says so and saves nothing.
  const auto strategies = [&] {
    return db.value("select count(*)::text from public.strategies where author_id = $1", {userId}).value_or("");
  };
  ASSERT_EQ(strategies(), "1") << "the picked strategy only";
  AiCopilotScreen* copilot = testing::openCopilot(run);
  ASSERT_NE(copilot, nullptr);
  const std::string fenced = testing::repliedStrategy();
  const std::string name = decodeJson(fenced)["name"].get<std::string>();
  ai.setReply("Here you go.\n```json\n" + fenced + "\n```");
  testing::send(*copilot, "an EMA cross with an RSI filter");
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::lastMessage(*copilot).contains(QStringLiteral("Strategy Generated Successfully")); },
                              30000))
      << toStd(testing::lastMessage(*copilot));
  EXPECT_TRUE(testing::rowsBecome(db, "select name, status from public.strategies where author_id = $1 and name = $2",
                                  {userId, name}, {{name, "stopped"}}));
  ai.setReply("Here you go.\n```json\n" + fenced.substr(0, fenced.size() / 2));
  testing::send(*copilot, "the same with a trailing stop");
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::lastMessage(*copilot).contains(QStringLiteral("holds no complete strategy")); },
                              30000))
      << toStd(testing::lastMessage(*copilot));
  ASSERT_EQ(ai.requests().size(), 2u);
  EXPECT_TRUE(testing::rowsBecome(db, "select count(*)::text from public.strategies where author_id = $1", {userId}, {{"2"}}));
  EXPECT_TRUE(testing::rowsBecome(db, "select count(*)::text from public.strategies where author_id = $1 and name = $2",
                                  {userId, name}, {{"1"}}))
      << "the good reply's strategy is stored once";
}

}  // namespace
}  // namespace zedevid
