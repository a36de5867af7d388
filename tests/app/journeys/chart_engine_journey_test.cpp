// A trader with a stored strategy (EMA(20), RSI(14), a buy reason reading both and a close reason)
// attached to BTCUSDT opens the Binance workspace with the builder shown and picks the BTCUSDT
// minute chart: the history loads, the EMA is on the price panel, the RSI on a panel of its own and
// the strategy's signal graphs are on the price panel; a live kline moves the last bar and its price
// tag; the builder edits the chart's own engine; the report exports its journal twice (two
// messages) and, after a Monte Carlo test, an audit bundle whose provenance is the engine's, and
// closing it from the strategy menu ends its results; a trend line drawn, undone and redone is written once; after a restart the workspace comes
// back with the line on its bar; a replay from bar 900 steps, plays at ten times and gives back
// every candle on exit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QPixmap>
#include <QTest>

#include "app/features/chart/application/chart_providers.h"
#include "app/features/chart/domain/chart_trade_signals.h"
#include "app/features/market_data/application/multi_window_manager.h"
#include "app/features/chart/presentation/chart_canvas.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/market_data/presentation/symbol_search_dialog.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/core/l10n/app_locale.h"
#include "app/features/backtester/application/backtester_providers.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "app/features/workspace/presentation/broker_workspace_screen.h"
#include "domain/core/crypto.h"
#include "domain/engine/trade_controller.h"
#include "domain/core/enum_traits.h"
#include "jump_series.h"
#include "program_run.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::FakeExchange;
using testing::FakeKline;
using testing::ProgramRun;
using testing::TempFolder;

using namespace testing::jump_series;

// The chart on the workspace's current page once its history is in.
ChartView* loadedChart(ProgramRun& run) {
  ChartView* view = nullptr;
  const bool loaded = QTest::qWaitFor([&] {
    QWidget* page = run.window().router().currentPage();
    view = page != nullptr ? page->findChild<ChartView*>(QStringLiteral("chartView")) : nullptr;
    return view != nullptr && view->isVisible() && view->controller().feed().length() >= kBars;
  }, 20000);
  return loaded ? view : nullptr;
}

// The workspace's chart of BTCUSDT, chosen through the market search.
ChartView* openBtcChart(ProgramRun& run) {
  run.window().router().go("/broker-workspace/binance?showBuilder=true");
  QWidget* page = nullptr;
  if (!QTest::qWaitFor([&] { return (page = run.window().router().currentPage()) != nullptr && page->isVisible(); }, 20000)) {
    return nullptr;
  }
  testing::clickNamed(*page, "marketSearchButton");
  SymbolSearchDialog* search = nullptr;
  if (!QTest::qWaitFor([&] {
        search = run.window().window().findChild<SymbolSearchDialog*>(QStringLiteral("symbolSearchDialog"));
        return search != nullptr && search->isVisible();
      }, 20000)) {
    return nullptr;
  }
  QTest::keyClicks(search->findChild<QLineEdit*>(QStringLiteral("symbolSearchInput")), QStringLiteral("BTCUSDT"));
  int row = -1;
  (void)QTest::qWaitFor([&] {
    const auto& state = search->renderedState();
    for (std::size_t i = 0; i < state.displayedItems.size(); ++i) {
      // Binance's own: another broker's market would open that broker's workspace instead.
      const auto& item = state.displayedItems[i];
      if (!state.isLoading && item.symbol == "BTCUSDT" &&
          item.market.broker().value_or(SupportedBroker::binance) == SupportedBroker::binance) {
        row = static_cast<int>(i);
      }
    }
    return row >= 0;
  }, 20000);
  if (row < 0) return nullptr;
  QTest::mouseClick(testing::shownChild(*search, ("symbolRow_" + std::to_string(row)).c_str()), Qt::LeftButton);
  ChartView* view = nullptr;
  const bool loaded = QTest::qWaitFor([&] {
    view = page->findChild<ChartView*>(QStringLiteral("chartView"));
    return view != nullptr && view->isVisible() && view->controller().feed().length() >= kBars;
  }, 20000);
  return loaded ? view : nullptr;
}


const chart::Graph* graphOf(const chart::Panel& panel, std::string_view id) {
  for (const auto& g : panel.graphs) {
    if (g.id == id) return &g;
  }
  return nullptr;
}

// The chart point of bar `bar` of the scripted series (0 = oldest).
std::int64_t pointOfBar(const ChartController& chart, int bar) { return chart.chart()->data().firstPointIndex() + bar; }

IndicatorSettings withLength(std::int64_t id, IndicatorName name, const char* input, int length) {
  Json map = IndicatorSettings::createDefault(id, name, IndicatorSettings::getIndicatorSettingsByIndicatorName(name)).toMap();
  map["inputIndicators"][input]["value"] = length;
  return IndicatorSettings::fromMap(map);
}

StrategyByMarket emaAndRsiStrategy(const std::string& userId) {
  StrategyByMarket::Fields fields;
  fields.id = uuidV4();
  fields.userId = userId;
  fields.name = "Close above EMA";
  fields.recommendedMarkets = {"BTCUSDT"};
  fields.broker = SupportedBroker::binance;
  fields.indicatorSettings = {withLength(701, IndicatorName::exponentialMovingAverage, "length", 20),
                              withLength(702, IndicatorName::relativeStrengthIndex, "rsiLength", 14)};
  AtomicConditionsString::Fields above;
  above.name = "CompareValuesCondition";
  above.params = ConditionParams{{"source1", R"({"type":"candle","property":"close"})"},
                                 {"operator", ">"},
                                 {"source2", R"({"type":"indicator","indicatorId":701,"indicatorName":"exponentialMovingAverage","curveName":"EMA"})"}};
  // The store keeps only the indicators a rule reads: the RSI has a condition of its own, false
  // while the close falls (its RSI is 0) like the EMA's.
  AtomicConditionsString::Fields strong;
  strong.name = "CompareValuesCondition";
  strong.params = ConditionParams{{"source1", R"({"type":"indicator","indicatorId":702,"indicatorName":"relativeStrengthIndex","curveName":"RSI"})"},
                                  {"operator", ">"},
                                  {"source2", R"({"type":"static","value":50})"}};
  CompositeConditionString::Fields composite;
  composite.expressionString = "0 AND 1";
  composite.children = {{"0", AtomicConditionsString(above)}, {"1", AtomicConditionsString(strong)}};
  const auto reasonOf = [](const std::string& text, ReasonCategory category, CompositeConditionString::Fields rule) {
    ReasonString::Fields reason;
    reason.id = uuidV4();
    reason.reason = text;
    reason.category = category;
    rule.id = uuidV4();
    rule.name = text;
    return std::make_pair(ReasonString(reason), std::vector<CompositeConditionString>{CompositeConditionString(rule)});
  };
  AtomicConditionsString::Fields below = above;
  below.params = ConditionParams{{"source1", R"({"type":"candle","property":"close"})"},
                                 {"operator", "<"},
                                 {"source2", R"({"type":"indicator","indicatorId":701,"indicatorName":"exponentialMovingAverage","curveName":"EMA"})"}};
  CompositeConditionString::Fields exit;
  exit.expressionString = "0";
  exit.children = {{"0", AtomicConditionsString(below)}};
  for (auto [reason, rules] : {reasonOf("Close above EMA", ReasonCategory::buy, composite),
                               reasonOf("Close below EMA", ReasonCategory::close, exit)}) {
    fields.strategyReasonStringAndCompositeList.set(reason, rules);
  }
  return StrategyByMarket(fields);
}

TEST(ChartEngineJourney, StrategyLiveBarDrawingsAcrossARestartAndReplay) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("chart-engine", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  FakeExchange exchange;
  const DateTime start = DateTime::utc(2024, 5, 1);
  exchange.setSeries("BTCUSDT", minutes(1), fallingThenJumping(start, minutes(1)));
  TempFolder folder("zedevid-chart-engine");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  // The save dialog: every export in the order made.
  auto exports = std::make_shared<std::vector<std::pair<std::string, std::string>>>();
  auto savePlatform = std::make_shared<BacktesterPlatform>();
  savePlatform->saveFile = [exports](const std::string& bytes, const std::string& name,
                                     const std::string&) -> std::optional<std::string> {
    exports->emplace_back(name, bytes);
    return name;
  };
  const auto configure = [&](Program::Options& options) {
    options.backtesterPlatform = savePlatform;
    options.marketData.streams.binance = exchange.webSocketUrl();
    options.marketData.streams.bybit = exchange.webSocketUrl();
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    options.marketData.history.bybit.rest = exchange.url();
  };
  chart::Annotation drawn;
  {
    ProgramRun run(*loaded, preferences, configure);
    run.signIn(seeded["user"]["email"].get<std::string>());
    ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();

    // The stored strategy, attached to the market before the chart opens.
    auto& container = run.window().container();
    const StrategyByMarket strategy = emaAndRsiStrategy(userId);
    std::optional<bool> created;
    container.read(strategyByMarketRepositoryProvider)->createStrategyByMarket(strategy, [&](Outcome<StrategyByMarket> made) {
      created = static_cast<bool>(made);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, 20000));
    ASSERT_TRUE(*created);
    EXPECT_TRUE(testing::rowsBecome(db, "select count(*) from public.strategies where id = $1", {strategy.id()}, {{"1"}}));
    container.notifier(activeStrategyIdProvider("BTCUSDT")).setState(strategy.id());

    ChartView* view = openBtcChart(run);
    ASSERT_NE(view, nullptr);
    ChartController& chart = view->controller();
    EXPECT_EQ(chart.params().epic, "BTCUSDT");
    EXPECT_EQ(chart.params().resolution, Resolution::MINUTE);
    ASSERT_EQ(chart.feed().length(), static_cast<std::size_t>(kBars));
    EXPECT_EQ(chart.feed()[0].close(), exchange.series("BTCUSDT", minutes(1)).back().close);

    // The strategy's indicators on the chart: the EMA over the price, the RSI on a panel of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      return chart.indicatorsHandler().getIndicatorById(701) != nullptr &&
             chart.indicatorsHandler().getIndicatorById(702) != nullptr && chart.chart()->panels().size() >= 2;
    }, 20000));
    for (auto [id, input, length] : {std::tuple{701, "length", 20}, std::tuple{702, "rsiLength", 14}}) {
      const auto* value = chart.indicatorsHandler().getIndicatorById(id)->findInput(input);
      ASSERT_NE(value, nullptr) << input;
      EXPECT_EQ(value->intValue(), length) << input;
    }

    // With the builder shown the strategy's signal graphs are on the price panel.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const auto* main = chart.chart()->panel("panel_main");
      return main != nullptr && graphOf(*main, chart::kBuyLevelSignals) != nullptr &&
             graphOf(*main, chart::kCloseSignals) != nullptr;
    }, 20000));

    // The strategy's entry: the close jumps over its average on bar kJump, so the simulated trade
    // opens with the next bar and "Long" stands on the jump's bar at the entry price.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const TradeController* engine = chart.tradeController();
      return engine != nullptr && !engine->historicalClosedTrades().empty();
    }, 20000)) << "reasons: " << (chart.tradeController() ? chart.tradeController()->buyReasons().size() : 0u);
    const Trade& entered = *chart.tradeController()->historicalClosedTrades().front();
    EXPECT_EQ(entered.direction, DealDirection::BUY);
    EXPECT_EQ(entered.openTime, start.add(minutes(kJump + 1)));
    ASSERT_TRUE(QTest::qWaitFor([&] {
      const auto* main = chart.chart()->panel("panel_main");
      const auto* level = main != nullptr ? graphOf(*main, chart::kBuyLevelSignals) : nullptr;
      const auto shape = level != nullptr && level->shapeAt ? level->shapeAt(pointOfBar(chart, kJump)) : std::nullopt;
      return shape && shape->text == "Long" && shape->value == entered.entryPrice;
    }, 20000));

    // The workspace reads the same engine through its active chart.
    EXPECT_EQ(container.read(activeChartTradeControllerProvider), chart.tradeController());

    // The builder beside the chart edits that very engine.
    auto* workspace = dynamic_cast<BrokerWorkspaceScreen*>(run.window().router().currentPage());
    ASSERT_NE(workspace, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return workspace->builderPanel()->editorEngine() == chart.tradeController(); }, 20000));
    EXPECT_EQ(workspace->builderPanel()->editorStrategyId(), strategy.id());
    EXPECT_EQ(workspace->builderPanel()->offlineBundle(), nullptr) << "no engine of its own beside a chart";

    // The report, opened with the builder by the route, shows the engine's report; its exports go
    // through the save dialog: two journals, two messages; the bundle's provenance is what the
    // engine knows.
    // The menu's entries are made again with the language: found afresh each time.
    auto reportEntry = [&]() -> QAction* {
      for (QAction* action : workspace->findChild<QMenu*>(QStringLiteral("strategyMenu"))->actions()) {
        if (action->objectName() == QLatin1String("menuStrategyReport")) return action;
      }
      return nullptr;
    };
    ASSERT_NE(reportEntry(), nullptr);
    ASSERT_TRUE(workspace->controller().state().isStrategyReportVisible);
    StrategyReportWidget* report = workspace->reportPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return report->isVisible() && report->hasReport(); }, 20000));
    auto* exportMenu = report->findChild<QToolButton*>(QStringLiteral("strategyReportExport"))->menu();
    ASSERT_TRUE(exportMenu->findChild<QAction*>(QStringLiteral("exportCsvJournal")) != nullptr);
    exportMenu->findChild<QAction*>(QStringLiteral("exportCsvJournal"))->trigger();
    exportMenu->findChild<QAction*>(QStringLiteral("exportCsvJournal"))->trigger();
    auto messages = [&] {
      std::vector<QString> texts;
      for (auto* bar : run.window().window().findChildren<QLabel*>(QStringLiteral("strategyReportMessage"))) texts.push_back(bar->text());
      return texts;
    };
    EXPECT_EQ(messages(), (std::vector<QString>{QStringLiteral("Trade journal successfully exported"),
                                                QStringLiteral("Trade journal successfully exported")}));
    ASSERT_EQ(exports->size(), 2u);
    EXPECT_TRUE(exports->front().first.rfind("strategy_trade_journal_", 0) == 0) << exports->front().first;
    const std::size_t journalLines = static_cast<std::size_t>(std::count(exports->front().second.begin(), exports->front().second.end(), '\n'));
    EXPECT_EQ(journalLines, chart.tradeController()->lastReport()->trades().size() + 1) << "a header and one line a trade";
    // The Monte Carlo test of this report goes into its bundle.
    testing::clickNamed(*report, "reportTabMonteCarlo");
    ASSERT_NE(testing::shownChild<QPushButton>(*report, "runMonteCarlo"), nullptr);
    testing::clickNamed(*report, "runMonteCarlo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return report->controller() != nullptr && report->controller()->state().monteCarloResult; }, 20000))
        << "running: " << (report->controller() ? report->controller()->state().isRunningMonteCarlo : false);
    testing::clickNamed(*report, "reportTabJournal");
    testing::clickNamed(*report, "journalExportAudit");
    ASSERT_EQ(exports->size(), 3u);
    EXPECT_TRUE(exports->back().first.rfind("strategy_audit_bundle_", 0) == 0) << exports->back().first;
    const Json bundle = decodeJson(exports->back().second);
    const Json& provenance = bundle["provenance"];
    EXPECT_EQ(provenance.value("strategyId", ""), strategy.id());
    EXPECT_EQ(provenance.value("strategyName", ""), strategy.name());
    EXPECT_EQ(provenance.value("epic", ""), "BTCUSDT");
    EXPECT_EQ(provenance.value("resolution", ""), "MINUTE");
    EXPECT_EQ(provenance.value("broker", ""), "binance");
    EXPECT_EQ(provenance.value("monteCarloSimulations", 0), 1000);
    EXPECT_EQ(messages().back(), QStringLiteral("Institutional audit bundle successfully exported"));
    if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
      auto& locale = container.notifier(appLocaleProvider);
      for (const char* code : {"en", "fr", "ru"}) {
        locale.setLocale(code);
        for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
          run.window().window().resize(size);
          for (const char* tab : {"reportTabOverview", "reportTabMonteCarlo"}) {
            testing::clickNamed(*report, tab);
            QCoreApplication::processEvents();
            // The Monte Carlo head and the charts come on later turns of short timers: the
            // picture waits for them.
            QTest::qWait(300);
            run.window().window().grab().save(QString::fromStdString(std::string(dir) + "/workspace-report-" + tab + "-" + code + "-" +
                                                                     std::to_string(size.width()) + ".png"));
          }
        }
      }
      locale.setLocale("en");
    }
    // Closed from the strategy menu, the report's results go; opened again it starts afresh.
    reportEntry()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !report->isVisible(); }, 20000));
    EXPECT_EQ(report->controller(), nullptr) << "closing the report ends its results";
    reportEntry()->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return report->isVisible() && report->hasReport(); }, 20000));

    // A live kline of the last bar moves it, the last-price tag and the EMA's tag.
    ASSERT_TRUE(QTest::qWaitFor([&] {
      for (const auto& s : exchange.subscriptions()) {
        if (s.topic == "btcusdt@kline_1m") return true;
      }
      return false;
    }, 20000));
    const auto emaTag = [&]() -> const chart::ValueAxisMarker* {
      for (const auto& tag : chart.chart()->panel("panel_main")->axisMarkers) {
        if (tag->id == "701_EMA") return tag.get();
      }
      return nullptr;
    };
    ASSERT_NE(emaTag(), nullptr);
    const double emaBefore = emaTag()->value;
    const FakeKline last = exchange.series("BTCUSDT", minutes(1)).back();
    const FakeKline moved{last.openTime, last.open, last.high + 300, last.low, last.high + 250, 9.0};
    exchange.pushKline("BTCUSDT", minutes(1), moved, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return chart.feed()[0].close() == moved.close; }, 20000));
    EXPECT_EQ(chart.feed().length(), static_cast<std::size_t>(kBars));
    ASSERT_NE(chart.lastPriceAxisMarker(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return chart.lastPriceAxisMarker()->value == moved.close; }, 20000));
    ASSERT_NE(emaTag(), nullptr);
    const double ema = *chart.indicatorsHandler().getIndicatorById(701)->getValue(0, "EMA");
    EXPECT_EQ(emaTag()->value, ema);
    EXPECT_GT(ema, emaBefore) << "the EMA took the moved close in";

    // A picture of the window for a look, when asked for.
    if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
      run.window().window().grab().save(QString::fromStdString(std::string(dir) + "/chart-engine-journey.png"));
    }

    // A trend line on the canvas, undone and redone: one write of the one line, handed once to
    // the main window for the other windows of the market.
    auto synced = std::make_shared<std::vector<Json>>();
    container.read(windowHostProvider)
        ->setMethodHandler(kMainWindowId, [synced](const std::string&, const std::string& name, const Json& argument,
                                                   WindowHost::Reply reply) {
          if (name == "sync_drawings") synced->push_back(argument);
          reply(Outcome<Json>::success(Json()));
        });
    ChartCanvas& canvas = view->canvas();
    canvas.setFocus();
    canvas.setTool(ChartCanvas::Tool::trendLine);
    const QPoint from(canvas.width() / 3, canvas.height() / 3);
    const QPoint to(canvas.width() / 2, canvas.height() / 4);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, from);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, to);
    ASSERT_EQ(chart.annotations().size(), 1u);
    drawn = chart.annotations()[0];
    EXPECT_EQ(drawn.kind, chart::AnnotationKind::trendLine);
    QTest::keyClick(&canvas, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(chart.annotations().empty());
    QTest::keyClick(&canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(chart.annotations().size(), 1u);
    EXPECT_EQ(chart.annotations()[0].anchors, drawn.anchors);
    // An upsert that updated a row leaves it locked by its writer (xmax set): one insert, no update.
    EXPECT_TRUE(testing::rowsBecome(
        db,
        "select jsonb_array_length(drawings), drawings->0->>'id', xmax = 0 from public.chart_drawings"
        " where user_id = $1 and market_epic = 'BTCUSDT'",
        {userId}, {{"1", drawn.id, "t"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !synced->empty(); }, 20000));
    ASSERT_EQ(synced->size(), 1u);
    EXPECT_EQ(synced->front().value("epic", ""), "BTCUSDT");
    EXPECT_EQ(synced->front().value("windowId", ""), kMainWindowId);
    ASSERT_EQ(synced->front()["drawings"].size(), 1u);
    EXPECT_EQ(synced->front()["drawings"][0].value("id", ""), drawn.id);
  }

  // Started again: the kept session, the same chart, the line on its bar.
  ProgramRun run(*loaded, preferences, configure);
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  // The workspace comes back with its saved layout and market.
  run.window().router().go("/broker-workspace/binance?showBuilder=true");
  ChartView* view = loadedChart(run);
  ASSERT_NE(view, nullptr);
  ChartController& chart = view->controller();
  ASSERT_TRUE(QTest::qWaitFor([&] { return chart.annotations().size() == 1u; }, 20000));
  const chart::Annotation& kept = chart.annotations()[0];
  EXPECT_EQ(kept.id, drawn.id);
  ASSERT_EQ(kept.anchors.size(), drawn.anchors.size());
  for (std::size_t i = 0; i < kept.anchors.size(); ++i) {
    EXPECT_NEAR(kept.anchors[i].point, drawn.anchors[i].point, 1e-6) << i;
    EXPECT_NEAR(kept.anchors[i].value, drawn.anchors[i].value, 1e-6) << i;
  }

  // Replay from bar 900: three steps by hand, then fast play, and the exit gives back every candle.
  ASSERT_EQ(chart.feed().length(), static_cast<std::size_t>(kBars));
  const std::vector<Candle> before = chart.feed().candles();
  auto replay = run.window().container().read(chartReplayProvider);
  ASSERT_NE(replay, nullptr);
  chart.startReplayAtBarIndex(900);
  ASSERT_TRUE(chart.isReplayActive());
  EXPECT_EQ(chart.feed().length(), 901u);
  for (int step = 1; step <= 3; ++step) {
    replay->stepForward();
    EXPECT_EQ(chart.feed().length(), static_cast<std::size_t>(901 + step));
    EXPECT_EQ(chart.feed()[0].openTime(), before[900 + step].openTime());
  }
  // The window's loop runs on the real clock: a second of it at ten times plays about ten bars.
  replay->setSpeed(ReplaySpeed::tenX);
  replay->play();
  ASSERT_TRUE(QTest::qWaitFor([&] { return replay->state().currentStepIndex >= 903 + 10; }, 20000));
  replay->pause();
  const std::int64_t reached = replay->state().currentStepIndex;
  EXPECT_EQ(chart.feed().length(), static_cast<std::size_t>(reached + 1));
  replay->exitReplay();
  EXPECT_FALSE(chart.isReplayActive());
  ASSERT_EQ(chart.feed().length(), before.size());
  const std::vector<Candle> after = chart.feed().candles();
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].openTime(), before[i].openTime()) << i;
    EXPECT_EQ(after[i].close(), before[i].close()) << i;
  }
}

}  // namespace
}  // namespace zedevid
