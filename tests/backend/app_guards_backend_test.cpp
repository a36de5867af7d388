// The version and security gates against the development backend: system_configurations and
// app_users rows changed in the database reach the live guards through the realtime stream.

#include <gtest/gtest.h>

#include "app/core/guards/app_guards.h"
#include "backend_env.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;

// Writes configuration and account rows straight into the database, then runs the gateway's loop
// until the guards show the change. setConfig only updates, so the key's row must already exist.
// Its value is JSON text placed inside SQL quotes: a string needs double quotes of its own, and a
// single quote would end the literal. The configuration is shared by the whole backend, so the
// first test writes it back at its end. The second test uses a gateway without a client and never
// runs the loop.
void setConfig(const DevBackend& backend, const std::string& key, const std::string& jsonValue) {
  testing::pgExec(backend.db, "update public.system_configurations set value = '" + jsonValue + "'::jsonb where key = '" + key + "'");
}

TEST(AppGuardsBackend, GatesFollowTheRowsAndSuspensionBeatsMaintenance) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const DevBackend& backend = *loaded;
  const Json session = backend.signUp("guarded");
  const std::string userId = session["user"]["id"].get<std::string>();
  auto h = backend.gateway(session);

  // The seeds: minimum 0.1.0, no maintenance.
  setConfig(backend, "maintenance_mode", "\"enabled\"");
  SecurityGuard security(h->gateway);
  security.start(false);
  h->loop.runUntil([&] { return security.state() == SecurityState::maintenance; }, std::chrono::seconds(20));
  EXPECT_EQ(security.state(), SecurityState::maintenance);
  setConfig(backend, "maintenance_mode", "false");
  h->loop.runUntil([&] { return security.state() == SecurityState::active; }, std::chrono::seconds(20));
  EXPECT_EQ(security.state(), SecurityState::active);

  std::optional<bool> suspended;
  SecurityGuard::fetchSuspended(h->gateway, userId, [&](bool s) { suspended = s; });
  h->loop.runUntil([&] { return suspended.has_value(); }, std::chrono::seconds(20));
  EXPECT_EQ(suspended, std::optional<bool>(false));
  testing::pgExec(backend.db, "update public.app_users set is_suspended = true where id = '" + userId + "'");
  // Without the reset the optional would still hold the first answer, and the wait below would end
  // at once on the old false.
  suspended.reset();
  SecurityGuard::fetchSuspended(h->gateway, userId, [&](bool s) { suspended = s; });
  h->loop.runUntil([&] { return suspended.has_value(); }, std::chrono::seconds(20));
  EXPECT_EQ(suspended, std::optional<bool>(true));
  setConfig(backend, "maintenance_mode", "true");
  // No loop runs between this call and the check, so start itself has to set the suspended state,
  // whatever the maintenance row says.
  security.start(*suspended);
  EXPECT_EQ(security.state(), SecurityState::suspended);

  setConfig(backend, "force_update_message", "\"Please update\"");
  setConfig(backend, "min_supported_version", "\"v1.3\"");
  // Against v1.3 the first parts are equal and 2 is below 3, so the later 9 does not help; against
  // 1.2.0 further down, that 9 beats 0.
  AppVersionGuard version(h->gateway, {"1.2.9", "4"});
  version.start();
  h->loop.runUntil([&] { return version.state().forceUpdateMessage.has_value(); }, std::chrono::seconds(20));
  EXPECT_TRUE(version.state().isUpdateRequired);
  EXPECT_EQ(version.state().minimumVersion, "v1.3");
  EXPECT_EQ(version.state().forceUpdateMessage, "Please update");
  setConfig(backend, "min_supported_version", "\"1.2.0\"");
  h->loop.runUntil([&] { return !version.state().isUpdateRequired; }, std::chrono::seconds(20));
  EXPECT_FALSE(version.state().isUpdateRequired);

  setConfig(backend, "maintenance_mode", "false");
  setConfig(backend, "min_supported_version", "\"0.1.0\"");
  setConfig(backend, "force_update_message", "\"\"");
}

TEST(AppGuardsBackend, WithoutABackendClientTheGatesOpen) {
  ManualEventLoop loop;
  SupabaseService gateway(loop);
  SecurityGuard security(gateway);
  security.start(false);
  EXPECT_EQ(security.state(), SecurityState::active);
  AppVersionGuard version(gateway, {"0.0.1", "1"});
  version.start();
  EXPECT_FALSE(version.state().isUpdateRequired);
  // Starts as true so that only the callback can make it false, and it must do so before
  // fetchSuspended returns.
  bool suspended = true;
  SecurityGuard::fetchSuspended(gateway, "someone", [&](bool s) { suspended = s; });
  EXPECT_FALSE(suspended);
}

}  // namespace
}  // namespace zedevid
