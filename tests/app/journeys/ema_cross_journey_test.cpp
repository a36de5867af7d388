// An EMA cross from the hub to the chart and back: a trader opens a 15-minute BTCUSDT strategy
// with an EMA 9 and an EMA 21 from the hub, builds "EMA 9 crosses above EMA 21" to buy and "crosses
// below" to close from the picker's ready conditions, renames the strategy from the title, opens
// it in the chart, which loads the exchange's 15-minute candles and puts the trade on the bars the
// two crosses fall on, and comes back with Back to the editor, then to the hub, under the new name,
// which its export carries.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/core/widgets/qt_text.h"
#include "app/features/chart/presentation/chart_view.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategies/application/strategy_backup_service.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "domain/core/crypto.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/indicators/indicator.h"
#include "program_run.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace ema_cross_journey {

using testing::DevBackend;
using testing::FakeExchange;
using testing::FakeKline;
using testing::ProgramRun;
using testing::TempFolder;

constexpr int kBars = 1000;
// The close falls a dollar a bar, rises ten a bar from bar 600 and falls ten a bar from bar 700.
// Worked out apart from the program (EMA seeded with the simple average of its first bars): EMA 9
// crosses above EMA 21 on bar 603 (the gap goes from -0.12 to +2.89) and below on bar 711 (+3.22
// to -1.77). A signal trades with the bar after it.
constexpr int kCrossUp = 603;
constexpr int kCrossDown = 711;

std::vector<FakeKline> turningSeries(DateTime start, Duration bar) {
  std::vector<FakeKline> out;
  double close = 64000.0;
  for (int i = 0; i < kBars; ++i) {
    const double open = close;
    close += i < 600 ? -1.0 : i < 700 ? 10.0 : -10.0;
    out.push_back({start.add(bar * i), open, std::max(open, close) + 2, std::min(open, close) - 2, close, 3.5});
  }
  return out;
}

IndicatorSettings emaOf(std::int64_t id, int length) {
  Json ema = IndicatorSettings::createDefault(id, IndicatorName::exponentialMovingAverage,
                                              IndicatorSettings::getIndicatorSettingsByIndicatorName(IndicatorName::exponentialMovingAverage))
                 .toMap();
  ema["inputIndicators"]["length"]["value"] = length;
  return IndicatorSettings::fromMap(ema);
}

StrategyByMarket twoEmas(const std::string& userId) {
  StrategyByMarket::Fields fields;
  fields.id = uuidV4();
  fields.userId = userId;
  fields.name = "New Strategy";
  fields.recommendedMarkets = {"BTCUSDT"};
  fields.broker = SupportedBroker::binance;
  fields.resolutions = {Resolution::MINUTE_15};
  // Ids of indicators added by hand: kept although no rule reads them yet.
  fields.indicatorSettings = {emaOf(1700000000901, 9), emaOf(1700000000902, 21)};
  // No stop or target: the close reason ends the trade.
  DealTicketSettings::Fields ticket = DealTicketSettings::defaultTicket().fields();
  ticket.stopLossType = StopLossType::none;
  ticket.takeProfitType = TakeProfitType::none;
  StrategyProperties::Fields properties = StrategyProperties::defaults().fields();
  properties.dealTickets = {DealTicketSettings(ticket)};
  fields.properties = StrategyProperties(properties);
  return StrategyByMarket(fields);
}

DateTime seriesStart() { return DateTime::utc(2023, 3, 1); }

// Runs `drive` on the modal dialog named `name` once it is open; the click that opens it waits in
// the dialog's own loop meanwhile.
void whenDialogOpens(std::function<void(QWidget&)> drive, bool& driven, const QString& name) {
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, drive = std::move(drive), &driven, name] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->objectName() != name) return;
    poll->stop();
    poll->deleteLater();
    driven = true;
    drive(*modal);
  });
  poll->start();
}

void click(QWidget& root, const char* name) {
  auto* button = root.findChild<QPushButton*>(QString::fromLatin1(name));
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks the row of `list` whose text ends with `text`; false when there is none.
bool clickRowEndingWith(QWidget& root, const char* listName, const QString& text) {
  auto* list = root.findChild<QListWidget*>(QString::fromLatin1(listName));
  if (list == nullptr) return false;
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    if (!item->text().endsWith(text)) continue;
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    return true;
  }
  return false;
}

// In the composite dialog of the card `card`: the ready condition `ready` of EMA 9, applied.
::testing::AssertionResult buildFromReady(StrategyForgeScreen& forge, const char* card, const QString& ready) {
  bool driven = false, picked = false, found = false;
  whenDialogOpens(
      [&](QWidget& dialog) {
        whenDialogOpens(
            [&](QWidget& picker) {
              found = clickRowEndingWith(picker, "conditionTargets", QStringLiteral("EMA 9")) &&
                      (QCoreApplication::processEvents(), clickRowEndingWith(picker, "conditionCandidates", ready));
              if (!found) {
                click(picker, "conditionSelectionBack");
                click(picker, "conditionSelectionCancel");
              }
            },
            picked, QStringLiteral("conditionSelectionDialog"));
        click(dialog, "logicBuilderAddCondition");
        click(dialog, "compositeDialogApply");
      },
      driven, QStringLiteral("compositeConditionDialog"));
  testing::clickNamed(forge, card);
  if (!driven || !picked) return ::testing::AssertionFailure() << "the builder or the picker did not open";
  if (!found) return ::testing::AssertionFailure() << "no ready condition " << toStd(ready);
  return ::testing::AssertionSuccess();
}

int klineRequestsFor(const FakeExchange& exchange, const std::string& interval) {
  int count = 0;
  for (const auto& request : exchange.server().requestsTo("GET", FakeExchange::kBinanceKlines)) {
    if (request.query("symbol") == std::optional<std::string>("BTCUSDT") && request.query("interval") == std::optional<std::string>(interval)) {
      ++count;
    }
  }
  return count;
}

TEST(EmaCrossJourney, ReadyCrossesRenameOpenInChartAtFifteenMinutesAndBack) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json seeded = loaded->signUp("ema-cross", Json{{"has_seen_walkthrough", true}});
  const std::string userId = seeded["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  FakeExchange exchange;
  exchange.setSeries("BTCUSDT", minutes(15), turningSeries(seriesStart(), minutes(15)));
  exchange.setSeries("BTCUSDT", minutes(1), turningSeries(seriesStart(), minutes(1)));
  TempFolder folder("zedevid-ema-cross");
  auto preferences = std::make_shared<Preferences>(folder.path() / "preferences.json");
  // The hub's export writes here instead of asking where.
  std::vector<std::pair<std::string, std::string>> exported;
  auto files = std::make_shared<StrategyFileDialogs>();
  files->save = [&exported](const std::string& name, const std::string& bytes) {
    exported.emplace_back(name, bytes);
    return true;
  };
  files->open = []() -> std::optional<PickedStrategyFile> { return std::nullopt; };
  ProgramRun run(*loaded, preferences, [&](Program::Options& options) {
    options.strategyFiles = files;
    options.marketData.streams.binance = exchange.webSocketUrl();
    options.marketData.streams.bybit = exchange.webSocketUrl();
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    options.marketData.history.bybit.rest = exchange.url();
  });
  run.signIn(seeded["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard")) << run.window().router().location();
  auto& container = run.window().container();
  const StrategyByMarket strategy = twoEmas(userId);
  std::optional<bool> created;
  container.read(strategyByMarketRepositoryProvider)->createStrategyByMarket(strategy, [&](Outcome<StrategyByMarket> made) {
    created = static_cast<bool>(made);
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return created.has_value(); }, 20000));
  ASSERT_TRUE(*created);
  const std::string id = strategy.id();

  // From the hub's card into the editor.
  run.window().router().go("/strategy-hub");
  StrategyHubScreen* hub = nullptr;
  QPushButton* open = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        hub = testing::screenIn<StrategyHubScreen>(run.window().router().currentPage());
        open = hub != nullptr ? testing::visibleChild<QPushButton>(*hub, "openStrategy") : nullptr;
        return open != nullptr;
      },
      20000));
  QTest::mouseClick(open, Qt::LeftButton);
  const std::string editorAt = "/strategy-builder?strategyId=" + id;
  ASSERT_TRUE(testing::reaches(run, editorAt)) << run.window().router().location();
  StrategyForgeScreen* forge = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        forge = dynamic_cast<StrategyForgeScreen*>(run.window().router().currentPage());
        if (forge == nullptr || forge->engine() == nullptr) return false;
        int emas = 0;
        for (const Indicator* indicator : forge->engine()->indicatorsHandler().view()) {
          emas += indicator->name() == IndicatorName::exponentialMovingAverage ? 1 : 0;
        }
        return emas == 2;
      },
      20000));

  // A buy reason and a close reason, each with one composite built from a ready cross.
  auto* editMode = testing::shownChild<QPushButton>(*forge, "editModeChip");
  ASSERT_NE(editMode, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return editMode->isEnabled(); }, 20000));
  testing::clickNamed(*forge, "editModeChip");
  testing::clickNamed(*forge, "defaultCompositesChip");
  const std::string reasons = "select category from public.strategy_reasons where strategy_id = $1 order by category";
  testing::clickNamed(*forge, "addReason.buy");
  ASSERT_TRUE(testing::rowsBecome(db, reasons, {id}, {{"buy"}}));
  testing::clickNamed(*forge, "addReason.close");
  ASSERT_TRUE(testing::rowsBecome(db, reasons, {id}, {{"buy"}, {"close"}}));
  const std::string composites =
      "select r.category::text, coalesce(c.children->'0'->'params'->>'operator', ''),"
      " coalesce(c.children->'0'->'params'->>'autoLabel', '') from public.composite_conditions c"
      " join public.strategy_reasons r on r.id = c.reason_id where r.strategy_id = $1 order by r.category";
  testing::clickNamed(*forge, "addComposite_0");
  testing::clickNamed(*forge, "addComposite_1");
  ASSERT_TRUE(testing::rowsBecome(db, composites, {id}, {{"buy", "", ""}, {"close", "", ""}}));
  ASSERT_TRUE(buildFromReady(*forge, "compositeCard_0_0", QStringLiteral("Crosses above EMA 21")));
  ASSERT_TRUE(buildFromReady(*forge, "compositeCard_1_0", QStringLiteral("Crosses below EMA 21")));
  EXPECT_TRUE(testing::rowsBecome(db, composites, {id},
                                  {{"buy", "crossover", "EMA 9 \u2197 EMA 21"}, {"close", "crossunder", "EMA 9 \u2198 EMA 21"}}));
  // Switched on, so the chart's run trades them.
  for (const auto& row : db.rows("select id from public.strategy_reasons where strategy_id = $1", {id})) {
    auto* card = testing::shownChild<QFrame>(*forge, ("reasonCard." + row[0]).c_str());
    ASSERT_NE(card, nullptr);
    auto* enable = card->findChild<QCheckBox*>(QStringLiteral("reasonEnable"));
    ASSERT_NE(enable, nullptr);
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(4, enable->height() / 2));
  }
  EXPECT_TRUE(testing::rowsBecome(db, "select bool_and(is_enable)::text from public.strategy_reasons where strategy_id = $1", {id},
                                  {{"true"}}));

  // The rename from the title is the stored name and the editor's.
  testing::clickNamed(*forge, "renameStrategy");
  QDialog* rename = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (rename = forge->findChild<QDialog*>(QStringLiteral("renameStrategyDialog"))) != nullptr; }, 5000));
  auto* field = rename->findChild<QLineEdit*>(QStringLiteral("strategyNameField"));
  ASSERT_NE(field, nullptr);
  field->selectAll();
  QTest::keyClicks(field, QStringLiteral("EMA Cross 15m"));
  click(*rename, "renameCreate");
  EXPECT_TRUE(testing::rowsBecome(db, "select name from public.strategies where id = $1", {id}, {{"EMA Cross 15m"}}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return forge->findChild<QLabel*>(QStringLiteral("forgeTitle"))->text() == QStringLiteral("EMA Cross 15m"); }, 5000));

  // Open in Chart: the strategy's 15 minutes are the chart's, candles and trade alike.
  const int before = klineRequestsFor(exchange, "15m");
  testing::clickNamed(*forge, "openInChart");
  ChartView* view = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QWidget* page = run.window().router().currentPage();
        view = nullptr;
        if (page == nullptr) return false;
        for (auto* candidate : page->findChildren<ChartView*>(QStringLiteral("chartView"))) {
          if (candidate->controller().params().resolution == Resolution::MINUTE_15) view = candidate;
        }
        return view != nullptr && view->isVisible() && view->controller().feed().length() >= kBars;
      },
      20000))
      << run.window().router().location();
  EXPECT_EQ(run.window().router().location().rfind("/broker-workspace/", 0), 0u) << run.window().router().location();
  EXPECT_GT(klineRequestsFor(exchange, "15m"), before);
  ChartController& chart = view->controller();
  EXPECT_EQ(chart.feed()[0].openTime(), seriesStart().add(minutes(15) * (kBars - 1)));
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const TradeController* engine = chart.tradeController();
    return engine != nullptr && !engine->historicalClosedTrades().empty();
  }, 20000));
  const auto& trades = chart.tradeController()->historicalClosedTrades();
  ASSERT_EQ(trades.size(), 1u);
  EXPECT_EQ(trades.front()->direction, DealDirection::BUY);
  EXPECT_EQ(trades.front()->openTime, seriesStart().add(minutes(15) * (kCrossUp + 1)));
  ASSERT_TRUE(trades.front()->closeTime.has_value());
  EXPECT_EQ(*trades.front()->closeTime, seriesStart().add(minutes(15) * (kCrossDown + 1)))
      << trades.front()->closeTime->toIso8601String() << " " << trades.front()->closeReason.value_or("");

  // Back: the editor under its new name, then the hub's card with it.
  ASSERT_TRUE(run.window().router().goBack());
  ASSERT_TRUE(testing::reaches(run, editorAt)) << run.window().router().location();
  forge = dynamic_cast<StrategyForgeScreen*>(run.window().router().currentPage());
  ASSERT_NE(forge, nullptr);
  EXPECT_EQ(toStd(forge->findChild<QLabel*>(QStringLiteral("forgeTitle"))->text()), "EMA Cross 15m");
  ASSERT_TRUE(run.window().router().goBack());
  EXPECT_TRUE(testing::reaches(run, "/strategy-hub")) << run.window().router().location();
  hub = testing::screenIn<StrategyHubScreen>(run.window().router().currentPage());
  ASSERT_NE(hub, nullptr);
  bool named = false;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        named = false;
        for (auto* label : hub->findChildren<QLabel*>()) named = named || (label->isVisible() && label->text() == QStringLiteral("EMA Cross 15m"));
        return named;
      },
      20000));
  // Its export carries the new name too.
  auto* exportButton = testing::visibleChild<QPushButton>(*hub, "exportStrategy");
  ASSERT_NE(exportButton, nullptr);
  QTest::mouseClick(exportButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !exported.empty(); }, 20000));
  EXPECT_EQ(exported.back().first.rfind("strategy_ema_cross_15m_", 0), 0u) << exported.back().first;
  EXPECT_NE(exported.back().second.find("\"EMA Cross 15m\""), std::string::npos);
  EXPECT_EQ(exported.back().second.find("\"New Strategy\""), std::string::npos) << "no old name left in the file";
}

}  // namespace ema_cross_journey
}  // namespace zedevid
