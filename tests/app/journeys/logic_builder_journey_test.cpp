// The logic builder against the development backend: a trader creates a strategy in the hub, lands
// in the editor, adds a buy reason and a composite condition to it, builds "Random AND Position State
// AND Close crosses above 30" in the composite dialog (the last through the compare dialog) and
// applies it. The composite row is checked in the database after each
// save, and a second program run shows the saved rule. A second journey picks a comparison from the
// condition picker ("Close crosses above 30 AND Close > 100"), reads the card's summary in English,
// French and Russian, points a second composite at the first, is refused a reference back from the
// first with the loop's text, and finds the rule again in a new run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QListWidget>
#include <QToolButton>
#include <cstdlib>

#include "app/core/l10n/app_locale.h"
#include "app/core/preferences/preferences.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "program_run.h"

namespace zedevid {
namespace logic_builder_journey_test {

using testing::DevBackend;
using testing::ProgramRun;
using testing::TempFolder;

// Returns null when the editor has not appeared within 20 seconds, and also when the screen is
// there but has no engine yet, so callers assert on the result before using it. A returned screen
// has an engine.
StrategyForgeScreen* openForge(ProgramRun& run, const std::string& strategyId) {
  run.window().router().go("/strategy-builder?strategyId=" + strategyId);
  StrategyForgeScreen* forge = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        // Looked up again on each poll, because navigation may replace the current page while the
        // wait is running. The cast gives null for a page of another type, which keeps the wait
        // going.
        forge = dynamic_cast<StrategyForgeScreen*>(run.window().router().currentPage());
        return forge != nullptr && forge->engine() != nullptr;
      },
      20000);
  return shown ? forge : nullptr;
}

// Runs `drive` on the dialog named `name` once it is open; the click that opens it waits in the
// dialog's own loop meanwhile.
void whenDialogOpens(std::function<void(QWidget&)> drive, bool& driven,
                     const QString& name = QStringLiteral("compositeConditionDialog")) {
  // Call this before the click that opens the dialog: that click does not return until the dialog
  // closes, so code placed after it would run too late to drive anything. The timer fires inside
  // the dialog's own loop.
  auto* poll = new QTimer;
  poll->setInterval(20);
  // `driven` is held by reference and written from the timer, so it has to outlive the dialog. The
  // callers keep it in a scope that is still active while the opening click waits.
  QObject::connect(poll, &QTimer::timeout, [poll, drive = std::move(drive), &driven, name] {
    QWidget* modal = QApplication::activeModalWidget();
    // The name matters when dialogs are nested: a handler set up for an inner dialog sees the
    // outer one as the active modal first and has to keep polling until its own is on top.
    if (modal == nullptr || modal->objectName() != name) return;
    // Stopped before `drive` runs, because `drive` can open further dialogs whose loops would fire
    // this timer again and drive the same dialog twice. The deletion is deferred since the timer's
    // connection owns the lambda being executed, and `drive` with it.
    poll->stop();
    poll->deleteLater();
    // Set before `drive`, so it says only that the dialog opened. Whether the steps inside
    // succeeded has to be reported by other variables or by the checks after the click.
    driven = true;
    drive(*modal);
  });
  poll->start();
}

void click(QWidget& root, const char* name) {
  auto* button = root.findChild<QPushButton*>(QString::fromLatin1(name));
  // A fatal assertion leaves only this helper. The caller carries on with its next step after a
  // missing button, which lets a dialog handler still reach the click that closes its dialog.
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Two program runs on one account: the first builds and saves the rule, the second only reads it.
// The dialog handlers mostly collect values into locals, and the test checks those once the click
// on the card has returned and the dialog is closed.
TEST(LogicBuilderJourney, BuildsARuleInTheCompositeDialogAndSavesIt) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("forge-author", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-logic-builder");
  // Both runs share these preferences. The second run never calls signIn, so it relies on the
  // session the first one leaves behind.
  auto preferences = std::make_shared<Preferences>(folder.path() / "p.json");
  std::string strategyId, reasonId;
  // Seven columns: name, expression, the names of children 0 and 1, the direction of child 1, and
  // the operator and label of child 2. Children are looked up by text key, and coalesce turns an
  // absent one into an empty string, so a new composite reads as its name followed by six empty
  // strings.
  const std::string composites =
      "select name, coalesce(expression_string, ''), coalesce(children->'0'->>'name', ''),"
      " coalesce(children->'1'->>'name', ''), coalesce(children->'1'->'params'->>'direction', ''),"
      " coalesce(children->'2'->'params'->>'operator', ''), coalesce(children->'2'->'params'->>'autoLabel', '')"
      " from public.composite_conditions where reason_id = $1";
  {
    // The run lives in its own block so that it is torn down before the next one starts. The ids
    // and the preferences are declared outside because the second run needs them.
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
    // The account starts without strategies. The queries below select by author alone and expect
    // exactly one row, so the strategy created here must be the author's only one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->findChild<QLabel*>(QStringLiteral("hubEmpty"))->isVisible(); }, 20000));
    testing::clickNamed(*hub, "createStrategy");
    ASSERT_TRUE(testing::rowsBecome(db, "select name from public.strategies where author_id = $1", {userId},
                                    {{"New Strategy"}}));
    // Reading the first row directly is possible only because the assertion above has already
    // waited for that row to exist; an empty result would have no front.
    strategyId = db.rows("select id from public.strategies where author_id = $1", {userId}).front().front();
    // The hub opens the new strategy in the editor, where a buy reason without composites is added.
    ASSERT_TRUE(testing::reaches(run, "/strategy-builder?strategyId=" + strategyId));
    StrategyForgeScreen* forge = openForge(run, strategyId);
    ASSERT_NE(forge, nullptr);
    // Edit mode, once the lock check has found the strategy free.
    auto* editMode = testing::shownChild<QPushButton>(*forge, "editModeChip");
    ASSERT_NE(editMode, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editMode->isEnabled(); }, 20000));
    testing::clickNamed(*forge, "editModeChip");
    // Has to come before the reason is added: the check after addComposite_0 expects exactly one
    // composite, so the reason must start with none.
    testing::clickNamed(*forge, "defaultCompositesChip");
    testing::clickNamed(*forge, "addReason.buy");
    ASSERT_TRUE(testing::rowsBecome(db, "select category from public.strategy_reasons where strategy_id = $1", {strategyId},
                                    {{"buy"}}));
    reasonId = db.rows("select id from public.strategy_reasons where strategy_id = $1", {strategyId}).front().front();
    testing::clickNamed(*forge, "addComposite_0");
    EXPECT_TRUE(testing::rowsBecome(db, composites, {reasonId}, {{"New Composite Condition", "", "", "", "", "", ""}}));
    ASSERT_NE(testing::shownChild<QPushButton>(*forge, "compositeCard_0_0"), nullptr);

    bool driven = false, compared = false, valueShown = false;
    std::string badge, summary, applyTip;
    // Set up now, run later: nothing in this handler executes until the click on compositeCard_0_0
    // below opens the dialog. The values it fills are therefore ready as soon as that click
    // returns.
    whenDialogOpens(
        [&](QWidget& dialog) {
          click(dialog, "logicTokenRandom");
          click(dialog, "logicTokenAnd");
          // Read at this exact point, while the expression is "Random AND" with nothing after the
          // operator. The next token completes it, and the tooltip would no longer describe the
          // unfinished state.
          applyTip = toStd(dialog.findChild<QPushButton*>(QStringLiteral("compositeDialogApply"))->toolTip());
          click(dialog, "logicTokenPositionState");
          // A compare block, then its dialog: Close crosses above 30.
          click(dialog, "logicTokenAnd");
          click(dialog, "logicTokenCompare");
          whenDialogOpens(
              [&](QWidget& compare) {
                click(compare, "compareOpCrossover");
                // The target may start on the strategy's first indicator: a fixed number instead.
                click(compare, "compareSide2TypeStatic");
                // Lets the dialog react to the switch to a fixed number before the value field is
                // looked up.
                QCoreApplication::processEvents();
                auto* value = compare.findChild<QLineEdit*>(QStringLiteral("compareSide2Value"));
                valueShown = value != nullptr;
                if (value != nullptr) {
                  value->setText(QStringLiteral("30"));
                  // QLineEdit emits textEdited only for edits made by the user, not for setText,
                  // so it is emitted by hand for the dialog to take the value as typed.
                  Q_EMIT value->textEdited(value->text());
                }
                // Never left open: a missing field fails below, not by hanging here.
                click(compare, valueShown ? "compareSave" : "compareCancel");
              },
              compared, QStringLiteral("compareValuesDialog"));
          // Block numbers count operators too: Random is 0, AND 1, Position State 2, AND 3 and the
          // comparison 4. The saved expression numbers conditions only, so the same rule is stored
          // as "0 AND 1 AND 2" and the comparison is child 2.
          click(dialog, "logicBlockText_4");
          badge = toStd(dialog.findChild<QLabel*>(QStringLiteral("logicBuilderBadge"))->text());
          summary = toStd(dialog.findChild<QLabel*>(QStringLiteral("logicBuilderSummary"))->text());
          click(dialog, "compositeDialogApply");
        },
        driven);
    testing::clickNamed(*forge, "compositeCard_0_0");
    ASSERT_TRUE(driven);
    EXPECT_TRUE(compared);
    EXPECT_TRUE(valueShown);
    EXPECT_EQ(applyTip, "Incomplete expression: ends with operator 'AND'");
    EXPECT_EQ(badge, "Valid Rule");
    EXPECT_NE(summary.find("AND"), std::string::npos) << summary;
    EXPECT_TRUE(testing::rowsBecome(
        db, composites, {reasonId},
        {{"New Composite Condition", "0 AND 1 AND 2", "RandomCondition", "CurrentDealDirectionIs", "BUY",
          "crossover", "Close \u2197 30"}}));
    auto* message = testing::shownChild<QLabel>(*forge, "forgeMessage");
    ASSERT_NE(message, nullptr);
    // The row is stored before the store's answer reaches the window's loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return toStd(message->text()) == "Condition updated successfully"; }, 20000))
        << toStd(message->text());
  }
  {
    // A new run reads the saved rule back into its editor.
    ProgramRun run(*loaded, preferences);
    // The second run starts without signIn. Waiting until the router has left the empty, start and
    // login locations keeps openForge from navigating while the program is still finding its first
    // page.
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
    EXPECT_TRUE(card->text().contains(QStringLiteral(" AND "))) << toStd(card->text());
    // The Random block's own settings were never opened, so 50% is the value it was created with,
    // carried through the save and the reload.
    EXPECT_TRUE(card->text().contains(QStringLiteral("Random: 50%"))) << toStd(card->text());
  }
}


// Clicks the row of `list` whose text contains `prefix` (or is `prefix`, when `exact`); false when
// there is none.
bool clickRow(QWidget& root, const char* listName, const QString& prefix, bool exact = false) {
  auto* list = root.findChild<QListWidget*>(QString::fromLatin1(listName));
  if (list == nullptr) return false;
  for (int i = 0; i < list->count(); ++i) {
    QListWidgetItem* item = list->item(i);
    // The first matching row wins. The partial match is case-sensitive; the exact form is for a
    // short text such as "Compare", which could also occur inside a longer row.
    if (exact ? item->text() != prefix : !item->text().contains(prefix)) continue;
    // The item's rectangle is relative to the visible area, so a row outside it must be scrolled
    // in first or the click would miss. The click goes to the viewport, which is the widget that
    // receives mouse events in a list.
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    return true;
  }
  return false;
}

// The compare dialog's right side as a fixed number; false when its field is not shown.
bool setStatic(QWidget& compare, const QString& number) {
  click(compare, "compareSide2TypeStatic");
  QCoreApplication::processEvents();
  auto* value = compare.findChild<QLineEdit*>(QStringLiteral("compareSide2Value"));
  if (value == nullptr) return false;
  value->setText(number);
  Q_EMIT value->textEdited(value->text());
  return true;
}

// Three program runs on one account: the first only creates the strategy, the second builds the
// rules with preferences of its own, and the third returns to the first run's preferences and has
// to show what the second one saved.
TEST(LogicBuilderJourney, APickedComparisonIsSummarisedInThreeLanguagesAndALoopIsRefused) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("rsi-author", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-rsi-rule");
  auto preferences = std::make_shared<Preferences>(folder.path() / "p.json");
  std::string strategyId, reasonId;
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->findChild<QLabel*>(QStringLiteral("hubEmpty"))->isVisible(); }, 20000));
    testing::clickNamed(*hub, "createStrategy");
    ASSERT_TRUE(testing::rowsBecome(db, "select name from public.strategies where author_id = $1", {userId},
                                    {{"New Strategy"}}));
    strategyId = db.rows("select id from public.strategies where author_id = $1", {userId}).front().front();
  }
  // Ordered by name so that the result stays comparable once there are two composites: "New
  // Composite Condition" sorts before "New Composite Condition 2".
  const std::string composites =
      "select name, coalesce(expression_string, ''), coalesce(children->'0'->'params'->>'operator', ''),"
      " coalesce(children->'1'->'params'->>'operator', '') from public.composite_conditions where reason_id = $1"
      " order by name";
  {
    // Another machine: nothing of the strategy is kept from the first run.
    TempFolder other("zedevid-rsi-rule-2");
    // Fresh preferences hold no session, so this run signs in again. The folder is declared before
    // the run and therefore outlives it.
    ProgramRun run(*loaded, std::make_shared<Preferences>(other.path() / "p.json"));
    run.signIn(user["user"]["email"].get<std::string>());
    ASSERT_TRUE(testing::reaches(run, "/dashboard"));
    StrategyForgeScreen* forge = openForge(run, strategyId);
    ASSERT_NE(forge, nullptr);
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
    ASSERT_TRUE(testing::rowsBecome(db, composites, {reasonId}, {{"New Composite Condition", "", "", ""}}));

    // Close crosses above 30 (picked, then set in the compare dialog) AND Close > 100.
    bool driven = false, picked = false, first = false, second = false, firstValue = false, secondValue = false;
    std::string badge;
    // Each handler is set up just before the click that opens its dialog. The order matters for
    // the two comparisons, which share a dialog name: with both handlers waiting at once, both
    // would act on the first dialog.
    whenDialogOpens(
        [&](QWidget& dialog) {
          whenDialogOpens(
              [&](QWidget& picker) {
                clickRow(picker, "conditionTargets", QStringLiteral("Global"));
                QCoreApplication::processEvents();
                auto* search = picker.findChild<QLineEdit*>(QStringLiteral("conditionSearch"));
                QTest::keyClicks(search, QStringLiteral("compare"));
                QCoreApplication::processEvents();
                // Choosing the row is the last step in the picker when it succeeds. When the row
                // is missing, the picker is backed out of explicitly, or its loop would keep the
                // click that opened it from ever returning.
                if (!clickRow(picker, "conditionCandidates", QStringLiteral("Compare"), true)) {
                  click(picker, "conditionSelectionBack");
                  click(picker, "conditionSelectionCancel");
                }
              },
              picked, QStringLiteral("conditionSelectionDialog"));
          click(dialog, "logicBuilderAddCondition");
          whenDialogOpens(
              [&](QWidget& compare) {
                click(compare, "compareOpCrossover");
                firstValue = setStatic(compare, QStringLiteral("30"));
                click(compare, "compareSave");
              },
              first, QStringLiteral("compareValuesDialog"));
          click(dialog, "logicBlockText_0");
          click(dialog, "logicTokenAnd");
          click(dialog, "logicTokenCompare");
          whenDialogOpens(
              [&](QWidget& compare) {
                click(compare, "compareOpGreater");
                secondValue = setStatic(compare, QStringLiteral("100"));
                click(compare, "compareSave");
              },
              second, QStringLiteral("compareValuesDialog"));
          click(dialog, "logicBlockText_2");
          badge = toStd(dialog.findChild<QLabel*>(QStringLiteral("logicBuilderBadge"))->text());
          click(dialog, "compositeDialogApply");
        },
        driven);
    testing::clickNamed(*forge, "compositeCard_0_0");
    ASSERT_TRUE(driven);
    // These flags prove that the three dialogs opened, not that the right row was picked. A wrong
    // pick shows up in the saved operators checked below.
    EXPECT_TRUE(picked && first && second);
    EXPECT_TRUE(firstValue);
    EXPECT_TRUE(secondValue);
    EXPECT_EQ(badge, "Valid Rule");
    EXPECT_TRUE(testing::rowsBecome(db, composites, {reasonId},
                                    {{"New Composite Condition", "0 AND 1", "crossover", ">"}}));

    // The card's summary in each language: the joining word follows it, the comparisons stay.
    auto& locale = run.window().container().notifier(appLocaleProvider);
    const std::pair<const char*, const char*> words[] = {{"en", " AND "}, {"fr", " ET "}, {"ru", " И "}};
    for (const auto& [code, joining] : words) {
      const char* word = joining;  // clang 14 cannot capture a structured binding
      // The card is looked up anew for each language, as a change of locale may rebuild it. The
      // wait is on the joining word; the two comparisons are then read from the same, already
      // translated text.
      locale.setLocale(code);
      QCoreApplication::processEvents();
      auto* card = testing::shownChild<QPushButton>(*forge, "compositeCard_0_0");
      ASSERT_NE(card, nullptr) << code;
      EXPECT_TRUE(QTest::qWaitFor([&] { return card->text().contains(QString::fromUtf8(word)); }, 5000))
          << code << ": " << toStd(card->text());
      EXPECT_TRUE(card->text().contains(QStringLiteral("Close \u2197 30"))) << toStd(card->text());
      EXPECT_TRUE(card->text().contains(QStringLiteral("Close > 100"))) << toStd(card->text());
    }
    // Runs only when the variable names a folder. Both dialogs are left through Cancel and Close,
    // so taking pictures does not alter the rule that later steps compare. A file tag looks like
    // "fr_1280x720".
    if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
      // The Triggers tab, the composite dialog and the compare dialog as the trader sees them
      // (pictures only).
      QWidget* top = forge->window();
      for (const char* code : {"en", "fr", "ru"}) {
        locale.setLocale(code);
        for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
          top->resize(size);
          QCoreApplication::processEvents();
          QCoreApplication::processEvents();
          const QString tag = QStringLiteral("%1_%2x%3").arg(QString::fromLatin1(code)).arg(size.width()).arg(size.height());
          top->grab().save(QStringLiteral("%1/builder_tab_%2.png").arg(QString::fromUtf8(dir), tag));
          bool shown = false, compareShown = false;
          whenDialogOpens(
              [&](QWidget& dialog) {
                dialog.grab().save(QStringLiteral("%1/composite_dialog_%2.png").arg(QString::fromUtf8(dir), tag));
                whenDialogOpens(
                    [&](QWidget& compare) {
                      compare.grab().save(QStringLiteral("%1/compare_dialog_%2.png").arg(QString::fromUtf8(dir), tag));
                      click(compare, "compareCancel");
                    },
                    compareShown, QStringLiteral("compareValuesDialog"));
                click(dialog, "logicBlockText_0");
                click(dialog, "compositeDialogClose");
              },
              shown);
          testing::clickNamed(*forge, "compositeCard_0_0");
        }
      }
    }
    // The loop above ends in Russian, while the refusal text checked further down is the English
    // one.
    locale.setLocale("en");
    QCoreApplication::processEvents();

    // A second composite refers to the first; the first may then not refer to the second.
    testing::clickNamed(*forge, "addComposite_0");
    ASSERT_TRUE(testing::rowsBecome(db, "select count(*) from public.composite_conditions where reason_id = $1",
                                    {reasonId}, {{"2"}}));
    bool referred = false, referDialog = false;
    whenDialogOpens(
        [&](QWidget& dialog) {
          click(dialog, "logicTokenComposite");
          // The reference is applied as the dialog offers it, without choosing a target. The row
          // check below confirms that it points at the first composite.
          whenDialogOpens([&](QWidget& atomic) { click(atomic, "atomicParametersApply"); }, referDialog,
                          QStringLiteral("atomicParametersDialog"));
          click(dialog, "logicBlockText_0");
          click(dialog, "compositeDialogApply");
        },
        referred);
    auto* secondCard = testing::shownChild<QPushButton>(*forge, "compositeCard_0_1");
    ASSERT_NE(secondCard, nullptr);
    testing::clickNamed(*forge, "compositeCard_0_1");
    ASSERT_TRUE(referred);
    EXPECT_TRUE(referDialog);
    // The name filter leaves out the first composite, so the single row returned is the second one
    // with the name it refers to.
    EXPECT_TRUE(testing::rowsBecome(
        db,
        "select coalesce(children->'0'->'params'->>'logicalStrategyName', '') from public.composite_conditions"
        " where reason_id = $1 and name <> 'New Composite Condition'",
        {reasonId}, {{"New Composite Condition"}}));

    bool looped = false, loopDialog = false;
    std::string refusal;
    // The second composite already refers to the first, so a reference from the first to the
    // second would close a circle. The first holds blocks 0 to 2; the new AND is 3 and the new
    // reference is 4, which is the block opened below.
    whenDialogOpens(
        [&](QWidget& dialog) {
          click(dialog, "logicTokenAnd");
          click(dialog, "logicTokenComposite");
          whenDialogOpens(
              [&](QWidget& atomic) {
                auto* toggle = atomic.findChild<QToolButton*>(QStringLiteral("compositeReferenceManualToggle"));
                if (toggle != nullptr) toggle->click();
                auto* name = atomic.findChild<QLineEdit*>(QStringLiteral("compositeReferenceName"));
                if (name != nullptr) {
                  // Typed in lower case although the stored name is "New Composite Condition 2",
                  // so the loop has to be found regardless of case.
                  name->setText(QStringLiteral("new composite condition 2"));
                  Q_EMIT name->textEdited(name->text());
                  QCoreApplication::processEvents();
                }
                auto* label = atomic.findChild<QLabel*>(QStringLiteral("compositeReferenceManualRefusal"));
                // If a widget is missing, the handler skips it and still reaches the closing
                // click. `refusal` then stays empty and the comparison after the dialog fails,
                // rather than the test hanging in it.
                if (label != nullptr) refusal = toStd(label->text());
                click(atomic, "atomicParametersClose");
              },
              loopDialog, QStringLiteral("atomicParametersDialog"));
          click(dialog, "logicBlockText_4");
          click(dialog, "compositeDialogClose");
        },
        looped);
    testing::clickNamed(*forge, "compositeCard_0_0");
    ASSERT_TRUE(looped);
    EXPECT_TRUE(loopDialog);
    EXPECT_EQ(refusal, "Circular dependency loop detected");
    // Both dialogs were closed without applying, so the first composite must still read "0 AND 1".
    // The second has one child, a reference, which carries no operator, hence the two empty
    // columns.
    EXPECT_TRUE(testing::rowsBecome(db, composites, {reasonId},
                                    {{"New Composite Condition", "0 AND 1", "crossover", ">"},
                                     {"New Composite Condition 2", "0", "", ""}}));
  }
  {
    // A new run reads the saved rule back into its editor.
    ProgramRun run(*loaded, preferences);
    // These preferences were last used before the strategy had a reason or a composite, so the
    // rule shown here cannot come from them and has to be loaded from the backend.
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
    EXPECT_TRUE(card->text().contains(QStringLiteral(" AND "))) << toStd(card->text());
    EXPECT_TRUE(card->text().contains(QStringLiteral("Close \u2197 30"))) << toStd(card->text());
  }
}

}  // namespace logic_builder_journey_test
}  // namespace zedevid
