// The settings row's codec and the settings service on a fake backend: fallbacks of a stored row,
// a failed read that must not write defaults over the stored row, and a missing row that does; a
// failed write that goes back to the stored row and says so; a failed refresh that keeps the row.

#include "app/features/settings/application/user_settings.h"

#include <gtest/gtest.h>

#include "app/features/authentication/application/auth_repository.h"
#include "domain/core/json.h"
#include "support/backend/fake_backend.h"
#include "support/backend/gateway_harness.h"

namespace zedevid {
namespace {

TEST(UserSettingsModel, ReadsStoredRowsWithTheirFallbacks) {
  const auto m = UserSettingsModel::fromJson(decodeJson(
      R"({"user_id":"u","theme_mode":"sepia","locale":null,"trade_duration_alert_minutes":90.7,"updated_at":"2026-01-02T03:04:05Z"})"));
  EXPECT_EQ(m.themeMode, AppThemeMode::system);
  EXPECT_EQ(m.locale, "en");
  EXPECT_EQ(m.tradeDurationAlertMinutes, 90);
  EXPECT_TRUE(m.pushEnabled);
  EXPECT_FALSE(m.marketingEnabled);
  EXPECT_THROW(UserSettingsModel::fromJson(decodeJson(R"({"updated_at":"2026-01-02T03:04:05Z"})")), std::exception);
  EXPECT_THROW(UserSettingsModel::fromJson(decodeJson(R"({"user_id":"u","updated_at":"yesterday"})")), std::exception);
  const Json row = m.copyWith(m.updatedAt, {.themeMode = AppThemeMode::dark, .locale = std::nullopt, .pushEnabled = std::nullopt,
                                            .notifyTradeOpened = std::nullopt, .notifyTradeClosed = std::nullopt,
                                            .notifyTradeDuration = std::nullopt, .tradeDurationAlertMinutes = std::nullopt})
                       .toJson();
  EXPECT_EQ(row.size(), 11u);
  EXPECT_EQ(row["theme_mode"], "dark");
  EXPECT_EQ(row["email_enabled"], true);
}

struct UserSettingsFixture {
  UserSettingsFixture() : harness(backend.url()) {
    AuthSession session;
    session.accessToken = "token";
    session.user.id = "user-1";
    harness.client->setSession(session);
  }
  testing::FakeBackend backend;
  testing::GatewayHarness harness;
  AuthRepository auth{harness.gateway};
  UserSettingsRepository repository{harness.gateway};
};

TEST(SettingsService, AFailedReadIsAnErrorAndWritesNothing) {
  UserSettingsFixture f;
  f.backend.setHandler("GET", "/rest/v1/user_settings",
                       [](const testing::RecordedRequest&) { return testing::Reply{500, R"({"message":"down"})"}; });
  SettingsService service(f.repository, f.auth, f.harness.loop);
  f.harness.runToCompletion([&] { return service.state().hasError(); });
  EXPECT_TRUE(service.state().hasError());
  EXPECT_EQ(f.backend.count("POST", "/rest/v1/user_settings"), 0u);
  service.togglePushNotifications(false);
  EXPECT_EQ(f.backend.count("POST", "/rest/v1/user_settings"), 0u) << "nothing loaded, nothing written";
}

TEST(SettingsService, AMissingRowIsCreatedWithTheDefaults) {
  UserSettingsFixture f;
  SettingsService service(f.repository, f.auth, f.harness.loop);
  f.harness.runToCompletion([&] { return service.state().valueOrNull() && !service.state().isLoading(); });
  ASSERT_EQ(f.backend.count("POST", "/rest/v1/user_settings"), 1u);
  const Json written = decodeJson(f.backend.requestsTo("POST", "/rest/v1/user_settings")[0].body);
  EXPECT_EQ(written["user_id"], "user-1");
  EXPECT_EQ(written["theme_mode"], "system");
  EXPECT_EQ(written["notify_trade_duration"], false);
  EXPECT_EQ(written["trade_duration_alert_minutes"], 60);
}

// Upserts in flight together may land in either order and the older row would win, so changes made
// while a write is out wait for its answer and go as one newer row.
TEST(SettingsService, ChangesWhileAWriteIsOutGoAsOneLaterRowAndNoneIsLost) {
  UserSettingsFixture f;
  SettingsService service(f.repository, f.auth, f.harness.loop);
  f.harness.runToCompletion([&] { return service.state().valueOrNull() && !service.state().isLoading(); });
  ASSERT_EQ(f.backend.count("POST", "/rest/v1/user_settings"), 1u) << "the created row";

  service.togglePushNotifications(false);
  service.updateTradeDurationAlertMinutes(240);
  service.toggleNotifyTradeOpened(false);
  EXPECT_FALSE((*service.state().valueOrNull())->notifyTradeOpened) << "shown at once";
  f.harness.runToCompletion([&] { return f.backend.count("POST", "/rest/v1/user_settings") >= 3u; });
  // A read sent after the last write is answered after it: nothing more was on its way.
  std::optional<Outcome<std::optional<UserSettingsModel>>> read;
  f.repository.fetchSettings("user-1", [&](Outcome<std::optional<UserSettingsModel>> r) { read.emplace(std::move(r)); });
  f.harness.runToCompletion([&] { return read.has_value(); });

  const auto posts = f.backend.requestsTo("POST", "/rest/v1/user_settings");
  ASSERT_EQ(posts.size(), 3u) << "one write out at a time; the two waiting changes went together";
  const Json first = decodeJson(posts[1].body);
  EXPECT_EQ(first["push_enabled"], false);
  EXPECT_EQ(first["trade_duration_alert_minutes"], 60);
  const Json last = decodeJson(posts[2].body);
  EXPECT_EQ(last["push_enabled"], false);
  EXPECT_EQ(last["trade_duration_alert_minutes"], 240);
  EXPECT_EQ(last["notify_trade_opened"], false);
  EXPECT_FALSE(service.state().hasError());
}

// A change whose write fails is undone on screen, with the failure kept for the tab to show; the
// next change clears it and is written from the stored row, not from the lost one.
TEST(SettingsService, AFailedWriteGoesBackToTheStoredRowAndSaysWhy) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    bool changeOnTop;  // a second change made while the failing write is out
  };
  for (const Case c : {Case{"server error", 500, R"({"message":"down"})", false},
                       Case{"refused by a check", 400, R"({"code":"23514","message":"check violation"})", false},
                       Case{"a change on top is undone too", 503, R"({"message":"unavailable"})", true}}) {
    SCOPED_TRACE(c.name);
    UserSettingsFixture f;
    SettingsService service(f.repository, f.auth, f.harness.loop);
    f.harness.runToCompletion([&] { return service.state().valueOrNull() && !service.state().isLoading(); });
    ASSERT_EQ(f.backend.count("POST", "/rest/v1/user_settings"), 1u) << "the created row";
    f.backend.enqueue("POST", "/rest/v1/user_settings", testing::Reply{c.status, c.body});
    int announced = 0;
    auto listener = service.onChanged().listen([&](const SettingsService::State&) { ++announced; });

    service.togglePushNotifications(false);
    if (c.changeOnTop) service.updateTradeDurationAlertMinutes(240);
    EXPECT_FALSE((*service.state().valueOrNull())->pushEnabled) << "shown at once";
    f.harness.runToCompletion([&] { return service.writeError() != nullptr; });
    ASSERT_NE(service.writeError(), nullptr);
    const auto* shown = service.state().valueOrNull();
    ASSERT_TRUE(shown && shown->has_value()) << "the list stays; no error view";
    EXPECT_FALSE(service.state().hasError());
    EXPECT_TRUE((*shown)->pushEnabled) << "back to the stored value";
    EXPECT_EQ((*shown)->tradeDurationAlertMinutes, 60);
    EXPECT_EQ(f.backend.count("POST", "/rest/v1/user_settings"), 2u) << "the change on top is not sent after the failure";
    EXPECT_GE(announced, 2);

    service.toggleNotifyTradeClosed(false);
    EXPECT_EQ(service.writeError(), nullptr) << "a new change clears the old failure";
    f.harness.runToCompletion([&] { return f.backend.count("POST", "/rest/v1/user_settings") >= 3u; });
    const Json last = decodeJson(f.backend.requestsTo("POST", "/rest/v1/user_settings")[2].body);
    EXPECT_EQ(last["notify_trade_closed"], false);
    EXPECT_EQ(last["push_enabled"], true) << "written from the stored row";
    EXPECT_EQ(last["trade_duration_alert_minutes"], 60);
  }
}

TEST(SettingsService, AFailedRefreshKeepsTheRowAndAFailedLoadComesBackWithTheConnection) {
  UserSettingsFixture f;
  SettingsService service(f.repository, f.auth, f.harness.loop);
  f.harness.runToCompletion([&] { return service.state().valueOrNull() && !service.state().isLoading(); });
  f.backend.enqueue("GET", "/rest/v1/user_settings", testing::Reply{500, R"({"message":"down"})"});
  service.reload();
  f.harness.runToCompletion([&] { return !service.state().isLoading(); });
  EXPECT_FALSE(service.state().hasError());
  ASSERT_NE(service.state().valueOrNull(), nullptr);
  EXPECT_TRUE(service.state().valueOrNull()->has_value()) << "the shown row stays";

  // Nothing shown yet and the load fails: the error view, until the connection is back.
  UserSettingsFixture g;
  g.backend.enqueue("GET", "/rest/v1/user_settings", testing::Reply{500, R"({"message":"down"})"});
  SettingsService fresh(g.repository, g.auth, g.harness.loop);
  g.harness.runToCompletion([&] { return fresh.state().hasError(); });
  ASSERT_TRUE(fresh.state().hasError());
  fresh.connectionRestored();
  g.harness.runToCompletion([&] { return fresh.state().valueOrNull() && !fresh.state().isLoading(); });
  EXPECT_FALSE(fresh.state().hasError());
  const std::size_t reads = g.backend.count("GET", "/rest/v1/user_settings");
  fresh.connectionRestored();
  EXPECT_EQ(g.backend.count("GET", "/rest/v1/user_settings"), reads) << "a loaded state is not loaded again";
}

}  // namespace
}  // namespace zedevid
