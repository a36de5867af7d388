#include "app/features/ai/data/ai_strategy_repository.h"

namespace zedevid {

void AiStrategyRepository::fetchAiLogs(const std::string& strategyId, Completion<std::vector<AiStrategyLog>> done) {
  if (strategyId.empty() || strategyId == "none") return done(Outcome<std::vector<AiStrategyLog>>::success({}));
  EventLoop* loop = &gateway_.eventLoop();
  const auto query = SupabaseQuery()
                         .withFilter({"strategy_id", FilterType::equals, strategyId})
                         .withOrder({"created_at", false})
                         .withLimit(kLogLimit);
  gateway_.select<AiStrategyLog>([loop](const Json& row) { return AiStrategyLog::fromMap(row, loop->now()); },
                                 "ai_strategy_logs", query, std::move(done));
}

}  // namespace zedevid
