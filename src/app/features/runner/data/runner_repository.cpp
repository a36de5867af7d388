/*
 * Turns each operation on a runner record into one or two asynchronous gateway requests, with the
 * result handed to `done`. Plain writes report a null exception pointer on success, while reads
 * and procedure calls report an `Outcome`. Where a strategy has to follow its runner, the second
 * request starts inside the callback of the first, so it runs only after the session row was
 * written or removed. Callbacks that send a further request hold a pointer to the gateway instead
 * of `this`: the gateway must outlive them, the repository need not.
 */
#include "app/features/runner/data/runner_repository.h"

#include <nlohmann/json.hpp>

#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kRunnerRepositoryTag = "RunnerRepository";

// The strategy's run state that follows its runner's: a paused runner's strategy stays paused.
std::string strategyStatusFor(RunnerStatus status) {
  // Statuses other than online and paused share the default, so an offline runner gives "stopped",
  // and so does a status added to the enum later unless it gets its own case.
  switch (status) {
    case RunnerStatus::online: return "running";
    case RunnerStatus::paused: return "paused";
    default: return "stopped";
  }
}

// The device's local time without a zone designator, as the runner tables are written.
std::string localStamp(const DateTime& now) {
  // A trailing 'Z' would declare the local clock reading to be UTC, so "10:15:00.000Z" is stored
  // as "10:15:00.000". The emptiness test comes first because `back()` on an empty string is
  // undefined.
  std::string text = now.toLocal().toIso8601String();
  if (!text.empty() && text.back() == 'Z') text.pop_back();
  return text;
}

}  // namespace

void RunnerRepository::updateRunnerSessionStatus(const std::string& sessionId, RunnerStatus status,
                                                 const std::optional<std::string>& strategyId,
                                                 std::function<void(std::exception_ptr)> done) {
  AppLog::i("Updating runner session " + sessionId + " status to " + std::string(runnerStatusName(status)),
            kRunnerRepositoryTag);
  SupabaseService* gateway = &gateway_;
  gateway_.update<Json>(
      [](const Json& r) { return r; }, "runner_sessions/" + sessionId,
      Json{{"status", runnerStatusName(status)}, {"updated_at", localStamp(gateway_.eventLoop().now())}}, std::nullopt,
      [gateway, status, strategyId, done = std::move(done)](Outcome<std::vector<Json>> written) {
        if (!written) return done(written.error());
        // Without a strategy the session write is the whole job. Each path through these callbacks
        // must call `done` exactly once, hence the returns.
        if (!strategyId || strategyId->empty()) return done(nullptr);
        // `done` is copied into this inner callback, not moved: the enclosing lambda is not
        // mutable, so its captures are const.
        gateway->update<Json>([](const Json& r) { return r; }, SupabasePaths::strategyByMarket(*strategyId),
                              Json{{"status", strategyStatusFor(status)}}, std::nullopt,
                              [strategyId, done](Outcome<std::vector<Json>> mirrored) {
                                if (!mirrored) {
                                  AppLog::w("Failed to sync strategy status for " + *strategyId + ": " +
                                                errorText(mirrored.error()),
                                            kRunnerRepositoryTag);
                                }
                                done(nullptr);
                              });
      });
}

void RunnerRepository::updateStrategyStatus(const std::string& strategyId, const std::string& status,
                                            std::function<void(std::exception_ptr)> done) {
  gateway_.update<Json>([](const Json& r) { return r; }, SupabasePaths::strategyByMarket(strategyId), Json{{"status", status}},
                        std::nullopt, [done = std::move(done)](Outcome<std::vector<Json>> written) {
                          // A null pointer tells the caller the write succeeded; the other plain
                          // writes below use the same convention.
                          done(written ? nullptr : written.error());
                        });
}

void RunnerRepository::deleteRunnerSession(const std::string& sessionId, const std::optional<std::string>& strategyId,
                                           std::function<void(std::exception_ptr)> done) {
  AppLog::w("Deleting runner session " + sessionId + " from database...", kRunnerRepositoryTag);
  SupabaseService* gateway = &gateway_;
  gateway_.remove<Json>(
      [](const Json& r) { return r; }, "runner_sessions/" + sessionId, std::nullopt,
      [gateway, sessionId, strategyId, done = std::move(done)](Outcome<std::vector<Json>> removed) {
        if (!removed) return done(removed.error());
        // Shared ending for both paths, with and without a strategy. It is reached only once the
        // row is removed, so a failed strategy update still ends in the "deleted" log line and a
        // success.
        const auto finish = [sessionId, done] {
          AppLog::i("Runner session " + sessionId + " deleted", kRunnerRepositoryTag);
          done(nullptr);
        };
        if (!strategyId || strategyId->empty()) return finish();
        gateway->update<Json>([](const Json& r) { return r; }, SupabasePaths::strategyByMarket(*strategyId),
                              Json{{"status", "stopped"}}, std::nullopt, [finish](Outcome<std::vector<Json>> mirrored) {
                                if (!mirrored) {
                                  AppLog::w("Failed to sync strategy status to stopped on delete: " +
                                                errorText(mirrored.error()),
                                            kRunnerRepositoryTag);
                                }
                                finish();
                              });
      });
}

void RunnerRepository::getRunnerSession(const std::string& strategyId,
                                        std::function<void(Outcome<std::optional<RunnerSession>>)> done) {
  // The time is taken once, when the request is sent, and captured by value, so the row is read
  // against that moment and not against the arrival of the reply.
  const DateTime now = gateway_.eventLoop().now();
  gateway_.select<RunnerSession>(
      [now](const Json& row) { return RunnerSession::fromMap(row, now); }, "runner_sessions",
      SupabaseQuery().withFilter({"strategy_id", FilterType::equals, strategyId}).withLimit(1),
      [done = std::move(done)](Outcome<std::vector<RunnerSession>> rows) {
        using Found = Outcome<std::optional<RunnerSession>>;
        if (!rows) return done(Found::failure(rows.error()));
        // No row is a success holding nothing, distinct from a failed read.
        // `createOrGetRunnerSession` depends on that difference to decide whether to insert.
        if (rows.value().empty()) return done(Found::success(std::nullopt));
        done(Found::success(rows.value().front()));
      });
}

void RunnerRepository::createOrGetRunnerSession(const std::string& userId, const std::string& strategyId,
                                                const std::string& broker, const std::string& brokerEnv,
                                                std::function<void(Outcome<RunnerSession>)> done) {
  SupabaseService* gateway = &gateway_;
  getRunnerSession(strategyId, [gateway, userId, strategyId, broker, brokerEnv, done = std::move(done)](
                                   Outcome<std::optional<RunnerSession>> found) {
    // A failed read must end here: treating it as "no record" would insert a second row for a
    // strategy that may already have one.
    if (!found) return done(Outcome<RunnerSession>::failure(found.error()));
    // An existing record is returned unchanged, even if its broker or mode differs from the
    // arguments; `updateBrokerSelection` is the call that changes those.
    if (found.value()) return done(Outcome<RunnerSession>::success(*found.value()));
    AppLog::i("Creating the runner record of strategy " + strategyId, kRunnerRepositoryTag);
    // Read again here because the lookup took time; the new row is measured against the moment of
    // its insertion.
    const DateTime now = gateway->eventLoop().now();
    gateway->insert<RunnerSession>(
        [now](const Json& row) { return RunnerSession::fromMap(row, now); }, "runner_sessions",
        Json{{"user_id", userId}, {"strategy_id", strategyId}, {"broker", broker}, {"broker_env", brokerEnv}, {"status", "offline"}},
        [done](Outcome<std::vector<RunnerSession>> rows) {
          if (!rows) return done(Outcome<RunnerSession>::failure(rows.error()));
          // An insert that succeeds but returns no row is reported as a failure, since there is no
          // session to hand back and `front()` needs at least one element.
          if (rows.value().empty()) {
            return done(Outcome<RunnerSession>::failure(std::make_exception_ptr(GeneralException("The runner record was not created"))));
          }
          done(Outcome<RunnerSession>::success(rows.value().front()));
        });
  });
}

namespace {

// Common path of the two enrolment calls, which differ only in procedure and parameters. The code
// goes to `done` and is not logged.
void enrolmentCall(SupabaseService& gateway, const std::string& procedure, const Json& params, std::function<void(Outcome<std::string>)> done) {
  gateway.rpc<Json>([](const Json& row) { return row; }, procedure, params, [done = std::move(done)](Outcome<std::vector<Json>> rows) {
    if (!rows) return done(Outcome<std::string>::failure(rows.error()));
    // The emptiness test must stay first, as it guards `front()`. A missing "code" falls back to
    // JSON null, so a row without it, or with a number such as 7, fails here, and the `get` below
    // meets only a string.
    if (rows.value().empty() || !rows.value().front().value("code", Json()).is_string()) {
      return done(Outcome<std::string>::failure(std::make_exception_ptr(GeneralException("The backend gave no enrolment code"))));
    }
    done(Outcome<std::string>::success(rows.value().front()["code"].get<std::string>()));
  });
}

}  // namespace

void RunnerRepository::createRunnerEnrolment(const std::string& sessionId, std::function<void(Outcome<std::string>)> done) {
  // The backend matches procedure arguments by name, so "p_session" here and "p_host" below must
  // equal the parameter names declared there.
  enrolmentCall(gateway_, "create_runner_enrolment", Json{{"p_session", sessionId}}, std::move(done));
}

void RunnerRepository::createHostEnrolment(const std::string& hostId, std::function<void(Outcome<std::string>)> done) {
  enrolmentCall(gateway_, "create_host_enrolment", Json{{"p_host", hostId}}, std::move(done));
}

void RunnerRepository::updateBrokerSelection(const std::string& sessionId, const std::string& broker, const std::string& brokerEnv,
                                             std::function<void(std::exception_ptr)> done) {
  AppLog::i("Runner session " + sessionId + " trades " + broker + " (" + brokerEnv + ")", kRunnerRepositoryTag);
  // Only the named columns are sent, so the session's status and server columns keep their values.
  const Json values{{"broker", broker}, {"broker_env", brokerEnv}, {"updated_at", localStamp(gateway_.eventLoop().now())}};
  gateway_.update<Json>([](const Json& r) { return r; }, "runner_sessions/" + sessionId, values, std::nullopt,
                        [done = std::move(done)](Outcome<std::vector<Json>> written) {
                          done(written ? nullptr : written.error());
                        });
}

void RunnerRepository::updateServerDetails(const std::string& sessionId, const std::string& cloudProvider,
                                           const std::string& cloudInstanceId, const std::optional<std::string>& serverIp,
                                           const std::string& datacenterRegion, std::function<void(std::exception_ptr)> done) {
  // "pending" is wording for the log alone; the row gets null while there is no address.
  AppLog::i("Updating server details for session " + sessionId + " (" + cloudProvider + ", instance: " + cloudInstanceId +
                ", IP: " + serverIp.value_or("pending") + ", region: " + datacenterRegion + ")",
            kRunnerRepositoryTag);
  Json values{{"cloud_provider", cloudProvider},
              {"cloud_instance_id", cloudInstanceId},
              {"datacenter_region", datacenterRegion},
              {"updated_at", localStamp(gateway_.eventLoop().now())}};
  // Null is written explicitly, so a call without an address also erases one stored earlier. Both
  // branches are wrapped in `Json` because the conditional needs a common type.
  values["server_ip"] = serverIp ? Json(*serverIp) : Json(nullptr);
  gateway_.update<Json>([](const Json& r) { return r; }, "runner_sessions/" + sessionId, values, std::nullopt,
                        [done = std::move(done)](Outcome<std::vector<Json>> written) {
                          done(written ? nullptr : written.error());
                        });
}

void RunnerRepository::updateHostDetails(const std::string& sessionId, const RunnerHostDetails& host,
                                         std::function<void(std::exception_ptr)> done) {
  AppLog::i("Placing runner session " + sessionId + " on host " + host.hostId.value_or("<none>"), kRunnerRepositoryTag);
  // Maps an absent value to JSON null, which clears the column, whereas leaving the key out would
  // keep the old content.
  const auto value = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  Json values{{"host_id", value(host.hostId)},
              {"host_name", value(host.hostName)},
              {"server_ip", value(host.serverIp)},
              {"datacenter_region", value(host.datacenterRegion)},
              {"updated_at", localStamp(gateway_.eventLoop().now())}};
  // The provider is the exception to that rule: when absent its key is left out and the stored
  // provider stays. With only `hostId` set, name, address and region become null and
  // `cloud_provider` is untouched.
  if (host.cloudProvider) values["cloud_provider"] = *host.cloudProvider;
  gateway_.update<Json>([](const Json& r) { return r; }, "runner_sessions/" + sessionId, values, std::nullopt,
                        [done = std::move(done)](Outcome<std::vector<Json>> written) {
                          done(written ? nullptr : written.error());
                        });
}

void RunnerRepository::rekeyRunnerSession(const std::string& sessionId, const std::string& cloudProvider,
                                          std::function<void(Outcome<RunnerSession>)> done) {
  AppLog::w("Re-keying runner session " + sessionId + " for another server", kRunnerRepositoryTag);
  const DateTime now = gateway_.eventLoop().now();
  // One procedure call does the whole move, so there is no sequence of separate writes here that
  // could stop halfway. Callers should continue with the session delivered to `done`, because a
  // copy read earlier still carries the old token.
  gateway_.rpc<RunnerSession>([now](const Json& row) { return RunnerSession::fromMap(row, now); }, "rekey_runner_session",
                              Json{{"p_session", sessionId}, {"p_cloud_provider", cloudProvider}},
                              [done = std::move(done)](Outcome<std::vector<RunnerSession>> rows) {
                                if (!rows) return done(Outcome<RunnerSession>::failure(rows.error()));
                                // An empty reply counts as a failure, so the caller never goes on
                                // without the re-keyed record.
                                if (rows.value().empty()) {
                                  return done(Outcome<RunnerSession>::failure(
                                      std::make_exception_ptr(GeneralException("The runner record was not re-keyed"))));
                                }
                                done(Outcome<RunnerSession>::success(rows.value().front()));
                              });
}

void RunnerRepository::clearServerDetails(const std::string& sessionId, std::function<void(std::exception_ptr)> done) {
  AppLog::i("Clearing server details of session " + sessionId, kRunnerRepositoryTag);
  // Clears the instance id and address only; provider, region and the host columns keep their
  // values.
  gateway_.update<Json>([](const Json& r) { return r; }, "runner_sessions/" + sessionId,
                        Json{{"cloud_instance_id", nullptr}, {"server_ip", nullptr}, {"updated_at", localStamp(gateway_.eventLoop().now())}},
                        std::nullopt, [done = std::move(done)](Outcome<std::vector<Json>> written) {
                          done(written ? nullptr : written.error());
                        });
}

StreamSubscription RunnerRepository::watchAllUserRunnerSessions(const std::optional<std::string>& userId,
                                                                std::function<void(std::vector<RunnerSession>)> onData,
                                                                std::function<void(std::exception_ptr)> onError) {
  if (!userId || userId->empty()) {
    // Delivered synchronously, before this function returns, so `onData` must not rely on the
    // caller already holding the subscription.
    onData({});
    return {};
  }
  EventLoop& loop = gateway_.eventLoop();
  return gateway_.stream<RunnerSession>(
      [&loop](const Json& row) { return RunnerSession::fromMap(row, loop.now()); }, "runner_sessions", {"id"},
      SupabaseQuery().withFilter(QueryFilter("user_id", FilterType::equals, *userId)), std::move(onData),
      std::move(onError));
}

}  // namespace zedevid
