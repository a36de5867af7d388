#pragma once

// Steps the workspace journeys share: the loopback exchange as the program's market data, the
// Binance demo workspace opened on BTCUSDT, its one chart waited for, the exchange's kline requests
// and streams counted, and a strategy stored and picked in the strategy search.

#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <string>

#include "app/core/widgets/modal_overlay.h"
#include "app/core/windows/window_host.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/chart/presentation/chart_drawing_toolbar.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"
#include "app/features/workspace/presentation/strategy_report_panel.h"
#include "app/window/sub_window_chart_screen.h"
#include "domain/core/crypto.h"
#include "program_run.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid::testing {

// The program's candles and streams from the loopback exchange.
inline void useLoopbackExchange(Program::Options& options, const FakeExchange& exchange) {
  options.marketData.streams.binance = exchange.webSocketUrl();
  options.marketData.streams.bybit = exchange.webSocketUrl();
  options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
  options.marketData.history.bybit.rest = exchange.url();
}

// The exchange's kline requests for BTCUSDT at `interval` (with a start time only, when `ranged`).
inline int klineRequests(const FakeExchange& exchange, const std::string& interval, bool ranged = false) {
  int count = 0;
  for (const auto& request : exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines)) {
    if (request.query("symbol") != std::optional<std::string>("BTCUSDT")) continue;
    if (request.query("interval") != std::optional<std::string>(interval)) continue;
    if (ranged && !request.query("startTime")) continue;
    ++count;
  }
  return count;
}

inline bool subscribed(const FakeExchange& exchange, const std::string& topic) {
  for (const auto& s : exchange.subscriptions()) {
    if (s.topic == topic) return true;
  }
  return false;
}

// Binance demo linked with its keys through the broker integration screen, so that its workspace
// trades; whether the account row was written.
inline bool linkBinanceDemo(ProgramRun& run, PgConnection& db, const std::string& userId) {
  run.window().router().go("/broker-integration");
  if (!reaches(run, "/broker-integration")) return false;
  QWidget* page = run.window().router().currentPage();
  clickNamed(*page, "availableBroker_binance");
  ModalOverlay* form = nullptr;
  if (!QTest::qWaitFor([&] {
        for (auto* layer : run.window().window().findChildren<ModalOverlay*>(QStringLiteral("brokerConnectionLayer"))) {
          if (!layer->dismissed() && layer->isVisible()) form = layer;
        }
        return form != nullptr;
      }, 20000)) {
    return false;
  }
  clickNamed(*form, "modeDemo");
  typeInto(*form, "brokerIdentifier", "bin-demo-key");
  typeInto(*form, "brokerPassword", "bin-demo-secret");
  clickNamed(*form, "connectAccount");
  return rowsBecome(db, "select broker, is_demo::text from public.broker_accounts where user_id = $1", {userId},
                    {{"binance", "true"}});
}

// The Binance demo workspace once it has restored its layout on BTCUSDT.
inline BrokerWorkspaceScreen* openBinanceDemoWorkspace(ProgramRun& run) {
  run.window().router().go("/broker-workspace/binance?isDemo=true");
  BrokerWorkspaceScreen* workspace = nullptr;
  const bool open = QTest::qWaitFor([&] {
    workspace = dynamic_cast<BrokerWorkspaceScreen*>(run.window().router().currentPage());
    if (workspace == nullptr || workspace->controller().restoring()) return false;
    const auto& state = workspace->controller().state();
    return state.activeMarket && state.activeMarket->epic() == "BTCUSDT";
  }, 20000);
  return open ? workspace : nullptr;
}

// A chart window of the Binance demo BTCUSDT market opened from the main window, at 1280x720, with
// its chart's candles in; null (and `window` as far as it came) when it does not come.
inline SubWindowChartScreen* openBtcChartWindow(ProgramRun& run, WindowApplication*& window) {
  window = nullptr;
  std::optional<std::string> id;
  run.window().container().read(windowHostProvider)
      ->createWindow(encodeJson(Json{{"windowType", "chart"}, {"mainWindowId", "0"}, {"epic", "BTCUSDT"}, {"broker", "binance"},
                                     {"isDemo", true}}),
                     [&](Outcome<std::string> made) {
                       if (made) id = made.value();
                     });
  if (!QTest::qWaitFor([&] { return id.has_value(); }, 20000)) return nullptr;
  window = run.program->window(*id);
  if (window == nullptr) return nullptr;
  window->window().resize(1280, 720);
  window->window().show();
  SubWindowChartScreen* screen = nullptr;
  const bool shown = QTest::qWaitFor([&] {
    screen = dynamic_cast<SubWindowChartScreen*>(window->window().findChild<QWidget*>(QStringLiteral("subWindowChartScreen")));
    return screen != nullptr && screen->chart() != nullptr && screen->chart()->controller().feed().length() > 0 &&
           screen->chart()->canvas().isVisible();
  }, 20000);
  return shown ? screen : nullptr;
}

// A trend line drawn with two clicks on `chart`'s canvas; its id, or empty when none was made.
inline std::string drawTrendLine(ChartView& chart) {
  ChartCanvas& canvas = chart.canvas();
  auto* strip = chart.drawingStrip();
  if (strip == nullptr) return {};
  QTest::mouseClick(strip->findChild<QToolButton*>(QStringLiteral("drawingToolTrendLine")), Qt::LeftButton);
  if (canvas.tool() != ChartCanvas::Tool::trendLine) return {};
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(canvas.width() / 3, canvas.height() / 3));
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(canvas.width() / 2, canvas.height() / 4));
  const auto& drawn = chart.controller().annotations();
  return drawn.size() == 1 ? drawn[0].id : std::string();
}

// Whether the drawing `id` comes onto `chart`.
inline bool drawingArrives(ChartView& chart, const std::string& id) {
  return QTest::qWaitFor([&] {
    for (const auto& a : chart.controller().annotations()) {
      if (a.id == id) return true;
    }
    return false;
  }, 20000);
}

// The workspace's strategy report once it holds a report, pressing its "Run strategy" once if it
// asks to be run; null when none comes.
inline StrategyReportWidget* reportOfAttachedStrategy(BrokerWorkspaceScreen& workspace) {
  StrategyReportWidget* report = nullptr;
  bool pressed = false;
  const bool shown = QTest::qWaitFor([&] {
    report = visibleChild<StrategyReportWidget>(workspace, "strategyReportPanel");
    if (report == nullptr) return false;
    if (report->hasReport()) return true;
    auto* runButton = report->findChild<QPushButton*>(QStringLiteral("runStrategyReport"));
    if (!pressed && runButton != nullptr && runButton->isVisible()) {
      pressed = true;
      runButton->click();
    }
    return false;
  }, 20000);
  return shown ? report : nullptr;
}

// The workspace's charts on screen: exactly one, at `resolution`, with its candles in.
inline ChartView* onlyChartAt(BrokerWorkspaceScreen& workspace, Resolution resolution, std::size_t candles) {
  ChartView* view = nullptr;
  const bool shown = QTest::qWaitFor([&] {
    const auto views = workspace.findChildren<ChartView*>(QStringLiteral("chartView"));
    view = views.size() == 1 ? views.front() : nullptr;
    return view != nullptr && view->controller().params().resolution == resolution &&
           view->controller().feed().length() >= candles;
  }, 20000);
  return shown ? view : nullptr;
}

inline QAction* strategyMenuEntry(BrokerWorkspaceScreen& screen, const char* name) {
  auto* menu = screen.findChild<QMenu*>(QStringLiteral("strategyMenu"));
  if (menu == nullptr) return nullptr;
  for (QAction* action : menu->actions()) {
    if (action->objectName() == QLatin1String(name)) return action;
  }
  return nullptr;
}

inline StrategyByMarket strategyOf(const std::string& userId, const std::string& name, const std::string& market) {
  StrategyByMarket::Fields fields;
  fields.id = uuidV4();
  fields.userId = userId;
  fields.name = name;
  fields.recommendedMarkets = {market};
  fields.resolutions = {Resolution::MINUTE};
  return StrategyByMarket(std::move(fields));
}

// Opens the search and presses the row of `name` under the user's own strategies.
inline void pickInSearch(ProgramRun& run, BrokerWorkspaceScreen& workspace, const QString& name) {
  QAction* search = strategyMenuEntry(workspace, "menuSearchStrategy");
  ASSERT_NE(search, nullptr);
  search->trigger();
  ModalOverlay* layer = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    layer = run.window().window().findChild<ModalOverlay*>(QStringLiteral("strategySearchLayer"));
    return layer != nullptr && layer->isVisible() && !layer->dismissed();
  }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* open : layer->findChildren<QPushButton*>(QStringLiteral("strategySearchOpen"))) {
      if (open->isVisible() && open->text().section(QLatin1Char('\n'), 0, 0) == name) {
        QTest::mouseClick(open, Qt::LeftButton);
        return layer->dismissed();
      }
    }
    return false;
  }, 20000)) << name.toStdString();
}

}  // namespace zedevid::testing
