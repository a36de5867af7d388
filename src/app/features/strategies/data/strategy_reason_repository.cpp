/*
 * Reads and writes a strategy's reasons and their composite conditions. Reads go straight to the
 * gateway; a write first prepares its rows or checks its column, then asks
 * `checkStrategyUnlocked`, and sends only if that answers null. Methods that save answer with the
 * objects prepared before sending, not with what the backend returned, so the caller should go on
 * with those. Single-row updates and removals instead look at the returned rows to learn whether
 * anything was touched.
 */
#include "app/features/strategies/data/strategy_reason_repository.h"

#include <memory>
#include <optional>
#include <vector>

#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {
constexpr const char* kReasonRepositoryTag = "StrategyReasonRepository";

// Row mapper for writes where only the success or the number of returned rows matters, not their
// content.
Json reasonRowIdentity(const Json& row) { return row; }

// Lets a failed step end a `Completion` of any result type, because the error does not depend on
// `T`.
template <typename T>
void reasonFail(const Completion<T>& done, std::exception_ptr error) {
  done(Outcome<T>::failure(std::move(error)));
}

// In saved order; rows written one by one follow by creation.
SupabaseQuery reasonEqualTo(const std::string& column, const std::string& value) {
  // The id comes last as a tie-breaker: rows with equal position and creation time would otherwise
  // have no fixed order between two reads.
  return SupabaseQuery()
      .withFilter(QueryFilter(column, FilterType::equals, value))
      .withOrder(QueryOrder("position"))
      .withOrder(QueryOrder("created_at"))
      .withOrder(QueryOrder("id"));
}
}  // namespace

// Answers null only when the backend says a plain `false`. A `true`, a failed call and an answer
// of another kind all give `StrategyLockedException`, so a write never goes ahead on an unknown
// lock state. `tag` is kept as a bare pointer until the answer arrives and must live that long, as
// a string constant does.
void checkStrategyUnlocked(SupabaseService& gateway, const std::string& strategyId, const char* tag, WriteDone done) {
  gateway.rpcScalar<Json>("is_strategy_locked", Json{{"p_strategy_id", strategyId}},
                          [strategyId, tag, done = std::move(done)](Outcome<Json> result) {
                            if (!result) {
                              AppLog::e("Error checking if strategy is locked", tag, errorText(result.error()));
                              return done(std::make_exception_ptr(StrategyLockedException()));
                            }
                            const Json& value = result.value();
                            // The kind is checked before `get<bool>()`, which throws on other
                            // kinds. A JSON null or the text "false" therefore counts as locked.
                            if (!value.is_boolean()) {
                              AppLog::e("Error checking if strategy is locked", tag,
                                        "unexpected answer of kind " + jsonKindName(value));
                              return done(std::make_exception_ptr(StrategyLockedException()));
                            }
                            if (value.get<bool>()) return done(std::make_exception_ptr(StrategyLockedException()));
                            done(nullptr);
                          });
}

// Reading needs no lock check, so a locked strategy can still be shown. The gateway's outcome
// reaches `done` directly, failures included.
void ReasonStringRepository::getReasonString(const std::string& strategyId, Completion<std::vector<ReasonString>> done) {
  gateway_.select<ReasonString>([](const Json& row) { return ReasonString::fromMap(row); }, "strategy_reasons",
                                reasonEqualTo("strategy_id", strategyId), std::move(done));
}

void ReasonStringRepository::getCompositeConditionStringList(const std::string& reasonId,
                                                             Completion<std::vector<CompositeConditionString>> done) {
  gateway_.select<CompositeConditionString>([](const Json& row) { return CompositeConditionString::fromMap(row); },
                                            "composite_conditions", reasonEqualTo("reason_id", reasonId), std::move(done));
}

// Joins two levels of reads: first the reasons, then one request for the composites of each. The
// first failure of either level ends the whole read, so a partly filled map is never answered.
void ReasonStringRepository::getReasonStringWithCompositeConditionStringMap(const std::string& strategyId,
                                                                            Completion<ReasonCompositeMap> done) {
  getReasonString(strategyId, [this, done = std::move(done)](Outcome<std::vector<ReasonString>> reasons) {
    if (!reasons) return reasonFail(done, reasons.error());
    // Every reason's composites are asked for at once and put back in the reasons' order: a strategy
    // reads in two round trips whatever its number of reasons.
    struct Gather {
      std::vector<ReasonString> reasons;
      // Slot i belongs to reason i and stays empty until its answer arrives, whatever order the
      // answers come in.
      std::vector<std::optional<std::vector<CompositeConditionString>>> composites;
      std::size_t pending = 0;
      // Doubles as the "still open" flag: it is emptied once the read has been answered.
      Completion<ReasonCompositeMap> done;
    };
    auto gather = std::make_shared<Gather>();
    gather->reasons = std::move(reasons).value();
    gather->composites.resize(gather->reasons.size());
    // The full count is set before the first request. Counting up inside the loop could reach zero
    // too early if an answer came while the loop was still running.
    gather->pending = gather->reasons.size();
    // A copy, because the next line may still call `done` itself.
    gather->done = done;
    // Without reasons no request would ever bring the count to zero, so the empty map has to be
    // answered here.
    if (gather->reasons.empty()) return done(Outcome<ReasonCompositeMap>::success(ReasonCompositeMap{}));
    for (std::size_t i = 0; i < gather->reasons.size(); ++i) {
      getCompositeConditionStringList(gather->reasons[i].id(), [gather, i](Outcome<std::vector<CompositeConditionString>> composites) {
        if (!gather->done) return;  // an earlier answer failed the read
        if (!composites) {
          auto finished = std::move(gather->done);
          // A moved-from `std::function` has no guaranteed state, so it is emptied explicitly.
          // This happens before the callback runs, so later answers stop at the check above.
          gather->done = nullptr;
          return reasonFail(finished, composites.error());
        }
        gather->composites[i] = std::move(composites).value();
        // With three reasons answered in the order 2, 0, 1, the count goes 3, 2, 1, 0; only the
        // last answer goes on, and the map is then filled in the order 0, 1, 2.
        if (--gather->pending > 0) return;
        ReasonCompositeMap map;
        // Each slot can be dereferenced here because the count reaches zero only after every
        // request has stored its list.
        for (std::size_t k = 0; k < gather->reasons.size(); ++k) map.set(gather->reasons[k], std::move(*gather->composites[k]));
        auto finished = std::move(gather->done);
        gather->done = nullptr;
        finished(Outcome<ReasonCompositeMap>::success(std::move(map)));
      });
    }
  });
}

// The object is prepared once, before the lock check, and the same `stored` is both written and
// answered, so the id the caller gets is the one that was sent.
void ReasonStringRepository::setReasonString(const std::string& strategyId, const ReasonString& reason,
                                             Completion<ReasonString> done) {
  const ReasonString stored = withStoredId(reason, ids_);
  checkStrategyUnlocked(gateway_, strategyId, kReasonRepositoryTag, [this, strategyId, stored, done = std::move(done)](std::exception_ptr locked) {
    if (locked) return reasonFail(done, locked);
    gateway_.upsert<Json>(reasonRowIdentity, "strategy_reasons", reasonRow(stored, strategyId), std::nullopt,
                          [stored, done](Outcome<std::vector<Json>> result) {
                            if (!result) return reasonFail(done, result.error());
                            done(Outcome<ReasonString>::success(stored));
                          });
  });
}

// Changes one column of one reason. `strategyId` serves the lock check only and `reasonId` alone
// picks the row, so the caller must pass the strategy that the reason belongs to.
void ReasonStringRepository::updateReasonString(const std::string& strategyId, const ColumnValue& column,
                                                const std::string& reasonId, WriteDone done) {
  const auto name = reasonUpdateColumn(column.first);
  // A column that `reasonUpdateColumn` does not know is refused before any request. For a known
  // one the name it returns is sent, not the caller's text.
  if (!name) {
    AppLog::w("Refused update of reason column " + column.first, kReasonRepositoryTag);
    return done(std::make_exception_ptr(InvalidArgumentException()));
  }
  const Json values{{*name, column.second}};
  checkStrategyUnlocked(gateway_, strategyId, kReasonRepositoryTag, [this, values, reasonId, done = std::move(done)](std::exception_ptr locked) {
    if (locked) return done(locked);
    gateway_.update<Json>(reasonRowIdentity, "strategy_reasons/" + reasonId, values, std::nullopt,
                          [done](Outcome<std::vector<Json>> result) {
                            if (!result) return done(result.error());
                            // No error but no returned row means that nothing was changed. An id
                            // that does not exist ends here too, not only a row the user may not
                            // write.
                            if (result.value().empty()) return done(std::make_exception_ptr(PermissionException()));
                            done(nullptr);
                          });
  });
}

// Removing is not repeatable: a second removal of the same id finds no row and answers
// `PermissionException`. As with the update, the strategy id is used for the lock check only.
void ReasonStringRepository::removeReasonString(const std::string& strategyId, const std::string& reasonId,
                                                WriteDone done) {
  checkStrategyUnlocked(gateway_, strategyId, kReasonRepositoryTag, [this, reasonId, done = std::move(done)](std::exception_ptr locked) {
    if (locked) return done(locked);
    gateway_.remove<Json>(reasonRowIdentity, "strategy_reasons/" + reasonId, std::nullopt,
                          [done](Outcome<std::vector<Json>> result) {
                            if (!result) return done(result.error());
                            if (result.value().empty()) return done(std::make_exception_ptr(PermissionException()));
                            done(nullptr);
                          });
  });
}

void ReasonStringRepository::setCompositeConditionString(const std::string& strategyId,
                                                         const CompositeConditionString& composite,
                                                         const std::string& reasonId,
                                                         Completion<CompositeConditionString> done) {
  std::set<std::string> taken;
  // The single composite goes through the list helper so that it is prepared by the same rules as
  // a whole list. `taken` starts empty, so it knows nothing of composites saved by earlier calls.
  const CompositeConditionString stored = withStoredIds({composite}, taken, ids_).front();
  checkStrategyUnlocked(
      gateway_, strategyId, kReasonRepositoryTag, [this, stored, reasonId, done = std::move(done)](std::exception_ptr locked) {
        if (locked) return reasonFail(done, locked);
        gateway_.upsert<Json>(reasonRowIdentity, "composite_conditions", compositeRow(stored, reasonId), std::nullopt,
                              [stored, done](Outcome<std::vector<Json>> result) {
                                if (!result) return reasonFail(done, result.error());
                                done(Outcome<CompositeConditionString>::success(stored));
                              });
      });
}

// Saves the composites in one request. Composites of the reason that are not in the list are left
// alone, as nothing is deleted here.
void ReasonStringRepository::setCompositeConditionStringList(const std::string& strategyId,
                                                             const std::vector<CompositeConditionString>& composites,
                                                             const std::string& reasonId,
                                                             Completion<std::vector<CompositeConditionString>> done) {
  // An empty list succeeds at once, without a lock check, and does not clear the reason's saved
  // composites.
  if (composites.empty()) return done(Outcome<std::vector<CompositeConditionString>>::success({}));
  std::set<std::string> taken;
  auto stored = withStoredIds(composites, taken, ids_);
  Json rows = Json::array();
  for (const auto& composite : stored) {
    rows.push_back(compositeRow(composite, reasonId));
    // The size is read after the push, so positions start at 1: three composites get 1, 2 and 3.
    // The read query sorts by this column, which brings the list back in the order it was given.
    rows.back()["position"] = rows.size();
  }
  // Rows and `stored` are both complete before the check starts, so the request and the answer
  // describe the same composites even if the caller changes its own list meanwhile.
  checkStrategyUnlocked(gateway_, strategyId, kReasonRepositoryTag,
                        [this, stored = std::move(stored), rows = std::move(rows), done = std::move(done)](
                            std::exception_ptr locked) {
                          if (locked) return reasonFail(done, locked);
                          gateway_.upsert<Json>(reasonRowIdentity, "composite_conditions", rows, std::nullopt,
                                                [stored, done](Outcome<std::vector<Json>> result) {
                                                  if (!result) return reasonFail(done, result.error());
                                                  done(Outcome<std::vector<CompositeConditionString>>::success(stored));
                                                });
                        });
}

// Follows the same path as removing a reason: locked strategies are refused, and a removal that
// returns no row is reported as `PermissionException`.
void ReasonStringRepository::removeCompositeConditionString(const std::string& strategyId,
                                                            const std::string& compositeId, WriteDone done) {
  checkStrategyUnlocked(gateway_, strategyId, kReasonRepositoryTag, [this, compositeId, done = std::move(done)](
                                                        std::exception_ptr locked) {
    if (locked) return done(locked);
    gateway_.remove<Json>(reasonRowIdentity, "composite_conditions/" + compositeId, std::nullopt,
                          [done](Outcome<std::vector<Json>> result) {
                            if (!result) return done(result.error());
                            if (result.value().empty()) return done(std::make_exception_ptr(PermissionException()));
                            done(nullptr);
                          });
  });
}

void ReasonStringRepository::upsertStrategyReasonsAndConditions(const ReasonCompositeMap& reasons,
                                                                const std::string& strategyId,
                                                                Completion<ReasonCompositeMap> done) {
  // Built once and shared by both callbacks: `reasons` is the JSON to send and `stored` the
  // matching map to answer. Building it a second time for the answer could give ids that differ
  // from those sent.
  auto payload = std::make_shared<ReasonsPayload>(reasonsPayload(reasons, ids_));
  checkStrategyUnlocked(gateway_, strategyId, kReasonRepositoryTag, [this, strategyId, payload, done = std::move(done)](std::exception_ptr locked) {
    if (locked) return reasonFail(done, locked);
    // All reasons and their conditions travel in one call, so there is a single outcome for the
    // whole set and not one per row.
    gateway_.rpcScalar<Json>("upsert_strategy_reasons_and_conditions",
                             Json{{"p_strategy_id", strategyId}, {"p_reasons", payload->reasons}},
                             [payload, done](Outcome<Json> result) {
                               if (!result) return reasonFail(done, result.error());
                               // The value the RPC returns is not read; its success alone releases
                               // the prepared map to the caller.
                               done(Outcome<ReasonCompositeMap>::success(payload->stored));
                             });
  });
}

}  // namespace zedevid
