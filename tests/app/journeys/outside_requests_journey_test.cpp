// The copilot's chat function reaches the user's AI provider, so the program sends it through the
// window's one HTTP client: a loopback backend records the interceptor's headers on every call, its
// scripted 503s open the breaker of that host (the next call is not sent), and each failure is
// published on the window's error stream and written as an error row by the telemetry.

#include <gtest/gtest.h>

#include <QTest>
#include <optional>

#include "app/core/network/http_service.h"
#include "app/core/state/core_providers.h"
#include "app/features/ai/application/ai_providers.h"
#include "program_run.h"
#include "support/backend/fault_server.h"

namespace zedevid {
namespace outside_requests_journey_test {

using testing::FaultServer;

constexpr const char* kChatPath = "/functions/v1/strategy-chat";

TEST(OutsideRequestsJourney, TheCopilotsCallTakesTheWindowsClientItsBreakerAndTelemetry) {
  FaultServer backend;
  backend.enqueue("POST", kChatPath, {200, R"({"text":"An EMA cross.","tokenCount":12})", {}});
  for (int i = 0; i < 4; ++i) backend.enqueue("POST", kChatPath, {503, R"({"error":"busy"})", {}});
  testing::TempFolder folder("zedevid-outside-requests");
  auto preferences = std::make_shared<Preferences>(folder.path() / "prefs.json");
  testing::ProgramRun run(backend.url(), "anon-key", preferences, testing::ProgramRun::loopbackProbe(backend.url()));
  ProviderContainer& container = run.window().container();
  auto repository = container.read(aiStrategyRepositoryProvider);
  HttpService* http = container.read(httpServiceProvider);
  ASSERT_NE(http, nullptr);
  std::vector<std::string> published;
  const Subscription listening = http->errorStream().listen([&](const AppExceptionPtr& error) {
    published.push_back(error ? error->typeName() : std::string("null"));
  });

  auto chat = [&] {
    std::optional<Outcome<Json>> reply;
    repository->sendChatActivity({{"user", "EMA cross please"}}, "gpt-4o-mini", std::string("sk-outside-1"), "openai",
                                 std::string("en"), [&](Outcome<Json> r) { reply.emplace(std::move(r)); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return reply.has_value(); }, 20000));
    return reply;
  };
  struct Row {
    const char* what;
    bool answered;
    std::size_t publishedAfter;
  };
  const std::vector<Row> rows{
      {"the provider's reply", true, 0}, {"503 once", false, 1}, {"503 twice", false, 2},
      {"503 three times", false, 3},     {"503 four times", false, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto reply = chat();
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->ok(), row.answered);
    if (row.answered) EXPECT_EQ(reply->value()["text"], "An EMA cross.");
    EXPECT_EQ(published.size(), row.publishedAfter);
  }
  const auto calls = backend.requestsTo("POST", kChatPath);
  ASSERT_EQ(calls.size(), rows.size()) << "a failed function call is not sent again";
  for (const auto& seen : calls) {
    EXPECT_TRUE(seen.header("X-Request-Id").has_value()) << "the chat bypassed the window's HTTP client";
    EXPECT_TRUE(seen.header("X-Idempotency-Key").has_value());
    EXPECT_EQ(seen.header("apikey"), std::optional<std::string>("anon-key"));
  }
  EXPECT_NE(calls[0].header("X-Request-Id"), calls[1].header("X-Request-Id"));
  EXPECT_NE(calls[0].body.find("EMA cross please"), std::string::npos);
  auto* client = dynamic_cast<OVHttpService*>(http);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->breakerFor(backend.url()).state(), CircuitState::open);

  // Four failures running: the host's breaker is open, so the next call is refused without being sent.
  // It fails as the paused provider: the gateway does not try a paused host again.
  std::optional<Outcome<Json>> refused;
  repository->sendChatActivity({{"user", "again"}}, "gpt-4o-mini", std::string("sk-outside-1"), "openai", std::string("en"),
                               [&](Outcome<Json> r) { refused.emplace(std::move(r)); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return refused.has_value(); }, 20000));
  ASSERT_FALSE(refused->ok());
  try {
    std::rethrow_exception(refused->error());
  } catch (const AiProviderFailure& e) {
    EXPECT_EQ(e.kind(), AiProviderFailure::Kind::paused);
  } catch (...) {
    ADD_FAILURE() << "not the paused provider: " << errorText(refused->error());
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return published.size() > rows.size() - 1; }, 20000));
  EXPECT_EQ(published.back(), "CircuitBreakerOpenException");
  EXPECT_EQ(backend.requestsTo("POST", kChatPath).size(), rows.size());
  // The failures reached the telemetry as error rows of the backend.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !backend.requestsTo("POST", "/rest/v1/system_error_logs").empty(); }, 20000));
  bool named = false;
  for (const auto& seen : backend.requestsTo("POST", "/rest/v1/system_error_logs")) {
    named = named || seen.body.find(published.front()) != std::string::npos;
  }
  EXPECT_TRUE(named) << published.front() << " in no error row";
}

}  // namespace outside_requests_journey_test
}  // namespace zedevid
