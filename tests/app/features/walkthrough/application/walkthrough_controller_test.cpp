// The walkthrough's controller on the fake clock: the step moves and their events, skipping and
// completing (recorded and written once, however often asked), a failed metadata write that still
// lets the user leave, and the durations.

#include <gtest/gtest.h>

#include "app/core/state/core_providers.h"
#include "app/features/walkthrough/application/walkthrough_controller.h"
#include "app/features/walkthrough/application/walkthrough_texts.h"
#include "domain/core/json.h"
#include "domain/services/manual_event_loop.h"

namespace zedevid {
namespace {

// Runs the step controller inside a provider container, with its outside calls replaced by lambdas
// that record into the fixture. Constructing the fixture opens the walkthrough, so the start and
// first step events are already recorded when a test body begins. Tests then act through the
// notifier and compare the step, the recorded events and the write counts. The clock moves only
// when a test advances the loop, which makes timestamps and durations exact. The auth lambda reads
// its settings when it is called, so a test sets them after construction but before the exit they
// should affect.
struct WalkFixture {
  explicit WalkFixture(std::optional<std::string> user = "user-1") : user(std::move(user)) {
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{walkthroughStepProvider.overrideWith([this] {
          WalkthroughController::Dependencies deps;
          deps.logEvent = [this](AnalyticsEventType type, const Json& metadata) {
            events.push_back({type, metadata});
          };
          // Inside the constructor a plain user would name the parameter, which has already been
          // moved from; this->user reaches the member.
          deps.currentUserId = [this] { return this->user; };
          deps.markProfileRow = [this](const std::string& id) { profileRows.push_back(id); };
          // Counts the attempt first, then either keeps the callback, leaving the write open until
          // a test calls pendingAuth, or answers before returning. An empty authError reports
          // success.
          deps.markAuthMetadata = [this](std::function<void(std::optional<std::string>)> done) {
            ++authWrites;
            if (holdAuth) {
              pendingAuth = std::move(done);
            } else {
              done(authError);
            }
          };
          return std::make_unique<WalkthroughController>(std::move(deps));
        })},
        nullptr, &loop);
    // The screen's watch keeps the controller.
    watch = container->listen(walkthroughStepProvider, [](const int*, const int&) {});
    // Runs what the opening queued on the loop, so the tests start from a settled state.
    loop.runPending();
  }
  WalkthroughController& walk() { return container->notifier(walkthroughStepProvider); }
  int index() { return container->read(walkthroughStepProvider); }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> names;
    for (const auto& [type, metadata] : events) {
      (void)metadata;
      names.push_back(std::string(analyticsEventValue(type)));
    }
    return names;
  }

  // Members are destroyed in reverse order: watch goes before container, and the loop, whose
  // address the container holds, outlives both.
  ManualEventLoop loop{DateTime::utc(2026, 12, 30, 8, 0)};
  std::optional<std::string> user;
  std::unique_ptr<ProviderContainer> container;
  Subscription watch;
  std::vector<std::pair<AnalyticsEventType, Json>> events;
  std::vector<std::string> profileRows;
  int authWrites = 0;
  bool holdAuth = false;
  std::optional<std::string> authError;
  // Filled only by a write made while holdAuth is set; calling it before that would throw
  // std::bad_function_call.
  std::function<void(std::optional<std::string>)> pendingAuth;
  int left = 0;
};

TEST(WalkthroughController, OpeningLogsTheStartAndTheFirstStep) {
  WalkFixture f;
  // An assert, because the lines below index both events.
  ASSERT_EQ(f.events.size(), 2u);
  EXPECT_EQ(f.events[0].first, AnalyticsEventType::walkthroughStarted);
  EXPECT_EQ(f.events[0].second, (Json{{"total_steps", 4}, {"started_at", "2026-12-30T08:00:00.000Z"}}));
  EXPECT_EQ(f.events[1].second, (Json{{"step_index", 0},
                                      {"step_id", "theForge"},
                                      {"step_title", "Build your trading algorithms without a single line of code"},
                                      {"step_tag", "01. Vud Adava"}}));
}

// The rows share one controller, so each starts where the one before ended: 0, 1, 1, 1, 1, 3, 3,
// 2. Reordering them changes the expected indexes.
TEST(WalkthroughController, StepsMoveInsideTheFourAndOnlyChangesAreLogged) {
  WalkFixture f;
  f.events.clear();
  struct Move {
    const char* what;
    std::function<void(WalkthroughController&)> act;
    int index;
    bool logged;
  };
  const Move moves[] = {
      {"back on the first step", [](WalkthroughController& w) { w.previousStep(); }, 0, false},
      {"next", [](WalkthroughController& w) { w.nextStep(); }, 1, true},
      {"to the same step", [](WalkthroughController& w) { w.goToStep(1); }, 1, false},
      {"outside the steps", [](WalkthroughController& w) { w.goToStep(4); }, 1, false},
      {"below the steps", [](WalkthroughController& w) { w.goToStep(-1); }, 1, false},
      {"to the last", [](WalkthroughController& w) { w.goToStep(3); }, 3, true},
      {"next on the last step", [](WalkthroughController& w) { w.nextStep(); }, 3, false},
      {"back", [](WalkthroughController& w) { w.previousStep(); }, 2, true},
  };
  for (const Move& m : moves) {
    const std::size_t before = f.events.size();
    m.act(f.walk());
    EXPECT_EQ(f.index(), m.index) << m.what;
    EXPECT_EQ(f.events.size(), before + (m.logged ? 1 : 0)) << m.what;
    // Guarded because the list was cleared and the first row logs nothing, so back() would be
    // called on an empty vector.
    if (m.logged) EXPECT_EQ(f.events.back().second["step_index"], m.index) << m.what;
  }
  // The last row moved from 3 back to 2, so the latest event describes step 2.
  EXPECT_EQ(f.events.back().second["step_id"], "multiBrokerCockpit");
  EXPECT_EQ(f.events.back().second["step_title"], std::string(walkthroughTitle(WalkthroughStep::multiBrokerCockpit).en))
      << "always the English title";
}

TEST(WalkthroughController, BackOnTheFirstStepSkipsWritesBothFlagsAndLeaves) {
  WalkFixture f;
  // 59.9 seconds tells whole seconds from rounding: the duration must be 59, not 60, while
  // skipped_at keeps the .900.
  f.loop.advance(std::chrono::milliseconds(59'900));
  // The first callback tells whether the screen is still there, the second performs the leaving.
  // On step 0 this call takes the skip path instead of moving.
  f.walk().previousStepOrExit([] { return true; }, [&] { ++f.left; });
  EXPECT_EQ(f.left, 1);
  EXPECT_EQ(f.profileRows, std::vector<std::string>{"user-1"});
  EXPECT_EQ(f.authWrites, 1);
  ASSERT_EQ(f.events.back().first, AnalyticsEventType::walkthroughSkipped);
  EXPECT_EQ(f.events.back().second, (Json{{"duration_seconds", 59},
                                          {"skipped_at_step", 0},
                                          {"step_id", "theForge"},
                                          {"skipped_at", "2026-12-30T08:00:59.900Z"}}));
  // The fixture answered the write within the call, so the completing state is already over.
  EXPECT_FALSE(f.walk().isCompleting());
}

TEST(WalkthroughController, TwoEscapesWhileTheFirstIsWrittenRecordAndWriteOnce) {
  WalkFixture f;
  // Has to be set before the first exit, otherwise the write would finish at once and there would
  // be no open interval to test.
  f.holdAuth = true;
  f.walk().skipAndExit([] { return true; }, [&] { ++f.left; });
  EXPECT_TRUE(f.walk().isCompleting());
  // These three calls arrive while the first write is open. Whether they ask to skip, complete or
  // go back from step 0, they must add no event, no write and no second leave.
  f.walk().skipAndExit([] { return true; }, [&] { ++f.left; });
  f.walk().completeWalkthroughAndExit([] { return true; }, [&] { ++f.left; });
  f.walk().previousStepOrExit([] { return true; }, [&] { ++f.left; });
  EXPECT_EQ(f.authWrites, 1);
  EXPECT_EQ(f.eventNames(), (std::vector<std::string>{"walkthrough_started", "walkthrough_step_viewed", "walkthrough_skipped"}));
  EXPECT_EQ(f.left, 0) << "the user leaves once the flags are written";
  // Finishes the held write without an error. Only the first call's leave callback runs, so left
  // becomes 1 and not 4.
  f.pendingAuth(std::nullopt);
  EXPECT_EQ(f.left, 1);
  EXPECT_FALSE(f.walk().isCompleting());
}

TEST(WalkthroughController, AFailedMetadataWriteIsLoggedAndTheUserStillLeaves) {
  struct Case {
    const char* what;
    std::optional<std::string> user;
    std::optional<std::string> authError;
    // What the mounted callback answers. With false the event and both writes still happen, but
    // the leave callback is not called.
    bool mounted;
    // Expected number of profile writes: 0 when nobody is signed in, as there is no id to write
    // for, though the auth write is still tried.
    std::size_t profileRows;
    int left;
  };
  const Case cases[] = {
      {"the write fails", "user-1", "offline", true, 1, 1},
      {"nobody signed in", std::nullopt, "no session", true, 0, 1},
      {"the screen went meanwhile", "user-1", std::nullopt, false, 1, 0},
  };
  for (const Case& c : cases) {
    WalkFixture f(c.user);
    f.authError = c.authError;
    f.walk().goToStep(3);
    f.loop.advance(seconds(12));
    f.walk().completeWalkthroughAndExit([&] { return c.mounted; }, [&] { ++f.left; });
    EXPECT_EQ(f.authWrites, 1) << c.what << ": the auth write is always attempted";
    EXPECT_EQ(f.profileRows.size(), c.profileRows) << c.what;
    EXPECT_EQ(f.left, c.left) << c.what;
    // The completed event is expected in all three cases, so it depends neither on the write's
    // result nor on the screen.
    ASSERT_EQ(f.events.back().first, AnalyticsEventType::walkthroughCompleted) << c.what;
    EXPECT_EQ(f.events.back().second, (Json{{"duration_seconds", 12}, {"total_steps", 4}, {"completed_at", "2026-12-30T08:00:12.000Z"}}))
        << c.what;
  }
}

}  // namespace
}  // namespace zedevid
