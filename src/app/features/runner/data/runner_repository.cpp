#include "app/features/runner/data/runner_repository.h"

#include <nlohmann/json.hpp>

#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kRunnerRepositoryTag = "RunnerRepository";

// The strategy's run state that follows its runner's: a paused runner's strategy stays paused.
std::string strategyStatusFor(RunnerStatus status) {
  switch (status) {
    case RunnerStatus::online: return "running";
    case RunnerStatus::paused: return "paused";
    default: return "stopped";
  }
}

// The device's local time without a zone designator, as the runner tables are written.
std::string localStamp(const DateTime& now) {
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
        if (!strategyId || strategyId->empty()) return done(nullptr);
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

StreamSubscription RunnerRepository::watchAllUserRunnerSessions(const std::optional<std::string>& userId,
                                                                std::function<void(std::vector<RunnerSession>)> onData,
                                                                std::function<void(std::exception_ptr)> onError) {
  if (!userId || userId->empty()) {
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
