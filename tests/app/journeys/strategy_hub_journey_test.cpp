// The strategy hub against the development backend: a trader creates a strategy, exports it,
// imports the file back (verified) as a second strategy, duplicates the first; another trader's
// program finds none of them in the public list; the first deletes each after its confirmation and
// the list ends empty. The rows are checked in the database at each step.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "app/core/preferences/preferences.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/strategies/application/community_providers.h"
#include "app/features/strategies/presentation/strategy_hub_screen.h"
#include "app/window/window_services.h"
#include "program_run.h"

namespace zedevid {
namespace strategy_hub_journey_test {

using testing::DevBackend;
using testing::ProgramRun;
using testing::TempFolder;

// Drives the strategy hub through its widgets, found by object name and dynamic properties, and
// compares what the list shows with the rows in the database. The file dialogs are replaced by an
// in-memory list, so the file an export saves is the one the next import opens. Rows are looked up
// afresh at each poll, because the list changes while a test waits. The first test runs three
// programs one after another over one kept session, and the strategy ids gathered in the first are
// searched for in the second. The other test seeds a strategy with a runner record and removes
// that record through the card's menu.
struct Files {
  std::vector<PickedStrategyFile> saved;
  std::shared_ptr<StrategyFileDialogs> dialogs() {
    auto d = std::make_shared<StrategyFileDialogs>();
    // Both callbacks keep a pointer to this object, so it has to outlive each program that is
    // given these dialogs.
    d->save = [this](const std::string& name, const std::string& bytes) {
      saved.push_back({name, bytes});
      return true;
    };
    d->open = [this]() -> std::optional<PickedStrategyFile> {
      // With nothing saved yet the dialog answers as if no file had been picked; otherwise the
      // latest save is handed back unchanged.
      if (saved.empty()) return std::nullopt;
      return saved.back();
    };
    return d;
  }
};

// A program started on a kept session signs it out and shows the sign-in page.
void signOutKeptSession(ProgramRun& run) {
  // Signing out has to wait until the kept session has led the program past its start and sign-in
  // routes. A failed assertion here leaves only this helper, so the caller goes on and stops at
  // its own next assertion.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::string at = run.window().router().location();
        return !at.empty() && at != "/" && at != "/login";
      },
      20000))
      << run.window().router().location();
  run.window().services().auth().signOut();
  ASSERT_TRUE(testing::reaches(run, "/login"));
}

// Returns null when the hub does not appear within 20 seconds. Callers ask again after each visit
// to another route instead of keeping an earlier pointer.
StrategyHubScreen* openHub(ProgramRun& run) {
  run.window().router().go("/strategy-hub");
  StrategyHubScreen* hub = nullptr;
  // The list is the hub's first tab.
  const bool shown = QTest::qWaitFor(
      [&] {
        QWidget* page = run.window().router().currentPage();
        return page != nullptr && (hub = testing::screenIn<StrategyHubScreen>(page)) != nullptr;
      },
      20000);
  return shown ? hub : nullptr;
}

// A row counts only if it has a strategy id and is not marked deleted. The search also returns
// hidden widgets, so a deleted row still in the tree would otherwise be counted.
std::vector<QWidget*> rowsOf(const QWidget& hub) {
  std::vector<QWidget*> out;
  for (auto* w : hub.findChildren<QWidget*>(QStringLiteral("strategyRow"))) {
    if (!w->property("strategyId").toString().isEmpty() && !w->property("deleted").toBool()) out.push_back(w);
  }
  return out;
}

// Sorted so that the order of the cards does not matter. Equal names are kept, so two strategies
// with one name give two entries.
std::vector<std::string> namesOf(const QWidget& hub) {
  std::vector<std::string> names;
  for (auto* row : rowsOf(hub)) names.push_back(toStd(row->property("strategyName").toString()));
  std::sort(names.begin(), names.end());
  return names;
}

// The whole list has to match, so an unexpected extra row fails just as a missing one does. The
// expected names are taken by value because they are sorted here.
bool listShows(const QWidget& hub, std::vector<std::string> expected) {
  std::sort(expected.begin(), expected.end());
  return QTest::qWaitFor([&] { return namesOf(hub) == expected; }, 20000);
}

// Names need not be unique: the first matching row wins, and null means that no live row has the
// name.
QWidget* rowNamed(const QWidget& hub, const std::string& name) {
  for (auto* row : rowsOf(hub)) {
    if (row->property("strategyName").toString() == qs(name)) return row;
  }
  return nullptr;
}

// An assertion that fails here ends the helper but not the test, which then fails where it waits
// for the effect of the click.
void clickInRow(const QWidget& hub, const std::string& name, const char* button) {
  QWidget* row = rowNamed(hub, name);
  ASSERT_NE(row, nullptr) << name;
  auto* b = row->findChild<QPushButton*>(QString::fromLatin1(button));
  ASSERT_NE(b, nullptr) << button;
  QTest::mouseClick(b, Qt::LeftButton);
}

TEST(StrategyHubJourney, CreateExportImportDuplicateStayPrivateAndDelete) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json a = loaded->signUp("hub-author", Json{{"has_seen_walkthrough", true}});
  const Json b = loaded->signUp("hub-other", Json{{"has_seen_walkthrough", true}});
  const std::string aId = a["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  // Ordered by name so that the rows can be compared with a fixed list.
  const std::string names = "select name from public.strategies where author_id = $1 order by name";
  TempFolder folder("zedevid-strategy-hub");
  // The first and third programs share these preferences, which is how the third one returns to
  // the hub route. The other trader gets a separate file, so that visit cannot change the stored
  // route.
  auto preferencesA = std::make_shared<Preferences>(folder.path() / "a.json");
  Files files;
  // Declared outside the blocks because the ids are needed after the first program and its widgets
  // are gone.
  std::vector<std::string> ids;
  {
    ProgramRun run(*loaded, preferencesA, [&](Program::Options& options) { options.strategyFiles = files.dialogs(); });
    run.signIn(a["user"]["email"].get<std::string>());
    ASSERT_TRUE(testing::reaches(run, "/dashboard"));
    StrategyHubScreen* hub = openHub(run);
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hub->findChild<QLabel*>(QStringLiteral("hubEmpty"))->isVisible(); }, 20000));

    testing::clickNamed(*hub, "createStrategy");
    // A created strategy opens in the editor; the hub shows it once back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.window().router().location().rfind("/strategy-builder?strategyId=", 0) == 0; },
                                20000))
        << run.window().router().location();
    // Creating moved the router to the editor, so the hub is opened and looked up again.
    hub = openHub(run);
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(listShows(*hub, {"New Strategy"}));
    EXPECT_TRUE(testing::rowsBecome(db, names, {aId}, {{"New Strategy"}}));

    clickInRow(*hub, "New Strategy", "exportStrategy");
    // The save callback fills the list, and calling back() on an empty vector is undefined, so the
    // wait must pass before the name is read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !files.saved.empty(); }, 20000));
    // A reverse search from position 0 can match only at the start, so a result of 0 means the
    // name has this prefix; whatever follows it is left open.
    EXPECT_EQ(files.saved.back().name.rfind("strategy_new_strategy_", 0), 0u) << files.saved.back().name;

    // The open callback now returns the file exported just above with its bytes untouched, which
    // is why the integrity label is expected to say verified.
    testing::clickNamed(*hub, "importJson");
    auto* integrity = testing::shownChild<QLabel>(*hub, "importIntegrity");
    ASSERT_NE(integrity, nullptr);
    EXPECT_EQ(integrity->property("integrity").toString(), QStringLiteral("StrategyIntegrityStatus.verified"));
    testing::languagePictures(run, "hub-list");
    testing::languagePictures(run, "hub-import", hub->findChild<QWidget*>(QStringLiteral("importStrategyDialog")));
    testing::clickNamed(*hub, "runImport");
    // The suffix keeps the two names apart, so the later click on "New Strategy" still reaches the
    // original row.
    ASSERT_TRUE(listShows(*hub, {"New Strategy", "New Strategy (Imported)"}));
    auto* result = testing::shownChild<QLabel>(*hub, "importResult");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->text().startsWith(QStringLiteral("Imported: 1"))) << toStd(result->text());
    testing::clickNamed(*hub, "closeImport");

    clickInRow(*hub, "New Strategy", "duplicateStrategy");
    // Waits for the number of rows rather than for names, so the test does not depend on what the
    // copy is called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsOf(*hub).size() == 3; }, 20000));
    // The created, the imported and the duplicated strategy must all be unpublished, which makes
    // the count 3.
    EXPECT_TRUE(testing::rowsBecome(db, "select count(*) from public.strategies where author_id = $1 and not is_published",
                                    {aId}, {{"3"}}));
    for (auto* row : rowsOf(*hub)) ids.push_back(toStd(row->property("strategyId").toString()));
  }
  {
    auto preferencesB = std::make_shared<Preferences>(folder.path() / "b.json");
    ProgramRun other(*loaded, preferencesB);
    // The program keeps one session, A's: A signs out, then B signs in.
    signOutKeptSession(other);
    other.signIn(b["user"]["email"].get<std::string>());
    ASSERT_TRUE(testing::reaches(other, "/dashboard"));
    ProviderContainer& container = other.window().container();
    const auto publicList = userStrategiesProvider(StrategyFilter::publicFilter());
    // The callback ignores the values; the handle is held to the end of the block so that the
    // provider has a listener while it is polled.
    auto listening = container.listen(publicList, [](const auto*, const auto&) {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !container.read(publicList).isLoading(); }, 20000));
    // Kept in a named variable because the pointer below is taken from it and used throughout the
    // loop.
    const auto state = container.read(publicList);
    const auto* listed = state.valueOrNull();
    // Loading can also end without a value. Stopping here keeps a failed load from passing as a
    // list without the first trader's strategies.
    ASSERT_NE(listed, nullptr);
    for (const auto& s : *listed) {
      EXPECT_EQ(std::find(ids.begin(), ids.end(), s.id()), ids.end()) << "B sees A's private strategy " << s.name();
    }
  }
  {
    ProgramRun run(*loaded, preferencesA, [&](Program::Options& options) { options.strategyFiles = files.dialogs(); });
    // The kept session is now B's.
    signOutKeptSession(run);
    run.signIn(a["user"]["email"].get<std::string>());
    // A comes back on the last route of A's preferences.
    ASSERT_TRUE(testing::reaches(run, "/strategy-hub"));
    StrategyHubScreen* hub = openHub(run);
    ASSERT_NE(hub, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowsOf(*hub).size() == 3; }, 20000));
    // The rows are read again on each pass, as a deletion changes them: 3, 2, 1, then 0 ends the
    // loop. A pass that removes nothing fails its wait and leaves the test, so the loop cannot run
    // forever.
    while (!rowsOf(*hub).empty()) {
      const std::size_t before = rowsOf(*hub).size();
      QWidget* row = rowsOf(*hub).front();
      // Copied out of the row because the failure message still needs it after the row may be
      // gone. The lookup by name takes the first match, which is this same front row even if names
      // repeat.
      const std::string name = toStd(row->property("strategyName").toString());
      clickInRow(*hub, name, "deleteStrategy");
      auto* question = testing::shownChild<QLabel>(*hub, "deleteQuestion");
      ASSERT_NE(question, nullptr);
      EXPECT_TRUE(question->text().contains(qs(name)));
      testing::clickNamed(*hub, "confirmDelete");
      ASSERT_TRUE(QTest::qWaitFor([&] { return rowsOf(*hub).size() == before - 1; }, 20000)) << name;
    }
    // A count query answers with one row even when nothing is left, so the expected result is a
    // single "0" and not an empty set.
    EXPECT_TRUE(testing::rowsBecome(db, "select count(*) from public.strategies where author_id = $1", {aId}, {{"0"}}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return hub->findChild<QLabel*>(QStringLiteral("hubEmpty"))->isVisible(); }, 20000));
  }
}


// The entry of the shown runner menu that carries `value`.
QPushButton* menuEntry(const QWidget& hub, const char* value) {
  // Closed popups can still be found in the tree, so hidden ones are skipped and only an entry the
  // trader could click is returned.
  for (auto* menu : hub.findChildren<QWidget*>(QStringLiteral("vpsMenuPopup"))) {
    if (!menu->isVisible()) continue;
    for (auto* entry : menu->findChildren<QPushButton*>(QStringLiteral("vpsMenuEntry"))) {
      if (entry->property("value").toString() == QString::fromLatin1(value)) return entry;
    }
  }
  return nullptr;
}

TEST(StrategyHubJourney, TheRunnerMenuOfACardUnloadsItsStrategyAfterTheConfirmation) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const Json a = loaded->signUp("hub-runner-menu", Json{{"has_seen_walkthrough", true}});
  const std::string aId = a["user"]["id"].get<std::string>();
  testing::PgConnection db(loaded->db);
  // Inserted as 'running' so that the 'stopped' read at the end proves a change. A failed insert
  // becomes an empty id and is caught by the next assertion.
  const std::string strategyId =
      testing::pgValue(loaded->db,
                       "insert into public.strategies (author_id, name, status) values ($1, 'Night Grid', 'running') returning id",
                       {aId})
          .value_or("");
  ASSERT_FALSE(strategyId.empty());
  // A runner record that no runner ever beat for: unloading deletes it at once.
  auto http = loaded->http();
  // The record is posted with the trader's own token, and its user_id is that same trader.
  auto headers = loaded->headers(a["access_token"].get<std::string>());
  auto res = http.Post("/rest/v1/runner_sessions", headers,
                       Json{{"user_id", aId}, {"strategy_id", strategyId}, {"host_id", "ams-2"}, {"host_name", "ams-2"}}.dump(),
                       "application/json");
  ASSERT_TRUE(res && res->status == 201) << (res ? res->body : "no answer");

  TempFolder folder("zedevid-hub-runner-menu");
  auto preferences = std::make_shared<Preferences>(folder.path() / "a.json");
  ProgramRun run(*loaded, preferences);
  run.signIn(a["user"]["email"].get<std::string>());
  ASSERT_TRUE(testing::reaches(run, "/dashboard"));
  StrategyHubScreen* hub = openHub(run);
  ASSERT_NE(hub, nullptr);
  // Looks the button up on each call because the card changes with its runner sessions. Null means
  // that either the card or its menu is absent.
  auto menuButton = [&]() -> QPushButton* {
    QWidget* row = rowNamed(*hub, "Night Grid");
    return row != nullptr ? row->findChild<QPushButton*>(QStringLiteral("vpsMenu")) : nullptr;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return menuButton() != nullptr; }, 20000)) << "the card of a strategy on a runner has its menu";
  // The card offers either the menu or the deploy button; the last check of this test expects the
  // reverse.
  EXPECT_EQ(rowNamed(*hub, "Night Grid")->findChild<QPushButton*>(QStringLiteral("deployToVps")), nullptr);

  testing::languagePictures(run, "hub-runner-card");
  // The callback opens the menu and returns the widget that holds the entry, or null if the entry
  // does not show in time.
  testing::dialogPictures(run, "hub-runner-menu", [&]() -> QWidget* {
    QTest::mouseClick(menuButton(), Qt::LeftButton);
    QPushButton* entry = nullptr;
    return QTest::qWaitFor([&] { return (entry = menuEntry(*hub, "unload")) != nullptr; }, 20000) ? entry->parentWidget() : nullptr;
  });
  // Cancelled first: nothing is written.
  for (const char* answer : {"runnerConfirmCancel", "runnerConfirmOk"}) {
    // Each answer needs the menu opened anew. The first pass cancels and must leave 1 record; the
    // second confirms, and the checks after the loop expect 0.
    QTest::mouseClick(menuButton(), Qt::LeftButton);
    QPushButton* unload = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (unload = menuEntry(*hub, "unload")) != nullptr; }, 20000));

    EXPECT_EQ(unload->toolTip(), QStringLiteral("Unload"));
    QTest::mouseClick(unload, Qt::LeftButton);
    auto* dialog = testing::shownChild(run.window().window(), "runnerConfirmDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(testing::shownChild<QLabel>(*dialog, "runnerConfirmTitle")->text(), QStringLiteral("Unload Strategy from VPS"));
    testing::clickNamed(*dialog, answer);
    // Comparing through string_view compares the text; two plain char pointers would be compared
    // by address.
    if (std::string_view(answer) == "runnerConfirmCancel") {
      // The dialog must be hidden before the next pass looks for one under the same name.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 20000));
      EXPECT_TRUE(testing::rowsBecome(db, "select count(*) from public.runner_sessions where strategy_id = $1", {strategyId}, {{"1"}}));
    }
  }
  EXPECT_TRUE(testing::rowsBecome(db, "select count(*) from public.runner_sessions where strategy_id = $1", {strategyId}, {{"0"}}));
  // Unloading does more than delete the record: it also moves the strategy from 'running' to
  // 'stopped'.
  EXPECT_TRUE(testing::rowsBecome(db, "select status from public.strategies where id = $1", {strategyId}, {{"stopped"}}));
  // The sessions stream drops it: the card offers "Deploy to VPS" again.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        // Both conditions are tested in one poll, so a card caught between the two states does not
        // pass.
        QWidget* row = rowNamed(*hub, "Night Grid");
        return row != nullptr && row->findChild<QPushButton*>(QStringLiteral("deployToVps")) != nullptr && menuButton() == nullptr;
      },
      20000));
}

}  // namespace strategy_hub_journey_test
}  // namespace zedevid
