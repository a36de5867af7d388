#include "app/features/runner/data/runner_repository.h"

namespace zedevid {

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
