#pragma once

// The development backend signed in as a new trader, with the runner control plane built over a
// gateway on a loop whose clock the test moves, and fake runners enrolled through the backend's own
// procedures. Shared by the runner's backend suites.

#include <atomic>

#include <gtest/gtest.h>

#include "app/features/runner/application/runner_command_writer.h"
#include "backend_env.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/services/manual_event_loop.h"
#include "support/backend/log_recorder.h"
#include "support/backend/pg_connection.h"
#include "support/fakes/fake_runner.h"

namespace zedevid::runner_backend {

using testing::DevBackend;
using testing::FakeRunner;
using testing::pgExec;
using testing::pgValue;

// The test's loop, counting the backend's answers as they are posted to it, so that each step of
// the clock waits for the read that the step started.
class CountingLoop final : public EventLoop {
 public:
  explicit CountingLoop(ManualEventLoop& inner) : inner_(inner) {}
  // Counted once queued: a step that sees the count rise finds the answer in the queue, never
  // fires the next timer before it.
  void post(Task task) override {
    inner_.post(std::move(task));
    posts.fetch_add(1);
  }
  TimerId schedule(Duration delay, Task task) override { return inner_.schedule(delay, std::move(task)); }
  void cancel(TimerId id) override { inner_.cancel(id); }
  DateTime now() const override { return inner_.now(); }
  std::atomic<int> posts{0};

 private:
  ManualEventLoop& inner_;
};

inline std::string textOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    return e.message().value_or(e.typeName());
  } catch (const std::exception& e) {
    return e.what();
  }
}

class RunnerBackendFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto loaded = DevBackend::load();
    if (!loaded) GTEST_SKIP() << "the development backend is not running";
    backend = *loaded;
    session = backend.signUp("runner-control");
    userId = session["user"]["id"].get<std::string>();
    client = std::make_shared<SupabaseClient>(loop, backend.options());
    gateway = std::make_unique<SupabaseService>(loop, logs.sink());
    gateway->setClient(client);
    client->setSession(AuthSession::fromJson(session, manual.now()));
    commands = std::make_unique<RunnerCommandsRepository>(*gateway);
    sessions = std::make_unique<RunnerRepository>(*gateway);
    clock = std::make_unique<BackendClock>(*gateway);
    clock->start();
    // The program's clock starts in 2024; the backend's offset makes heartbeats' ages real.
    manual.runUntil([&] { return clock->offset() != Duration{0}; });
    writer = std::make_unique<RunnerCommandWriter>(*commands, *sessions, *clock);
  }
  void TearDown() override {
    writer.reset();
    clock.reset();
    if (gateway) gateway->setClient(nullptr);
    client.reset();
  }

  // A strategy of the user with a runner record, its runner enrolled and beating.
  struct Runner {
    std::string strategyId;
    std::string sessionId;
    std::string token;
    std::unique_ptr<FakeRunner> runner;
  };
  Runner runner(const std::string& host = "vps-1") {
    Runner r;
    r.strategyId = *pgValue(backend.db, "insert into public.strategies (author_id, name, status) values ($1, 'S', 'stopped') returning id",
                            {userId});
    auto http = backend.http();
    auto headers = backend.headers(session["access_token"].get<std::string>());
    headers.emplace("Prefer", "return=representation");
    auto res = http.Post("/rest/v1/runner_sessions", headers,
                         Json{{"user_id", userId}, {"strategy_id", r.strategyId}, {"host_id", host}}.dump(), "application/json");
    EXPECT_TRUE(res && res->status == 201) << (res ? res->body : "no answer");
    const Json row = decodeJson(res->body).at(0);
    r.sessionId = row["id"].get<std::string>();
    r.token = row["runner_token"].get<std::string>();
    res = http.Post("/rest/v1/rpc/create_runner_enrolment", headers, Json{{"p_session", r.sessionId}}.dump(), "application/json");
    r.runner = std::make_unique<FakeRunner>(backend.url, backend.anonKey);
    EXPECT_TRUE(r.runner->enrol(decodeJson(res->body).at(0)["code"].get<std::string>()));
    EXPECT_TRUE(r.runner->heartbeat("online"));
    return r;
  }
  RunnerSession sessionOf(const Runner& r) {
    const auto row = pgValue(backend.db, "select row_to_json(r)::text from public.runner_sessions r where id = $1", {r.sessionId});
    return RunnerSession::fromMap(decodeJson(*row), manual.now());
  }
  std::string sessionStatus(const Runner& r) {
    return pgValue(backend.db, "select status from public.runner_sessions where id = $1", {r.sessionId}).value_or("<gone>");
  }
  std::string strategyStatus(const Runner& r) {
    return pgValue(backend.db, "select status from public.strategies where id = $1", {r.strategyId}).value_or("<gone>");
  }
  std::string commandColumn(const std::string& id, const std::string& column) {
    return pgValue(backend.db, "select coalesce(" + column + "::text, '<null>') from public.runner_commands where id = $1", {id})
        .value_or("<no row>");
  }

  // Moves the program's clock timer by timer until `finished`, waiting after each step for the
  // backend's answer to what the step sent; `onStep` is the runner's turn between steps. Timers a
  // minute or more away (the backend clock's refresh) are left alone.
  // `quiet`, when given, must hold before a step (no outside request in flight), and once it holds
  // a step does not wait for the backend's answer.
  void drive(const std::function<bool()>& finished, const std::function<void()>& onStep = {},
             const std::function<bool()>& quiet = {}) {
    const auto waitTimerSet = [&] {
      const auto next = manual.nextTimerDelay();
      return next && *next < minutes(1) && (!quiet || quiet());
    };
    for (int i = 0; i < 400 && !finished(); ++i) {
      manual.runUntil([&] { return finished() || waitTimerSet(); });
      manual.runPending();
      if (finished()) break;
      const int before = loop.posts.load();
      manual.fireNextTimer();
      if (!finished()) manual.runUntil([&] { return finished() || loop.posts.load() > before || (quiet && quiet()); });
      manual.runPending();
      if (onStep) onStep();
    }
  }

  DevBackend backend;
  Json session;
  std::string userId;
  ManualEventLoop manual;
  CountingLoop loop{manual};
  testing::LogRecorder logs;
  std::shared_ptr<SupabaseClient> client;
  std::unique_ptr<SupabaseService> gateway;
  std::unique_ptr<RunnerCommandsRepository> commands;
  std::unique_ptr<RunnerRepository> sessions;
  std::unique_ptr<BackendClock> clock;
  std::unique_ptr<RunnerCommandWriter> writer;
};

}  // namespace zedevid::runner_backend
