// The strategy editor against the development backend: a trader creates a strategy in the hub,
// lands in the editor, turns edit mode on, adds a buy reason (stored switched off with its three
// default composites), renames it, edits one of its composites in the builder, switches it on, and
// does the same with a close reason (two defaults: no flat position). In a later run the
// Properties tab finds BTCUSDT in a search of Binance's markets (the fake exchange) and makes it the
// primary market, then adds a deal ticket of 0.001 BTC and gives it a fixed 200 USDT stop and a
// 2.0 risk-reward take profit, each written at once; the name and the initial capital typed
// together make one write, and a refused capital writes nothing. The rows are checked after each
// action, and a later program run shows both reasons, the values and the ticket again. The
// editor's tour button walks the strategy tour over the editor to its end.

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QRegularExpression>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/core/preferences/preferences.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/guided_tour/presentation/guided_tour_overlay.h"
#include "app/features/market_data/presentation/symbol_search_dialog.h"
#include "app/features/settings/presentation/settings_tab.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "app/features/strategy_editor/presentation/strategy_properties_tab.h"
#include "domain/conditions/reason.h"
#include "domain/engine/trade_controller.h"
#include "domain/models/strategy/strategy_enums.h"
#include "program_run.h"
#include "support/fakes/fake_exchange.h"

namespace zedevid {
namespace strategy_editor_journey_test {

using testing::DevBackend;
using testing::FakeExchange;
using testing::ProgramRun;
using testing::TempFolder;

StrategyForgeScreen* shownForge(ProgramRun& run) {
  StrategyForgeScreen* forge = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        forge = dynamic_cast<StrategyForgeScreen*>(run.window().router().currentPage());
        return forge != nullptr && forge->engine() != nullptr;
      },
      20000);
  return shown ? forge : nullptr;
}

// Runs `drive` on the modal dialog named `name` once it is open: the click that opens it waits in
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

void clickIn(QWidget& root, const char* name) {
  auto* button = root.findChild<QPushButton*>(QString::fromLatin1(name));
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// The first composite row of a reason's card.
QPushButton* firstComposite(QFrame& card) {
  for (auto* tile : card.findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^compositeCard_\\d+_0$")))) {
    if (tile->isVisible()) return tile;
  }
  return nullptr;
}

// Adds "AND Random" to the composite behind `tile` in the builder dialog and applies it.
::testing::AssertionResult extendComposite(QPushButton* tile) {
  if (tile == nullptr) return ::testing::AssertionFailure() << "no composite row";
  bool driven = false;
  whenDialogOpens(
      [](QWidget& dialog) {
        clickIn(dialog, "logicTokenAnd");
        clickIn(dialog, "logicTokenRandom");
        clickIn(dialog, "compositeDialogApply");
      },
      driven, QStringLiteral("compositeConditionDialog"));
  QTest::mouseClick(tile, Qt::LeftButton);
  return driven ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "the builder did not open";
}

// The open deal ticket dialog, its fields filled by `fill`, saved.
void saveTicket(const QWidget& root, const std::function<void(QDialog&)>& fill) {
  auto* dialog = testing::shownChild<QDialog>(root, "dealTicketDialog");
  ASSERT_NE(dialog, nullptr);
  fill(*dialog);
  clickIn(*dialog, "ticketSave");
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::visibleChild<QDialog>(root, "dealTicketDialog") == nullptr; }, 20000))
      << "the dialog refused its fields";
}

void setTicketText(QDialog& dialog, const char* name, const char* text) {
  auto* edit = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
  ASSERT_NE(edit, nullptr) << name;
  edit->selectAll();
  QTest::keyClicks(edit, QString::fromLatin1(text));
}

void chooseIn(QDialog& dialog, const char* name, int value) {
  auto* box = dialog.findChild<QComboBox*>(QString::fromLatin1(name));
  ASSERT_NE(box, nullptr) << name;
  const int at = box->findData(value);
  ASSERT_GE(at, 0) << name;
  box->setCurrentIndex(at);
}

TEST(StrategyEditorJourney, AddsARenamesItAndSetsAPropertyFromTheHub) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("editor-author", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-strategy-editor");
  auto preferences = std::make_shared<Preferences>(folder.path() / "p.json");
  std::string strategyId, reasonId, closeId, ticketId;
  const std::string reasons =
      "select reason, category, is_enable::text from public.strategy_reasons r join public.strategies s on s.id = r.strategy_id"
      " where s.author_id = $1 order by r.category";
  const std::string capital =
      "select coalesce((properties->>'initial_capital')::float8::text, '') from public.strategies where author_id = $1";
  // The composites of one reason that the builder extended with a Random block.
  const std::string extended =
      "select count(*)::text from public.composite_conditions where reason_id = $1 and children::text like '%RandomCondition%'";
  const std::string ticket =
      "select coalesce(t->>'contract_size', ''), coalesce(t->>'stop_loss_type', ''), coalesce(t->>'fixed_stop_loss_pips', ''),"
      " coalesce(t->>'take_profit_type', ''), coalesce(t->>'risk_reward_ratio', '')"
      " from public.strategies s, jsonb_array_elements(s.properties->'deal_tickets') t"
      " where s.author_id = $1 and t->>'id' = $2";
  const std::string markets = "select recommended_markets::text, coalesce(epic, '') from public.strategies where id = $1";
  FakeExchange exchange;
  exchange.generateSeries("BTCUSDT", std::chrono::minutes(1), DateTime::utc(2024, 5, 1), 30, 64000);
  // Once the strategy trades BTCUSDT its editor's candles come from the fake exchange as well.
  auto onTheFakeExchange = [&](Program::Options& options) {
    options.marketData.streams.binance = exchange.webSocketUrl();
    options.marketData.streams.bybit = exchange.webSocketUrl();
    options.marketData.history.exchangeAndFinance.exchangeMirrors = {exchange.url()};
    options.marketData.history.bybit.rest = exchange.url();
  };
  const std::string nameAndCapital =
      "select name, coalesce((properties->>'initial_capital')::float8::text, '') from public.strategies where author_id = $1";
  auto readyForge = [](ProgramRun& run, const std::string& id) -> StrategyForgeScreen* {
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const std::string at = run.window().router().location();
          return !at.empty() && at != "/" && at != "/login";
        },
        20000));
    run.window().router().go("/strategy-builder?strategyId=" + id);
    return shownForge(run);
  };
  {
    ProgramRun run(*loaded, preferences);
    run.signIn(user["user"]["email"].get<std::string>());
    ASSERT_TRUE(testing::reaches(run, "/dashboard"));
    run.window().router().go("/strategy-hub");
    StrategyHubScreen* hub = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (hub = testing::screenIn<StrategyHubScreen>(run.window().router().currentPage())) != nullptr; }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->findChild<QLabel*>(QStringLiteral("hubEmpty"))->isVisible(); }, 20000));
    testing::clickNamed(*hub, "createStrategy");
    ASSERT_TRUE(testing::rowsBecome(db, "select name from public.strategies where author_id = $1", {userId},
                                    {{"New Strategy"}}));
    strategyId = db.rows("select id from public.strategies where author_id = $1", {userId}).front().front();
    ASSERT_TRUE(testing::reaches(run, "/strategy-builder?strategyId=" + strategyId));
    StrategyForgeScreen* forge = shownForge(run);
    ASSERT_NE(forge, nullptr);
    // The lock check answers: the strategy runs nowhere, so edit mode can be turned on.
    auto* editMode = testing::shownChild<QPushButton>(*forge, "editModeChip");
    ASSERT_NE(editMode, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editMode->isEnabled(); }, 20000));
    testing::clickNamed(*forge, "editModeChip");
    testing::clickNamed(*forge, "addReason.buy");
    EXPECT_TRUE(testing::rowsBecome(db, reasons, {userId}, {{"New Reason", "buy", "false"}}));
    EXPECT_TRUE(testing::rowsBecome(
        db,
        "select c.name from public.composite_conditions c join public.strategy_reasons r on r.id = c.reason_id"
        " join public.strategies s on s.id = r.strategy_id where s.author_id = $1 order by c.name",
        {userId}, {{"CandleFullTimePassed"}, {"CurrentDealDirectionIsNone"}, {"IsInSelectedTime"}}));
    reasonId = db.rows("select r.id from public.strategy_reasons r join public.strategies s on s.id = r.strategy_id"
                       " where s.author_id = $1",
                       {userId})
                   .front()
                   .front();
    auto* card = testing::shownChild<QFrame>(*forge, ("reasonCard." + reasonId).c_str());
    ASSERT_NE(card, nullptr);
    auto* name = card->findChild<QLineEdit*>(QStringLiteral("reasonName"));
    ASSERT_NE(name, nullptr);
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Breakout"));
    EXPECT_TRUE(testing::rowsBecome(db, reasons, {userId}, {{"Breakout", "buy", "false"}}));
    // One of the default composites, extended in the builder and stored as applied.
    ASSERT_TRUE(extendComposite(firstComposite(*card)));
    EXPECT_TRUE(testing::rowsBecome(db, extended, {reasonId}, {{"1"}}));
    auto* enable = card->findChild<QCheckBox*>(QStringLiteral("reasonEnable"));
    ASSERT_NE(enable, nullptr);
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(4, enable->height() / 2));
    EXPECT_TRUE(testing::rowsBecome(db, reasons, {userId}, {{"Breakout", "buy", "true"}}));

    // A close reason likewise: stored off with its defaults (no flat position), a composite extended, switched on.
    testing::clickNamed(*forge, "addReason.close");
    EXPECT_TRUE(testing::rowsBecome(db, reasons, {userId},
                                    {{"Breakout", "buy", "true"}, {"New Reason", "close", "false"}}));
    closeId = db.rows("select r.id from public.strategy_reasons r join public.strategies s on s.id = r.strategy_id"
                      " where s.author_id = $1 and r.category = 'close'",
                      {userId})
                  .front()
                  .front();
    // A full candle and the selected time, no flat position: a close reason that asked for one
    // could never close.
    EXPECT_TRUE(testing::rowsBecome(db, "select count(*)::text from public.composite_conditions where reason_id = $1",
                                    {closeId}, {{"2"}}));
    EXPECT_TRUE(testing::rowsBecome(db,
                                    "select count(*)::text from public.composite_conditions where reason_id = $1"
                                    " and name = 'CurrentDealDirectionIsNone'",
                                    {closeId}, {{"0"}}));
    auto* closeCard = testing::shownChild<QFrame>(*forge, ("reasonCard." + closeId).c_str());
    ASSERT_NE(closeCard, nullptr);
    ASSERT_TRUE(extendComposite(firstComposite(*closeCard)));
    EXPECT_TRUE(testing::rowsBecome(db, extended, {closeId}, {{"1"}}));
    auto* closeEnable = closeCard->findChild<QCheckBox*>(QStringLiteral("reasonEnable"));
    ASSERT_NE(closeEnable, nullptr);
    QTest::mouseClick(closeEnable, Qt::LeftButton, {}, QPoint(4, closeEnable->height() / 2));
    EXPECT_TRUE(testing::rowsBecome(db, reasons, {userId},
                                    {{"Breakout", "buy", "true"}, {"New Reason", "close", "true"}}));
    // The buy reason's extension is still the only one it has.
    EXPECT_EQ(db.rows(extended, {reasonId}), (std::vector<testing::PgRow>{{"1"}}));

    // The editor's tour button: the tour's card over the editor from the timeframe step to the
    // backtest button, each step lighting its target once the editor has switched its tab;
    // finishing marks the tour as seen.
    auto* tour = run.window().window().findChild<GuidedTourOverlay*>(QStringLiteral("guidedTourOverlay"));
    ASSERT_NE(tour, nullptr);
    EXPECT_FALSE(tour->isVisible());
    testing::clickNamed(*forge, "strategyCreationTour");
    const auto tourSteps = strategyCreationTourSteps();
    for (std::size_t i = 2; i < tourSteps.size(); ++i) {
      const QString counter = QStringLiteral("Step %1 of 11").arg(i + 1);
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return tour->isVisible() && tour->card()->findChild<QLabel*>(QStringLiteral("tourCounter"))->text() == counter; },
          20000))
          << i;
      const SpotlightInsets& in = tourSteps[i].spotlightInsets;
      auto lit = [&]() -> std::optional<QRectF> {
        QWidget* target = findTourTarget(tour->parentWidget(), tourSteps[i].targetId);
        if (target == nullptr) return std::nullopt;
        const QRectF bounds(QPointF(target->mapTo(tour->parentWidget(), QPoint(0, 0))), QSizeF(target->size()));
        return bounds.adjusted(-in.left, -in.top, in.right, in.bottom);
      };
      // The copilot's toggle is not on this editor: that step dims everything and centres the card.
      EXPECT_TRUE(QTest::qWaitFor([&] { return tour->spotlight() == lit(); }, 20000)) << tourSteps[i].targetId;
      EXPECT_EQ(lit().has_value(), tourSteps[i].targetId != "forge_btn_copilot") << tourSteps[i].targetId;
      if (tourSteps[i].forgeTabIndex) {
        EXPECT_EQ(forge->selectedTab(), *tourSteps[i].forgeTabIndex) << i;
      }
      if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR"); dir != nullptr && *dir != '\0') {
        EXPECT_TRUE(QTest::qWaitFor([&] { return tour->fade() == 1; }, 20000));
        run.window().window().grab().save(QString::fromUtf8(dir) + QStringLiteral("/editor-tour-%1.png").arg(i));
      }
      QTest::mouseClick(tour->card()->findChild<QPushButton*>(QStringLiteral("tourNext")), Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tour->isVisible(); }, 20000));
    EXPECT_EQ(preferences->store().getBool(kSeenStrategyTourKey), std::optional<bool>(true));
  }
  {
    ProgramRun run(*loaded, preferences, onTheFakeExchange);
    StrategyForgeScreen* forge = readyForge(run, strategyId);
    ASSERT_NE(forge, nullptr);
    testing::clickNamed(*forge, "tabProperties");
    // BTCUSDT by a search of Binance's markets: added after the strategy's starting market, which
    // is then removed, so BTCUSDT becomes the primary market.
    const std::vector<testing::PgRow> startMarkets = db.rows(markets, {strategyId});
    ASSERT_EQ(startMarkets.size(), 1u);
    auto* broker = testing::shownChild<QComboBox>(*forge, "markets.broker");
    ASSERT_NE(broker, nullptr);
    const int binance = broker->findData(static_cast<int>(SupportedBroker::binance));
    ASSERT_GE(binance, 0);
    broker->setCurrentIndex(binance);
    Q_EMIT broker->activated(binance);
    auto* search = testing::shownChild<QLineEdit>(*forge, "markets.search");
    ASSERT_NE(search, nullptr);
    QTest::keyClick(search, Qt::Key_Return);
    SymbolSearchDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          dialog = run.window().window().findChild<SymbolSearchDialog*>(QStringLiteral("symbolSearchDialog"));
          return dialog != nullptr && dialog->isVisible();
        },
        20000));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("symbolSearchInput")), QStringLiteral("BTC"));
    int row = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto& state = dialog->renderedState();
          for (std::size_t i = 0; !state.isLoading && i < state.displayedItems.size(); ++i) {
            if (state.displayedItems[i].symbol == "BTCUSDT") row = static_cast<int>(i);
          }
          return row >= 0;
        },
        20000));
    auto* tile = testing::shownChild(*dialog, ("symbolRow_" + std::to_string(row)).c_str());
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton);
    const std::string starting = startMarkets[0][0];
    const std::string both = "[\"" + starting + "\", \"BTCUSDT\"]";
    if (starting == "[]") {
      EXPECT_TRUE(testing::rowsBecome(db, markets, {strategyId}, {{"[\"BTCUSDT\"]", "BTCUSDT"}}));
    } else {
      ASSERT_TRUE(testing::rowsBecome(db, markets, {strategyId}, {{both, startMarkets[0][1]}}));
      auto* message = testing::shownChild<QLabel>(*forge, "forgeMessage");
      ASSERT_NE(message, nullptr);
      EXPECT_TRUE(toStd(message->text()).find("\" added to recommended markets") != std::string::npos)
          << toStd(message->text());
      auto* first = testing::shownChild(*forge, ("markets.chip." + startMarkets[0][1]).c_str());
      ASSERT_NE(first, nullptr);
      auto* remove = first->findChild<QPushButton*>(qs("markets.chip." + startMarkets[0][1] + ".remove"));
      ASSERT_NE(remove, nullptr);
      QTest::mouseClick(remove, Qt::LeftButton);
      EXPECT_TRUE(testing::rowsBecome(db, markets, {strategyId}, {{"[\"BTCUSDT\"]", "BTCUSDT"}}));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return forge->propertiesTab()->model().epic() == "BTCUSDT"; }, 20000));
    // A ticket of 0.001 BTC beside the strategy's starting one: the market's own minimum, not a
    // generic 0.01.
    const std::string sizes = "select t->>'contract_size' from public.strategies s,"
                              " jsonb_array_elements(s.properties->'deal_tickets') t where s.author_id = $1";
    const std::vector<testing::PgRow> before = db.rows(sizes, {userId});
    std::vector<testing::PgRow> after = before;
    after.push_back({"0.001"});
    testing::clickNamed(*forge, "addDealTicket");
    saveTicket(*forge, [](QDialog& dialog) { setTicketText(dialog, "ticket.size", "0.001"); });
    ASSERT_TRUE(testing::rowsBecome(db, sizes, {userId}, after));
    ticketId =
        db.rows("select t->>'id' from public.strategies s, jsonb_array_elements(s.properties->'deal_tickets') t"
                " where s.author_id = $1 and t->>'contract_size' = '0.001'",
                {userId})
            .front()
            .front();
    auto* ticketCard = testing::shownChild<QFrame>(*forge, ("dealTicketCard." + ticketId).c_str());
    ASSERT_NE(ticketCard, nullptr);
    // A fixed stop of 200 USDT: on a crypto spot market a price distance is stored as pips one to one.
    testing::clickNamed(*ticketCard, "editDealTicket");
    saveTicket(*forge, [](QDialog& dialog) {
      chooseIn(dialog, "ticket.stopLossType", static_cast<int>(StopLossType::fixedPips));
      setTicketText(dialog, "ticket.fixedStopLoss", "200");
    });
    EXPECT_TRUE(testing::rowsBecome(db, ticket, {userId, ticketId}, {{"0.001", "fixedPips", "200.0", "atrBands", "1.5"}}));
    // Then a risk-reward take profit of 2.0.
    ticketCard = testing::shownChild<QFrame>(*forge, ("dealTicketCard." + ticketId).c_str());
    ASSERT_NE(ticketCard, nullptr);
    testing::clickNamed(*ticketCard, "editDealTicket");
    saveTicket(*forge, [](QDialog& dialog) {
      chooseIn(dialog, "ticket.takeProfitType", static_cast<int>(TakeProfitType::riskReward));
      setTicketText(dialog, "ticket.riskReward", "2.0");
    });
    EXPECT_TRUE(testing::rowsBecome(db, ticket, {userId, ticketId}, {{"0.001", "fixedPips", "200.0", "riskReward", "2.0"}}));
    // The starting ticket is left as it was.
    EXPECT_EQ(db.rows(sizes, {userId}), after);

    // The name and the capital typed one after the other: the form's one timer writes them together
    // once the keys stop (the 400 ms themselves are the widget tests' fake clock: this program runs
    // on the real one). Every state the row passes through is kept: a write per field would show
    // the new name beside the old capital.
    std::vector<testing::PgRow> seen;
    const auto sample = [&] {
      const auto rows = db.rows(nameAndCapital, {userId});
      if (!rows.empty() && (seen.empty() || seen.back() != rows.front())) seen.push_back(rows.front());
    };
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, sample);
    poll->start();
    testing::typeInto(*forge, "field.name", "Journey Breakout");
    testing::typeInto(*forge, "field.initial_capital", "25000");
    EXPECT_TRUE(testing::rowsBecome(db, nameAndCapital, {userId}, {{"Journey Breakout", "25000"}}));
    // The wait above may see the final row before the poll's next turn does.
    sample();
    poll->stop();
    delete poll;
    // The wait can see the last state before the poll's next tick does: it is the last one kept.
    const testing::PgRow last{"Journey Breakout", "25000"};
    if (seen.empty() || seen.back() != last) seen.push_back(last);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.size(), 2u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen.front()[0], "New Strategy");

    testing::typeInto(*forge, "field.initial_capital", "abc");
    auto* error = testing::shownChild<QLabel>(*forge, "fieldError.initial_capital");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(toStd(error->text()), "Enter a number");
    // While a field error shows the form writes nothing (the timing is the widget tests' fake clock).
    EXPECT_TRUE(forge->propertiesTab()->model().hasErrors());
    EXPECT_EQ(db.rows(capital, {userId}), (std::vector<testing::PgRow>{{"25000"}}));
  }
  EXPECT_EQ(db.rows(capital, {userId}), (std::vector<testing::PgRow>{{"25000"}}));
  {
    // A new run reads both reasons, the values and the ticket back into its editor.
    ProgramRun run(*loaded, preferences, onTheFakeExchange);
    StrategyForgeScreen* forge = readyForge(run, strategyId);
    ASSERT_NE(forge, nullptr);
    auto* card = testing::shownChild<QFrame>(*forge, ("reasonCard." + reasonId).c_str());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(toStd(card->findChild<QLabel*>(QStringLiteral("reasonNameText"))->text()), "Breakout");
    EXPECT_TRUE(card->findChild<QCheckBox*>(QStringLiteral("reasonEnable"))->isChecked());
    auto* closeCard = testing::shownChild<QFrame>(*forge, ("reasonCard." + closeId).c_str());
    ASSERT_NE(closeCard, nullptr);
    EXPECT_EQ(toStd(closeCard->findChild<QLabel*>(QStringLiteral("reasonNameText"))->text()), "New Reason");
    EXPECT_TRUE(closeCard->findChild<QCheckBox*>(QStringLiteral("reasonEnable"))->isChecked());
    testing::clickNamed(*forge, "tabProperties");
    auto* field = testing::shownChild<QLineEdit>(*forge, "field.initial_capital");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(toStd(field->text()), "25000.0");
    auto* nameField = testing::shownChild<QLineEdit>(*forge, "field.name");
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(toStd(nameField->text()), "Journey Breakout");
    auto* ticketCard = testing::shownChild<QFrame>(*forge, ("dealTicketCard." + ticketId).c_str());
    ASSERT_NE(ticketCard, nullptr);
    auto* summary = ticketCard->findChild<QLabel*>(QStringLiteral("dealTicketSummary"));
    ASSERT_NE(summary, nullptr);
    const std::string text = toStd(summary->text());
    EXPECT_NE(text.find("0.001"), std::string::npos) << text;
    EXPECT_NE(testing::shownChild(*forge, "markets.chip.BTCUSDT"), nullptr);

    // "Open in Chart" leads to the workspace, whose Strategy View shows the strategy read-only: both
    // reasons, no tabs, and a paused strategy. A resume asks first; with no runner the store
    // refuses and the banner stays paused.
    testing::clickNamed(*forge, "openInChart");
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().router().location().rfind("/broker-workspace/", 0) == 0; }, 20000));
    QWidget* page = run.window().router().currentPage();
    ASSERT_NE(page, nullptr);
    // The toolbar's strategy menu opens the view.
    auto* menu = page->findChild<QMenu*>(QStringLiteral("strategyMenu"));
    ASSERT_NE(menu, nullptr);
    QAction* viewEntry = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->objectName() == QLatin1String("menuStrategyView")) viewEntry = action;
    }
    ASSERT_NE(viewEntry, nullptr);
    viewEntry->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return testing::shownChild(*page, "strategyViewTab") != nullptr; }, 20000));
    auto* view = testing::shownChild(*page, "strategyViewTab");
    ASSERT_NE(view, nullptr);
    EXPECT_NE(testing::shownChild(*view, ("reasonDisplayCard." + reasonId).c_str()), nullptr);
    EXPECT_NE(testing::shownChild(*view, ("reasonDisplayCard." + closeId).c_str()), nullptr);
    EXPECT_EQ(testing::visibleChild<QWidget>(*page, "tabTriggers"), nullptr);
    auto* title = testing::shownChild<QLabel>(*view, "tradingStatusTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(toStd(title->text()), "Trading Paused");
    testing::clickNamed(*view, "tradingSwitch");
    auto* yes = testing::shownChild<QPushButton>(*view, "confirmYes");
    ASSERT_NE(yes, nullptr);
    QTest::mouseClick(yes, Qt::LeftButton);
    auto* message = testing::shownChild<QLabel>(*page, "forgeMessage");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return message->text().startsWith(QStringLiteral("Error controlling strategy: ")); }, 20000))
        << toStd(message->text());
    EXPECT_EQ(toStd(title->text()), "Trading Paused");
    EXPECT_FALSE(testing::shownChild<QCheckBox>(*view, "tradingSwitch")->isChecked());
  }
}

// The settings tile "Strategy Creation Tour": a trader without strategies gets the tour's default
// strategy, stored once and opened in the editor, where the tour starts on the Properties tab;
// Escape skips it and marks it seen. A second tap opens that strategy again instead of a new one.
TEST(StrategyEditorJourney, TheSettingsTileOpensTheTourOnItsDefaultStrategy) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("tour-taker", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-strategy-tour");
  auto preferences = std::make_shared<Preferences>(folder.path() / "p.json");
  ProgramRun run(*loaded, preferences);
  run.signIn(user["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));
  auto* tour = run.window().window().findChild<GuidedTourOverlay*>(QStringLiteral("guidedTourOverlay"));
  ASSERT_NE(tour, nullptr);
  const std::string names = "select id, name from public.strategies where author_id = $1";
  for (int tap = 0; tap < 2; ++tap) {
    SettingsTab* settings = run.settingsTab();
    ASSERT_NE(settings, nullptr);
    testing::clickNamed(*settings, "strategyTourRow");
    ASSERT_TRUE(QTest::qWaitFor([&] { return db.rows(names, {userId}).size() == 1; }, 20000)) << tap;
    const std::vector<testing::PgRow> rows = db.rows(names, {userId});
    EXPECT_EQ(rows.front()[1], "RSI 14 Strategy") << "named in the trader's language";
    ASSERT_TRUE(testing::reaches(run, "/strategy-builder?strategyId=" + rows.front()[0])) << tap;
    StrategyForgeScreen* forge = shownForge(run);
    ASSERT_NE(forge, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return tour->isVisible() &&
                 tour->card()->findChild<QLabel*>(QStringLiteral("tourCounter"))->text() == QStringLiteral("Step 1 of 11");
        },
        20000))
        << tap;
    EXPECT_EQ(forge->selectedTab(), 2);
    auto* properties = testing::shownChild<QPushButton>(*forge, "tabProperties");
    ASSERT_NE(properties, nullptr);
    const QRectF tab(QPointF(properties->mapTo(tour->parentWidget(), QPoint(0, 0))), QSizeF(properties->size()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tour->spotlight() == tab.adjusted(-10, -6, 10, 6); }, 20000));
    QTest::keyClick(tour, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tour->isVisible(); }, 20000));
    EXPECT_EQ(preferences->store().getBool(kSeenStrategyTourKey), std::optional<bool>(true));
  }
  EXPECT_EQ(db.rows(names, {userId}).size(), 1u) << "the second tap opened the same strategy";
}

}  // namespace strategy_editor_journey_test
}  // namespace zedevid
