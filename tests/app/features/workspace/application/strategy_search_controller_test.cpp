// The strategy search controller on the fake clock: one search per pause in typing, a late answer
// to an older text dropped, a failure empties the results, a delete takes the row out without a
// new search, the stars follow the user's record as read after a write, and nothing changes once
// the dialog has gone.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/features/workspace/application/strategy_search_controller.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

using SearchAnswer = std::function<void(Outcome<std::vector<StrategySearchItem>>)>;

// Stands in for the services around the controller. Searches, deletes and favourite writes wait
// until the test calls the stored callback, so it chooses their order and outcome; the community
// list and the user record answer at once.
struct SearchHarness {
  ManualEventLoop loop;
  std::vector<std::string> searched;
  // Kept in step with searched: answers[1] replies to searched[1], and index 0 is the search made
  // on opening.
  std::vector<SearchAnswer> answers;
  // What the next read of the user returns. A test edits it to play the part of a write that
  // reached storage.
  std::vector<std::string> favourites{"b"};
  std::function<void(std::exception_ptr)> pendingDelete;
  std::function<void(std::exception_ptr)> pendingFavourite;
  // Declared last so that it is destroyed first, while the loop and the members its callbacks use
  // still exist.
  std::unique_ptr<StrategySearchController> controller;

  SearchHarness() {
    StrategySearchDeps deps;
    deps.loop = &loop;
    deps.search = [this](const std::string& q, SearchAnswer done) {
      searched.push_back(q);
      answers.push_back(std::move(done));
    };
    deps.community = [](std::function<void(std::vector<StrategySearchItem>)> done) {
      done({{"p1", "Published", "x", {}, 4.0, 2}});
    };
    deps.deleteStrategy = [this](const std::string&, std::function<void(std::exception_ptr)> done) { pendingDelete = std::move(done); };
    deps.toggleFavorite = [this](bool, const std::string&, const std::string&, std::function<void(std::exception_ptr)> done) {
      pendingFavourite = std::move(done);
    };
    deps.readUser = [this](std::function<void(std::optional<StrategySearchUser>)> done) {
      done(StrategySearchUser{"me", favourites});
    };
    controller = std::make_unique<StrategySearchController>(std::move(deps));
  }
  // Builds rows whose author is "me", the id readUser gives, so the controller counts them as the
  // user's own.
  static std::vector<StrategySearchItem> own(std::vector<std::string> ids) {
    std::vector<StrategySearchItem> out;
    for (auto& id : ids) out.push_back({id, "S " + id, "me", {}, 0, 0});
    return out;
  }
};

TEST(StrategySearchController, TheFirstSearchRunsHalfASecondAfterOpening) {
  SearchHarness h;
  h.loop.runPending();
  // No list at all means no answer yet, which differs from the empty list left by a failed search.
  EXPECT_FALSE(h.controller->state().results());
  // One millisecond short of the 500 ms pause, so that the next single step pins the exact moment.
  h.loop.advance(milliseconds(499));
  EXPECT_TRUE(h.searched.empty());
  h.loop.advance(milliseconds(1));
  ASSERT_EQ(h.searched, std::vector<std::string>{""});
  EXPECT_TRUE(h.controller->state().isLoading());
  h.answers[0](Outcome<std::vector<StrategySearchItem>>::success(SearchHarness::own({"a", "b"})));
  EXPECT_FALSE(h.controller->state().isLoading());
  EXPECT_EQ(h.controller->state().categoryTitle(), "MY STRATEGIES");
  EXPECT_EQ(h.controller->state().categoryResults().size(), 2u);
  EXPECT_EQ(h.controller->state().currentUserId(), "me");
  EXPECT_EQ(h.controller->state().community().size(), 1u);
}

TEST(StrategySearchController, AStaleAnswerForAnOlderTextIsDropped) {
  SearchHarness h;
  h.loop.runPending();
  h.loop.advance(milliseconds(500));
  // Puts "a" on screen, the row that has to stay there while later searches are open.
  h.answers[0](Outcome<std::vector<StrategySearchItem>>::success(SearchHarness::own({"a"})));
  // "ab" is searched, then "abc" typed before its answer: only "abc"'s answer counts.
  h.controller->onSearchChanged("ab");
  h.loop.advance(milliseconds(500));
  h.controller->onSearchChanged("abc");
  h.loop.advance(milliseconds(500));
  ASSERT_EQ(h.searched, (std::vector<std::string>{"", "ab", "abc"}));
  h.answers[1](Outcome<std::vector<StrategySearchItem>>::success(SearchHarness::own({"stale"})));
  // Answer 1 belongs to "ab" but the text is now "abc": the stale reply may neither replace "a"
  // nor end the loading state, because the newer search is still open.
  EXPECT_TRUE(h.controller->state().isLoading());
  EXPECT_EQ(h.controller->state().results()->front().id, "a");
  h.answers[2](Outcome<std::vector<StrategySearchItem>>::success(SearchHarness::own({"fresh"})));
  EXPECT_FALSE(h.controller->state().isLoading());
  EXPECT_EQ(h.controller->state().myMatches().front().id, "fresh");
  // Keystrokes within the pause search only the last text.
  h.controller->onSearchChanged("x");
  // "x" has waited only 300 ms when "xy" restarts the pause. By the end 800 ms have passed since
  // "x", yet just one search was added, the fourth.
  h.loop.advance(milliseconds(300));
  h.controller->onSearchChanged("xy");
  h.loop.advance(milliseconds(500));
  EXPECT_EQ(h.searched.back(), "xy");
  EXPECT_EQ(h.searched.size(), 4u);
  // A failure empties the results, whatever the query.
  h.answers[3](Outcome<std::vector<StrategySearchItem>>::failure(std::make_exception_ptr(UnavailableException())));
  // The list is there but empty, so rows found for an earlier text do not stay on screen.
  EXPECT_TRUE(h.controller->state().results()->empty());
}

TEST(StrategySearchController, ADeleteTakesTheRowOutWithoutANewSearch) {
  SearchHarness h;
  h.loop.runPending();
  h.loop.advance(milliseconds(500));
  h.answers[0](Outcome<std::vector<StrategySearchItem>>::success(SearchHarness::own({"a", "b"})));
  // The outer optional tells whether the callback came at all, the inner pointer whether it
  // carried an error: a null pointer inside means success.
  std::optional<std::exception_ptr> failed;
  h.controller->deleteStrategy("a", [&](std::exception_ptr e) { failed = e; });
  EXPECT_TRUE(h.controller->state().isLoading());
  h.pendingDelete(std::make_exception_ptr(StrategyLockedException()));
  ASSERT_TRUE(failed && *failed);
  // A refused delete leaves both rows, so a row goes only after the service has confirmed it.
  EXPECT_EQ(h.controller->state().results()->size(), 2u);
  h.controller->deleteStrategy("a", [&](std::exception_ptr e) { failed = e; });
  h.pendingDelete(nullptr);
  EXPECT_FALSE(*failed);
  EXPECT_FALSE(h.controller->state().isLoading());
  EXPECT_EQ(h.controller->state().categoryResults().size(), 1u);
  // Still only the opening search: the shorter list was made from the rows at hand.
  EXPECT_EQ(h.searched.size(), 1u);
}

TEST(StrategySearchController, StarsFollowTheStoredRecordAndFailuresAreTold) {
  SearchHarness h;
  // True without running the loop, because the user is read during construction and the fake
  // answers at once.
  EXPECT_EQ(h.controller->state().favoriteStrategies(), std::vector<std::string>{"b"});
  int failures = 0;
  auto told = h.controller->favoriteFailures().listen([&](const std::exception_ptr&) { ++failures; });
  h.controller->toggleFavorite(true, "a", "me");
  // Not before the write is done.
  EXPECT_EQ(h.controller->state().favoriteStrategies().size(), 1u);
  // Changed before the write is reported as done, since the controller reads the record again on
  // success and shows what it finds there.
  h.favourites = {"b", "a"};
  h.pendingFavourite(nullptr);
  EXPECT_EQ(h.controller->state().favoriteStrategies(), (std::vector<std::string>{"b", "a"}));
  h.controller->toggleFavorite(false, "a", "me");
  h.pendingFavourite(std::make_exception_ptr(UnavailableException()));
  EXPECT_EQ(failures, 1);
  // The failed removal leaves "a" starred, and the listener was told once.
  EXPECT_EQ(h.controller->state().favoriteStrategies().size(), 2u);
}

TEST(StrategySearchController, NothingChangesOnceTheDialogHasGone) {
  SearchHarness h;
  h.loop.runPending();
  h.loop.advance(milliseconds(500));
  // Taken out of the harness so that it can be called after the controller is destroyed, as a slow
  // service would do.
  SearchAnswer late = std::move(h.answers[0]);
  // Leaves a pause running when the controller goes; the 1000 ms below pass its end, and no second
  // search may start.
  h.controller->onSearchChanged("q");
  h.controller.reset();
  h.loop.advance(milliseconds(1000));
  EXPECT_EQ(h.searched.size(), 1u);
  // Nothing is left to check afterwards: the late answer just has to return without touching the
  // destroyed controller.
  late(Outcome<std::vector<StrategySearchItem>>::success(SearchHarness::own({"a"})));
}

}  // namespace
}  // namespace zedevid
