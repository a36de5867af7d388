// Session time on the test's clock: heartbeats, sends, pauses, restored seconds and failed writes.

#include "app/core/session/user_session_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

#include "domain/services/manual_event_loop.h"
#include "domain/storage/preferences_store.h"

namespace zedevid {
namespace {

// Starts are answered inside the call, while sends stay open until the test calls answer(). That
// lets a test advance the clock or stop the session with a send still under way.
class FakeSessionBackend final : public SessionTimeBackend {
 public:
  std::optional<std::string> signedInUserId() const override { return signedIn; }
  void recordSessionStart(int throttleMinutes, const std::string& timeZone, Done done) override {
    starts.push_back({throttleMinutes, timeZone});
    done(failStart ? std::make_exception_ptr(std::runtime_error("rpc failed")) : nullptr);
  }
  void incrementTimeSpent(int seconds, Done done) override {
    sends.push_back(seconds);
    waiting.push_back(std::move(done));
  }
  // Answers the oldest send.
  void answer(bool ok = true) {
    // The callback leaves the queue before it runs, so a send it might start can append to waiting
    // without disturbing this one. At least one send must be open when this is called.
    auto done = std::move(waiting.front());
    waiting.erase(waiting.begin());
    done(ok ? nullptr : std::make_exception_ptr(std::runtime_error("HTTP 500")));
  }
  std::optional<std::string> signedIn = "user-1";
  bool failStart = false;
  std::vector<std::pair<int, std::string>> starts;
  std::vector<int> sends;
  std::vector<Done> waiting;
};

// The service is declared last because it is built on the loop, the backend and the store, which
// therefore outlive it.
struct SessionFixture : ::testing::Test {
  // The process id and the test's name give each test its own preferences file, even when tests
  // run in parallel.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("zedevid-session-" + std::to_string(::getpid()) + "-" +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
  ManualEventLoop loop;
  FakeSessionBackend backend;
  std::unique_ptr<PreferencesStore> store;
  std::unique_ptr<UserSessionService> service;

  SessionFixture() {
    std::filesystem::remove(file);
    store = std::make_unique<PreferencesStore>(file);
  }
  ~SessionFixture() override {
    service.reset();
    std::filesystem::remove(file);
  }
  // Kept out of the constructor so that a test can first set stored seconds or a failing start,
  // which the service then meets when it is built.
  void create() { service = std::make_unique<UserSessionService>(backend, store.get(), loop, [] { return "CET"; }); }
  std::optional<std::int64_t> stored() const { return store->getInt(UserSessionService::kPendingKey); }
};

TEST_F(SessionFixture, ThreeActiveMinutesSendOneHundredEightySeconds) {
  create();
  service->startSession("user-1");
  ASSERT_EQ(backend.starts.size(), 1u);
  EXPECT_EQ(backend.starts[0], std::make_pair(30, std::string("CET")));
  // Two one-minute ticks: the seconds reach the store with each tick, but 120 is not yet enough
  // for a send. The third tick makes it 180 and sends.
  loop.advance(seconds(120));
  EXPECT_EQ(stored(), 120);
  EXPECT_TRUE(backend.sends.empty());
  loop.advance(seconds(60));
  ASSERT_EQ(backend.sends, std::vector<int>{180});
  EXPECT_EQ(stored(), 180);  // kept until the backend confirms
  backend.answer();
  EXPECT_EQ(service->pendingSeconds(), 0);
  EXPECT_FALSE(stored().has_value());
  service->startSession("user-1");  // already running: not recorded again
  EXPECT_EQ(backend.starts.size(), 1u);
}

TEST_F(SessionFixture, AFailedWriteKeepsTheSecondsPendingAndStored) {
  create();
  service->startSession("user-1");
  loop.advance(seconds(180));
  // A failure must leave both the count and its stored copy alone, or the three minutes would be
  // lost.
  backend.answer(false);
  EXPECT_EQ(service->pendingSeconds(), 180);
  EXPECT_EQ(stored(), 180);
  loop.advance(seconds(60));  // the next tick sends everything again, once
  ASSERT_EQ(backend.sends, (std::vector<int>{180, 240}));
  loop.advance(seconds(60));  // a tick while that send waits starts no second send
  EXPECT_EQ(backend.sends.size(), 2u);
  backend.answer();
  // The confirmation takes off what was sent, not the whole count: 300 counted by now, less the
  // 240 sent, leaves 60.
  EXPECT_EQ(service->pendingSeconds(), 60);  // the tick's seconds remain, also in the store
  EXPECT_EQ(stored(), 60);
}

TEST_F(SessionFixture, PausesCountOnlyWholeMinutesAndNeedASignedInUser) {
  create();
  service->startSession("user-1");
  // One tick falls within the 100 seconds. The pause sends that minute and drops the other 40
  // seconds, without waiting for the 180 a tick needs.
  loop.advance(seconds(100));
  service->onAppPaused();
  EXPECT_FALSE(service->heartbeatRunning());
  ASSERT_EQ(backend.sends, std::vector<int>{60});
  backend.answer();
  loop.advance(seconds(600));  // paused: no ticks
  EXPECT_EQ(service->pendingSeconds(), 0);
  service->onAppResumed();
  EXPECT_TRUE(service->heartbeatRunning());
  loop.advance(seconds(60));
  // With nobody signed in the pause sends nothing, and the minute just counted stays pending
  // instead of being dropped.
  backend.signedIn.reset();
  service->onAppPaused();
  EXPECT_EQ(backend.sends.size(), 1u);
  EXPECT_EQ(service->pendingSeconds(), 60);
}

TEST_F(SessionFixture, RestoredSecondsAreSentAtTheStartFromOneMinute) {
  struct Case {
    int restored;
    bool sentAtStart;
  };
  // 60 and 59 sit on either side of the one-minute limit.
  for (const Case c : {Case{120, true}, Case{60, true}, Case{59, false}}) {
    SCOPED_TRACE(c.restored);
    // Each round builds a new service on the same backend, so the earlier round's sends and
    // unanswered callbacks must go, or sends[0] would belong to the wrong case.
    backend.sends.clear();
    backend.waiting.clear();
    store->setInt(UserSessionService::kPendingKey, c.restored);
    create();
    EXPECT_EQ(service->pendingSeconds(), c.restored);
    service->startSession("user-1");
    EXPECT_EQ(!backend.sends.empty(), c.sentAtStart);
    if (c.sentAtStart) {
      EXPECT_EQ(backend.sends[0], c.restored);
    }
  }
}

TEST_F(SessionFixture, SignOutStopsAndNeverCreditsAnotherUser) {
  backend.failStart = true;
  create();
  service->startSession("user-1");
  loop.advance(seconds(120));
  // The backend signed the user out before the session stops.
  backend.signedIn.reset();
  // The 120 seconds can no longer be credited to user-1, so stopping drops them from memory and
  // from the store.
  service->stopSession();
  EXPECT_FALSE(service->heartbeatRunning());
  EXPECT_FALSE(service->sessionStarted());
  EXPECT_TRUE(backend.sends.empty());
  EXPECT_EQ(service->pendingSeconds(), 0);
  EXPECT_FALSE(stored().has_value());
  // A failed start is not retried for its session; the next sign-in records again.
  backend.signedIn = "user-2";
  service->startSession("user-2");
  EXPECT_EQ(backend.starts.size(), 2u);
  loop.advance(seconds(180));
  // Exactly 180: had user-1's seconds survived, they would show up in this user's total.
  EXPECT_EQ(backend.sends, std::vector<int>{180});
}

}  // namespace
}  // namespace zedevid
