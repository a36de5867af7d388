#include "app/features/runner/data/runner_commands_repository.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"
#include "domain/services/backend_exception.h"

namespace zedevid {

namespace {

struct CommandWait {
  SupabaseService* gateway = nullptr;
  std::string id;
  Duration limit{0};
  RunnerCommandsRepository::AtLimit atLimit = RunnerCommandsRepository::AtLimit::markTimeout;
  DateTime startedAt;
  TimerId timer{};
  bool complete = false;
  bool reading = false;
  Completion<RunnerCommand> done;

  std::int64_t elapsedMs() const { return gateway->eventLoop().now().difference(startedAt).count() / 1000; }
};

void tick(const std::shared_ptr<CommandWait>& wait) {
  if (wait->complete) return;
  EventLoop& loop = wait->gateway->eventLoop();
  if (loop.now().difference(wait->startedAt) >= wait->limit) {
    wait->complete = true;
    AppLog::w("Command " + wait->id + " timed out after " + std::to_string(wait->elapsedMs()) + "ms", kRunnerCommandsTag);
    if (wait->atLimit == RunnerCommandsRepository::AtLimit::markTimeout) {
      wait->gateway->update<Json>([](const Json& r) { return r; }, "runner_commands/" + wait->id, Json{{"status", "timeout"}},
                                  std::nullopt, [](Outcome<std::vector<Json>> result) {
                                    if (!result) {
                                      AppLog::w("Failed to update timed out command status: " + errorText(result.error()),
                                                kRunnerCommandsTag);
                                    }
                                  });
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait->limit).count();
    wait->done(Outcome<RunnerCommand>::failure(std::make_exception_ptr(
        GeneralException("VPS did not acknowledge the command within " + std::to_string(seconds) + "s"))));
    return;
  }
  if (!wait->reading) {
    wait->reading = true;
    const DateTime now = loop.now();
    wait->gateway->select<RunnerCommand>(
        [now](const Json& row) { return RunnerCommand::fromMap(row, now); }, "runner_commands",
        SupabaseQuery().withFilter({"id", FilterType::equals, wait->id}).withLimit(1),
        [wait](Outcome<std::vector<RunnerCommand>> rows) {
          wait->reading = false;
          if (wait->complete) return;
          if (!rows) {
            AppLog::d("Polling error for command " + wait->id + ": " + errorText(rows.error()), kRunnerCommandsTag);
            return;
          }
          if (rows.value().empty() || !isFinalCommandStatus(rows.value().front().status)) return;
          wait->complete = true;
          wait->gateway->eventLoop().cancel(wait->timer);
          AppLog::i("Command " + wait->id + " executed in " + std::to_string(wait->elapsedMs()) + "ms", kRunnerCommandsTag);
          wait->done(Outcome<RunnerCommand>::success(rows.value().front()));
        });
  }
  wait->timer = loop.schedule(RunnerCommandsRepository::kPollPeriod, [wait] { tick(wait); });
}

}  // namespace

void RunnerCommandsRepository::sendEmergencyCommand(const std::string& intent, const std::string& runnerToken,
                                                    const std::string& strategyId, Completion<RunnerCommand> done) {
  const bool ping = intent == "PING";
  const std::string command = ping ? "SYNC_CONFIG" : intent;
  AppLog::i("Dispatching runner command: " + command + " (intent: " + intent + ") for strategy " + strategyId + "...",
            kRunnerCommandsTag);
  sendCommand({command, ping ? Json{{"intent", "PING"}} : Json::object()}, runnerToken,
              strategyId.empty() ? std::nullopt : std::optional<std::string>(strategyId),
              [intent, done = std::move(done)](Outcome<RunnerCommand> sent) {
                if (sent) {
                  AppLog::i("Command " + sent.value().id + " (" + intent + ") queued with status pending", kRunnerCommandsTag);
                }
                done(std::move(sent));
              });
}

void RunnerCommandsRepository::sendCommand(const RunnerCommandRequest& request, const std::string& runnerToken,
                                           const std::optional<std::string>& strategyId, Completion<RunnerCommand> done) {
  const auto user = gateway_.isInitialized() ? gateway_.repository().currentUser() : std::nullopt;
  if (!user) {
    AppLog::e("User must be authenticated to dispatch runner commands", kRunnerCommandsTag);
    return done(Outcome<RunnerCommand>::failure(std::make_exception_ptr(UnauthenticatedException())));
  }
  Json row{{"user_id", user->id}, {"runner_token", runnerToken}, {"command", request.command},
           {"payload", request.payload.is_object() ? request.payload : Json::object()}, {"status", "pending"}};
  row["strategy_id"] = strategyId ? Json(*strategyId) : Json();
  const DateTime now = gateway_.eventLoop().now();
  gateway_.insert<RunnerCommand>([now](const Json& r) { return RunnerCommand::fromMap(r, now); }, "runner_commands", row,
                                 [done = std::move(done)](Outcome<std::vector<RunnerCommand>> rows) {
                                   if (!rows) return done(Outcome<RunnerCommand>::failure(rows.error()));
                                   if (rows.value().empty()) {
                                     return done(Outcome<RunnerCommand>::failure(
                                         std::make_exception_ptr(GeneralException("The backend returned no command row"))));
                                   }
                                   done(Outcome<RunnerCommand>::success(rows.value().front()));
                                 });
}

void RunnerCommandsRepository::logIncident(const std::string& strategyId, const std::string& runnerToken,
                                           const std::string& eventType, const std::string& triggerReason,
                                           const std::string& executedVia, const std::string& broker,
                                           const Json& brokerResponse, std::function<void(std::exception_ptr)> done) {
  const auto user = gateway_.isInitialized() ? gateway_.repository().currentUser() : std::nullopt;
  if (!user) return done(std::make_exception_ptr(UnauthenticatedException()));
  Json row{{"user_id", user->id},        {"strategy_id", strategyId}, {"event_type", eventType},
           {"trigger_reason", triggerReason}, {"executed_via", executedVia}, {"broker", broker},
           {"broker_response", brokerResponse}};
  row["runner_token"] = runnerToken.empty() ? Json() : Json(runnerToken);
  gateway_.insert<Json>([](const Json& r) { return r; }, "runner_incidents", row,
                        [done = std::move(done)](Outcome<std::vector<Json>> written) {
                          if (!written) {
                            AppLog::w("Failed to log runner incident: " + errorText(written.error()), kRunnerCommandsTag);
                          }
                          done(written ? nullptr : written.error());
                        });
}

void RunnerCommandsRepository::waitForCommandExecution(const std::string& commandId, Duration limit,
                                                       Completion<RunnerCommand> done, AtLimit atLimit) {
  auto wait = std::make_shared<CommandWait>();
  wait->gateway = &gateway_;
  wait->id = commandId;
  wait->limit = limit;
  wait->atLimit = atLimit;
  wait->startedAt = gateway_.eventLoop().now();
  wait->done = std::move(done);
  wait->timer = gateway_.eventLoop().schedule(kPollPeriod, [wait] { tick(wait); });
}

StreamSubscription RunnerCommandsRepository::watchIncidents(const std::string& strategyId,
                                                            std::function<void(std::vector<RunnerIncident>)> onData) {
  EventLoop& loop = gateway_.eventLoop();
  return gateway_.stream<RunnerIncident>(
      [&loop](const Json& row) { return RunnerIncident::fromMap(row, loop.now()); }, "runner_incidents", {"id"},
      SupabaseQuery()
          .withFilter(QueryFilter("strategy_id", FilterType::equals, strategyId))
          .withOrderBy("created_at", true)
          .withLimit(20)
          .withEqualityAtBackend(),
      std::move(onData));
}

}  // namespace zedevid
