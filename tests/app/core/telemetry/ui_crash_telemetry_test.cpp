// Crash reports on the test's clock: bursts collapse, the limit holds, uptime and stacks are as sent.

#include "app/core/telemetry/ui_crash_telemetry.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/support/fake_http.h"

namespace zedevid {
namespace {

using testing::RecordingTelemetry;

// The last constructor argument supplies a width of 1440, which is why reports carry the
// breakpoint "desktop". All times come from now, so a test decides exactly how far apart two
// reports are.
struct CrashFixture : ::testing::Test {
  DateTime now = DateTime::utc(2024, 1, 1);
  RecordingTelemetry sink;
  UiCrashTelemetry telemetry{[this]() -> ApiTelemetry* { return &sink; }, [this] { return now; }, "1.4.0+27",
                             [] { return std::optional<double>(1440); }};
  // An index past the recorded events throws, but errorDetails is dereferenced unchecked: call
  // this only for events that carry details.
  const Json& details(std::size_t i) const { return *sink.events.at(i).details.errorDetails; }
};

TEST_F(CrashFixture, IdenticalErrorsCollapseAndTheNextReportCarriesTheCount) {
  // Ten equal reports go out at seconds 0 to 9. The first is sent and the other nine are held back
  // and counted.
  for (int i = 0; i < 10; ++i) {
    telemetry.reportPlatformError("StateError: bad state", std::nullopt);
    now = now.add(seconds(1));
  }
  ASSERT_EQ(sink.events.size(), 1u);
  now = now.add(seconds(6));  // 16 seconds after the first
  telemetry.reportPlatformError("FormatException: unexpected character", std::nullopt);
  ASSERT_EQ(sink.events.size(), 2u);
  // The count of 9 travels on a report with a different message, so it tells what was held back
  // since the last sent report and not how often this error occurred.
  EXPECT_EQ(details(1)["suppressed_burst_count"], 9);
  EXPECT_FALSE(details(0).contains("suppressed_burst_count"));
  const auto& e = sink.events[0];
  EXPECT_EQ(e.name, "platform_uncaught_error");
  EXPECT_EQ(e.details.status, UserActionStatus::failed);
  EXPECT_EQ(e.details.appVersion, "1.4.0+27");
  EXPECT_EQ(e.details.breakpoint, "desktop");
  EXPECT_EQ(details(0)["uncaught_async"], true);
  EXPECT_EQ(e.details.fingerprint, details(0)["fingerprint"]);
}

TEST_F(CrashFixture, TheBurstLimitIsFifteenIn30SecondsAcrossKinds) {
  // Fingerprints ignore numbers, so the errors differ by their words.
  const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel",
                         "india", "juliet", "kilo", "lima", "mike", "november", "oscar", "papa"};
  // Sixteen reports at seconds 0 to 15 all fall inside one 30-second window. Odd turns use the
  // operational path and even turns the provider path, so reaching 15 proves that both draw on one
  // shared limit. The sixteenth, "papa", is dropped.
  for (int i = 0; i < 16; ++i) {
    if (i % 2) {
      telemetry.reportOperationalError("save_strategy_json", std::string("error ") + words[i], AnalyticsFeature::strategies);
    } else {
      telemetry.reportProviderError("provider", std::string("failure ") + words[i], std::nullopt);
    }
    now = now.add(seconds(1));
  }
  EXPECT_EQ(sink.events.size(), 15u);
  // The loop leaves the clock at second 16, so this makes it 31. The report from second 0 is now
  // more than 30 seconds old and its place is free again.
  now = now.add(seconds(15));  // the first reports have left the window
  telemetry.reportOperationalError("sign_out", "another one", AnalyticsFeature::auth, Json{{"step", "revoke"}});
  ASSERT_EQ(sink.events.size(), 16u);
  EXPECT_EQ(details(15)["suppressed_burst_count"], 1);
  EXPECT_EQ(details(15)["step"], "revoke");
  // The action's key stands first in the object, ahead of the caller's own "step".
  EXPECT_EQ(details(15).begin().key(), "action");
}

TEST_F(CrashFixture, UptimeCountsFromTheFirstDispatchedReportAndStacksAreCut) {
  // These 500 seconds pass before anything is reported and must not show up as uptime: the first
  // report says 0, and the one 90 seconds later says 90.
  now = now.add(seconds(500));
  // One character over the limit is enough to be cut. The marker is added after the 3000 kept
  // characters, so a cut stack ends up longer than the limit, while exactly 3000 characters pass
  // unchanged.
  telemetry.reportPlatformError("first", std::string(3001, 's'));
  now = now.add(seconds(90));
  telemetry.reportPlatformError("second", std::string(3000, 't'));
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(details(0)["session_uptime_seconds"], 0);
  EXPECT_EQ(details(1)["session_uptime_seconds"], 90);
  EXPECT_EQ(details(0)["stack"], std::string(3000, 's') + "... [TRUNCATED]");
  EXPECT_EQ(details(1)["stack"], std::string(3000, 't'));
}

TEST_F(CrashFixture, FiltersForNoiseLayoutAndProviders) {
  telemetry.reportToolkitError({"BackendException: Client is already closed", std::nullopt, "Qt", std::nullopt, ""});
  telemetry.reportToolkitError({"A layout overflowed by 12 pixels on the right", std::nullopt, "Qt", std::nullopt, ""});
  telemetry.reportPlatformError("read on a subscription that was closed", std::nullopt);
  EXPECT_TRUE(sink.events.empty());
  // The error text names no feature. The backtester is found through the stack or the context,
  // which both mention it.
  telemetry.reportToolkitError({"std::out_of_range: vector", std::string("at BacktestView::build"), "Qt",
                                std::string("building the backtest tab"), ""});
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].name, "qt_ui_render_error");
  EXPECT_EQ(sink.events[0].feature, AnalyticsFeature::backtester);
  EXPECT_EQ(details(0)["context"], "building the backtest tab");

  TelemetryProviderObserver observer(telemetry);
  // The failed host lookup adds no event, so the count stays at 1; the bad JSON below is reported
  // under its provider's name.
  observer.providerDidFail("candlesProvider", std::make_exception_ptr(std::runtime_error("Failed host lookup: api")));
  EXPECT_EQ(sink.events.size(), 1u);
  observer.providerDidFail("strategyProvider", std::make_exception_ptr(std::runtime_error("FormatException: bad json")));
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[1].name, "provider_error");
  EXPECT_EQ(details(1)["provider"], "strategyProvider");
}

TEST(CrashFeature, DetectedFromTheTextFirstMatchWins) {
  struct Case {
    const char* text;
    AnalyticsFeature feature;
  };
  // "strategy backtest" contains the words of two features and goes to strategies, so the order of
  // the checks matters. "Backtest" shows that case is ignored, and "segfault" matches nothing and
  // falls back to system.
  for (const Case c : {Case{"strategy backtest", AnalyticsFeature::strategies}, Case{"Backtest", AnalyticsFeature::backtester},
                       Case{"session expired", AnalyticsFeature::auth}, Case{"gemini quota", AnalyticsFeature::copilot},
                       Case{"order rejected", AnalyticsFeature::broker}, Case{"QBoxLayout", AnalyticsFeature::responsive},
                       Case{"segfault", AnalyticsFeature::system}}) {
    EXPECT_EQ(UiCrashTelemetry::detectFeature(c.text), c.feature) << c.text;
  }
}

}  // namespace
}  // namespace zedevid
