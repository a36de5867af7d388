// A trader opens the Binance workspace on BTCUSDT, adds Bollinger Bands from the indicators dialog
// (searching "boll"), opens its settings from the legend, has "0" refused, types 30 (the chart
// redraws before OK), picks a colour for one band and confirms; stars two kinds in a row and finds
// both stored in the user row; a live kline from the fake exchange moves the legend's values; the
// chart's BUY, with the close on both sides and no quote, meets the workspace's read-only guard; the
// snapshot's preview is saved through the fake file dialog at twice the view's size; a strategy attached to the
// market re-keys the Bollinger Bands to its own id and, asked, adds the RSI its rule reads.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>

#include "app/features/chart/presentation/chart_drawing_toolbar.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/chart/presentation/indicator_settings_dialog.h"
#include "app/features/chart/presentation/indicators_dialog.h"
#include "app/features/chart/presentation/missing_indicators_dialog.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/workspace/application/broker_workspace_controller.h"
#include "domain/core/crypto.h"
#include "domain/core/enum_traits.h"
#include "app/features/market_data/presentation/symbol_search_dialog.h"
#include "program_run.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace {

using testing::DevBackend;
using testing::FakeExchange;
using testing::FakeKline;
using testing::ProgramRun;
using testing::TempFolder;

class RecordingFiles final : public SnapshotFileDialog {
 public:
  std::optional<std::string> askSavePath(QWidget*, const std::string& suggested) override {
    asked.push_back(suggested);
    return path;
  }
  std::string path;
  std::vector<std::string> asked;
};

TEST(ChartIndicatorsJourney, AddTuneStarAndExportFromTheWorkspaceChart) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("chart-indicators", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  FakeExchange exchange;
  const DateTime start = DateTime::utc(2024, 5, 1);
  exchange.generateSeries("BTCUSDT", minutes(1), start, 120, 64000);
  TempFolder folder("zedevid-chart-indicators");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  auto files = std::make_shared<RecordingFiles>();
  files->path = (folder.path() / "snapshot.png").string();
  ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.marketData.streams.binance = exchange.webSocketUrl();
    options.marketData.streams.bybit = exchange.webSocketUrl();
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    options.marketData.history.bybit.rest = exchange.url();
    options.chartSnapshotFiles = files;
  });
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  run.window().router().go("/broker-workspace/binance");
  ASSERT_TRUE(testing::reaches(run, "/broker-workspace/binance"));
  QWidget* page = run.window().router().currentPage();
  ASSERT_NE(page, nullptr);
  testing::clickNamed(*page, "marketSearchButton");
  SymbolSearchDialog* search = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    search = run.window().window().findChild<SymbolSearchDialog*>(QStringLiteral("symbolSearchDialog"));
    return search != nullptr && search->isVisible();
  }, 20000));
  QTest::keyClicks(search->findChild<QLineEdit*>(QStringLiteral("symbolSearchInput")), QStringLiteral("BTCUSDT"));
  int row = -1;
  ASSERT_TRUE(QTest::qWaitFor([&] {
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
  }, 20000));
  QTest::mouseClick(testing::shownChild(*search, ("symbolRow_" + std::to_string(row)).c_str()), Qt::LeftButton);

  ChartView* view = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    view = page->findChild<ChartView*>(QStringLiteral("chartView"));
    return view != nullptr && view->isVisible() && view->controller().feed().length() >= 120;
  }, 20000));
  for (const char* name : {"indicatorsButton", "replayButton", "exportSnapshotButton", "drawingToolsButton"}) {
    EXPECT_NE(testing::shownChild(*view, name), nullptr) << name;
  }

  // Add Bollinger Bands from the dialog.
  testing::clickNamed(*view, "indicatorsButton");
  IndicatorsDialog* dialog = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    dialog = view->indicatorsDialog();
    return dialog != nullptr && dialog->isVisible();
  }, 20000));
  QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("indicatorsSearch")), QStringLiteral("boll"));
  QWidget* tile = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    tile = dialog->findChild<QWidget*>(QStringLiteral("indicatorTile_bollingerBands"));
    return tile != nullptr && tile->isVisible();
  }, 20000));
  QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, tile->height() / 2));
  auto& handler = view->controller().indicatorsHandler();
  ASSERT_EQ(handler.indicatorCount(), 1u);
  const std::int64_t id = view->controller().indicatorList().front().id;

  // Two stars in a row: both stay in the user's row.
  dialog->findChild<QLineEdit*>(QStringLiteral("indicatorsSearch"))->clear();
  QTest::mouseClick(testing::shownChild<QToolButton>(*dialog, "indicatorStar_macd"), Qt::LeftButton);
  QTest::mouseClick(testing::shownChild<QToolButton>(*dialog, "indicatorStar_atr"), Qt::LeftButton);
  EXPECT_TRUE(testing::rowsBecome(db, "select array_to_string(favorite_indicators, ',') from public.app_users where id = $1",
                                  {userId}, {{"macd,atr"}}));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto* star = dialog->findChild<QToolButton*>(QStringLiteral("indicatorStar_atr"));
    return star != nullptr && star->property("favorite").toBool();
  }, 20000));
  testing::clickNamed(*dialog, "indicatorsDialogClose");

  // The legend row, then its settings: "0" is refused, 30 previews before OK.
  const QString legend = QStringLiteral("legendRow_%1").arg(id);
  ASSERT_NE(testing::shownChild(*view, legend.toUtf8().constData()), nullptr);
  auto* title = view->findChild<QLabel*>(QStringLiteral("legendTitle_%1").arg(id));
  EXPECT_TRUE(title->text().startsWith(QStringLiteral("BB(20, 2"))) << toStd(title->text());
  testing::clickNamed(*view, QStringLiteral("legendSettings_%1").arg(id).toUtf8().constData());
  IndicatorSettingsDialog* settings = view->settingsDialog();
  ASSERT_NE(settings, nullptr);
  auto* length = settings->findChild<QLineEdit*>(QStringLiteral("input_length"));
  length->clear();
  QTest::keyClicks(length, QStringLiteral("0"));
  EXPECT_EQ(settings->findChild<QLabel*>(QStringLiteral("inputError_length"))->text(), QStringLiteral("Enter a value of at least 1"));
  EXPECT_FALSE(settings->findChild<QPushButton*>(QStringLiteral("indicatorSettingsOk"))->isEnabled());
  length->clear();
  QTest::keyClicks(length, QStringLiteral("30"));
  EXPECT_EQ(handler.getIndicatorById(id)->findInput("length")->intValue(), 30);
  EXPECT_TRUE(title->text().startsWith(QStringLiteral("BB(30, 2"))) << toStd(title->text());
  const StyleTargetRow* band = nullptr;
  for (const auto& r : settings->styleRows()) {
    if (!r.colorInputs.empty() && band == nullptr) band = &r;
  }
  ASSERT_NE(band, nullptr);
  const QString colorName = QStringLiteral("styleColor_") + qs(band->name) + QStringLiteral("_0");
  QTest::mouseClick(settings->findChild<QToolButton*>(colorName), Qt::LeftButton);
  auto* picker = settings->findChild<ColorPickerPopup*>(QStringLiteral("colorPicker"));
  ASSERT_NE(picker, nullptr);
  QTest::mouseClick(picker->findChild<QToolButton*>(QStringLiteral("paletteTile_3_1")), Qt::LeftButton);
  picker->close();
  testing::clickNamed(*settings, "indicatorSettingsOk");
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->settingsDialog() == nullptr; }, 20000));
  EXPECT_EQ(handler.getIndicatorById(id)->findInput("length")->intValue(), 30);

  // A live kline moves the legend's values.
  auto* values = view->findChild<QLabel*>(QStringLiteral("legendValues_%1").arg(id));
  const QString before = values->text();
  const FakeKline next{start.add(minutes(120)), 64100.0, 66250.5, 64010.25, 66222.75, 12.5};
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const auto& s : exchange.subscriptions()) {
      if (s.topic == "btcusdt@kline_1m") return true;
    }
    return false;
  }, 20000));
  exchange.pushKline("BTCUSDT", minutes(1), next, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return values->text() != before; }, 20000)) << toStd(values->text());

  // Klines carry no quote: SELL and BUY both show the close, and no spread is made up. BUY asks
  // the workspace, whose guard stops an account that may not trade.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto* sell = view->findChild<QLabel*>(QStringLiteral("chartSellButtonPrice"));
    return sell != nullptr && sell->text() == QStringLiteral("66222.75");
  }, 20000));
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("chartBuyButtonPrice"))->text(), QStringLiteral("66222.75"));
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("chartSpread"))->text(), QStringLiteral("—"));
  testing::clickNamed(*view, "chartBuyButton");
  QWidget* guard = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    guard = run.window().window().findChild<QWidget*>(QStringLiteral("readOnlyGuardLayer"));
    return guard != nullptr && guard->isVisible();
  }, 20000));
  testing::clickNamed(*guard, "guardClose");

  // The snapshot through the file dialog, twice the view's size.
  testing::clickNamed(*view, "exportSnapshotButton");
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto* dialog = view->exportDialog();
    return dialog != nullptr && dialog->controller().state().previewBytes.has_value();
  }, 20000));
  testing::clickNamed(*view->exportDialog(), "chartExportSave");
  ASSERT_EQ(files->asked, std::vector<std::string>{"zedevid_BTCUSDT_MINUTE.png"});
  const QImage saved(qs(files->path));
  EXPECT_EQ(saved.size(), view->size() * 2);

  // A strategy declaring Bollinger (501) and RSI (502), with a rule reading the RSI by its id, is
  // attached to the market: the chart's Bollinger takes id 501 and the prompt adds the RSI.
  auto& container = run.window().container();
  StrategyByMarket::Fields fields;
  fields.id = uuidV4();
  fields.userId = userId;
  fields.name = "Bands and RSI";
  fields.recommendedMarkets = {"BTCUSDT"};
  fields.broker = SupportedBroker::binance;
  fields.indicatorSettings = {
      IndicatorSettings::createDefault(501, IndicatorName::bollingerBands,
                                       IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::bollingerBands)),
      IndicatorSettings::createDefault(
          502, IndicatorName::relativeStrengthIndex,
          IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::relativeStrengthIndex))};
  // One rule reads the RSI by its id, another compares the bands with the close: the store keeps
  // the indicators the rules read (and what those need besides).
  AtomicConditionsString::Fields divergence;
  divergence.name = "RsiIsBullishDivergence";
  divergence.params = ConditionParams{{"indicatorId", "502"}};
  AtomicConditionsString::Fields bands;
  bands.name = "CompareValuesCondition";
  bands.params = ConditionParams{{"source1", R"({"type":"indicator","indicatorId":501,"indicatorName":"bollingerBands"})"},
                                 {"source2", R"({"type":"candle","property":"close"})"}};
  const auto reasonOf = [](const std::string& text, AtomicConditionsString::Fields atomic) {
    CompositeConditionString::Fields composite;
    composite.id = uuidV4();
    composite.name = text;
    composite.children = {{"0", AtomicConditionsString(std::move(atomic))}};
    ReasonString::Fields reason;
    reason.id = uuidV4();
    reason.reason = text;
    return std::make_pair(ReasonString(reason), std::vector<CompositeConditionString>{CompositeConditionString(composite)});
  };
  for (auto [reason, composites] : {reasonOf("RSI divergence", divergence), reasonOf("Above the bands", bands)}) {
    fields.strategyReasonStringAndCompositeList.set(reason, composites);
  }
  const StrategyByMarket strategy(fields);
  std::optional<bool> created;
  container.read(strategyByMarketRepositoryProvider)->createStrategyByMarket(strategy, [&](Outcome<StrategyByMarket> made) {
    created = static_cast<bool>(made);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, 20000));
  ASSERT_TRUE(*created);
  container.notifier(activeStrategyIdProvider("BTCUSDT")).setState(fields.id);

  MissingIndicatorsDialog* prompt = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    prompt = view->findChild<MissingIndicatorsDialog*>(QStringLiteral("missingIndicatorsDialog"));
    return prompt != nullptr && prompt->isVisible();
  }, 20000));
  // The chart runs the attached strategy on its own indicators: the strategy's come first, each with the
  // strategy's inputs (the bands' default 20 over the 30 tuned on the chart) and the chart's visibility,
  // then whatever else the chart showed.
  const auto ids = [&] {
    std::vector<std::int64_t> out;
    for (const auto& s : view->controller().indicatorList()) out.push_back(s.id);
    return out;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto now = ids();
    return std::count(now.begin(), now.end(), 501) == 1 && std::count(now.begin(), now.end(), 502) == 1;
  }, 20000));
  EXPECT_EQ(handler.getIndicatorById(501)->name(), IndicatorName::bollingerBands);
  EXPECT_EQ(handler.getIndicatorById(501)->findInput("length")->intValue(), 20);
  // The workspace's own list still lacks the RSI, so the trader is asked about it.
  const QString message = prompt->findChild<QLabel*>(QStringLiteral("missingIndicatorsMessage"))->text();
  EXPECT_TRUE(message.startsWith(QStringLiteral("This strategy relies on indicators that are missing from the chart "
                                                "(relativeStrengthIndex")))
      << toStd(message);
  QPointer<MissingIndicatorsDialog> firstPrompt(prompt);
  testing::clickNamed(*prompt, "missingIndicatorsAdd");
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::shownChild(*view, "legendRow_502") != nullptr; }, 20000));
  EXPECT_NE(testing::shownChild(*view, "legendRow_501"), nullptr);
  ASSERT_NE(handler.getIndicatorById(502), nullptr);
  // Added once, never twice.
  const auto after = ids();
  EXPECT_EQ(std::count(after.begin(), after.end(), 502), 1) << after.size();
  EXPECT_EQ(handler.indicatorCount(), after.size());
  // The RSI is an oscillator: a panel of its own beside the price panel, where its legend row stands
  // (not in the price panel's list, which ends above the RSI's panel).
  EXPECT_GE(view->controller().chart()->panels().size(), 2u);
  QWidget* rsiRow = testing::shownChild(*view, "legendRow_502");
  QWidget* priceLegend = testing::shownChild(*view, "chartLegend");
  ASSERT_NE(priceLegend, nullptr);
  EXPECT_FALSE(priceLegend->isAncestorOf(rsiRow));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto& chart = view->controller().chart();
    const chart::Panel* rsiPanel = chart ? chart->panel("panel_502") : nullptr;
    if (rsiPanel == nullptr || rsiRow->parentWidget() == nullptr) return false;
    const QRect row(rsiRow->parentWidget()->mapTo(view, rsiRow->geometry().topLeft()), rsiRow->size());
    const QPoint origin = rsiRow->parentWidget()->mapTo(view, QPoint(0, 0));
    const QRect panel(origin + QPoint(static_cast<int>(rsiPanel->area.left), static_cast<int>(rsiPanel->area.top)),
                      QSize(static_cast<int>(rsiPanel->area.width), static_cast<int>(rsiPanel->area.height)));
    const int priceBottom = origin.y() + static_cast<int>(chart->panels().front().area.bottom());
    return panel.contains(row) && priceLegend->mapTo(view, QPoint(0, priceLegend->height())).y() <= priceBottom + 1;
  }, 20000)) << "the RSI's legend row is not on its panel, or the price legend runs over it";
  // Pictures of the chart with eight indicators, four on the price panel and four below it; the
  // chart's own list is put back afterwards.
  if (std::getenv("ZEDEVID_SCREENSHOT_DIR") != nullptr) {
    const auto kept = view->controller().indicatorList();
    std::vector<IndicatorSettings> eight;
    std::int64_t next = 601;
    for (const IndicatorName kind : {IndicatorName::bollingerBands, IndicatorName::ichimoku, IndicatorName::superTrend,
                                     IndicatorName::exponentialMovingAverage, IndicatorName::relativeStrengthIndex,
                                     IndicatorName::macd, IndicatorName::atr, IndicatorName::volumeOscillator}) {
      eight.push_back(IndicatorSettings::createDefault(next++, kind, IndicatorSettings::getIndicatorSettingsByIndicatorName(kind)));
    }
    view->controller().updateIndicators(eight);
    testing::languagePictures(run, "chart-eight-indicators");
    view->controller().updateIndicators(kept);
  }

  // The snapshot's footer names the market's strategy now.
  testing::clickNamed(*view, "exportSnapshotButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->exportDialog() != nullptr && view->exportDialog()->isVisible(); }, 20000));
  EXPECT_EQ(view->exportDialog()->strategyName(), std::optional<std::string>("Bands and RSI"));
  testing::clickNamed(*view->exportDialog(), "chartExportCancel");

  // The drawing tool is the workspace's: chosen on the strip, kept there, pressed again, cleared.
  const auto workspaceTool = [&] {
    const auto& state = container.read(activeBrokerWorkspaceProvider);
    return state ? state->activeDrawingTool : std::nullopt;
  };
  testing::clickNamed(*view->drawingStrip(), "drawingToolTrendLine");
  EXPECT_EQ(workspaceTool(), std::optional<std::string>("trendLine"));
  testing::clickNamed(*view->drawingStrip(), "drawingToolTrendLine");
  EXPECT_EQ(workspaceTool(), std::nullopt);

  // Another strategy whose rule reads an indicator it does not declare: the trader creates a new
  // strategy instead. The store holds it, the market runs it, the builder opens and the chart starts empty.
  StrategyByMarket::Fields other = fields;
  other.id = uuidV4();
  other.name = "Orphaned rule";
  other.indicatorSettings = {};
  other.strategyReasonStringAndCompositeList = decltype(other.strategyReasonStringAndCompositeList){};
  AtomicConditionsString::Fields orphan;
  orphan.name = "CompareValuesCondition";
  orphan.params = ConditionParams{{"source1", R"({"type":"indicator","indicatorId":599})"},
                                  {"source2", R"({"type":"candle","property":"close"})"}};
  auto [orphanReason, orphanComposites] = reasonOf("Gone indicator", orphan);
  other.strategyReasonStringAndCompositeList.set(orphanReason, orphanComposites);
  created.reset();
  container.read(strategyByMarketRepositoryProvider)->createStrategyByMarket(StrategyByMarket(other), [&](Outcome<StrategyByMarket> made) {
    created = static_cast<bool>(made);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, 20000));
  ASSERT_TRUE(*created);
  ASSERT_TRUE(QTest::qWaitFor([&] { return firstPrompt.isNull(); }, 20000)) << "the first prompt is gone";
  container.notifier(activeStrategyIdProvider("BTCUSDT")).setState(other.id);
  MissingIndicatorsDialog* second = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    second = view->findChild<MissingIndicatorsDialog*>(QStringLiteral("missingIndicatorsDialog"));
    return second != nullptr && second->isVisible();
  }, 20000));
  ASSERT_NE(testing::shownChild(*second, "missingIndicatorsCreate"), nullptr) << "always offered";
  testing::clickNamed(*second, "missingIndicatorsCreate");
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->lastMessage() == QStringLiteral("New strategy created successfully!"); }, 20000))
      << toStd(view->lastMessage());
  const auto attached = container.read(activeStrategyIdProvider("BTCUSDT"));
  ASSERT_TRUE(attached.has_value());
  EXPECT_NE(*attached, other.id);
  EXPECT_NE(*attached, fields.id);
  EXPECT_TRUE(testing::rowsBecome(db, "select count(*) from public.strategies where id::text = $1 and author_id = $2",
                                  {*attached, userId}, {{"1"}}));
  const auto& workspace = container.read(activeBrokerWorkspaceProvider);
  ASSERT_TRUE(workspace.has_value());
  EXPECT_TRUE(workspace->isStrategyBuilderVisible);
  EXPECT_TRUE(workspace->isStrategyReportVisible);
  EXPECT_FALSE(workspace->isCreatingStrategy);
  EXPECT_TRUE(workspace->activeIndicators.empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return handler.indicatorCount() == 0; }, 20000)) << handler.indicatorCount();
}

}  // namespace
}  // namespace zedevid
