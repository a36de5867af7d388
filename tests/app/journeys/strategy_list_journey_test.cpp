// The strategy list against the development backend: a French-speaking trader with no strategy sees
// the empty-state panel with the backup waiting, starts from "Commencer", lands in the editor, comes
// back and creates again from the header; both rows carry the French default name.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cstdlib>

#include "app/core/l10n/app_locale.h"
#include "app/core/preferences/preferences.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/ai/presentation/ai_copilot_screen.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"
#include "program_run.h"

namespace zedevid {
namespace strategy_list_journey_test {

using testing::DevBackend;
using testing::ProgramRun;
using testing::TempFolder;

// Takes a new trader's hub from its empty state to two strategies with the interface in French,
// checking texts, enabled buttons and stored names on the way. The language is set before the hub
// is opened and must still be French at each creation, because the default name is expected in
// that language. The hub page holds both the list and the copilot, so the test tells them apart by
// visibility. Page and hub pointers are looked up again after the router moves. Waits poll for up
// to 20 seconds, and this lookup gives null when they run out.
StrategyHubScreen* openList(ProgramRun& run) {
  run.window().router().go("/strategy-hub");
  StrategyHubScreen* hub = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        QWidget* page = run.window().router().currentPage();
        return page != nullptr && (hub = testing::screenIn<StrategyHubScreen>(page)) != nullptr;
      },
      20000);
  return shown ? hub : nullptr;
}

// Counts rows that have a strategy id and are not marked deleted; other widgets with the same
// object name are left out.
int cardsOf(const QWidget& hub) {
  int n = 0;
  for (auto* w : hub.findChildren<QWidget*>(QStringLiteral("strategyRow"))) {
    if (!w->property("strategyId").toString().isEmpty() && !w->property("deleted").toBool()) ++n;
  }
  return n;
}

// True once the route starts with the editor path and its id parameter; the id itself is not
// checked.
bool inEditor(ProgramRun& run) {
  return QTest::qWaitFor([&] { return run.window().router().location().rfind("/strategy-builder?strategyId=", 0) == 0; },
                         20000);
}

TEST(StrategyListJourney, StartsFromTheEmptyPanelThenFromTheHeaderInFrench) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json user = loaded->signUp("list-author", Json{{"has_seen_walkthrough", true}});
  const std::string id = user["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  TempFolder folder("zedevid-strategy-list");
  ProgramRun run(*loaded, std::make_shared<Preferences>(folder.path() / "p.json"));
  run.signIn(user["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));
  run.window().container().notifier(appLocaleProvider).setLocale("fr");

  StrategyHubScreen* hub = openList(run);
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub->findChild<QWidget*>(QStringLiteral("emptyState"))->isVisible(); }, 20000));
  EXPECT_EQ(toStd(hub->findChild<QLabel*>(QStringLiteral("hubEmpty"))->text()), "Aucune stratégie personnalisée pour l'instant");
  // There is nothing to back up yet; the same button is expected to be enabled once one strategy
  // exists.
  EXPECT_FALSE(hub->findChild<QPushButton*>(QStringLiteral("backupJson"))->isEnabled());
  // "Créer avec l'IA" in the empty panel switches the hub to the copilot; the list comes back with
  // the back action.
  auto* withAi = testing::shownChild<QPushButton>(*hub, "emptyCreateWithAi");
  ASSERT_NE(withAi, nullptr);
  EXPECT_EQ(toStd(withAi->text()), "Créer avec l'IA");
  QTest::mouseClick(withAi, Qt::LeftButton);
  // The copilot is looked for on the page that is already current, since the switch happens inside
  // the hub's page and not through a route.
  QWidget* page = run.window().router().currentPage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return testing::screenIn<AiCopilotScreen>(page) != nullptr && !hub->isVisible(); }, 20000));
  // The hub keeps showing the copilot when the trader leaves and comes back.
  run.window().router().go("/dashboard");
  run.window().router().go("/strategy-hub");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Assigned to the outer variable on purpose: the lookups after this wait must use the page
        // shown after the return, not the one from before.
        page = run.window().router().currentPage();
        auto* copilot = page != nullptr ? testing::screenIn<AiCopilotScreen>(page) : nullptr;
        return copilot != nullptr && copilot->isVisible();
      },
      20000));
  // Only the presence of the list is asserted here, because the copilot is in front; its
  // visibility is awaited after the back click.
  hub = testing::screenIn<StrategyHubScreen>(page);
  ASSERT_NE(hub, nullptr);
  auto* back = testing::shownChild<QPushButton>(*page, "hubBack");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(toStd(back->text()), "Retour aux stratégies");
  QTest::mouseClick(back, Qt::LeftButton);
  // Waits for both halves of the switch, the list shown and the back button hidden, before
  // clicking inside the list.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub->isVisible() && !back->isVisible(); }, 20000));
  testing::clickNamed(*hub, "getStarted");
  ASSERT_TRUE(inEditor(run)) << run.window().router().location();
  const std::string names = "select name from public.strategies where author_id = $1 order by name";
  EXPECT_TRUE(testing::rowsBecome(db, names, {id}, {{"Nouvelle stratégie"}}));

  hub = openList(run);
  ASSERT_NE(hub, nullptr);
  // The cards may arrive after the page does, so the backup button is checked only once the single
  // strategy is listed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return cardsOf(*hub) == 1; }, 20000));
  EXPECT_TRUE(hub->findChild<QPushButton*>(QStringLiteral("backupJson"))->isEnabled());
  // Runs only when the variable is set. Three languages at two sizes give six pictures, such as
  // list_fr_1280x720.png, and nothing is asserted about them.
  if (const char* dir = std::getenv("ZEDEVID_SCREENSHOT_DIR")) {
    // The window as the trader sees it, for a look (pictures only).
    auto& locale = run.window().container().notifier(appLocaleProvider);
    QWidget* top = hub->window();
    for (const char* code : {"en", "fr", "ru"}) {
      locale.setLocale(code);
      for (QSize size : {QSize(1280, 720), QSize(1440, 900)}) {
        top->resize(size);
        // Lets the new size and language take effect in the widgets before the window is grabbed.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        top->grab().save(QStringLiteral("%1/list_%2_%3x%4.png")
                             .arg(QString::fromUtf8(dir), QString::fromLatin1(code))
                             .arg(size.width())
                             .arg(size.height()));
      }
    }
    // The loop ends in Russian. Without going back to French, the next strategy would not get the
    // name expected below.
    locale.setLocale("fr");
    QCoreApplication::processEvents();
  }
  testing::clickNamed(*hub, "createStrategy");
  ASSERT_TRUE(inEditor(run)) << run.window().router().location();
  // Two equal rows are expected, one for each creation, so a numbered or otherwise altered second
  // name would fail here.
  EXPECT_TRUE(testing::rowsBecome(db, names, {id}, {{"Nouvelle stratégie"}, {"Nouvelle stratégie"}}))
      << "names are not made unique";
}

}  // namespace strategy_list_journey_test
}  // namespace zedevid
