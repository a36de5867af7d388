// The community explorer against the development backend: trader A's published "Alpha", with an
// open and a closed deal, is found by trader B in the strategy hub's "Community Library" tab through
// the search, followed (the
// row is written), seen in Following with one ongoing and one executed deal, then forked: B lands
// in the editor on a copy whose parent is Alpha with no reputation, the originality card names
// Alpha at 100.0 % similarity, and Alpha's lineage shows the fork. A's private strategy never
// shows in B's list.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QAbstractButton>
#include <QTabWidget>
#include <QTest>

#include "app/core/preferences/preferences.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/community/presentation/strategies_tab.h"
#include "domain/core/crypto.h"
#include "program_run.h"

namespace zedevid {
namespace community_journey_test {

using testing::DevBackend;
using testing::ProgramRun;
using testing::TempFolder;

// Collects the leaderboard rows visible at this moment, found by object name in the whole subtree.
// Hidden rows are left out, so the size of the result counts what the trader sees. The pointers
// are not owned, and the page may be built again, so callers ask anew in each wait instead of
// keeping them.
std::vector<QWidget*> rowsOf(const QWidget& tab) {
  std::vector<QWidget*> out;
  for (auto* w : tab.findChildren<QWidget*>(QStringLiteral("leaderboardRow"))) {
    if (w->isVisible()) out.push_back(w);
  }
  return out;
}

// Matches on the row's strategyId property, not on its text. It searches through rowsOf, so a row
// that exists but is hidden gives null, just like one that is missing.
QWidget* rowOf(const QWidget& tab, const std::string& id) {
  for (auto* row : rowsOf(tab)) {
    if (row->property("strategyId").toString() == qs(id)) return row;
  }
  return nullptr;
}

// Null means either that the row is not on screen or that it has no button of that name, which
// lets a wait poll this before the list has loaded.
QPushButton* buttonOfRow(const QWidget& tab, const std::string& id, const char* name) {
  QWidget* row = rowOf(tab, id);
  return row != nullptr ? row->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
}

// The shown dialog of that name under `root`, none yet.
QDialog* shownDialog(const QWidget& root, const char* name) {
  // A dialog closed earlier can still be a hidden child with the same name, so all matches are
  // walked instead of taking the first.
  for (auto* d : root.findChildren<QDialog*>(QString::fromLatin1(name))) {
    if (d->isVisible()) return d;
  }
  return nullptr;
}

// Scrolls the page that holds `widget` until it stands at the top.
void scrollToTop(QWidget* widget) {
  // Climbs from the widget to the nearest scroll area. The offset is measured in the area's
  // content, so it does not depend on the current scroll position, and the scroll bar clamps it
  // near the end of the page. A null widget, or one outside a scroll area, scrolls nothing.
  for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(w); area != nullptr && area->widget() != nullptr) {
      area->verticalScrollBar()->setValue(widget->mapTo(area->widget(), QPoint(0, 0)).y());
      return;
    }
  }
}

// One long session in which the steps build on each other: rows are seeded before the program
// starts, the follow comes before the Following tab is read, and the fork gives the id that the
// lineage is checked for at the end. Pages and writes arrive asynchronously, so nearly every step
// polls for up to 20 seconds.
TEST(CommunityJourney, FindFollowAndForkAPublishedStrategy) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json a = loaded->signUp("community-alpha", Json{{"has_seen_walkthrough", true}});
  const Json b = loaded->signUp("community-bravo", Json{{"has_seen_walkthrough", true}});
  const std::string aId = a["user"]["id"].get<std::string>();
  const std::string bId = b["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  const std::string alpha = uuidV4();
  const std::string hidden = uuidV4();
  // Eight characters of the id make the name unique, so strategies left by other runs do not match
  // the search below.
  const std::string alphaName = "Alpha " + alpha.substr(0, 8);
  db.rows("insert into public.strategies (id, author_id, name, is_published, is_verified, active_copiers_count, "
          "total_profit_pips, win_rate, rank) values ($1, $2, $3, true, true, 40, 1200, 71, 1)",
          {alpha, aId, alphaName});
  // The private name starts with Alpha's full name, so the search text would match it too. That
  // makes a single result further down proof that it is withheld, not merely unmatched.
  db.rows("insert into public.strategies (id, author_id, name) values ($1, $2, $3)", {hidden, aId, alphaName + " private"});
  db.rows("insert into public.strategy_reasons (strategy_id, reason) values ($1, 'Buy the dip')", {alpha});
  // Without closed_at this deal counts as ongoing; the next one has closed_at and counts as
  // executed. The segment counters of the Following tab are checked against these two rows.
  db.rows("insert into public.deal_history (user_id, strategy_id, deal_id, market_name, opened_at, entry_price, direction) "
          "values ($1, $2, 'open-1', 'EURUSD', now(), 1.1, 'BUY')",
          {aId, alpha});
  db.rows("insert into public.deal_history (user_id, strategy_id, deal_id, market_name, opened_at, closed_at, entry_price, "
          "exit_price, direction) values ($1, $2, 'closed-1', 'EURUSD', now() - interval '1 day', now(), 1.1, 1.1025, 'BUY')",
          {aId, alpha});

  TempFolder folder("zedevid-community");
  // Declared before the run, so that the folder and its preferences file outlive the program:
  // locals are destroyed in reverse order.
  auto preferences = std::make_shared<Preferences>(folder.path() / "b.json");
  ProgramRun run(*loaded, preferences);
  run.signIn(b["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));
  // The trader reaches the library from the hub's tab strip.
  run.window().router().go("/strategy-hub");
  QAbstractButton* libraryTab = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        QWidget* page = run.window().router().currentPage();
        libraryTab = page ? page->findChild<QAbstractButton*>(QStringLiteral("hubModeCommunity")) : nullptr;
        return libraryTab != nullptr && libraryTab->isVisible();
      },
      20000));
  EXPECT_EQ(libraryTab->text(), QStringLiteral("Community Library"));
  QTest::mouseClick(libraryTab, Qt::LeftButton);
  // The explorer on screen now: the shell may build its page again.
  auto current = [&run]() { return testing::screenIn<StrategiesTab>(run.window().router().currentPage()); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return current() != nullptr && current()->isVisible(); }, 20000));
  // An empty widget that now() returns while no explorer is on screen. Lookups in it find nothing,
  // so a poll simply tries again instead of dereferencing null.
  QWidget none;
  auto now = [&]() -> QWidget& {
    QWidget* tab = current();
    return tab != nullptr ? *tab : none;
  };

  // Any visible row shows that the list has loaded. Alpha need not be among the first rows, since
  // it is searched for later.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(now(), alpha) != nullptr || !rowsOf(now()).empty(); }, 20000));
  testing::languagePictures(run, "discovery-top");
  // The callback looks the filter bar up when it runs, because a pointer taken earlier could
  // belong to a page that has been replaced.
  testing::languagePictures(run, "discovery-leaderboard", nullptr,
                            [&] { scrollToTop(now().findChild<QWidget*>(QStringLiteral("filterBar"))); });
  testing::dialogPictures(run, "discovery-filters", [&]() -> QWidget* {
    testing::clickNamed(now(), "filtersButton");
    QDialog* d = nullptr;
    // The assignment inside the condition leaves the dialog in d once the wait succeeds; a timeout
    // returns null.
    return QTest::qWaitFor([&] { return (d = shownDialog(now(), "advancedFilters")) != nullptr; }, 20000) ? d : nullptr;
  });

  // The spotlight features a published strategy, and its backtest opens the backtester on it.
  QWidget* spotlight = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (spotlight = testing::visibleChild(now(), "marketSpotlight")) != nullptr; }, 20000));
  // Read before the click, which navigates away from the page that owns the spotlight. The
  // featured strategy need not be Alpha, so the test asks the database whether this id is
  // published.
  const std::string featured = toStd(spotlight->property("strategyId").toString());
  EXPECT_TRUE(testing::rowsBecome(db, "select is_published::text from public.strategies where id = $1", {featured}, {{"true"}}));
  testing::clickNamed(*spotlight, "spotlightBacktest");
  EXPECT_TRUE(testing::reaches(run, "/backtester?strategyId=" + featured)) << run.window().router().location();
  run.window().router().go("/discovery");
  ASSERT_TRUE(QTest::qWaitFor([&] { return current() != nullptr && !rowsOf(now()).empty(); }, 20000));

  auto* search = now().findChild<QLineEdit*>(QStringLiteral("communitySearch"));
  ASSERT_NE(search, nullptr);
  // "Alpha " is 6 characters and the id part 8, so 14 covers the whole name, such as "Alpha
  // 1a2b3c4d". Typing key by key raises the field's edit signals as a trader would.
  QTest::keyClicks(search, qs(alphaName.substr(0, 14)));
  // Both conditions are needed: the count alone would accept some other strategy, and Alpha's
  // presence alone would accept the private one beside it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return rowsOf(now()).size() == 1 && rowOf(now(), alpha) != nullptr; }, 20000))
      << "only Alpha matches; the private one never shows";

  // A click on a disabled button does nothing, so the test waits until it is enabled.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    auto* follow = buttonOfRow(now(), alpha, "rowFollow");
    return follow != nullptr && follow->isEnabled();
  }, 20000));
  QTest::mouseClick(buttonOfRow(now(), alpha, "rowFollow"), Qt::LeftButton);
  // The click returns before the write is done, so the row is polled for. Binding B as the user
  // proves that the follower is B and not the author.
  EXPECT_TRUE(testing::rowsBecome(db, "select count(*) from public.strategy_followers where user_id = $1 and strategy_id = $2",
                                  {bId, alpha}, {{"1"}}));
  auto* message = now().findChild<QLabel*>(QStringLiteral("communityMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return message->text() == QStringLiteral("Strategy updated successfully"); }, 20000))
      << toStd(message->text());
  // The message follows the trader's language.
  run.window().container().notifier(appLocaleProvider).setLocale("fr");
  // The label is looked up again in each poll, since the pointer taken above may belong to a page
  // replaced on the language change.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    auto* shown = now().findChild<QLabel*>(QStringLiteral("communityMessage"));
    return shown != nullptr && shown->text() == QStringLiteral("Stratégie mise à jour avec succès");
  }, 20000));
  // The texts compared from here on are English, such as "Ongoing (1)", so the language is set
  // back first.
  run.window().container().notifier(appLocaleProvider).setLocale("en");
  message = now().findChild<QLabel*>(QStringLiteral("communityMessage"));
  EXPECT_TRUE(QTest::qWaitFor([&] {
    auto* follow = buttonOfRow(now(), alpha, "rowFollow");
    return follow != nullptr && follow->property("followed").toBool();
  }, 20000));

  testing::clickNamed(now(), "tabFollowing");
  auto* ongoing = now().findChild<QPushButton*>(QStringLiteral("segmentOngoing"));
  auto* executed = now().findChild<QPushButton*>(QStringLiteral("segmentExecuted"));
  ASSERT_NE(ongoing, nullptr);
  // B owns no deals: these counts come from the two rows seeded for A, reached through the
  // strategy B follows.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ongoing->text() == QStringLiteral("Ongoing (1)") &&
                                           executed->text() == QStringLiteral("Executed (1)"); },
                              20000))
      << toStd(ongoing->text()) << " / " << toStd(executed->text());
  testing::languagePictures(run, "following");

  // rowsOf skips hidden rows, so the leaderboard has to be on screen again before Alpha's buttons
  // can be found.
  testing::clickNamed(now(), "tabLeaderboard");
  ASSERT_TRUE(QTest::qWaitFor([&] { return buttonOfRow(now(), alpha, "rowFork") != nullptr; }, 20000));
  // A closed fork dialog copies nothing.
  testing::dialogPictures(run, "fork", [&]() -> QWidget* {
    QPushButton* button = nullptr;
    if (!QTest::qWaitFor([&] { return (button = buttonOfRow(now(), alpha, "rowFork")) != nullptr; }, 20000)) return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    QDialog* d = nullptr;
    return QTest::qWaitFor([&] { return (d = shownDialog(now(), "forkDialog")) != nullptr; }, 20000) ? d : nullptr;
  });
  testing::dialogPictures(run, "inspector", [&]() -> QWidget* {
    QPushButton* button = nullptr;
    if (!QTest::qWaitFor([&] { return (button = buttonOfRow(now(), alpha, "rowInspect")) != nullptr; }, 20000)) return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    QDialog* d = nullptr;
    return QTest::qWaitFor([&] { return (d = shownDialog(now(), "strategyInspector")) != nullptr; }, 20000) ? d : nullptr;
  });
  ASSERT_TRUE(QTest::qWaitFor([&] { return buttonOfRow(now(), alpha, "rowFork") != nullptr; }, 20000));
  QTest::mouseClick(buttonOfRow(now(), alpha, "rowFork"), Qt::LeftButton);
  QDialog* fork = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    fork = now().findChild<QDialog*>(QStringLiteral("forkDialog"));
    return fork != nullptr && fork->isVisible();
  }, 20000));
  EXPECT_TRUE(fork->findChild<QLabel*>(QStringLiteral("forkBody"))->text().contains(qs(alphaName)));
  testing::clickNamed(*fork, "confirmFork");
  const std::string prefix = "/strategy-builder?strategyId=";
  // Searching backwards from position 0 can match only at the start, which makes this a
  // starts-with test.
  ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().router().location().rfind(prefix, 0) == 0; }, 20000))
      << run.window().router().location();
  // What follows the prefix is taken whole as the copy's id, which holds while the id is the last
  // part of the location.
  const std::string copyId = run.window().router().location().substr(prefix.size());
  // Alpha was seeded as published, verified and with 40 copiers, so "false", "false" and "0" show
  // that the copy inherits none of it. The casts to text give "true" or "false" instead of
  // PostgreSQL's short "t" or "f".
  EXPECT_TRUE(testing::rowsBecome(
      db,
      "select author_id, name, parent_id, status, is_published::text, is_verified::text, active_copiers_count "
      "from public.strategies where id = $1",
      {copyId}, {{bId, "Copy of " + alphaName, alpha, "stopped", "false", "false", "0"}}));

  QLabel* similarity = nullptr;
  // The label may be visible before its figure has been worked out, so a non-empty text is awaited
  // as well.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    QWidget* page = run.window().router().currentPage();
    similarity = page != nullptr ? page->findChild<QLabel*>(QStringLiteral("originalitySimilarity")) : nullptr;
    return similarity != nullptr && similarity->isVisible() && !similarity->text().isEmpty();
  }, 20000));
  EXPECT_EQ(toStd(similarity->text()), "Similarity: 100.0%");
  testing::languagePictures(run, "editor-originality", nullptr, [&] {
    // The label's parent is scrolled to, so that the picture shows what surrounds the label too.
    if (QWidget* page = run.window().router().currentPage()) {
      if (auto* card = page->findChild<QLabel*>(QStringLiteral("originalitySimilarity"))) scrollToTop(card->parentWidget());
    }
  });
  auto* parent = run.window().router().currentPage()->findChild<QLabel*>(QStringLiteral("originalityParent"));
  ASSERT_NE(parent, nullptr);
  EXPECT_TRUE(parent->text().contains(qs(alphaName))) << toStd(parent->text());

  // Alpha's lineage, in B's inspector, lists B's fork below it.
  run.window().router().go("/discovery");
  ASSERT_TRUE(QTest::qWaitFor([&] { return buttonOfRow(now(), alpha, "rowInspect") != nullptr; }, 20000));
  QTest::mouseClick(buttonOfRow(now(), alpha, "rowInspect"), Qt::LeftButton);
  QDialog* inspector = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    inspector = now().findChild<QDialog*>(QStringLiteral("strategyInspector"));
    return inspector != nullptr && inspector->isVisible();
  }, 20000));
  auto* tabs = inspector->findChild<QTabWidget*>(QStringLiteral("inspectorTabs"));
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(1);
  // Nodes are compared by id, so the copy's name, which contains Alpha's, cannot cause a false
  // match.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    for (auto* node : inspector->findChildren<QPushButton*>(QStringLiteral("lineageNode"))) {
      if (node->property("strategyId").toString() == qs(copyId)) return true;
    }
    return false;
  }, 20000)) << "the fork is a node of Alpha's tree";
  // The centre has its own object name, apart from the other nodes, so this checks that the tree
  // is drawn around Alpha and not around the fork.
  auto* centre = inspector->findChild<QPushButton*>(QStringLiteral("lineageCurrent"));
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(toStd(centre->property("strategyId").toString()), alpha);
}

}  // namespace community_journey_test
}  // namespace zedevid
