// The Properties tab's sections against the development backend: a trader opens a saved strategy,
// adds RSI from the indicator catalogue through the indicators section, a secondary timeframe and a
// predefined market; each lands in its column at once. A new run shows the indicator again (its
// clock-based id keeps it although no rule reads it yet) and the builder's engine offers it. A
// second journey adds RSI and an EMA set to 50 there, then builds the buy rule "RSI crosses above 30
// AND Close > EMA" through the condition picker and the compare dialog, reads its summary in three
// languages and finds it again in a new run.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <cstdlib>
#include <QTimer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "app/core/l10n/app_locale.h"
#include "app/core/preferences/preferences.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "domain/engine/trade_controller.h"
#include "program_run.h"

namespace zedevid {
namespace strategy_properties_journey_test {

using testing::DevBackend;
using testing::ProgramRun;
using testing::TempFolder;

// Sends the router to the builder and polls for up to 20 seconds, while events keep running, until
// the current page is a forge whose engine exists. The cast gives null as long as another page is
// current, so the pointer is looked up anew on each poll. A timeout returns null even if the page
// came up without its engine, so callers can use engine() after one null check.
StrategyForgeScreen* openForge(ProgramRun& run, const std::string& strategyId) {
  run.window().router().go("/strategy-builder?strategyId=" + strategyId);
  StrategyForgeScreen* forge = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        forge = dynamic_cast<StrategyForgeScreen*>(run.window().router().currentPage());
        return forge != nullptr && forge->engine() != nullptr;
      },
      20000);
  return shown ? forge : nullptr;
}

// Compares by indicator kind, not by id, so one indicator of that kind is enough. The engine must
// exist already, which openForge ensures for the pages it returns.
bool engineHas(const StrategyForgeScreen& forge, IndicatorName name) {
  // engine() hands out a pointer to const, while the handler is reached through a non-const
  // object. The cast serves that access; the loop only reads names.
  auto& handler = const_cast<TradeController*>(forge.engine())->indicatorsHandler();
  for (const Indicator* indicator : handler.view()) {
    if (indicator->name() == name) return true;
  }
  return false;
}

TEST(StrategyPropertiesJourney, AnIndicatorTimeframeAndMarketAddedInPropertiesAreStoredAndReadBack) {
  auto loaded = DevBackend::load();
  // GTEST_SKIP returns from the test body, so without a backend nothing below runs and the test
  // counts as skipped, not failed.
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("properties-author", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-properties");
  auto preferences = std::make_shared<Preferences>(folder.path() / "p.json");
  std::string strategyId;
  {
    // Each run lives in its own block, so the window and everything it holds are gone before the
    // next run starts. What a later run shows therefore comes from the backend or from the
    // Preferences object it is given.
    ProgramRun run(*loaded, preferences);
    run.signIn(user["user"]["email"].get<std::string>());
    ASSERT_TRUE(testing::reaches(run, "/dashboard"));
    run.window().router().go("/strategy-hub");
    StrategyHubScreen* hub = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          QWidget* page = run.window().router().currentPage();
          // The assignment inside the condition keeps the screen that was found, so hub is set
          // whenever the wait succeeds.
          return page != nullptr && (hub = testing::screenIn<StrategyHubScreen>(page)) != nullptr;
        },
        20000));
    testing::clickNamed(*hub, "createStrategy");
    ASSERT_TRUE(testing::rowsBecome(db, "select name from public.strategies where author_id = $1", {userId},
                                    {{"New Strategy"}}));
    // The user was created for this test, so its author id selects just the strategy made above.
    // The wait before this line matters: front() needs a row to be there.
    strategyId = db.rows("select id from public.strategies where author_id = $1", {userId}).front().front();
  }
  // Gives the stored indicator names as one comma-separated string. string_agg over no entries is
  // NULL, which coalesce turns into an empty string, so the result is one text value even for a
  // strategy without indicators.
  const std::string indicators =
      "select coalesce((select string_agg(value->>'indicatorName', ',') from jsonb_each(indicator_settings)), '')"
      " from public.strategies where id = $1";
  const std::vector<std::string> id{strategyId};
  // Another machine opens the saved strategy.
  TempFolder other("zedevid-properties-2");
  // These preferences start in a folder of their own, so nothing kept by the first run is carried
  // over and the trader has to sign in again.
  auto otherPreferences = std::make_shared<Preferences>(other.path() / "p.json");
  {
    ProgramRun run(*loaded, otherPreferences);
    run.signIn(user["user"]["email"].get<std::string>());
    ASSERT_TRUE(testing::reaches(run, "/dashboard"));
    StrategyForgeScreen* forge = openForge(run, strategyId);
    ASSERT_NE(forge, nullptr);
    // The page can be up while it is still locked, so the edits wait for the lock to go as well as
    // for the engine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !forge->isLocked(); }, 20000));
    forge->selectTab(2);
    // Read before the click, because the expected list is built from it. The test thus holds
    // whether or not a new strategy already comes with indicators.
    const std::string before = db.rows(indicators, id).front().front();

    // RSI from the catalogue, through the section's add button.
    testing::clickNamed(*forge, "indicators.add");
    QWidget* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // The search starts at the top-level window, since the dialog need not be a child of the
          // forge page. The visibility test rejects a dialog that exists but is not on screen.
          dialog = forge->window()->findChild<QWidget*>(QStringLiteral("indicatorsDialog"));
          return dialog != nullptr && dialog->isVisible();
        },
        20000));
    QWidget* tile = nullptr;
    // The tiles get a wait of their own, as the dialog may be visible before its catalogue is
    // filled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (tile = dialog->findChild<QWidget*>(QStringLiteral("indicatorTile_relativeStrengthIndex"))) != nullptr; },
        20000));
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, tile->height() / 2));
    // With nothing stored before, the list becomes "relativeStrengthIndex"; otherwise the name is
    // expected at the end. That fits jsonb, which orders keys by length and then by bytes, so a
    // longer or larger numeric id comes last.
    const std::string expected = before.empty() ? "relativeStrengthIndex" : before + ",relativeStrengthIndex";
    EXPECT_TRUE(testing::rowsBecome(db, indicators, id, {{expected}}));
    // The stored row and the running engine are checked apart: a row in the database does not show
    // that the open builder has taken the indicator over.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engineHas(*forge, IndicatorName::relativeStrengthIndex); }, 20000))
        << "the builder's engine does not offer the new indicator";

    // A secondary timeframe from the box shown while there is none.
    const std::string stored = db.rows("select resolutions::text from public.strategies where id = $1", id).front().front();
    auto* secondary = testing::shownChild<QComboBox>(*forge, "resolutions.secondary");
    ASSERT_NE(secondary, nullptr);
    // findText gives -1 when the entry is missing, which the next assertion catches and reports
    // together with the resolutions stored so far.
    const int week = secondary->findText(QStringLiteral("1 week"));
    ASSERT_GE(week, 0) << stored;
    secondary->setCurrentIndex(week);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. The
    // test sends it by hand so that the screen reacts as it would to a trader's pick.
    Q_EMIT secondary->activated(week);
    // The index -1 takes the last array element as text, so the check holds however many
    // resolutions stand before the new one, as long as it is appended.
    EXPECT_TRUE(testing::rowsBecome(db, "select resolutions->>-1 from public.strategies where id = $1", id, {{"WEEK"}}));

    // A predefined market of the broker shown.
    auto* predefined = testing::shownChild<QToolButton>(*forge, "markets.predefined");
    ASSERT_NE(predefined, nullptr);
    auto* broker = testing::shownChild<QComboBox>(*forge, "markets.broker");
    const int binance = broker->findText(QStringLiteral("Binance"));
    broker->setCurrentIndex(binance);
    // The broker is chosen before the menu is read, so the loop below goes over the actions the
    // menu holds for that broker. As with the timeframe, activated has to be sent by hand.
    Q_EMIT broker->activated(binance);
    for (QAction* action : predefined->menu()->actions()) {
      // trigger() runs the action without opening the menu. If no text matches, nothing is added
      // and the row check below fails.
      if (action->text() == QStringLiteral("Solana / USDT")) action->trigger();
    }
    EXPECT_TRUE(testing::rowsBecome(db, "select recommended_markets->>-1 from public.strategies where id = $1", id,
                                    {{"SOLUSDT"}}));
    // Without the variable the whole block is skipped. With it, three languages, two window sizes
    // and two sections give twelve pictures, for example
    // properties_fr_aiStrategyQuantSection_1280x720.png. Nothing in here is asserted.
    if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
      // The window as the trader sees it, the sections scrolled into view, for a look (pictures only).
      auto& locale = run.window().container().notifier(appLocaleProvider);
      QWidget* top = forge->window();
      auto* tab = forge->findChild<QWidget*>(QStringLiteral("strategyPropertiesTab"));
      auto* scroll = tab != nullptr ? tab->findChild<QScrollArea*>() : nullptr;
      for (const char* code : {"en", "fr", "ru"}) {
        locale.setLocale(code);
        for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
          top->resize(size);
          // The new size and language have to be laid out first, as the scroll position below is
          // measured from the widgets' places.
          QCoreApplication::processEvents();
          for (const char* section : {"forge_resolutions_section", "aiStrategyQuantSection"}) {
            if (auto* target = forge->findChild<QWidget*>(QString::fromLatin1(section)); target && scroll) {
              // Mapped into the scroll area's content, the section's top edge is the very scroll
              // value that brings it to the top of the view. The scroll bar limits the value to
              // its own range near the end of the page.
              scroll->verticalScrollBar()->setValue(target->mapTo(scroll->widget(), QPoint(0, 0)).y());
            }
            QCoreApplication::processEvents();
            top->grab().save(QStringLiteral("%1/properties_%2_%3_%4x%5.png")
                                 .arg(QString::fromUtf8(dir), QString::fromLatin1(code), QString::fromLatin1(section))
                                 .arg(size.width())
                                 .arg(size.height()));
          }
        }
      }
      locale.setLocale("en");
    }
  }
  {
    // A new run: the indicator is read back although no rule reads it, and the engine has it.
    ProgramRun run(*loaded, otherPreferences);
    // There is no signIn in this run. It gets the Preferences object of the run before, and the
    // wait ends once the router has left both the start and the login page by itself.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const std::string at = run.window().router().location();
          return !at.empty() && at != "/" && at != "/login";
        },
        20000));
    StrategyForgeScreen* forge = openForge(run, strategyId);
    ASSERT_NE(forge, nullptr);
    EXPECT_TRUE(engineHas(*forge, IndicatorName::relativeStrengthIndex));
    forge->selectTab(2);
    // Finds the id by indicator name, because the id was made while the program ran and the test
    // never saw it. It is needed for the chip's object name below.
    const std::string rsiId =
        db.rows("select key from public.strategies, jsonb_each(indicator_settings) where id = $1"
                " and value->>'indicatorName' = 'relativeStrengthIndex'",
                id)
            .front()
            .front();
    EXPECT_GE(std::stoll(rsiId), 1000000LL) << "a hand-added indicator takes a clock-based id";
    // Chip names end in the item's key: the id for an indicator, the stored value for a timeframe
    // or a market. The temporary string lives until the full expression ends, so its c_str() stays
    // valid during the call.
    EXPECT_NE(testing::shownChild(*forge, ("indicators.chip." + rsiId).c_str()), nullptr);
    EXPECT_NE(testing::shownChild(*forge, "resolutions.chip.WEEK"), nullptr);
    EXPECT_NE(testing::shownChild(*forge, "markets.chip.SOLUSDT"), nullptr);
  }
}

// Runs `drive` on the modal dialog named `name` once it is open; the click that opens it waits in
// the dialog's own loop meanwhile.
void whenDialogOpens(std::function<void(QWidget&)> drive, bool& driven, const QString& name) {
  // Has to be armed before the click that opens the dialog, because that click does not return
  // while the dialog is open. The timer has no parent and deletes itself after its one use. The
  // flag is held by reference and must outlive the wait.
  auto* poll = new QTimer;
  poll->setInterval(20);
  QObject::connect(poll, &QTimer::timeout, [poll, drive = std::move(drive), &driven, name] {
    QWidget* modal = QApplication::activeModalWidget();
    // Dialogs open on top of each other here, and Qt reports the topmost modal one. Checking the
    // name keeps a timer waiting until its own dialog is on top, so it cannot drive the one
    // beneath.
    if (modal == nullptr || modal->objectName() != name) return;
    // Stopped before drive runs, because drive may open further dialogs whose loops deliver timer
    // events; a running timer could then drive the same dialog twice. deleteLater keeps the timer
    // and its connection until this handler has returned.
    poll->stop();
    poll->deleteLater();
    // Set before the steps run, so true means that the dialog opened, not that each step in it
    // worked.
    driven = true;
    drive(*modal);
  });
  poll->start();
}

// A missing button records a fatal failure but returns only from this helper, so the caller goes
// on with its next step. That lets a dialog script still reach the click that closes its dialog.
void click(QWidget& root, const char* name) {
  auto* button = root.findChild<QPushButton*>(QString::fromLatin1(name));
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Clicks the first row that matches and tells whether there was one. With exact set, "Compare"
// matches only a row of just that text; without it, "Global" also matches a longer row that
// contains the word.
bool clickRow(QWidget& root, const char* listName, const QString& text, bool exact) {
  auto* list = root.findChild<QListWidget*>(QString::fromLatin1(listName));
  if (list == nullptr) return false;
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    if (exact ? item->text() != text : !item->text().contains(text)) continue;
    // visualItemRect is given in viewport coordinates, so a row out of view would put the click
    // outside the visible list. Scrolling first brings the rectangle into reach, and the click
    // goes to the viewport because item views take their mouse input there.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    return true;
  }
  return false;
}

// Picks "Compare" for the Global target in the condition picker (Cancel when it is not offered).
void pickCompare(QWidget& picker) {
  clickRow(picker, "conditionTargets", QStringLiteral("Global"), false);
  // Lets the picker react to the chosen target before the search is typed; the same is done after
  // typing, so the candidates are read once they are filtered.
  QCoreApplication::processEvents();
  QTest::keyClicks(picker.findChild<QLineEdit*>(QStringLiteral("conditionSearch")), QStringLiteral("compare"));
  QCoreApplication::processEvents();
  // When the entry is missing, the picker still has to be closed: the click that opened it is
  // waiting in its loop, and the test would hang there instead of failing.
  if (!clickRow(picker, "conditionCandidates", QStringLiteral("Compare"), true)) {
    click(picker, "conditionSelectionBack");
    click(picker, "conditionSelectionCancel");
  }
}

// Adds one kind from the indicator catalogue through the Properties tab; the id it was given.
std::string addFromCatalogue(StrategyForgeScreen& forge, testing::PgConnection& db, const std::string& strategyId,
                             const char* kind) {
  testing::clickNamed(forge, "indicators.add");
  QWidget* dialog = nullptr;
  QWidget* tile = nullptr;
  const QString tileName = QStringLiteral("indicatorTile_") + QString::fromLatin1(kind);
  if (!QTest::qWaitFor(
          [&] {
            dialog = forge.window()->findChild<QWidget*>(QStringLiteral("indicatorsDialog"));
            // A tile counts only while its dialog is visible, so a closed catalogue left over from
            // an earlier call is not clicked.
            tile = dialog != nullptr && dialog->isVisible() ? dialog->findChild<QWidget*>(tileName) : nullptr;
            return tile != nullptr;
          },
          20000)) {
    // An empty string stands for a timeout, here as well as below, and the callers assert that the
    // id is not empty.
    return "";
  }
  QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, tile->height() / 2));
  // The new entry is recognised by its kind alone, so the strategy should not hold that kind
  // before the call; otherwise the older entry's id could come back.
  const std::string sql =
      "select key from public.strategies, jsonb_each(indicator_settings) where id = $1 and value->>'indicatorName' = $2";
  std::vector<testing::PgRow> rows;
  if (!QTest::qWaitFor([&] { return !(rows = db.rows(sql, {strategyId, kind})).empty(); }, 20000)) return "";
  // The catalogue closes after its change; wait for it to go before the next one opens.
  (void)QTest::qWaitFor([&] { return forge.window()->findChild<QWidget*>(QStringLiteral("indicatorsDialog")) == nullptr ||
                               !forge.window()->findChild<QWidget*>(QStringLiteral("indicatorsDialog"))->isVisible(); },
                  5000);
  return rows.empty() ? "" : rows.front().front();
}

// Goes through three runs: one creates the strategy, one builds the rule, one reads it back. The
// strings declared outside the blocks carry the strategy id and the card's text from one run to
// the next.
TEST(StrategyPropertiesJourney, ARuleOnIndicatorsAddedInPropertiesIsSummarisedSavedAndReadBack) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("rsi-ema-author", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-rsi-ema");
  auto preferences = std::make_shared<Preferences>(folder.path() / "p.json");
  std::string strategyId, reasonId, cardText;
  // Reads the expression and the operators of children "0" and "1", with an empty string for
  // whatever is absent. A new composite therefore reads as three empty strings, and the finished
  // rule as "0 AND 1", "crossover" and ">".
  const std::string composites =
      "select coalesce(expression_string, ''), coalesce(children->'0'->'params'->>'operator', ''),"
      " coalesce(children->'1'->'params'->>'operator', '') from public.composite_conditions where reason_id = $1";
  {
    ProgramRun run(*loaded, preferences);
    run.signIn(user["user"]["email"].get<std::string>());
    ASSERT_TRUE(testing::reaches(run, "/dashboard"));
    run.window().router().go("/strategy-hub");
    StrategyHubScreen* hub = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          QWidget* page = run.window().router().currentPage();
          return page != nullptr && (hub = testing::screenIn<StrategyHubScreen>(page)) != nullptr;
        },
        20000));
    testing::clickNamed(*hub, "createStrategy");
    ASSERT_TRUE(testing::rowsBecome(db, "select name from public.strategies where author_id = $1", {userId},
                                    {{"New Strategy"}}));
    strategyId = db.rows("select id from public.strategies where author_id = $1", {userId}).front().front();
  }
  {
    StrategyForgeScreen* forge = nullptr;
    ProgramRun run(*loaded, preferences);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const std::string at = run.window().router().location();
          return !at.empty() && at != "/" && at != "/login";
        },
        20000));
    forge = openForge(run, strategyId);
    ASSERT_NE(forge, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !forge->isLocked(); }, 20000));

    // RSI, then an EMA set to 50 in its settings dialog, from the Properties tab.
    forge->selectTab(2);
    const std::string rsiId = addFromCatalogue(*forge, db, strategyId, "relativeStrengthIndex");
    ASSERT_FALSE(rsiId.empty());
    const std::string emaId = addFromCatalogue(*forge, db, strategyId, "exponentialMovingAverage");
    ASSERT_FALSE(emaId.empty());
    // The chip's name contains the id, so the settings opened are those of the EMA just added,
    // whatever other indicators are listed.
    testing::clickNamed(*forge, ("indicators.chip." + emaId + ".open").c_str());
    QWidget* settings = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (settings = forge->window()->findChild<QWidget*>(QStringLiteral("indicatorSettingsDialog"))) != nullptr; },
        20000));
    auto* length = testing::shownChild<QLineEdit>(*settings, "input_length");
    ASSERT_NE(length, nullptr);
    length->clear();
    // Typed key by key, so the field sends the signals of real editing, which setText alone would
    // not do.
    QTest::keyClicks(length, QStringLiteral("50"));
    click(*settings, "indicatorSettingsOk");
    // Looks for 50 anywhere in the JSON text of the length input, whatever its inner shape. A
    // length of 150 would match too; the exact value is compared on the engine just below.
    ASSERT_TRUE(testing::rowsBecome(
        db, "select (value->'inputIndicators'->'length')::text like '%50%' from public.strategies,"
            " jsonb_each(indicator_settings) where id = $1 and key = $2",
        {strategyId, emaId}, {{"t"}}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // Looked up by id on each poll, so no pointer is kept from one poll to the next while
          // the engine may be taking over the change.
          auto* ema = const_cast<Indicator*>(
              const_cast<TradeController*>(forge->engine())->indicatorsHandler().getIndicatorById(std::stoll(emaId)));
          return ema != nullptr && ema->findInput("length") != nullptr && ema->findInput("length")->intValue() == 50;
        },
        20000))
        << "the builder's engine has no EMA(50)";

    // The buy reason and its composite.
    forge->selectTab(0);
    auto* editMode = testing::shownChild<QPushButton>(*forge, "editModeChip");
    ASSERT_NE(editMode, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editMode->isEnabled(); }, 20000));
    testing::clickNamed(*forge, "editModeChip");
    testing::clickNamed(*forge, "defaultCompositesChip");
    testing::clickNamed(*forge, "addReason.buy");
    ASSERT_TRUE(testing::rowsBecome(db, "select category from public.strategy_reasons where strategy_id = $1", {strategyId},
                                    {{"buy"}}));
    reasonId = db.rows("select id from public.strategy_reasons where strategy_id = $1", {strategyId}).front().front();
    testing::clickNamed(*forge, "addComposite_0");
    ASSERT_TRUE(testing::rowsBecome(db, composites, {reasonId}, {{"", "", ""}}));

    // RSI crosses above 30 (picked, then set in the compare dialog) AND Close > EMA.
    bool driven = false, picked = false, first = false, second = false, emaChosen = false;
    std::string badge;
    // This only arms the script; it runs inside the click on compositeCard_0_0 further down. Each
    // inner dialog is armed in the same way, just before the click that opens it. The captured
    // locals stay valid because that click returns only after the dialog has closed.
    whenDialogOpens(
        [&](QWidget& dialog) {
          whenDialogOpens([&](QWidget& picker) { pickCompare(picker); }, picked, QStringLiteral("conditionSelectionDialog"));
          click(dialog, "logicBuilderAddCondition");
          whenDialogOpens(
              [&](QWidget& compare) {
                click(compare, "compareSide1TypeIndicator");
                QCoreApplication::processEvents();
                if (auto* list = compare.findChild<QComboBox*>(QStringLiteral("compareSide1Indicator"))) {
                  // Combo entries are found by their data, so the id is wrapped as the same 64-bit
                  // type. A result of -1 skips the choice, and the source1 check on the stored
                  // rule would then fail.
                  const int at = list->findData(QVariant::fromValue<qlonglong>(std::stoll(rsiId)));
                  if (at >= 0) {
                    list->setCurrentIndex(at);
                    Q_EMIT list->activated(at);
                  }
                }
                click(compare, "compareOpCrossover");
                click(compare, "compareSide2TypeStatic");
                QCoreApplication::processEvents();
                if (auto* value = compare.findChild<QLineEdit*>(QStringLiteral("compareSide2Value"))) {
                  value->setText(QStringLiteral("30"));
                  // setText does not emit textEdited, which Qt sends only for a user's edit, so it
                  // is emitted by hand for the dialog to take over the 30.
                  Q_EMIT value->textEdited(value->text());
                }
                click(compare, "compareSave");
              },
              first, QStringLiteral("compareValuesDialog"));
          // Blocks are numbered by their place in the rule, joining words included: 0 is the first
          // comparison, 1 the AND, 2 the second comparison. The stored expression numbers only the
          // conditions, so the same rule is saved as "0 AND 1".
          click(dialog, "logicBlockText_0");
          click(dialog, "logicTokenAnd");
          click(dialog, "logicTokenCompare");
          whenDialogOpens(
              [&](QWidget& compare) {
                // Only the side's type is picked; its price stays at the dialog's default, which
                // the card later shows as "Close".
                click(compare, "compareSide1TypeCandle");
                click(compare, "compareOpGreater");
                click(compare, "compareSide2TypeIndicator");
                QCoreApplication::processEvents();
                if (auto* list = compare.findChild<QComboBox*>(QStringLiteral("compareSide2Indicator"))) {
                  const int at = list->findData(QVariant::fromValue<qlonglong>(std::stoll(emaId)));
                  if (at >= 0) {
                    list->setCurrentIndex(at);
                    Q_EMIT list->activated(at);
                    emaChosen = true;
                  }
                }
                click(compare, "compareSave");
              },
              second, QStringLiteral("compareValuesDialog"));
          click(dialog, "logicBlockText_2");
          // Read while the dialog is still open and before Apply, and compared only after the
          // click has returned.
          badge = toStd(dialog.findChild<QLabel*>(QStringLiteral("logicBuilderBadge"))->text());
          click(dialog, "compositeDialogApply");
        },
        driven, QStringLiteral("compositeConditionDialog"));
    testing::clickNamed(*forge, "compositeCard_0_0");
    // The click above comes back once the dialog has closed, so by now the flags are final. This
    // one is asserted first, since without the dialog none of the later checks would mean
    // anything.
    ASSERT_TRUE(driven);
    EXPECT_TRUE(picked && first && second && emaChosen);
    EXPECT_EQ(badge, "Valid Rule");
    EXPECT_TRUE(testing::rowsBecome(db, composites, {reasonId}, {{"0 AND 1", "crossover", ">"}}));
    EXPECT_TRUE(testing::rowsBecome(
        db,
        "select coalesce(children->'0'->'params'->>'source1', '') like '%relativeStrengthIndex%',"
        " coalesce(children->'1'->'params'->>'source2', '') like '%exponentialMovingAverage%'"
        " from public.composite_conditions where reason_id = $1",
        {reasonId}, {{"t", "t"}}));

    // The card's summary in each language: the joining word follows it, the comparisons stay.
    auto& locale = run.window().container().notifier(appLocaleProvider);
    // The spaces belong to the search text, so the joining word has to stand alone between two
    // conditions and cannot match inside another word.
    const std::pair<const char*, const char*> words[] = {{"en", " AND "}, {"fr", " ET "}, {"ru", " И "}};
    for (const auto& [code, joining] : words) {
      const char* word = joining;  // clang 14 cannot capture a structured binding
      locale.setLocale(code);
      QCoreApplication::processEvents();
      // Fetched again for each language, so the test does not rely on the card widget surviving
      // the change.
      auto* card = testing::shownChild<QPushButton>(*forge, "compositeCard_0_0");
      ASSERT_NE(card, nullptr) << code;
      EXPECT_TRUE(QTest::qWaitFor([&] { return card->text().contains(QString::fromUtf8(word)); }, 5000))
          << code << ": " << toStd(card->text());
      EXPECT_TRUE(card->text().contains(QStringLiteral("RSI"))) << toStd(card->text());
      // The crossover operator is shown as a north-east arrow in front of its value, the same in
      // all three languages.
      EXPECT_TRUE(card->text().contains(QStringLiteral("\u2197 30"))) << toStd(card->text());
      EXPECT_TRUE(card->text().contains(QStringLiteral("Close > "))) << toStd(card->text());
      EXPECT_TRUE(card->text().contains(QStringLiteral("EMA"))) << toStd(card->text());
    }
    locale.setLocale("en");
    QCoreApplication::processEvents();
    // Taken after the return to English, because the next run's card has to equal this text
    // character for character.
    cardText = toStd(testing::shownChild<QPushButton>(*forge, "compositeCard_0_0")->text());
  }
  {
    // A new run reads the saved rule and both indicators back.
    ProgramRun run(*loaded, preferences);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const std::string at = run.window().router().location();
          return !at.empty() && at != "/" && at != "/login";
        },
        20000));
    StrategyForgeScreen* forge = openForge(run, strategyId);
    ASSERT_NE(forge, nullptr);
    auto* card = testing::shownChild<QPushButton>(*forge, "compositeCard_0_0");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(toStd(card->text()), cardText);
    EXPECT_TRUE(engineHas(*forge, IndicatorName::relativeStrengthIndex));
    EXPECT_TRUE(engineHas(*forge, IndicatorName::exponentialMovingAverage));
  }
}

}  // namespace strategy_properties_journey_test
}  // namespace zedevid
