// The platform status against the development backend: the user's runner_sessions rows, changed
// in the database, reach the status through the realtime stream; another user's rows never do.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/features/runner/application/system_status_controller.h"
#include "backend_env.h"
#include "support/backend/pg_connection.h"

namespace zedevid {
namespace {

using testing::DevBackend;

// Runs in two stages: a row that exists before the controller starts must show up as a healthy
// broker, then an update made while it runs must turn that broker degraded. Skips when no
// development backend can be loaded.
TEST(SystemStatusBackend, TheUsersRunnerErrorsDegradeTheirBrokerLive) {
  auto loaded = DevBackend::load();
  if (!loaded) GTEST_SKIP() << "the development backend is not running";
  const DevBackend& backend = *loaded;
  const Json session = backend.signUp("runner-status");
  const Json other = backend.signUp("runner-status-other");
  const std::string userId = session["user"]["id"].get<std::string>();
  const std::string otherId = other["user"]["id"].get<std::string>();
  auto h = backend.gateway(session);

  // Inserts a fresh strategy on each call and returns its id, so every runner row below refers to
  // a strategy owned by that row's own user.
  const auto strategyOf = [&](const std::string& author) {
    return testing::pgValue(backend.db, "insert into public.strategies (author_id, name) values ($1, 'S') returning id", {author})
        .value_or("");
  };
  testing::pgExec(backend.db,
                  "insert into public.runner_sessions (user_id, strategy_id, broker, status, latency_ms) values ($1, $2, 'binance', 'online', 42)",
                  {userId, strategyOf(userId)});
  // Already in error before the controller starts, and on a different broker, so if it leaked in
  // it would appear under its own bybit key instead of being hidden behind the binance entry.
  testing::pgExec(backend.db,
                  "insert into public.runner_sessions (user_id, strategy_id, broker, status, error_message) "
                  "values ($1, $2, 'bybit', 'error', 'not yours')",
                  {otherId, strategyOf(otherId)});
  SystemStatusController controller(h->loop, h->gateway, [&] { return std::optional<std::string>(userId); });
  controller.start();
  // Waiting for the online row first proves the starting state, so the degradation checked later
  // can only come from the update below.
  h->loop.runUntil([&] { return controller.state().brokerStatus.contains("binance"); }, std::chrono::seconds(20));
  EXPECT_EQ(controller.state().brokerStatus["binance"]["latencyMs"], 42);
  EXPECT_FALSE(controller.state().isBrokerDegraded(SupportedBroker::binance));

  testing::pgExec(backend.db, "update public.runner_sessions set status = 'error', error_message = 'Order gateway timeout' where user_id = '" +
                    userId + "'");
  // The loop has to be pumped for the change to arrive; 20 seconds bounds the wait, and the
  // expectations after it decide the result.
  h->loop.runUntil([&] { return controller.state().isBrokerDegraded(SupportedBroker::binance); }, std::chrono::seconds(20));
  EXPECT_EQ(controller.state().getIncidentMessageForBroker(SupportedBroker::binance), "Order gateway timeout");
  EXPECT_EQ(controller.state().activeIncidents.size(), 1u);
  EXPECT_FALSE(controller.state().brokerStatus.contains("bybit")) << "another user's runner is not this user's status";
}

}  // namespace
}  // namespace zedevid
