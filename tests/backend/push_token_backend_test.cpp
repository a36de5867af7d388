// Clearing this device's push token on the development backend, and when the backend is gone.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/core/device/device_info_service.h"
#include "app/features/authentication/data/device_token_repository.h"
#include "backend_env.h"
#include "support/backend/fake_backend.h"
#include "domain/storage/preferences_store.h"

namespace zedevid {
namespace {

using testing::DevBackend;

// Runs the repository's token clearing through a real gateway, once against the running
// development backend and once against a local port where nothing listens. The fixed platform
// reports whatever id a test writes into it, and the tests write it before the device info service
// is built on top. Results come back through callbacks, so each test pumps the harness loop until
// a flag or optional is filled, and only then checks.
struct PushTokenBackendFixedPlatform final : DevicePlatform {
  PackageInfo packageInfo() override { return {"1.0.0", "1"}; }
  PlatformDeviceInfo deviceInfo() override { return {"desk", "Darwin 23", id}; }
  std::string id;
};

TEST(PushTokenBackend, SignOutClearsOnlyThisDevicesToken) {
  auto backend = DevBackend::load();
  if (!backend) GTEST_SKIP() << "the development backend is not running";
  const Json session = backend->signUp("pusher");
  const std::string userId = session["user"]["id"].get<std::string>();
  auto h = backend->gateway(session);
  // Pumping the loop inside the lambda turns the asynchronous insert into a blocking step, so the
  // second row is not requested until the first has been answered.
  auto insert = [&](const std::string& device) {
    std::optional<Outcome<std::vector<Json>>> r;
    h->gateway.insert<Json>([](const Json& row) { return row; }, "user_devices",
                            Json{{"device_id", device}, {"fcm_token", "token-" + device}},
                            [&](Outcome<std::vector<Json>> o) { r.emplace(std::move(o)); });
    h->loop.runUntil([&] { return r.has_value(); }, std::chrono::seconds(20));
    ASSERT_TRUE(r && r->ok());
  };
  insert("this-mac");
  insert("other-mac");

  // The process id in the name keeps test runs going on at the same time from sharing a
  // preferences file.
  const auto file = std::filesystem::temp_directory_path() / ("zedevid-push-" + std::to_string(::getpid()) + ".json");
  PreferencesStore store(file);
  PushTokenBackendFixedPlatform platform;
  platform.id = "this-mac";
  DeviceInfoService info(platform, store);
  DeviceTokenRepository tokens(h->gateway, info);
  bool done = false;
  tokens.clearToken(userId, [&] { done = true; });
  h->loop.runUntil([&] { return done; }, std::chrono::seconds(20));
  ASSERT_TRUE(done);

  std::optional<Outcome<std::vector<Json>>> rows;
  // The query names no user, so the count of two below also relies on the backend returning just
  // this new account's rows. Sorting by device_id puts "other-mac" at index 0 and "this-mac" at
  // index 1.
  h->gateway.select<Json>([](const Json& row) { return row; }, "user_devices", "device_id,fcm_token",
                          SupabaseQuery().withOrder(QueryOrder("device_id")),
                          [&](Outcome<std::vector<Json>> o) { rows.emplace(std::move(o)); });
  h->loop.runUntil([&] { return rows.has_value(); }, std::chrono::seconds(20));
  ASSERT_TRUE(rows && rows->ok());
  ASSERT_EQ(rows->value().size(), 2u);
  EXPECT_EQ(rows->value()[0]["device_id"], "other-mac");
  EXPECT_EQ(rows->value()[0]["fcm_token"], "token-other-mac");
  // Clearing sets the token to null and keeps the row, which is why two rows are still expected.
  EXPECT_TRUE(rows->value()[1]["fcm_token"].is_null());
  std::filesystem::remove(file);
}

TEST(PushTokenBackend, AnUnreachableBackendDoesNotHoldUpTheSignOut) {
  auto h = std::make_unique<testing::GatewayHarness>("http://127.0.0.1:" + std::to_string(testing::closedPort()));
  const auto file = std::filesystem::temp_directory_path() / ("zedevid-push-off-" + std::to_string(::getpid()) + ".json");
  PreferencesStore store(file);
  PushTokenBackendFixedPlatform platform;
  platform.id = "this-mac";
  DeviceInfoService info(platform, store);
  DeviceTokenRepository tokens(h->gateway, info);
  bool done = false;
  tokens.clearToken("00000000-0000-0000-0000-000000000001", [&] { done = true; });
  // The callback carries no outcome, so what counts here is that it runs at all after the
  // connection fails.
  h->runToCompletion([&] { return done; });
  EXPECT_TRUE(done);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace zedevid
