#pragma once

// The user's runner sessions on the backend. Only the realtime read lives here so far: the rest of
// the runner control plane builds on this class.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/features/market_data/domain/runner_session.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

class RunnerRepository {
 public:
  explicit RunnerRepository(SupabaseService& gateway) : gateway_(gateway) {}

  // Every change of the user's runner_sessions rows delivers the whole list. Without a user, one
  // empty list (and nothing to cancel). A row that cannot be read is left out and logged.
  [[nodiscard]] StreamSubscription watchAllUserRunnerSessions(const std::optional<std::string>& userId,
                                                              std::function<void(std::vector<RunnerSession>)> onData,
                                                              std::function<void(std::exception_ptr)> onError = nullptr);

 private:
  SupabaseService& gateway_;
};

}  // namespace zedevid
