// The breaker's states on a clock that only the test moves.

#include "app/core/network/circuit_breaker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zedevid {
namespace {

// Feeds a registry-made breaker two kinds of exception, one that its predicate counts as a failure
// and one that it lets pass, and checks when it opens, half-opens and closes. The fixture gives
// the registry a lambda that reads `now`, so a test moves time by assigning that field and then
// asking the breaker again. State changes are collected in `announced` in the order they are
// reported. The tests expect four counted failures in a row to open it, for a pause of 20 seconds.
struct Counted : std::runtime_error {
  Counted() : std::runtime_error("counted") {}
};
struct Ignored : std::runtime_error {
  Ignored() : std::runtime_error("ignored") {}
};

struct BreakerFixture : ::testing::Test {
  DateTime now = DateTime::utc(2024, 1, 1);
  CircuitBreakerRegistry registry{[this] { return now; }};
  // Initialised through `registry`, which must therefore stay declared above it.
  CircuitBreaker& breaker = registry.getOrCreate("ov_http_service", [](const std::exception_ptr& e) {
    try {
      std::rethrow_exception(e);
    } catch (const Ignored&) {
      return false;
    } catch (...) {
      return true;
    }
  });
  std::vector<CircuitState> announced;
  BreakerFixture() {
    breaker.onStateChanged([this](CircuitState s) { announced.push_back(s); });
  }
  void fail(int n = 1) {
    for (int i = 0; i < n; ++i) breaker.recordFailure(std::make_exception_ptr(Counted()));
  }
};

TEST_F(BreakerFixture, OpensAfterFourCountedFailuresAndProbesAfterThePause) {
  fail(3);
  EXPECT_EQ(breaker.state(), CircuitState::closed);
  EXPECT_TRUE(breaker.allowRequest());
  fail();
  EXPECT_EQ(breaker.state(), CircuitState::open);
  EXPECT_FALSE(breaker.allowRequest());
  now = now.add(seconds(19));
  EXPECT_FALSE(breaker.allowRequest());
  now = now.add(seconds(1));
  // Nothing but the clock has changed since the refusal at 19 seconds, so the breaker has to
  // notice the end of the pause when it is asked.
  EXPECT_EQ(breaker.state(), CircuitState::halfOpen);
  EXPECT_TRUE(breaker.allowRequest());
  breaker.recordSuccess();
  EXPECT_EQ(breaker.state(), CircuitState::closed);
  EXPECT_EQ(breaker.consecutiveFailures(), 0);
  EXPECT_EQ(announced, (std::vector<CircuitState>{CircuitState::open, CircuitState::halfOpen, CircuitState::closed}));
  EXPECT_EQ(circuitStateText(CircuitState::halfOpen), "CircuitState.halfOpen");
}

TEST_F(BreakerFixture, AFailedProbeReopensAndTheLateFailureOfAnOlderCallRestartsThePause) {
  fail(4);
  now = now.add(seconds(20));
  ASSERT_EQ(breaker.state(), CircuitState::halfOpen);
  fail();
  EXPECT_EQ(breaker.state(), CircuitState::open);
  now = now.add(seconds(15));
  fail();  // a call that started before the trip
  now = now.add(seconds(15));
  // Counted from the reopening at second 20, the pause would be over by now, second 50. The late
  // failure at second 35 moved its end to second 55.
  EXPECT_EQ(breaker.state(), CircuitState::open);
  now = now.add(seconds(5));
  EXPECT_EQ(breaker.state(), CircuitState::halfOpen);
}

TEST_F(BreakerFixture, OnlyCountedFailuresOpenItAndASuccessResetsTheRun) {
  struct Step {
    const char* what;
    bool counted;
    bool success;
  };
  const std::vector<Step> steps{{"counted", true, false},  {"counted", true, false}, {"ignored", false, false},
                                {"counted", true, false},  {"success", false, true}, {"counted", true, false},
                                {"ignored", false, false}, {"counted", true, false}, {"counted", true, false}};
  // The count runs 1, 2, 2, 3, 0, 1, 1, 2, 3. If ignored errors counted, the fourth step would
  // already open the breaker; if they reset the run, it would end at 2.
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.success) {
      breaker.recordSuccess();
    } else if (s.counted) {
      fail();
    } else {
      breaker.recordFailure(std::make_exception_ptr(Ignored()));
    }
  }
  EXPECT_EQ(breaker.consecutiveFailures(), 3);
  EXPECT_EQ(breaker.state(), CircuitState::closed);
  fail();
  EXPECT_EQ(breaker.state(), CircuitState::open);
  // Open: a success changes nothing; the failures stay counted until a success closes it.
  breaker.recordSuccess();
  EXPECT_EQ(breaker.state(), CircuitState::open);
  EXPECT_EQ(breaker.consecutiveFailures(), 4);
}

TEST_F(BreakerFixture, TheRegistryKeepsOneBreakerPerNameAndItsFirstPredicate) {
  CircuitBreaker& same = registry.getOrCreate("ov_http_service", [](const std::exception_ptr&) { return false; });
  EXPECT_EQ(&same, &breaker);
  // The second predicate counts nothing, so the breaker can open here only if the first one is
  // still in force.
  fail(4);
  EXPECT_EQ(same.state(), CircuitState::open);
  CircuitBreaker& other = registry.getOrCreate("other", nullptr);
  EXPECT_EQ(other.state(), CircuitState::closed);
}

}  // namespace
}  // namespace zedevid
