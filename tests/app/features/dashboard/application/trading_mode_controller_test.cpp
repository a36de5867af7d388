// Demo or live: live only with the disclosure accepted on the profile, demo always at once.

#include "app/features/dashboard/application/trading_mode_controller.h"

#include <gtest/gtest.h>

#include <vector>

namespace zedevid::trading_mode_controller_test {
namespace {

// Puts a TradingModeController over a reader that plays the profile's recorded acceptance, and
// checks the verdict, the mode left behind, the change notices and the number of reads. The first
// test asks for one toggle on a fresh controller per case; the second takes one controller through
// refusal, confirmation and back to demo. The reader answers inside the call, so the verdict can
// be compared right after evaluateToggle.
TEST(TradingModeController, LiveNeedsTheRecordedAcceptance) {
  struct Case {
    const char* name;
    bool wantLive;
    std::optional<bool> accepted;
    TradingModeVerdict verdict;
    bool demoAfter;
  };
  const Case cases[] = {
      {"accepted", true, true, TradingModeVerdict::liveEnabled, false},
      {"not accepted", true, false, TradingModeVerdict::requiresDisclaimer, true},
      {"no profile", true, std::nullopt, TradingModeVerdict::requiresDisclaimer, true},
      {"back to demo", false, true, TradingModeVerdict::demoEnabled, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int reads = 0;
    TradingModeController mode([&](std::function<void(std::optional<bool>)> answer) {
      ++reads;
      answer(c.accepted);
    });
    EXPECT_TRUE(mode.demo()) << "every start is demo";
    std::vector<bool> changes;
    auto listening = mode.onChanged().listen([&](const bool& demo) { changes.push_back(demo); });
    // Starts empty, so a verdict callback that never ran fails the comparison.
    std::optional<TradingModeVerdict> verdict;
    mode.evaluateToggle(c.wantLive, [&](TradingModeVerdict v) { verdict = v; });
    EXPECT_EQ(verdict, c.verdict);
    EXPECT_EQ(mode.demo(), c.demoAfter);
    // Only "accepted" leaves demo; "back to demo" starts in demo already, so it must announce
    // nothing.
    EXPECT_EQ(changes.size(), c.demoAfter ? 0u : 1u);
    EXPECT_EQ(reads, c.wantLive ? 1 : 0) << "demo never waits for the profile";
  }
}

TEST(TradingModeController, TheDialogsAcceptanceThenLiveAndOffAgain) {
  // The profile keeps answering false, so the live mode below comes from the confirmation alone.
  TradingModeController mode([](std::function<void(std::optional<bool>)> answer) { answer(false); });
  std::optional<TradingModeVerdict> verdict;
  mode.evaluateToggle(true, [&](TradingModeVerdict v) { verdict = v; });
  ASSERT_EQ(verdict, TradingModeVerdict::requiresDisclaimer);
  mode.confirmLiveAfterDisclaimer();
  EXPECT_FALSE(mode.demo());
  mode.evaluateToggle(false, [&](TradingModeVerdict v) { verdict = v; });
  EXPECT_EQ(verdict, TradingModeVerdict::demoEnabled);
  EXPECT_TRUE(mode.demo());
}

}  // namespace
}  // namespace zedevid::trading_mode_controller_test
