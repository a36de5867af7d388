// The strategy editor route's screen offscreen: the branch without a strategy, the reason cards of
// a loaded strategy, one engine kept across refreshes, and the numbering of new composite names.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app/core/state/core_providers.h"
#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategy_editor/presentation/strategy_forge_screen.h"
#include "domain/services/manual_event_loop.h"
#include "domain/services/supabase_service.h"

namespace zedevid {
namespace strategy_forge_screen_test {

StrategyByMarket strategyWithReason() {
  StrategyByMarket::Fields f;
  f.id = "s1";
  f.name = "Trend Follow";
  f.recommendedMarkets = {"EURUSD"};
  ReasonString::Fields r;
  r.id = "r1";
  r.reason = "Long entry";
  CompositeConditionString::Fields c;
  c.id = "c1";
  c.name = "Bullish";
  AtomicConditionsString::Fields a;
  a.name = "CandleIsBullish";
  a.params = ConditionParams{};
  c.children = {{"0", AtomicConditionsString(a)}};
  c.expressionString = "0";
  f.strategyReasonStringAndCompositeList.set(ReasonString(r), {CompositeConditionString(c)});
  return StrategyByMarket(f);
}

struct ForgeFixture {
  ManualEventLoop loop{DateTime::utc(2026, 12, 17, 16, 0)};
  SupabaseService gateway{loop};
  ProviderContainer container{std::vector<Override>{eventLoopProvider.overrideWithValue(&loop),
                                                    supabaseServiceProvider.overrideWithValue(&gateway)}};
};

TEST(StrategyForgeScreen, WithoutAStrategyId) {
  ForgeFixture f;
  StrategyForgeScreen screen(f.container, "");
  screen.applyContext(ScreenContext{Language::fr, &obsidianHybridStyle()});
  EXPECT_EQ(toStd(screen.findChild<QLabel*>(QStringLiteral("forgeTitle"))->text()), "Aucune stratégie sélectionnée");
  EXPECT_EQ(screen.engine(), nullptr);
}

TEST(StrategyForgeScreen, ShowsTheReasonsAndKeepsItsEngine) {
  ForgeFixture f;
  f.container.notifier(strategyOverrideProvider("s1")).setOverride(strategyWithReason());
  auto screen = std::make_unique<StrategyForgeScreen>(f.container, "s1");
  screen->applyContext(ScreenContext{Language::en, &obsidianHybridStyle()});
  QCoreApplication::processEvents();
  const TradeController* engine = screen->engine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(toStd(screen->findChild<QLabel*>(QStringLiteral("forgeTitle"))->text()), "Trend Follow");
  auto* card = screen->findChild<QPushButton*>(QStringLiteral("compositeCard_0_0"));
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->text().contains(QStringLiteral("Bullish")));
  ASSERT_NE(screen->findChild<QPushButton*>(QStringLiteral("addComposite_0")), nullptr);

  // A refresh of the stored strategy keeps the engine (and whatever it was edited to).
  StrategyByMarketChanges renamed;
  renamed.name = "Trend Follow 2";
  f.container.notifier(strategyOverrideProvider("s1")).setOverride(strategyWithReason().copyWith(renamed));
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->engine(), engine);
  EXPECT_EQ(toStd(screen->findChild<QLabel*>(QStringLiteral("forgeTitle"))->text()), "Trend Follow 2");
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
    for (Language l : {Language::en, Language::fr, Language::ru}) {
      screen->applyContext(ScreenContext{l, &obsidianHybridStyle()});
      screen->resize(900, 600);
      QCoreApplication::processEvents();
      EXPECT_TRUE(screen->grab().save(QStringLiteral("%1/forge_%2.png").arg(QString::fromUtf8(dir), qs(languageCode(l)))));
    }
  }
  screen.reset();  // disposes the engine with the screen
}

TEST(StrategyForgeScreen, NewCompositeNamesAreNumberedInAnyCase) {
  EXPECT_EQ(newCompositeName({}), "Nouvelle condition composite");
  EXPECT_EQ(newCompositeName({"NOUVELLE CONDITION COMPOSITE"}), "Nouvelle condition composite 2");
  EXPECT_EQ(newCompositeName({"Nouvelle condition composite", "nouvelle condition composite 2"}),
            "Nouvelle condition composite 3");
}

}  // namespace strategy_forge_screen_test
}  // namespace zedevid
