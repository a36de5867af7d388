// The logic builder against the development backend: a trader creates a strategy in the hub, lands
// in the editor, adds a buy reason and a composite condition to it, builds "Random AND Position State
// AND Close crosses above 30" in the composite dialog (the last through the compare dialog) and
// applies it. The composite row is checked in the database after each
// save, and a second program run shows the saved rule.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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

// Runs `drive` on the dialog named `name` once it is open; the click that opens it waits in the
// dialog's own loop meanwhile.
void whenDialogOpens(std::function<void(QWidget&)> drive, bool& driven,
                     const QString& name = QStringLiteral("compositeConditionDialog")) {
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

TEST(LogicBuilderJourney, BuildsARuleInTheCompositeDialogAndSavesIt) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("forge-author", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-logic-builder");
  auto preferences = std::make_shared<Preferences>(folder.path() / "p.json");
  std::string strategyId, reasonId;
  const std::string composites =
      "select name, coalesce(expression_string, ''), coalesce(children->'0'->>'name', ''),"
      " coalesce(children->'1'->>'name', ''), coalesce(children->'1'->'params'->>'direction', ''),"
      " coalesce(children->'2'->'params'->>'operator', ''), coalesce(children->'2'->'params'->>'autoLabel', '')"
      " from public.composite_conditions where reason_id = $1";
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
    // The hub opens the new strategy in the editor, where a buy reason without composites is added.
    ASSERT_TRUE(testing::reaches(run, "/strategy-builder?strategyId=" + strategyId));
    StrategyForgeScreen* forge = openForge(run, strategyId);
    ASSERT_NE(forge, nullptr);
    // Edit mode, once the lock check has found the strategy free.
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
    EXPECT_TRUE(testing::rowsBecome(db, composites, {reasonId}, {{"Nouvelle condition composite", "", "", "", "", "", ""}}));
    ASSERT_NE(testing::shownChild<QPushButton>(*forge, "compositeCard_0_0"), nullptr);

    bool driven = false, compared = false, valueShown = false;
    std::string badge, summary, applyTip;
    whenDialogOpens(
        [&](QWidget& dialog) {
          click(dialog, "logicTokenRandom");
          click(dialog, "logicTokenAnd");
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
                QCoreApplication::processEvents();
                auto* value = compare.findChild<QLineEdit*>(QStringLiteral("compareSide2Value"));
                valueShown = value != nullptr;
                if (value != nullptr) {
                  value->setText(QStringLiteral("30"));
                  Q_EMIT value->textEdited(value->text());
                }
                // Never left open: a missing field fails below, not by hanging here.
                click(compare, valueShown ? "compareSave" : "compareCancel");
              },
              compared, QStringLiteral("compareValuesDialog"));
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
        {{"Nouvelle condition composite", "0 AND 1 AND 2", "RandomCondition", "CurrentDealDirectionIs", "BUY",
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
    EXPECT_TRUE(card->text().contains(QStringLiteral("Random: 50%"))) << toStd(card->text());
  }
}

}  // namespace logic_builder_journey_test
}  // namespace zedevid
