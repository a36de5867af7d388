#pragma once

// The backend access of the AI features: the newest rows of a strategy's AI manager log. Reads pass
// the gateway's failure on; a row that cannot be read fails the read that carries it. Loop thread
// only.

#include <cstdint>
#include <string>
#include <vector>

#include "app/features/ai/domain/ai_strategy_log.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

class AiStrategyRepository {
 public:
  static constexpr std::int64_t kLogLimit = 50;

  explicit AiStrategyRepository(SupabaseService& gateway) : gateway_(gateway) {}

  // The newest 50 rows of the strategy, newest first. An empty id or "none" answers an empty list
  // without a request.
  void fetchAiLogs(const std::string& strategyId, Completion<std::vector<AiStrategyLog>> done);

 private:
  SupabaseService& gateway_;
};

}  // namespace zedevid
