// The Properties tab's sections against the development backend: a trader opens a saved strategy,
// adds RSI from the indicator catalogue through the indicators section, a secondary timeframe and a
// predefined market; each lands in its column at once. A new run shows the indicator again (its
// clock-based id keeps it although no rule reads it yet) and the builder's engine offers it.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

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

bool engineHas(const StrategyForgeScreen& forge, IndicatorName name) {
  auto& handler = const_cast<TradeController*>(forge.engine())->indicatorsHandler();
  for (const Indicator* indicator : handler.view()) {
    if (indicator->name() == name) return true;
  }
  return false;
}

TEST(StrategyPropertiesJourney, AnIndicatorTimeframeAndMarketAddedInPropertiesAreStoredAndReadBack) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("properties-author", Json{{"has_seen_walkthrough", true}});
  const std::string userId = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-properties");
  auto preferences = std::make_shared<Preferences>(folder.path() / "p.json");
  std::string strategyId;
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
  const std::string indicators =
      "select coalesce((select string_agg(value->>'indicatorName', ',') from jsonb_each(indicator_settings)), '')"
      " from public.strategies where id = $1";
  const std::vector<std::string> id{strategyId};
  // Another machine opens the saved strategy.
  TempFolder other("zedevid-properties-2");
  auto otherPreferences = std::make_shared<Preferences>(other.path() / "p.json");
  {
    ProgramRun run(*loaded, otherPreferences);
    run.signIn(user["user"]["email"].get<std::string>());
    ASSERT_TRUE(testing::reaches(run, "/dashboard"));
    StrategyForgeScreen* forge = openForge(run, strategyId);
    ASSERT_NE(forge, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !forge->isLocked(); }, 20000));
    forge->selectTab(2);
    const std::string before = db.rows(indicators, id).front().front();

    // RSI from the catalogue, through the section's add button.
    testing::clickNamed(*forge, "indicators.add");
    QWidget* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          dialog = forge->window()->findChild<QWidget*>(QStringLiteral("indicatorsDialog"));
          return dialog != nullptr && dialog->isVisible();
        },
        20000));
    QWidget* tile = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (tile = dialog->findChild<QWidget*>(QStringLiteral("indicatorTile_relativeStrengthIndex"))) != nullptr; },
        20000));
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(40, tile->height() / 2));
    const std::string expected = before.empty() ? "relativeStrengthIndex" : before + ",relativeStrengthIndex";
    EXPECT_TRUE(testing::rowsBecome(db, indicators, id, {{expected}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return engineHas(*forge, IndicatorName::relativeStrengthIndex); }, 20000))
        << "the builder's engine does not offer the new indicator";

    // A secondary timeframe from the box shown while there is none.
    const std::string stored = db.rows("select resolutions::text from public.strategies where id = $1", id).front().front();
    auto* secondary = testing::shownChild<QComboBox>(*forge, "resolutions.secondary");
    ASSERT_NE(secondary, nullptr);
    const int week = secondary->findText(QStringLiteral("WEEK"));
    ASSERT_GE(week, 0) << stored;
    secondary->setCurrentIndex(week);
    Q_EMIT secondary->activated(week);
    EXPECT_TRUE(testing::rowsBecome(db, "select resolutions->>-1 from public.strategies where id = $1", id, {{"WEEK"}}));

    // A predefined market of the broker shown.
    auto* predefined = testing::shownChild<QToolButton>(*forge, "markets.predefined");
    ASSERT_NE(predefined, nullptr);
    auto* broker = testing::shownChild<QComboBox>(*forge, "markets.broker");
    const int binance = broker->findText(QStringLiteral("Binance"));
    broker->setCurrentIndex(binance);
    Q_EMIT broker->activated(binance);
    for (QAction* action : predefined->menu()->actions()) {
      if (action->text() == QStringLiteral("Solana / USDT")) action->trigger();
    }
    EXPECT_TRUE(testing::rowsBecome(db, "select recommended_markets->>-1 from public.strategies where id = $1", id,
                                    {{"SOLUSDT"}}));
  }
  {
    // A new run: the indicator is read back although no rule reads it, and the engine has it.
    ProgramRun run(*loaded, otherPreferences);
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
    const std::string rsiId =
        db.rows("select key from public.strategies, jsonb_each(indicator_settings) where id = $1"
                " and value->>'indicatorName' = 'relativeStrengthIndex'",
                id)
            .front()
            .front();
    EXPECT_GE(std::stoll(rsiId), 1000000LL) << "a hand-added indicator takes a clock-based id";
    EXPECT_NE(testing::shownChild(*forge, ("indicators.chip." + rsiId).c_str()), nullptr);
    EXPECT_NE(testing::shownChild(*forge, "resolutions.chip.WEEK"), nullptr);
    EXPECT_NE(testing::shownChild(*forge, "markets.chip.SOLUSDT"), nullptr);
  }
}

}  // namespace strategy_properties_journey_test
}  // namespace zedevid
