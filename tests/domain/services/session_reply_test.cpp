// The token endpoint's reply is outside text: whatever JSON it holds, the session reader answers
// without throwing, and every caller waiting on a refresh hears back. A refresh that the server
// answered with the user as it was before an update does not undo that update.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "domain/core/json.h"
#include "domain/services/backend_exception.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

using testing::FakeBackend;
using testing::GatewayHarness;
using testing::Reply;

const DateTime kNow = DateTime::utc(2024, 5, 1, 12);

TEST(SessionReply, RepliesOfTheWrongShapeGiveNoSessionAndHugeExpiriesAreCut) {
  const DateTime latest = DateTime::fromMillisecondsSinceEpoch(DateTime::kMaxMillisecondsFromEpoch, true);
  const DateTime earliest = DateTime::fromMillisecondsSinceEpoch(-DateTime::kMaxMillisecondsFromEpoch, true);
  const struct {
    const char* reply;
    const char* accessToken;
    std::optional<DateTime> expiresAt;
  } cases[] = {
      {R"("")", "", std::nullopt},
      {"42", "", std::nullopt},
      {"[]", "", std::nullopt},
      {"null", "", std::nullopt},
      {R"({"access_token":5,"refresh_token":[],"token_type":{},"user":{"id":7}})", "", std::nullopt},
      {R"({"access_token":"a","expires_in":3600})", "a", kNow.add(hours(1))},
      {R"({"access_token":"a","expires_at":1714568400})", "a", DateTime::utc(2024, 5, 1, 13)},
      {R"({"access_token":"a","expires_in":1e300})", "a", latest},
      // Cut to the longest span a time can hold, counted from now.
      {R"({"access_token":"a","expires_in":-1e300})", "a",
       kNow.subtract(Duration(DateTime::kMaxMillisecondsFromEpoch * 1000))},
      {R"({"access_token":"a","expires_in":18446744073709551615})", "a", latest},
      {R"({"access_token":"a","expires_at":1e300})", "a", latest},
      {R"({"access_token":"a","expires_at":-9223372036854775808})", "a", earliest},
      {R"({"access_token":"a","expires_at":"soon"})", "a", std::nullopt},
  };
  for (const auto& c : cases) {
    const AuthSession s = AuthSession::fromJson(decodeJson(c.reply), kNow);
    EXPECT_EQ(s.accessToken, c.accessToken) << c.reply;
    EXPECT_EQ(s.expiresAt.has_value(), c.expiresAt.has_value()) << c.reply;
    if (s.expiresAt && c.expiresAt) {
      EXPECT_TRUE(s.expiresAt->isAtSameMomentAs(*c.expiresAt)) << c.reply;
    }
  }
}

TEST(SessionReply, EveryRefreshWaiterHearsOfAReplyThatIsNoSession) {
  for (const char* body : {R"("")", "42", "[]", R"({"expires_in":1e999})", R"({"access_token":{}})"}) {
    FakeBackend backend;
    GatewayHarness h(backend.url());
    AuthSession session;
    session.accessToken = "old";
    session.refreshToken = "refresh-1";
    h.client->setSession(session);
    backend.setHandler("POST", "/auth/v1/token", [&](const auto&) { return Reply{200, body}; });
    std::vector<Outcome<AuthSession>> answers;
    for (int i = 0; i < 3; ++i) h.client->refreshSession([&](Outcome<AuthSession> o) { answers.push_back(std::move(o)); });
    h.runToCompletion([&] { return answers.size() == 3; });
    ASSERT_EQ(answers.size(), 3u) << body;
    for (const auto& a : answers) {
      EXPECT_FALSE(a) << body;
      if (!a) {
        EXPECT_THROW(std::rethrow_exception(a.error()), BackendException) << body;
      }
    }
    EXPECT_EQ(h.client->currentSession()->accessToken, "old") << body;
  }
}

// The refresh is sent, then the user is updated; the server answers the update first and the
// refresh (which read the user before the update) after it.
TEST(SessionReply, ARefreshAnsweredAfterAUserUpdateKeepsTheUpdatedUser) {
  FakeBackend backend;
  GatewayHarness h(backend.url());
  AuthSession session;
  session.accessToken = "old";
  session.refreshToken = "refresh-1";
  session.user.id = "u1";
  session.user.raw = decodeJson(R"({"id":"u1","user_metadata":{}})");
  h.client->setSession(session);
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  backend.setHandler("POST", "/auth/v1/token", [&](const auto&) {
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
    return Reply{200, R"({"access_token":"new","refresh_token":"refresh-2","expires_in":3600,
                          "user":{"id":"u1","user_metadata":{}}})"};
  });
  backend.setHandler("PUT", "/auth/v1/user", [&](const auto&) {
    return Reply{200, R"({"id":"u1","user_metadata":{"has_seen_walkthrough":true}})"};
  });
  std::optional<Outcome<AuthSession>> refreshed;
  h.client->refreshSession([&](Outcome<AuthSession> o) { refreshed.emplace(std::move(o)); });
  std::optional<Outcome<AuthUser>> updated;
  h.client->updateUser(Json{{"data", Json{{"has_seen_walkthrough", true}}}},
                       [&](Outcome<AuthUser> o) { updated.emplace(std::move(o)); });
  h.runToCompletion([&] { return updated.has_value(); });
  ASSERT_TRUE(updated && *updated);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  h.runToCompletion([&] { return refreshed.has_value(); });
  ASSERT_TRUE(refreshed && *refreshed);
  const auto now = h.client->currentSession();
  ASSERT_TRUE(now);
  EXPECT_EQ(now->accessToken, "new") << "the refresh's tokens are taken";
  EXPECT_EQ(now->user.raw["user_metadata"].value("has_seen_walkthrough", false), true)
      << "the user as the update left it";

  // With no update on the way, a refresh's user is the server's.
  backend.setHandler("POST", "/auth/v1/token", [&](const auto&) {
    return Reply{200, R"({"access_token":"newer","refresh_token":"refresh-3","expires_in":3600,
                          "user":{"id":"u1","user_metadata":{"plan":"pro"}}})"};
  });
  refreshed.reset();
  h.client->refreshSession([&](Outcome<AuthSession> o) { refreshed.emplace(std::move(o)); });
  h.runToCompletion([&] { return refreshed.has_value(); });
  ASSERT_TRUE(refreshed && *refreshed);
  EXPECT_EQ(h.client->currentSession()->user.raw["user_metadata"].value("plan", ""), "pro");
}

}  // namespace
}  // namespace zedevid
