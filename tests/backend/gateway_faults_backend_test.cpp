// A backend server that dies while a multi-row procedure is waiting inside its transaction: the
// gateway reports a transport failure and the database keeps none of the procedure's rows.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "backend_env.h"
#include "domain/services/backend_exception.h"
#include "support/backend/pg_connection.h"

extern char** environ;

namespace zedevid {
namespace {

using testing::DevBackend;

// A second server over the fixture's database, on a port of its own, that the test may kill.
struct DoomedServer {
  DoomedServer(const DevBackend& backend, const std::string& application) {
    dir = std::filesystem::temp_directory_path() / ("zedevid-doomed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "storage");
    const std::string secretEnv = "ZEDEVID_JWT_SECRET=" + backend.secret();
    std::vector<std::string> args{backend.server, "--port", "0", "--db",
                                  backend.db + " application_name=" + application, "--storage",
                                  (dir / "storage").string(), "--keys", (dir / "keys.env").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs{secretEnv};
    for (char** e = environ; *e; ++e) {
      if (std::string(*e).rfind("ZEDEVID_JWT_SECRET=", 0) != 0) envs.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "server.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(posix_spawn(&pid, backend.server.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Ready once it has written its keys and port, which it does after binding.
    const auto keys = dir / "keys.env";
    for (int i = 0; i < 50'000'000 && !std::filesystem::exists(keys); ++i) std::this_thread::yield();
    std::ifstream in(keys);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("PORT=", 0) == 0) port = std::stoi(line.substr(5));
    }
    url = "http://127.0.0.1:" + std::to_string(port);
  }
  ~DoomedServer() {
    kill();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void kill() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      pid = -1;
    }
  }

  std::filesystem::path dir;
  int port = 0;
  pid_t pid = -1;
  std::string url;
};

TEST(GatewayBackendFaults, ServerStoppedMidProcedureLeavesNothingHalfWritten) {
  const auto backend = DevBackend::load();
  if (!backend || backend->server.empty()) GTEST_SKIP() << "the development backend fixture is not running";
  ASSERT_EQ(::access(backend->server.c_str(), X_OK), 0) << backend->server;
  const std::string application = "zedevid_fault_" + std::to_string(::getpid());
  DoomedServer doomed(*backend, application);
  ASSERT_NE(doomed.port, 0) << "the second server did not start";
  DevBackend viaDoomed = *backend;
  viaDoomed.url = doomed.url;

  const Json session = viaDoomed.signUp("fault");
  ASSERT_TRUE(session.contains("access_token"));
  auto h = viaDoomed.gateway(session);
  const RowMapper<Json> identity = [](const Json& row) { return row; };
  auto created = h->await<std::vector<Json>>(
      [&](Completion<std::vector<Json>> done) { h->gateway.insert<Json>(identity, "strategies", Json{{"name", "Doomed"}}, done); });
  ASSERT_TRUE(created);
  const std::string sid = created.value().at(0)["id"].get<std::string>();

  // Hold the strategy row so that the procedure's first reason row waits inside its transaction.
  testing::PgConnection holder(backend->db);
  ASSERT_TRUE(holder.connected()) << holder.error();
  holder.rows("begin");
  holder.rows("select id from public.strategies where id = $1 for update", {sid});

  std::optional<Outcome<Json>> result;
  const Json reasons = Json::array({Json{{"reason", "one"}, {"category", "buy"}, {"conditions", Json::array({Json{{"name", "c"}}})}},
                                    Json{{"reason", "two"}, {"category", "sell"}}});
  h->gateway.rpcScalar<Json>("upsert_strategy_reasons_and_conditions", Json{{"p_strategy_id", sid}, {"p_reasons", reasons}},
                             [&](Outcome<Json> r) { result.emplace(std::move(r)); });
  testing::PgConnection watcher(backend->db);
  bool waiting = false;
  for (int i = 0; i < 100000 && !waiting; ++i) {
    waiting = watcher.value("select count(*) from pg_stat_activity where application_name = $1 and wait_event_type = 'Lock'",
                            {application}) != "0";
  }
  ASSERT_TRUE(waiting) << "the procedure never reached the held row";

  doomed.kill();
  h->runToCompletion([&] { return result.has_value(); });
  ASSERT_TRUE(result.has_value());
  ASSERT_FALSE(*result);
  try {
    std::rethrow_exception(result->error());
  } catch (const BackendException& e) {
    EXPECT_EQ(e.service(), BackendService::transport) << e.what();
  }

  holder.rows("rollback");
  // The orphaned database session ends once it notices its client is gone.
  bool ended = false;
  for (int i = 0; i < 100000 && !ended; ++i) {
    ended = watcher.value("select count(*) from pg_stat_activity where application_name = $1", {application}) == "0";
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(watcher.value("select count(*) from public.strategy_reasons where strategy_id = $1", {sid}), "0");
  EXPECT_EQ(watcher.value("select count(*) from public.composite_conditions c join public.strategy_reasons r "
                          "on r.id = c.reason_id where r.strategy_id = $1",
                          {sid}),
            "0");
}

TEST(GatewayBackendFaults, ServerRefusesANonLoopbackAddressUnlessAllowed) {
  const auto backend = DevBackend::load();
  if (!backend || backend->server.empty()) GTEST_SKIP() << "the development backend fixture is not running";
  std::string secret = "ZEDEVID_JWT_SECRET=" + backend->secret();
  std::vector<std::string> args{backend->server, "--host", "0.0.0.0", "--port", "0", "--db", backend->db, "--storage", "/nonexistent"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp{secret.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, backend->server.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
}  // namespace zedevid
