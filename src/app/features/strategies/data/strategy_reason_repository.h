#pragma once

// The rows of a strategy's logic: its reasons (`strategy_reasons`) and their composite conditions
// (`composite_conditions`). Reads go straight to the backend; every write first asks the backend
// whether the strategy is locked, and a check that itself fails refuses the write too (the backend
// refuses locked writes on its own, so a failed check must not pretend the strategy is free).
// Writes answer the rows as stored, ids repaired, so callers keep addressing the same rows.
//
// A full read fails whole when any of its reads fails: a partial reason map must never reach a
// save, which replaces the stored set. No state between calls; loop thread only. Log tag
// "StrategyReasonRepository".

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/features/strategies/domain/strategy_rows.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

using WriteDone = std::function<void(std::exception_ptr)>;
// A column and its new value.
using ColumnValue = std::pair<std::string, Json>;

// The lock check before a write of strategy `strategyId`: `is_strategy_locked`. Locked, or a check
// that fails (logged as "Error checking if strategy is locked" under `tag`), gives
// `StrategyLockedException`; otherwise `done(nullptr)`.
void checkStrategyUnlocked(SupabaseService& gateway, const std::string& strategyId, const char* tag, WriteDone done);

class ReasonStringRepository {
 public:
  explicit ReasonStringRepository(SupabaseService& gateway, IdSource ids = randomIds())
      : gateway_(gateway), ids_(std::move(ids)) {}

  void getReasonString(const std::string& strategyId, Completion<std::vector<ReasonString>> done);
  void getCompositeConditionStringList(const std::string& reasonId,
                                       Completion<std::vector<CompositeConditionString>> done);
  // Reasons in the backend's order, then each reason's composites, one read after the other.
  void getReasonStringWithCompositeConditionStringMap(const std::string& strategyId,
                                                      Completion<ReasonCompositeMap> done);

  // Upserts one reason row; answers the reason as stored (a non-UUID id replaced).
  void setReasonString(const std::string& strategyId, const ReasonString& reason, Completion<ReasonString> done);
  // One reason column: `reason`, `category`, `is_enable`, `inverted_type`, `deal_ticket_id`,
  // `close_percentage`, `move_to_breakeven_on_partial_close` or their field names; anything else
  // (the owner column above all) fails with `InvalidArgumentException` before any request. No row
  // updated fails with `PermissionException`.
  void updateReasonString(const std::string& strategyId, const ColumnValue& column, const std::string& reasonId,
                          WriteDone done);
  // No row deleted fails with `PermissionException`.
  void removeReasonString(const std::string& strategyId, const std::string& reasonId, WriteDone done);
  // Upserts one composite row; answers it as stored (a non-UUID id replaced).
  void setCompositeConditionString(const std::string& strategyId, const CompositeConditionString& composite,
                                   const std::string& reasonId, Completion<CompositeConditionString> done);
  // One upsert of all rows; a non-UUID or repeated id is replaced. An empty list sends nothing at
  // all (no lock check either) and answers an empty list.
  void setCompositeConditionStringList(const std::string& strategyId,
                                       const std::vector<CompositeConditionString>& composites,
                                       const std::string& reasonId,
                                       Completion<std::vector<CompositeConditionString>> done);
  void removeCompositeConditionString(const std::string& strategyId, const std::string& compositeId, WriteDone done);
  // Replaces the strategy's whole reason set in one transaction (`upsert_strategy_reasons_and_conditions`);
  // an empty map deletes every reason. Answers the map as stored.
  void upsertStrategyReasonsAndConditions(const ReasonCompositeMap& reasons, const std::string& strategyId,
                                          Completion<ReasonCompositeMap> done);

 private:
  SupabaseService& gateway_;
  IdSource ids_;
};

}  // namespace zedevid
