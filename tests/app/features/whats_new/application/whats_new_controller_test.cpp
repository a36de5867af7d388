// The release notes' controller: when it prompts, what acknowledging stores (the running version),
// how the backend's notes replace and join the built-in ones, the analytics it sends, and the
// routes an item may open.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/core/preferences/preferences.h"
#include "app/core/state/core_providers.h"
#include "app/features/whats_new/application/whats_new_controller.h"
#include "app/routing/app_routes.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Drives the release-note controller through a provider container with real preferences in a
// temporary folder, while the backend, the analytics and the dialog are replaced by recording
// callbacks. A check for a prompt reads the stored version and answers at once; the backend's
// notes arrive only when the manual loop runs, and are then merged into the controller's state.
// Acknowledging writes the running version to the preferences, which the next check compares
// against. A last test holds the routes an item may open against the program's route table.
ReleaseNote remoteNote(const char* version, const char* title = "Remote") {
  return ReleaseNote(version, DateTime::local(2026, 12, 1), title, "", std::nullopt,
                     {ReleaseNoteItem{"remote-" + std::string(version), ReleaseNoteTag::fix, "Fixed", "", std::nullopt,
                                      std::nullopt, std::nullopt, "all", false}});
}

// Owns everything the controller touches. The callbacks capture the fixture's address, so it has
// to stay where it was built for as long as the container lives.
struct NotesFixture {
  explicit NotesFixture(std::string runningVersion) {
    std::filesystem::create_directories(folder);
    preferences = std::make_shared<Preferences>(folder / "preferences.json");
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{appVersionProvider.overrideWithValue(std::move(runningVersion)),
                              whatsNewControllerProvider.overrideWith([this] {
                                WhatsNewController::Dependencies deps;
                                // The repository gets a raw pointer; the preferences stay owned by
                                // the fixture and must outlive the container.
                                deps.local = std::make_shared<WhatsNewLocalRepository>(preferences.get());
                                deps.fetchRemote = [this](std::function<void(std::vector<ReleaseNote>)> done) {
                                  ++fetches;
                                  // The backend answers on a later turn of the loop.
                                  loop.post([this, done] { done(remote); });
                                };
                                deps.logEvent = [this](const Json& metadata) { events.push_back(metadata); };
                                // No dialog opens. The callback is kept so that a test can decide
                                // when the dialog closes; until it is called, the state goes on
                                // reporting a modal on screen.
                                deps.showDialog = [this](bool, std::function<void()> closed) { closeDialog = closed; };
                                return std::make_unique<WhatsNewController>(std::move(deps));
                              })},
        nullptr, &loop);
  }
  // The container goes first, while the fields its callbacks reach still exist. Left to the
  // implicit order, the events and remote notes, declared after it, would be destroyed before it.
  ~NotesFixture() {
    container.reset();
    std::filesystem::remove_all(folder);
  }
  WhatsNewController& notes() { return container->notifier(whatsNewControllerProvider); }
  WhatsNewState state() { return container->read(whatsNewControllerProvider); }
  // Asks the controller and returns its answer, then lets the backend's notes arrive. A test that
  // reads the merged notes therefore has to call this first.
  bool prompt() {
    std::optional<bool> answer;
    notes().checkShouldPrompt([&](bool p) { answer = p; });
    // Tests that an answer came, not that it was yes. It is checked before the loop runs, so the
    // controller may not wait for the backend before answering.
    EXPECT_TRUE(answer);
    loop.runPending();
    return answer.value_or(false);
  }
  // The loop binds to a member of the temporary state, which keeps that whole temporary alive
  // until the loop ends.
  std::vector<std::string> versions() {
    std::vector<std::string> out;
    for (const ReleaseNote& note : state().allNotes) out.push_back(note.version());
    return out;
  }

  // The process id keeps test programs running side by side apart. Fixtures within one process
  // share the name, so only one may live at a time, and each starts with nothing stored because
  // the one before removed the folder.
  std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zedevid-notes-" + std::to_string(::getpid()));
  ManualEventLoop loop;
  std::shared_ptr<Preferences> preferences;
  std::unique_ptr<ProviderContainer> container;
  std::vector<ReleaseNote> remote;
  std::vector<Json> events;
  std::function<void()> closeDialog;
  int fetches = 0;
};

TEST(WhatsNewController, TheFirstStartPromptsAndAcknowledgingStoresTheRunningVersion) {
  // The build part after the plus is dropped, so 1.1.0 is what is shown, compared and stored.
  NotesFixture f("1.1.0+5");
  EXPECT_EQ(f.state().currentVersion, "1.1.0");
  // The unread mark is not worked out at start-up; it becomes true only through the check below.
  EXPECT_FALSE(f.container->read(hasUnreadWhatsNewProvider));
  EXPECT_TRUE(f.prompt()) << "nothing stored";
  EXPECT_TRUE(f.container->read(hasUnreadWhatsNewProvider));
  f.notes().showWhatsNewDialog(false);
  EXPECT_TRUE(f.state().isModalShowing);
  EXPECT_FALSE(f.prompt()) << "a dialog on screen answers no";
  ASSERT_TRUE(f.closeDialog);
  f.closeDialog();
  EXPECT_FALSE(f.state().isModalShowing);
  EXPECT_TRUE(f.container->read(hasUnreadWhatsNewProvider)) << "closing without acknowledging leaves it unread";
  f.notes().acknowledge();
  EXPECT_EQ(f.preferences->getString(WhatsNewLocalRepository::kLastSeenKey), "1.1.0");
  EXPECT_FALSE(f.container->read(hasUnreadWhatsNewProvider));
  EXPECT_FALSE(f.state().isModalShowing);
  EXPECT_FALSE(f.prompt()) << "acknowledged";
  EXPECT_EQ(f.events.back(), (Json{{"analytics_action", "whats_new_acknowledged"}, {"version", "1.1.0"}}));
}

TEST(WhatsNewController, WhatIsStoredDecidesThePrompt) {
  struct Case {
    const char* running;
    std::optional<const char*> stored;
    bool prompts;
  };
  // A prompt needs a running version above the stored one. 1.0.9 over 1.1.0 stays quiet, so going
  // back to an older program does not prompt, and 1.1.0+12 over 1.1.0 is the same version. Missing
  // or unreadable text counts as nothing seen.
  const Case cases[] = {
      {"1.1.0", std::nullopt, true},   {"1.1.0", "1.1.0", false},   {"1.0.9", "1.1.0", false},
      {"1.1.1", "1.1.0", true},        {"2.0.0", "1.1.0", true},    {"1.1.0", "garbage", true},
      {"1.1.0+12", "1.1.0", false},
  };
  for (const Case& c : cases) {
    NotesFixture f(c.running);
    // Written before prompt(), the first use of the controller in this case. A row without a value
    // leaves the key absent instead of storing empty text.
    if (c.stored) f.preferences->setString(WhatsNewLocalRepository::kLastSeenKey, *c.stored);
    EXPECT_EQ(f.prompt(), c.prompts) << c.running << " over " << c.stored.value_or("nothing");
  }
}

// A version without a note of its own: one acknowledgement ends the prompts.
TEST(WhatsNewController, AtAVersionWithoutItsOwnNoteOneAcknowledgementEndsThePrompts) {
  NotesFixture f("1.2.0");
  EXPECT_TRUE(f.prompt());
  EXPECT_EQ(f.state().activeReleaseNote.version(), "1.1.0") << "the newest note stands in";
  f.notes().acknowledge();
  // The running version is stored, not that of the note on screen. Had 1.1.0 been written, 1.2.0
  // would still be above it and the prompt would return at every check.
  EXPECT_EQ(f.preferences->getString(WhatsNewLocalRepository::kLastSeenKey), "1.2.0");
  EXPECT_FALSE(f.prompt());
  EXPECT_FALSE(f.prompt()) << "and at the next start neither";
}

TEST(WhatsNewController, TheBackendsNotesReplaceTheSameVersionAndJoinTheOthers) {
  struct Case {
    const char* what;
    const char* running;
    std::vector<ReleaseNote> remote;
    std::vector<std::string> versions;
    std::string active;
    std::string activeTitle;
  };
  // Notes are joined by the exact version text, so "v1.1.0" does not replace "1.1.0". The list
  // runs from newest to oldest, which puts 1.0.5 between 1.1.0 and 1.0.0. The active note is the
  // one whose text equals the running version, otherwise the first of the list: at 1.3.0 that is
  // the remote 1.2.0.
  const Case cases[] = {
      {"nothing remote", "1.1.0", {}, {"1.1.0", "1.0.0"}, "1.1.0", "Brokers Direct Connectivity & Advanced Risk Controls"},
      {"1.1.0 replaces the built-in", "1.1.0", {remoteNote("1.1.0", "Spring update")}, {"1.1.0", "1.0.0"}, "1.1.0",
       "Spring update"},
      {"v1.1.0 is another version text: both listed", "1.1.0", {remoteNote("v1.1.0")}, {"v1.1.0", "1.1.0", "1.0.0"},
       "1.1.0", "Brokers Direct Connectivity & Advanced Risk Controls"},
      {"a newer note is first and active for its version", "1.2.0", {remoteNote("1.0.5"), remoteNote("1.2.0")},
       {"1.2.0", "1.1.0", "1.0.5", "1.0.0"}, "1.2.0", "Remote"},
      {"no note of the running version: the newest", "1.3.0", {remoteNote("1.2.0")}, {"1.2.0", "1.1.0", "1.0.0"}, "1.2.0",
       "Remote"},
      {"a later remote note of one version replaces an earlier one", "1.2.0",
       {remoteNote("1.2.0", "First"), remoteNote("1.2.0", "Second")}, {"1.2.0", "1.1.0", "1.0.0"}, "1.2.0", "Second"},
  };
  for (const Case& c : cases) {
    NotesFixture f(c.running);
    // Has to be set before prompt(), because the posted answer copies this list when the loop
    // runs.
    f.remote = c.remote;
    // Called for its fetch and the loop turn; the answer itself is of no interest here.
    f.prompt();
    EXPECT_EQ(f.fetches, 1) << c.what;
    EXPECT_EQ(f.versions(), c.versions) << c.what;
    EXPECT_EQ(f.state().activeReleaseNote.version(), c.active) << c.what;
    EXPECT_EQ(f.state().activeReleaseNote.title(), c.activeTitle) << c.what;
  }
  // A 1.2.0 note from the backend, once acknowledged, ends the prompts at 1.2.0.
  NotesFixture f("1.2.0");
  f.remote = {remoteNote("1.2.0")};
  EXPECT_TRUE(f.prompt());
  f.notes().acknowledge();
  EXPECT_FALSE(f.prompt());
}

TEST(WhatsNewController, EveryEventNamesItsActionFirst) {
  NotesFixture f("1.1.0");
  // The flag tells who asked: true is logged as the user's own request, false as the start-up
  // prompt.
  f.notes().trackDialogViewed(true);
  f.notes().trackDialogViewed(false);
  f.notes().trackHistoryViewed();
  f.notes().trackItemActionClicked("v1.1.0-ib-broker", "/broker-integration");
  const std::vector<Json> expected = {
      {{"analytics_action", "whats_new_viewed"}, {"version", "1.1.0"}, {"source", "manual_user"}},
      {{"analytics_action", "whats_new_viewed"}, {"version", "1.1.0"}, {"source", "auto_startup"}},
      {{"analytics_action", "whats_new_history_viewed"}},
      {{"analytics_action", "whats_new_cta_clicked"}, {"version", "1.1.0"}, {"item_id", "v1.1.0-ib-broker"},
       {"target_route", "/broker-integration"}},
  };
  // Compares whole events, so an extra or missing field fails as well, and so does a change in
  // their order.
  EXPECT_EQ(f.events, expected);
  for (const Json& event : f.events) EXPECT_EQ(event.begin().key(), "analytics_action");
}

TEST(ReleaseNoteRoutes, OnlyTheShellsOwnRoutesWithoutParametersOpen) {
  const RouteTable table = appRouteTable();
  // Ties the list to the route table: renaming a screen's route without updating the release
  // notes' list fails here.
  for (const std::string& route : releaseNoteRoutes()) {
    const auto match = table.match(route);
    ASSERT_TRUE(match) << route << " is a route of the program";
    EXPECT_EQ(match->location.path, route);
    EXPECT_TRUE(releaseNoteRouteAllowed(route));
  }
  for (const char* route : {"/broker-integration", "/settings/risk", "/vps", "/strategy-hub", "/backtester"}) {
    EXPECT_TRUE(releaseNoteRouteAllowed(route)) << route << " (the built-in notes' routes)";
  }
  // The whole text is compared, with no tidying: "/vps" is allowed, but not with a query added or
  // its slash missing. Real screens such as the login are refused too, so being in the route table
  // is not enough.
  for (const char* route : {"/login", "/walkthrough", "/strategy-builder", "/broker-workspace/binance",
                            "/broker-workspace/:broker", "/vps?x=1", "/settings/", "https://example.org", "vps",
                            "/chart-window", "/user-strategies", ""}) {
    EXPECT_FALSE(releaseNoteRouteAllowed(route)) << route;
  }
}

}  // namespace
}  // namespace zedevid
