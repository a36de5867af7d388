// A Binance demo workspace with its ladder and deal ticket open keeps one chart of its market: the
// toolbar's period (1h and back to 1m) and its date range each load that chart's candles from the
// exchange, and what reads the chart (the ladder, the ticket, the price alerts) follows it, so no
// chart of the old period stays behind with its own live stream; every candle request carries the
// HTTP client's interceptor header. A strategy of the market picked in the search stays on BTCUSDT
// (nothing asked); one made for another market asks first; the report then runs it. A chart window
// of the market shows its own chart, and a line drawn there appears on the main window's chart. An
// exchange that keeps failing is tried three times, said in the chart's message bar and recorded
// for the analytics.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <cstdlib>

#include "app/core/l10n/app_locale.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/features/chart/application/chart_providers.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/chart/presentation/chart_drawing_toolbar.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/core/windows/window_host.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"
#include "app/features/workspace/presentation/deal_ticket_panel.h"
#include "app/features/workspace/presentation/strategy_report_panel.h"
#include "domain/core/crypto.h"
#include "app/window/sub_window_chart_screen.h"
#include "app/window/window_application.h"
#include "domain/core/json.h"
#include "program_run.h"
#include "workspace_journey_steps.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace workspace_one_chart_journey {

using testing::DevBackend;
using testing::FakeExchange;
using testing::ProgramRun;
using testing::TempFolder;

using testing::klineRequests;
using testing::onlyChartAt;
using testing::pickInSearch;
using testing::strategyOf;
using testing::subscribed;

TEST(WorkspaceOneChartJourney, ThePeriodAndTheRangeChangeTheOneChartAndAPickedStrategyKeepsTheMarket) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("one-chart", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  FakeExchange exchange;
  const auto minutesSeries = exchange.generateSeries("BTCUSDT", minutes(1), DateTime::utc(2024, 5, 1), 300, 64000);
  const auto hoursSeries = exchange.generateSeries("BTCUSDT", hours(1), DateTime::utc(2024, 4, 1), 300, 61000);
  exchange.generateSeries("ETHUSDT", minutes(1), DateTime::utc(2024, 5, 1), 300, 3100);
  TempFolder folder("zedevid-one-chart");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  ProgramRun run(*loaded, preferences, [&](Program::Options& options) { testing::useLoopbackExchange(options, exchange); });
  run.program->mainWindow().window().resize(1280, 720);
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();

  BrokerWorkspaceScreen* workspace = testing::openBinanceDemoWorkspace(run);
  ASSERT_NE(workspace, nullptr);
  ASSERT_NE(onlyChartAt(*workspace, Resolution::MINUTE, minutesSeries.size()), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return subscribed(exchange, "btcusdt@kline_1m"); }, 20000));
  // The strip that names a degraded broker waits under the toolbar, above the chart, with no height
  // while Binance is fine.
  QWidget* banner = workspace->findChild<QWidget*>(QStringLiteral("brokerDegradedBanner"));
  ASSERT_NE(banner, nullptr);
  EXPECT_LE(banner->mapTo(workspace, QPoint(0, 0)).y() + banner->height(),
            workspace->findChild<ChartView*>(QStringLiteral("chartView"))->mapTo(workspace, QPoint(0, 0)).y());
  EXPECT_EQ(banner->height(), 0);

  // The ladder and the ticket read the chart's newest prices.
  testing::clickNamed(*workspace, "toggleDom");
  // No account is linked here, so the buy button would offer to link one first: the ticket is
  // opened as the guard would after a link.
  workspace->controller().openDealTicket(TradeDirection::buy);
  DealTicketPanel* ticket = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (ticket = testing::visibleChild<DealTicketPanel>(*workspace, "dealTicketPanel")) != nullptr; },
                              20000));
  auto buyPrice = [&] { return ticket->findChild<QPushButton*>(QStringLiteral("ticketBuyBox"))->text().section(QLatin1Char('\n'), 1); };
  const int streamsOfOneChart = exchange.openStreamCount();
  ASSERT_GE(streamsOfOneChart, 1);

  struct Step {
    Resolution resolution;
    const char* interval;
    std::size_t candles;
    double lastClose;
  };
  for (const Step& step : {Step{Resolution::HOUR, "1h", hoursSeries.size(), hoursSeries.back().close},
                           Step{Resolution::MINUTE, "1m", minutesSeries.size(), minutesSeries.back().close}}) {
    SCOPED_TRACE(step.interval);
    const int before = klineRequests(exchange, step.interval);
    auto* combo = workspace->findChild<QComboBox*>(QStringLiteral("toolbarResolution"));
    ASSERT_NE(combo, nullptr);
    const int index = combo->findData(static_cast<int>(step.resolution));
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
    ChartView* chart = onlyChartAt(*workspace, step.resolution, step.candles);
    ASSERT_NE(chart, nullptr) << "one chart, at the chosen period";
    EXPECT_GT(klineRequests(exchange, step.interval), before) << "its candles came from the exchange";
    EXPECT_EQ(chart->controller().feed()[0].close(), step.lastClose);
    // The legend's header names the market, the period and the account, and the newest candle while
    // the pointer is away from the chart.
    const auto headerText = [&](const char* name) {
      auto* label = chart->findChild<QLabel*>(QString::fromLatin1(name));
      return label != nullptr ? label->text() : QString();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return headerText("chartHlocClose") == QString::number(step.lastClose, 'f', 2); }, 20000))
        << headerText("chartHlocClose").toStdString();
    EXPECT_EQ(headerText("chartMarketResolution"), QString::fromLatin1(step.interval));
    EXPECT_EQ(headerText("chartEnvironmentBadge"), QStringLiteral("PAPER"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return subscribed(exchange, std::string("btcusdt@kline_") + step.interval); }, 20000));
    // The chart of the old period is let go by everything that read it: its stream closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return exchange.openStreamCount() == streamsOfOneChart; }, 20000))
        << exchange.openStreamCount() << " streams open";
    // The ticket quotes that chart's newest candle.
    EXPECT_TRUE(QTest::qWaitFor([&] { return buyPrice() == qs(DealTicketUtils::formatPrice(step.lastClose)); }, 20000))
        << buyPrice().toStdString();
  }

  // Every candle request went through the window's one HTTP client: its interceptor named each one.
  for (const auto& request : exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines)) {
    EXPECT_TRUE(request.header("X-Request-Id").has_value()) << "a request that bypassed the HTTP client";
  }

  // The date range: the same one chart loads the range's candles.
  const int rangedBefore = klineRequests(exchange, "1m", true);
  testing::clickNamed(*workspace, "toolbarDateRange");
  ModalOverlay* range = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    range = run.window().window().findChild<ModalOverlay*>(QStringLiteral("dateRangeLayer"));
    return range != nullptr && range->isVisible();
  }, 20000));
  range->findChild<QDateEdit*>(QStringLiteral("dateRangeFrom"))->setDate(QDate(2024, 5, 1));
  range->findChild<QDateEdit*>(QStringLiteral("dateRangeTo"))->setDate(QDate(2024, 5, 2));
  QTest::mouseClick(testing::buttonIn(range, "dateRangeApply"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto views = workspace->findChildren<ChartView*>(QStringLiteral("chartView"));
    return views.size() == 1 && views.front()->controller().params().startDate.has_value();
  }, 20000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return klineRequests(exchange, "1m", true) > rangedBefore; }, 20000));
  const auto startTimes = [&] {
    std::vector<std::int64_t> out;
    for (const auto& request : exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines)) {
      if (const auto start = request.query("startTime")) out.push_back(std::stoll(*start));
    }
    return out;
  }();
  ASSERT_FALSE(startTimes.empty());
  EXPECT_GE(startTimes.back(), DateTime::utc(2024, 5, 1).millisecondsSinceEpoch());

  // A strategy of BTCUSDT picked in the search: the chart stays on BTCUSDT with it, nothing asked.
  auto& container = run.window().container();
  const StrategyByMarket own = strategyOf(userId, "Kept On BTC", "BTCUSDT");
  std::optional<bool> created;
  container.read(strategyByMarketRepositoryProvider)->createStrategyByMarket(own, [&](Outcome<StrategyByMarket> made) {
    created = static_cast<bool>(made);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, 20000));
  ASSERT_TRUE(*created);
  pickInSearch(run, *workspace, QStringLiteral("Kept On BTC"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return container.read(activeStrategyIdProvider("BTCUSDT")) == std::optional<std::string>(own.id()); },
                              20000));
  EXPECT_EQ(workspace->controller().state().activeMarket->epic(), "BTCUSDT");
  auto* ask = run.window().window().findChild<ModalOverlay*>(QStringLiteral("attachStrategyLayer"));
  EXPECT_TRUE(ask == nullptr || !ask->isVisible()) << "nothing to ask";

  // One made for ETHUSDT asks; keeping BTCUSDT attaches it there and the chart stays.
  const StrategyByMarket other = strategyOf(userId, "Made For ETH", "ETHUSDT");
  created.reset();
  container.read(strategyByMarketRepositoryProvider)->createStrategyByMarket(other, [&](Outcome<StrategyByMarket> made) {
    created = static_cast<bool>(made);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, 20000));
  pickInSearch(run, *workspace, QStringLiteral("Made For ETH"));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    ask = run.window().window().findChild<ModalOverlay*>(QStringLiteral("attachStrategyLayer"));
    return ask != nullptr && ask->isVisible();
  }, 20000));
  EXPECT_EQ(testing::buttonIn(ask, "attachOpenOnStrategyMarket")->text(), QStringLiteral("Open on ETHUSDT"));
  QTest::mouseClick(testing::buttonIn(ask, "attachKeepMarket"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return container.read(activeStrategyIdProvider("BTCUSDT")) == std::optional<std::string>(other.id()); },
                              20000));
  EXPECT_EQ(workspace->controller().state().activeMarket->epic(), "BTCUSDT");
  EXPECT_NE(onlyChartAt(*workspace, Resolution::MINUTE, 1), nullptr);

  // The report runs the attached strategy on the chart's candles, by itself or by "Run strategy".
  if (!workspace->controller().state().isStrategyReportVisible) workspace->controller().toggleStrategyReport();
  StrategyReportWidget* report = testing::reportOfAttachedStrategy(*workspace);
  ASSERT_NE(report, nullptr) << "no report of the attached strategy";

  // With the report open the chart's legend holds the strategy's row: its eye hides the strategy's
  // marks on the chart and shows them again.
  ChartView* shown = onlyChartAt(*workspace, Resolution::MINUTE, 1);
  ASSERT_NE(shown, nullptr);
  QWidget* strategyRow = shown->findChild<QWidget*>(QStringLiteral("strategyLegendRow"));
  ASSERT_NE(strategyRow, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto* name = strategyRow->findChild<QLabel*>(QStringLiteral("strategyLegendName"));
    return strategyRow->isVisible() && name != nullptr && name->text() == QStringLiteral("Made For ETH");
  }, 20000));
  const auto strategyMarks = [&] {
    int marks = 0;
    for (const auto& g : shown->controller().chart()->panel("panel_main")->graphs) marks += g.id.rfind("strategy_", 0) == 0 ? 1 : 0;
    return marks;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return strategyMarks() > 0; }, 20000)) << "the strategy's marks are drawn";
  auto* eye = strategyRow->findChild<QToolButton*>(QStringLiteral("strategyLegendVisibility"));
  ASSERT_NE(eye, nullptr);
  eye->click();
  EXPECT_FALSE(strategyRow->property("signalsVisible").toBool());
  EXPECT_TRUE(QTest::qWaitFor([&] { return strategyMarks() == 0; }, 20000)) << "hidden from the chart";
  eye->click();
  EXPECT_TRUE(strategyRow->property("signalsVisible").toBool());
  EXPECT_TRUE(QTest::qWaitFor([&] { return strategyMarks() > 0; }, 20000)) << "shown again";

  // A chart window of the market shows its own chart screen, and a line drawn there appears on the
  // main window's chart.
  WindowApplication* chartWindow = nullptr;
  SubWindowChartScreen* screen = testing::openBtcChartWindow(run, chartWindow);
  if (screen == nullptr && chartWindow != nullptr) {
    if (auto* status = chartWindow->window().findChild<QLabel*>(QStringLiteral("chartWindowStatus"))) {
      ADD_FAILURE() << "the chart window says: " << status->text().toStdString();
    }
  }
  ASSERT_NE(screen, nullptr) << "the chart window shows no chart";
  EXPECT_EQ(chartWindow->window().windowTitle(), QStringLiteral("Zedevid - Chart Sub-Window"));
  EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("chartWindowSell"))->text(), QStringLiteral("SELL"));
  // The chart window draws as the main chart does: the indicators button over the chart and the
  // drawing strip beside it, without the workspace's profile and depth switches.
  auto* strip = screen->chart()->drawingStrip();
  ASSERT_NE(strip, nullptr);
  EXPECT_TRUE(strip->isVisible());
  EXPECT_TRUE(screen->chart()->findChild<QToolButton*>(QStringLiteral("indicatorsButton"))->isVisible());
  for (const char* workspaceOnly : {"drawingToolbarVolumeProfile", "drawingToolbarDom"}) {
    EXPECT_FALSE(strip->findChild<QToolButton*>(QString::fromLatin1(workspaceOnly))->isVisible()) << workspaceOnly;
  }
  // Its period reads as the main window's toolbar reads it.
  EXPECT_EQ(screen->findChild<QComboBox*>(QStringLiteral("chartWindowResolution"))->currentText(),
            workspace->findChild<QComboBox*>(QStringLiteral("toolbarResolution"))->currentText());
  const std::string drawn = testing::drawTrendLine(*screen->chart());
  ASSERT_FALSE(drawn.empty()) << "no line drawn in the chart window";
  ChartView* mainChart = onlyChartAt(*workspace, Resolution::MINUTE, 1);
  ASSERT_NE(mainChart, nullptr);
  EXPECT_TRUE(testing::drawingArrives(*mainChart, drawn)) << "the line drawn in the chart window is not on the main window's chart";
  // The main window's ticket, beside the ladder, the builder and the report, never scrolls sideways.
  ticket = testing::visibleChild<DealTicketPanel>(*workspace, "dealTicketPanel");
  ASSERT_NE(ticket, nullptr);
  for (const char* code : {"en", "fr", "ru"}) {
    container.notifier(appLocaleProvider).setLocale(code);
    for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
      run.window().window().resize(size);
      QCoreApplication::processEvents();
      auto* form = ticket->findChild<QScrollArea*>();
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->horizontalScrollBar()->maximum(), 0)
          << code << " " << size.width() << ": ticket " << ticket->width() << ", form needs "
          << form->widget()->minimumSizeHint().width() << " of " << form->viewport()->width();
    }
  }
  container.notifier(appLocaleProvider).setLocale("en");
  run.window().window().resize(1280, 720);

  // BUY opens the window's ticket beside its chart; pictures in each language when asked for.
  QTest::mouseClick(screen->findChild<QPushButton*>(QStringLiteral("chartWindowBuy")), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return screen->ticket() != nullptr && screen->ticket()->isVisible(); }, 20000));
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
    auto& locale = chartWindow->container().notifier(appLocaleProvider);
    auto& mainLocale = container.notifier(appLocaleProvider);
    for (const char* code : {"en", "fr", "ru"}) {
      locale.setLocale(code);
      mainLocale.setLocale(code);
      for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
        for (QWidget* window : {&chartWindow->window(), &run.window().window()}) {
          window->resize(size);
          // A resize re-rows the builder's pills, whose new layout settles on the next turn.
          for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
          window->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/") +
                              (window == &run.window().window() ? QStringLiteral("workspace-ticket-") : QStringLiteral("chart-window-")) +
                              QString::fromLatin1(code) + QStringLiteral("-") + QString::number(size.width()) + QStringLiteral(".png"));
        }
      }
    }
    locale.setLocale("en");
    mainLocale.setLocale("en");
    run.window().window().resize(1280, 720);
  }
  chartWindow->window().close();

  // The exchange fails every try of the next period's candles: the chart's message bar says so and
  // the failure is recorded once for the analytics, under the user.
  testing::PgConnection db(loaded->db);
  for (int attempt = 0; attempt < 3; ++attempt) {
    exchange.server().script("GET", FakeExchange::kBinanceKlines, {503, "busy", {}});
  }
  auto* combo = workspace->findChild<QComboBox*>(QStringLiteral("toolbarResolution"));
  const int fourHours = combo->findData(static_cast<int>(Resolution::HOUR_4));
  ASSERT_GE(fourHours, 0);
  combo->setCurrentIndex(fourHours);
  Q_EMIT combo->activated(fourHours);
  ChartView* failed = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const auto views = workspace->findChildren<ChartView*>(QStringLiteral("chartView"));
    failed = views.size() == 1 && views.front()->controller().params().resolution == Resolution::HOUR_4 ? views.front() : nullptr;
    return failed != nullptr && !failed->lastMessage().isEmpty();
  }, 20000)) << "the failure is not in the chart's message bar";
  EXPECT_EQ(klineRequests(exchange, "4h"), 3) << "the first try and two retries";
  EXPECT_TRUE(testing::rowsBecome(db,
                                  "select count(*) > 0 from public.system_error_logs where user_id = $1 and "
                                  "metadata->>'source' = 'errorStreamProvider' and error_type = 'HttpBadResponseException'",
                                  {userId}, {{"t"}}));
}

}  // namespace workspace_one_chart_journey
}  // namespace zedevid
