// The window's last-resort handlers: what is logged, what is reported, what stands in for a page.

#include "app/core/telemetry/global_error_handlers.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/support/fake_http.h"

namespace zedevid {
namespace {

using testing::RecordingTelemetry;

// A sink that fails like a broken analytics write.
class ThrowingTelemetry final : public ApiTelemetry {
 public:
  // The message thrown here is the text the last assertion on the log looks for, so the two must
  // change together.
  void logUserAction(const std::string&, AnalyticsFeature, UserActionDetails) override {
    throw std::runtime_error("analytics table missing");
  }
};

// The telemetry reads sink and now through lambdas at the time of each call, and the handlers read
// client the same way. A test can therefore move the clock or take the client away half-way
// without building new objects. The handlers keep a pointer to telemetry, so telemetry has to be
// declared before them.
struct HandlersFixture : ::testing::Test {
  DateTime now = DateTime::utc(2024, 3, 1);
  RecordingTelemetry sink;
  bool client = true;
  UiCrashTelemetry telemetry{[this]() -> ApiTelemetry* { return &sink; }, [this] { return now; }, "2.0.0+3"};
  GlobalErrorHandlers handlers{&telemetry, [this] { return client; }};

  // Returns what run wrote to stderr. Captures cannot be nested, so run must not call stderrOf
  // itself. Failed expectations inside run are printed to stdout and do not mix with the captured
  // log.
  std::string stderrOf(const std::function<void()>& run) {
    ::testing::internal::CaptureStderr();
    run();
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(HandlersFixture, ToolkitErrorsAreLoggedAndReportedOnlyWithAClient) {
  const ToolkitErrorDetails paint{"std::out_of_range: vector::at", std::nullopt, "Qt",
                                  std::string("while handling Paint for EquityChart"), "Paint: vector::at"};
  std::string log = stderrOf([&] { handlers.onToolkitError(paint); });
  EXPECT_NE(log.find("Uncaught Qt error: std::out_of_range: vector::at"), std::string::npos) << log;
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].name, "qt_ui_render_error");

  client = false;
  // A later time and a different message keep duplicate suppression out of the picture: if no
  // second event arrives, the client flag is the reason.
  now = now.add(seconds(20));
  log = stderrOf([&] { handlers.onToolkitError({"another failure", std::nullopt, "Qt", std::nullopt, ""}); });
  EXPECT_NE(log.find("Uncaught Qt error: another failure"), std::string::npos);
  EXPECT_EQ(sink.events.size(), 1u) << "without a backend client the handler only logs";
}

TEST_F(HandlersFixture, TeardownNoiseIsNeitherLoggedNorReported) {
  const std::string log = stderrOf([&] {
    handlers.onToolkitError({"BackendException: Client is already closed", std::nullopt, "Qt", std::nullopt, ""});
    // The error text is only "x", so this one has to be recognised by its description, while the
    // call above is recognised by its error text.
    handlers.onToolkitError({"x", std::nullopt, "Qt", std::nullopt, "QPainter::begin: Paint device returned engine == 0"});
    // Noise on the platform path still returns true: dropping an error counts as handling it.
    EXPECT_TRUE(handlers.onPlatformError("read on a subscription that was closed", std::nullopt));
  });
  EXPECT_EQ(log, "");
  EXPECT_TRUE(sink.events.empty());
}

TEST_F(HandlersFixture, PlatformErrorsAreAlwaysHandledAndAFailedReportIsAWarning) {
  std::string log = stderrOf([&] { EXPECT_TRUE(handlers.onPlatformError("StateError: no element", std::string("#0 main"))); });
  EXPECT_NE(log.find("Uncaught platform error: StateError: no element"), std::string::npos);
  ASSERT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(sink.events[0].name, "platform_uncaught_error");

  // The lambda below holds a reference to broken, so broken is declared first and outlives the
  // telemetry that uses it.
  ThrowingTelemetry broken;
  UiCrashTelemetry failing{[&]() -> ApiTelemetry* { return &broken; }, [this] { return now; }, "2.0.0+3"};
  GlobalErrorHandlers second(&failing, [] { return true; });
  log = stderrOf([&] { EXPECT_TRUE(second.onPlatformError("FormatException: bad row", std::nullopt)); });
  // The telemetry catches its own failure and says so; nothing escapes the handler.
  EXPECT_NE(log.find("Failed to report platform error to analytics: analytics table missing"), std::string::npos) << log;
}

TEST_F(HandlersFixture, WhatStandsInForAFailedPage) {
  struct Case {
    const char* error;
    std::optional<std::string> stack;
    const char* description;
    // True when the row is to be judged while the error screen itself is being built.
    bool whileBuildingErrorScreen;
    ErrorReplacement expected;
  };
  // The rows also fix which rule wins. With the guard held, "std::bad_alloc" gives the fatal
  // placeholder, but an overflow still gives the empty box. A stack that names BlockingErrorScreen
  // leads to the placeholder even without the guard, and any other stack leads to the normal error
  // screen.
  const Case cases[] = {
      {"A RenderFlex overflowed by 12 pixels on the right.", std::nullopt, "", false, ErrorReplacement::emptyBox},
      {"Bottom overflowed by 3 px", std::nullopt, "", false, ErrorReplacement::emptyBox},
      {"BackendException: Client is already closed", std::nullopt, "", false, ErrorReplacement::emptyBox},
      {"boom", std::nullopt, "Paint device returned engine == 0", false, ErrorReplacement::emptyBox},
      {"std::bad_alloc", std::nullopt, "", true, ErrorReplacement::fatalPlaceholder},
      {"null check", std::string("#3 BlockingErrorScreen::build"), "", false, ErrorReplacement::fatalPlaceholder},
      {"std::out_of_range: vector::at", std::string("#1 PortfolioPage"), "", false, ErrorReplacement::blockingErrorScreen},
      // A layout problem draws nothing even while the incident page is built.
      {"overflowed by 1 pixels", std::nullopt, "", true, ErrorReplacement::emptyBox},
  };
  for (const Case& c : cases) {
    // The optional lives for one pass of the loop, so a guard taken for one row is released before
    // the next row is judged.
    std::optional<GlobalErrorHandlers::BuildingErrorScreen> guard;
    if (c.whileBuildingErrorScreen) guard.emplace(handlers);
    EXPECT_EQ(handlers.replacementFor(c.error, c.stack, c.description), c.expected) << c.error;
  }
  // The last row held a guard, so this shows that the guard's destructor clears the state.
  EXPECT_FALSE(handlers.isBuildingErrorScreen());
}

}  // namespace
}  // namespace zedevid
