// The strategy editor against the development backend: a trader creates a strategy in the hub,
// lands in the editor, turns edit mode on, adds a buy reason (stored switched off with its three
// default composites), renames it, switches it on, then sets the initial capital in the Properties
// tab; a refused capital writes nothing. The rows are checked after each action, and a second
// program run shows the reason and the value again.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/core/preferences/preferences.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "app/features/strategy_editor/presentation/strategy_properties_tab.h"
#include "domain/conditions/reason.h"
#include "domain/engine/trade_controller.h"
#include "program_run.h"

namespace zedevid {
namespace strategy_editor_journey_test {

using testing::DevBackend;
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

TEST(StrategyEditorJourney, AddsARenamesItAndSetsAPropertyFromTheHub) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("editor-author", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-strategy-editor");
  auto preferences = std::make_shared<Preferences>(folder.path() / "p.json");
  std::string strategyId, reasonId;
  const std::string reasons =
      "select reason, category, is_enable::text from public.strategy_reasons r join public.strategies s on s.id = r.strategy_id"
      " where s.author_id = $1";
  const std::string capital =
      "select coalesce((properties->>'initial_capital')::float8::text, '') from public.strategies where author_id = $1";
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
    EXPECT_TRUE(testing::rowsBecome(db, reasons, {userId}, {{"Nouvelle raison", "buy", "false"}}));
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
    auto* enable = card->findChild<QCheckBox*>(QStringLiteral("reasonEnable"));
    ASSERT_NE(enable, nullptr);
    QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(4, enable->height() / 2));
    EXPECT_TRUE(testing::rowsBecome(db, reasons, {userId}, {{"Breakout", "buy", "true"}}));

    testing::clickNamed(*forge, "tabProperties");
    testing::typeInto(*forge, "field.initial_capital", "25000");
    EXPECT_TRUE(testing::rowsBecome(db, capital, {userId}, {{"25000"}}));
    testing::typeInto(*forge, "field.initial_capital", "abc");
    auto* error = testing::shownChild<QLabel>(*forge, "fieldError.initial_capital");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(toStd(error->text()), "Enter a number");
    // While a field error shows the form writes nothing (the timing is the widget tests' fake clock).
    EXPECT_TRUE(forge->propertiesTab()->model().hasErrors());
    EXPECT_EQ(db.rows(capital, {userId}), (std::vector<testing::PgRow>{{"25000"}}));
  }
  {
    // A new run reads the reason and the value back into its editor.
    ProgramRun run(*loaded, preferences);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const std::string at = run.window().router().location();
          return !at.empty() && at != "/" && at != "/login";
        },
        20000));
    run.window().router().go("/strategy-builder?strategyId=" + strategyId);
    StrategyForgeScreen* forge = shownForge(run);
    ASSERT_NE(forge, nullptr);
    auto* card = testing::shownChild<QFrame>(*forge, ("reasonCard." + reasonId).c_str());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(toStd(card->findChild<QLabel*>(QStringLiteral("reasonNameText"))->text()), "Breakout");
    testing::clickNamed(*forge, "tabProperties");
    auto* field = testing::shownChild<QLineEdit>(*forge, "field.initial_capital");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(toStd(field->text()), "25000.0");
  }
}

}  // namespace strategy_editor_journey_test
}  // namespace zedevid
