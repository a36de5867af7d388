/*
 * Turns each community operation into one gateway request, or two for the user's strategy lists,
 * and folds the `Outcome` into the callback's own shape. Used and followed strategies share one
 * read, use and unuse one write, and the two checks one lookup; a flag tells the variants apart.
 * All of these rest on a single follower row per user and strategy: the row's existence means
 * following, its `is_using` column means using. Failures that go to the caller pass through
 * `asAppFailure` first.
 */
#include "app/features/strategies/data/community_strategy_repository.h"

#include "domain/logging/app_log.h"
#include "domain/services/backend_exception.h"

namespace zedevid {
namespace {

constexpr std::string_view kCommunityRepositoryTag = "StrategyRepository";
constexpr const char* kFollowersTable = "strategy_followers";

void logCommunityFailure(const char* message, const std::exception_ptr& error) { AppLog::e(message, kCommunityRepositoryTag, errorText(error)); }

}  // namespace

// Finds the error's type by rethrowing it, the only way to look inside an `exception_ptr`. A
// `BackendException` comes back as its app exception, any other error as the same pointer that
// came in. `error` must not be null, since rethrowing a null pointer is undefined.
std::exception_ptr asAppFailure(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const BackendException& e) {
    // This needs its own try block: an exception thrown inside a handler is not caught by the
    // handlers next to it, so the `catch (...)` below would miss it and the raised exception would
    // leave the function.
    try {
      e.toAppException()->raise();
    } catch (...) {
      // Capturing the exception in flight keeps its concrete type; copying it through a base
      // reference would slice it.
      return std::current_exception();
    }
  } catch (...) {
  }
  // Reached by errors of other types, which the empty handler above swallowed on purpose.
  return error;
}

std::optional<std::string> StrategyRepository::currentUserId() const {
  const auto user = gateway_.repository().currentUser();
  if (!user) return std::nullopt;
  return user->id;
}

void StrategyRepository::fetchStrategies(std::vector<QueryFilter> filters, std::vector<QueryOrder> orders,
                                         std::optional<std::int64_t> limit, Strategies done) {
  SupabaseQuery query = SupabaseQuery().withFilters(std::move(filters));
  // Orders are added in the caller's sequence, and each step must be assigned back because
  // `withOrder` hands its result over as the return value.
  for (auto& order : orders) query = query.withOrder(std::move(order));
  // Without a limit the request carries none.
  if (limit) query = query.withLimit(*limit);
  gateway_.select<StrategyModel>(&StrategyModel::fromJson, "strategies", query,
                                 [done = std::move(done)](Outcome<std::vector<StrategyModel>> rows) {
                                   if (!rows) {
                                     logCommunityFailure("Error fetching strategies", rows.error());
                                     // The caller cannot tell this from a search without matches;
                                     // only the log keeps the difference.
                                     return done({});
                                   }
                                   done(std::move(rows).value());
                                 });
}

void StrategyRepository::fetchLeaderboardStats(std::function<void(StrategyStats)> done) {
  gateway_.rpc<StrategyStats>(&StrategyStats::fromMap, "fetch_leaderboard_stats", Json::object(),
                              [done = std::move(done)](Outcome<std::vector<StrategyStats>> rows) {
                                if (!rows) {
                                  logCommunityFailure("Error fetching leaderboard stats RPC", rows.error());
                                  return done(StrategyStats());
                                }
                                const auto& stats = rows.value();
                                // The RPC's answer is read as a list of rows of which the first
                                // counts. No row gives default totals, the same answer as a
                                // failure.
                                done(stats.empty() ? StrategyStats() : stats.front());
                              });
}

void StrategyRepository::fetchUsedStrategies(Strategies done, Done failed) {
  fetchFollowerStrategies(true, "Error fetching used strategies", std::move(done), std::move(failed));
}

void StrategyRepository::fetchFollowedStrategies(Strategies done, Done failed) {
  fetchFollowerStrategies(false, "Error fetching followed strategies", std::move(done), std::move(failed));
}

// Reads in two steps: the strategy ids from the user's follower rows, then the strategies with
// those ids. With rows for A and B where B is no longer published, only A is answered. The second
// query asks for no order, so the result need not follow the order of the follower rows.
void StrategyRepository::fetchFollowerStrategies(bool usingOnly, const char* failureMessage, Strategies done, Done failed) {
  const auto user = currentUserId();
  // A missing user counts as an empty list and not as a failure, even when `failed` is given.
  if (!user) return done({});
  SupabaseQuery query = SupabaseQuery().withFilter({"user_id", FilterType::equals, *user});
  if (usingOnly) query = query.withFilter({"is_using", FilterType::equals, true});
  gateway_.select<std::string>(
      [](const Json& row) { return row.at("strategy_id").get<std::string>(); }, kFollowersTable, query,
      [this, failureMessage, done = std::move(done), failed = std::move(failed)](Outcome<std::vector<std::string>> ids) mutable {
        if (!ids) {
          logCommunityFailure(failureMessage, ids.error());
          // Exactly one of the two callbacks runs: `failed` when the caller gave one, otherwise
          // `done` with an empty list.
          return failed ? failed(asAppFailure(ids.error())) : done({});
        }
        // A user without matching rows is answered here, which spares the second request.
        if (ids.value().empty()) return done({});
        Json list = Json::array();
        for (const auto& id : ids.value()) list.push_back(id);
        // A followed strategy that its author made private again leaves the list.
        gateway_.select<StrategyModel>(&StrategyModel::fromJson, "strategies",
                                       SupabaseQuery()
                                           .withFilter({"id", FilterType::inList, list})
                                           .withFilter({"is_published", FilterType::equals, true}),
                                       [failureMessage, done = std::move(done),
                                        failed = std::move(failed)](Outcome<std::vector<StrategyModel>> rows) {
                                         if (!rows) {
                                           logCommunityFailure(failureMessage, rows.error());
                                           return failed ? failed(asAppFailure(rows.error())) : done({});
                                         }
                                         done(std::move(rows).value());
                                       });
      });
}

// The given ids alone select the deals: neither the signed-in user nor the follower rows are
// looked at here, so the caller passes the ids it already fetched.
void StrategyRepository::fetchFollowedDeals(const std::vector<std::string>& strategyIds,
                                            std::function<void(std::vector<DealHistory>)> done, Done failed) {
  // Answers at once, before this call returns, and sends nothing.
  if (strategyIds.empty()) return done({});
  Json list = Json::array();
  for (const auto& id : strategyIds) list.push_back(id);
  const SupabaseQuery query =
      SupabaseQuery().withFilter({"strategy_id", FilterType::inList, list}).withOrder({"opened_at", false});
  gateway_.select<DealHistory>(&DealHistory::fromMap, "deal_history", query,
                               [done = std::move(done), failed = std::move(failed)](Outcome<std::vector<DealHistory>> rows) {
                                 if (!rows) {
                                   logCommunityFailure("Error fetching followed deals", rows.error());
                                   return failed ? failed(asAppFailure(rows.error())) : done({});
                                 }
                                 done(std::move(rows).value());
                               });
}

// A plain insert, so following twice is reported as a failure instead of quietly succeeding.
// `is_using` is not sent, which leaves its first value to the table.
void StrategyRepository::followStrategy(const std::string& strategyId, Done done) {
  const auto user = currentUserId();
  // A null pointer means "no error", so without a user the caller sees the same answer as after a
  // successful write.
  if (!user) return done(nullptr);
  Json row = Json::object();
  row["user_id"] = *user;
  row["strategy_id"] = strategyId;
  gateway_.insert<Json>([](const Json& r) { return r; }, kFollowersTable, row,
                        [done = std::move(done)](Outcome<std::vector<Json>> result) {
                          done(result ? nullptr : asAppFailure(result.error()));
                        });
}

// Deletes the whole follower row, so a strategy in use stops being used as well. Success means the
// request went through: a strategy that was not followed also ends with a null error.
void StrategyRepository::unfollowStrategy(const std::string& strategyId, Done done) {
  const auto user = currentUserId();
  if (!user) return done(nullptr);
  const SupabaseQuery query = SupabaseQuery()
                                  .withFilter({"user_id", FilterType::equals, *user})
                                  .withFilter({"strategy_id", FilterType::equals, strategyId});
  gateway_.remove<Json>([](const Json& r) { return r; }, kFollowersTable, query,
                        [done = std::move(done)](Outcome<std::vector<Json>> result) {
                          done(result ? nullptr : asAppFailure(result.error()));
                        });
}

void StrategyRepository::useStrategy(const std::string& strategyId, Done done) { setUsing(strategyId, true, std::move(done)); }

void StrategyRepository::unuseStrategy(const std::string& strategyId, Done done) {
  setUsing(strategyId, false, std::move(done));
}

// Writes the flag whether or not a row exists. Using a strategy the user never followed creates
// its row, so `isFollowingStrategy` then answers true too; unusing it later sets the flag to false
// and leaves it followed.
void StrategyRepository::setUsing(const std::string& strategyId, bool isUsing, Done done) {
  const auto user = currentUserId();
  if (!user) return done(nullptr);
  Json row = Json::object();
  row["user_id"] = *user;
  row["strategy_id"] = strategyId;
  row["is_using"] = isUsing;
  // The conflict columns are the pair that identifies a follower row; with them a second write for
  // the same user and strategy updates that row instead of adding another.
  gateway_.upsert<Json>([](const Json& r) { return r; }, kFollowersTable, row, std::string("user_id,strategy_id"),
                        [done = std::move(done)](Outcome<std::vector<Json>> result) {
                          done(result ? nullptr : asAppFailure(result.error()));
                        });
}

void StrategyRepository::isUsingStrategy(const std::string& strategyId, Completion<bool> done) {
  hasFollowerRow(strategyId, true, std::move(done));
}

void StrategyRepository::isFollowingStrategy(const std::string& strategyId, Completion<bool> done) {
  hasFollowerRow(strategyId, false, std::move(done));
}

// Answers whether a matching row exists. A row with `is_using` false gives true for following and
// false for using. Unlike the list reads, a failure is passed on and not turned into "no".
void StrategyRepository::hasFollowerRow(const std::string& strategyId, bool usingOnly, Completion<bool> done) {
  const auto user = currentUserId();
  if (!user) return done(Outcome<bool>::success(false));
  SupabaseQuery query = SupabaseQuery()
                            .withFilter({"user_id", FilterType::equals, *user})
                            .withFilter({"strategy_id", FilterType::equals, strategyId});
  if (usingOnly) query = query.withFilter({"is_using", FilterType::equals, true});
  // One row is enough to prove existence, so no more are requested.
  gateway_.select<Json>([](const Json& r) { return r; }, kFollowersTable, query.withLimit(1),
                        [done = std::move(done)](Outcome<std::vector<Json>> rows) {
                          if (!rows) return done(Outcome<bool>::failure(asAppFailure(rows.error())));
                          done(Outcome<bool>::success(!rows.value().empty()));
                        });
}

}  // namespace zedevid
