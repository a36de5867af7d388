/*
 * Passes strategy-logic reads and writes to the reason repository and turns its outcomes into
 * results whose failures belong to the app's own error family. A successful write first calls
 * `invalidate`, which drops the cached views and those of the markets involved, and then answers
 * the caller. Longer jobs (updating all reasons, removing a reason, storing a close reason) are
 * chains of such calls, each step started from the callback of the one before. Callbacks hold a
 * weak reference to `alive_` and check it before touching the service, because an answer may
 * arrive after the service is destroyed.
 */
#include "app/features/strategies/application/strategy_reason_string_service.h"

#include <memory>

#include "app/core/state/provider_container.h"
#include "app/features/strategies/application/strategies_providers.h"
#include "app/features/strategies/data/strategy_repository.h"
#include "domain/core/exceptions/caught_exception.h"
#include "domain/logging/app_log.h"
#include "domain/services/backend_exception.h"

namespace zedevid {
namespace {
constexpr const char* kReasonServiceTag = "ReasonStringService";
constexpr const char* kReasonRefreshTag = "StrategyReasonStringService";

// `T` appears only in the return type, so it cannot be deduced and each caller has to name it.
template <typename T>
Result<T> reasonServiceFailed(const std::exception_ptr& error) {
  return Result<T>::failure(strategyFailure(error));
}

// Runs `step` on each item in turn; `step` calls its continuation with a failure or null. With
// `stopOnFailure` the first failure ends the walk; otherwise every item runs and the first
// failure is answered at the end.
template <typename T>
void reasonServiceInTurn(std::shared_ptr<const std::vector<T>> items,
                   std::function<void(const T&, std::function<void(std::exception_ptr)>)> step, bool stopOnFailure,
                   std::function<void(std::exception_ptr)> finish, std::size_t at = 0,
                   std::exception_ptr first = nullptr) {
  // Also the exit for an empty list: `finish` is then called at once with null, and `step` never
  // runs.
  if (at == items->size()) return finish(first);
  // The next item starts only when `step` calls its continuation, so a step that never calls it
  // ends the walk without `finish`. With three items where the second fails, `stopOnFailure`
  // finishes after the second; without it the third still runs and `finish` gets the second's
  // failure.
  step((*items)[at], [items, step, stopOnFailure, finish, at, first](std::exception_ptr error) {
    if (error && stopOnFailure) return finish(error);
    // Keeps the earliest failure: once `first` is set, later errors do not replace it. A step that
    // answers synchronously makes this a nested call, so stack depth then grows with the number of
    // items.
    reasonServiceInTurn(items, step, stopOnFailure, finish, at + 1, first ? first : error);
  });
}
}  // namespace

// Rethrowing is the way to learn the type held by an `exception_ptr`. Only `BackendException` is
// converted here; a null `error` or any other type falls through to the last line.
AppExceptionPtr strategyFailure(const std::exception_ptr& error) {
  try {
    // The check is needed because rethrowing a null `exception_ptr` is undefined behaviour.
    if (error) std::rethrow_exception(error);
  } catch (const BackendException& e) {
    // The backend's own lock refusal (a write that raced the client's check) reads as the lock.
    if (e.postgrestError() && e.postgrestError()->hint == std::optional<std::string>("strategy_locked")) {
      return std::make_shared<const StrategyLockedException>();
    }
    return e.toAppException();
  } catch (...) {
  }
  return appExceptionOf<UnknownException>(error);
}

void ReasonStringService::getReasonString(const std::string& strategyId, ResultDone<std::vector<ReasonString>> done) {
  repository_.getReasonString(strategyId, [done = std::move(done)](Outcome<std::vector<ReasonString>> result) {
    if (!result) return done(reasonServiceFailed<std::vector<ReasonString>>(result.error()));
    done(Result<std::vector<ReasonString>>::success(std::move(result).value()));
  });
}

void ReasonStringService::getCompositeConditionStringList(const std::string& reasonId,
                                                          ResultDone<std::vector<CompositeConditionString>> done) {
  repository_.getCompositeConditionStringList(
      reasonId, [done = std::move(done)](Outcome<std::vector<CompositeConditionString>> result) {
        if (!result) return done(reasonServiceFailed<std::vector<CompositeConditionString>>(result.error()));
        done(Result<std::vector<CompositeConditionString>>::success(std::move(result).value()));
      });
}

void ReasonStringService::getAllReasonStringAndLogicalList(const std::string& strategyId,
                                                           ResultDone<ReasonCompositeMap> done) {
  repository_.getReasonStringWithCompositeConditionStringMap(
      strategyId, [done = std::move(done)](Outcome<ReasonCompositeMap> result) {
        if (!result) {
          // Logged as well as answered, so that the log shows why the logic of a strategy did not
          // load.
          AppLog::w("The strategy's logic could not be read whole", kReasonServiceTag, errorText(result.error()));
          return done(reasonServiceFailed<ReasonCompositeMap>(result.error()));
        }
        done(Result<ReasonCompositeMap>::success(std::move(result).value()));
      });
}

void ReasonStringService::setReasonString(const std::string& strategyId, const ReasonString& reason,
                                          ResultDone<ReasonString> done) {
  repository_.setReasonString(strategyId, reason,
                              [this, alive = std::weak_ptr<int>(alive_), strategyId, done = std::move(done)](
                                  Outcome<ReasonString> result) {
                                if (!result) return done(reasonServiceFailed<ReasonString>(result.error()));
                                // `alive_` dies with the service, so a failed lock means `this`
                                // must not be used. The write itself did succeed, so the caller is
                                // still told. Refreshing before `done` means a caller that reads
                                // the views from its callback meets them already marked for
                                // reloading.
                                if (alive.lock()) invalidate(strategyId);
                                done(Result<ReasonString>::success(std::move(result).value()));
                              });
}

void ReasonStringService::updateReasonString(const std::string& strategyId, const ColumnValue& column,
                                             const std::string& reasonId, ResultDone<Unit> done) {
  repository_.updateReasonString(strategyId, column, reasonId,
                                 [this, alive = std::weak_ptr<int>(alive_), strategyId, done = std::move(done)](
                                     std::exception_ptr error) {
                                   // Here the repository reports with a bare `exception_ptr`,
                                   // where null is success; `Unit` stands for a result that
                                   // carries no value.
                                   if (error) return done(reasonServiceFailed<Unit>(error));
                                   if (alive.lock()) invalidate(strategyId);
                                   done(Result<Unit>::success({}));
                                 });
}

// Reads the reasons first, then updates them one after another through `updateReasonString`, so
// each successful update also refreshes the views. A strategy without reasons goes straight to the
// closing callback and succeeds.
void ReasonStringService::updateAllReasonString(const std::string& strategyId, const ColumnValue& column,
                                                ResultDone<Unit> done) {
  repository_.getReasonString(strategyId, [this, alive = std::weak_ptr<int>(alive_), strategyId, column,
                                           done = std::move(done)](Outcome<std::vector<ReasonString>> reasons) {
    if (!reasons) return done(reasonServiceFailed<Unit>(reasons.error()));
    if (!alive.lock()) return;
    // Shared ownership keeps the list alive between steps, after this callback has returned.
    auto items = std::make_shared<const std::vector<ReasonString>>(std::move(reasons).value());
    // Held apart from the walk's own failure because `updateReasonString` answers with an
    // `AppExceptionPtr`, while the walk carries an `exception_ptr`. The first failure stays: if
    // reasons two and four of five fail, all five are tried and the answer is the failure of
    // reason two.
    auto firstFailure = std::make_shared<AppExceptionPtr>();
    reasonServiceInTurn<ReasonString>(
        items,
        [this, alive, strategyId, column, firstFailure](const ReasonString& reason,
                                                        std::function<void(std::exception_ptr)> next) {
          if (!alive.lock()) return;
          updateReasonString(strategyId, column, reason.id(), [reason, next, firstFailure](Result<Unit> result) {
            if (!result) {
              AppLog::w("Failed to update reason " + reason.id(), kReasonServiceTag, result.error()->toString());
              if (!*firstFailure) *firstFailure = result.error();
            }
            // Null even after a failure, since the failure is already kept in `firstFailure`; the
            // closing callback can therefore ignore its own argument.
            next(nullptr);
          });
        },
        false,
        [this, alive, strategyId, firstFailure, done](std::exception_ptr) {
          // Runs on failure too, because some of the updates may have been stored.
          if (alive.lock()) invalidate(strategyId);
          if (*firstFailure) return done(Result<Unit>::failure(*firstFailure));
          done(Result<Unit>::success({}));
        });
  });
}

void ReasonStringService::setCompositeConditionString(const std::string& strategyId,
                                                      const CompositeConditionString& composite,
                                                      const std::string& reasonId,
                                                      ResultDone<CompositeConditionString> done) {
  repository_.setCompositeConditionString(
      strategyId, composite, reasonId,
      [this, alive = std::weak_ptr<int>(alive_), strategyId, done = std::move(done)](
          Outcome<CompositeConditionString> result) {
        if (!result) return done(reasonServiceFailed<CompositeConditionString>(result.error()));
        if (alive.lock()) invalidate(strategyId);
        done(Result<CompositeConditionString>::success(std::move(result).value()));
      });
}

void ReasonStringService::setCompositeConditionStringList(const std::string& strategyId,
                                                          const std::vector<CompositeConditionString>& composites,
                                                          const std::string& reasonId,
                                                          ResultDone<std::vector<CompositeConditionString>> done) {
  repository_.setCompositeConditionStringList(
      strategyId, composites, reasonId,
      [this, alive = std::weak_ptr<int>(alive_), strategyId, done = std::move(done)](
          Outcome<std::vector<CompositeConditionString>> result) {
        if (!result) return done(reasonServiceFailed<std::vector<CompositeConditionString>>(result.error()));
        // The list is written by one repository call, so a single refresh covers all its
        // composites.
        if (alive.lock()) invalidate(strategyId);
        done(Result<std::vector<CompositeConditionString>>::success(std::move(result).value()));
      });
}

void ReasonStringService::deleteCompositeConditionString(const std::string& strategyId,
                                                         const std::string& compositeId, ResultDone<Unit> done) {
  repository_.removeCompositeConditionString(
      strategyId, compositeId,
      [this, alive = std::weak_ptr<int>(alive_), strategyId, done = std::move(done)](std::exception_ptr error) {
        if (error) return done(reasonServiceFailed<Unit>(error));
        if (alive.lock()) invalidate(strategyId);
        done(Result<Unit>::success({}));
      });
}

// Runs in the order composites, reason, trigger functions, refresh. Only a failure to remove the
// reason itself is answered as a failure; trouble with the composites or the trigger functions is
// logged and the removal still counts as done.
void ReasonStringService::removeReasonString(const std::string& strategyId, const std::string& reasonId,
                                             ResultDone<Unit> done) {
  auto alive = std::weak_ptr<int>(alive_);
  // Built before the composites are read because three paths end in it: the read failed, a
  // composite could not be removed, or all of them were removed.
  auto removeReason = [this, alive, strategyId, reasonId, done] {
    if (!alive.lock()) return;
    repository_.removeReasonString(strategyId, reasonId, [this, alive, strategyId, reasonId, done](std::exception_ptr error) {
      if (error) return done(reasonServiceFailed<Unit>(error));
      if (!alive.lock()) return;
      // Starts only after the reason is gone, so a refused removal leaves the trigger functions
      // untouched. The refresh waits for the cleanup, so the reloaded strategy reflects the
      // cleaned trigger functions.
      cleanTriggerFunctions(strategyId, reasonId, [this, alive, strategyId, done] {
        if (alive.lock()) invalidate(strategyId);
        done(Result<Unit>::success({}));
      });
    });
  };
  auto skip = [reasonId](const std::exception_ptr& error) {
    AppLog::d("Skipping manual composite cleanup for reason " + reasonId + ": " + errorText(error), kReasonServiceTag);
  };
  repository_.getCompositeConditionStringList(
      reasonId, [this, alive, strategyId, removeReason, skip](Outcome<std::vector<CompositeConditionString>> composites) {
        if (!composites) {
          skip(composites.error());
          return removeReason();
        }
        if (!alive.lock()) return;
        auto items = std::make_shared<const std::vector<CompositeConditionString>>(std::move(composites).value());
        reasonServiceInTurn<CompositeConditionString>(
            items,
            [this, alive, strategyId](const CompositeConditionString& composite,
                                      std::function<void(std::exception_ptr)> next) {
              if (!alive.lock()) return;
              repository_.removeCompositeConditionString(strategyId, composite.id(), next);
            },
            true,
            [removeReason, skip](std::exception_ptr error) {
              if (error) skip(error);
              removeReason();
            });
      });
}

// `then` carries no error: a failed read or write is logged and `then` is called all the same, so
// the caller's chain goes on.
void ReasonStringService::cleanTriggerFunctions(const std::string& strategyId, const std::string& reasonId,
                                                std::function<void()> then) {
  auto logged = [reasonId, then](const std::exception_ptr& error) {
    if (error) {
      AppLog::e("Error cleaning up trigger functions for deleted reason " + reasonId, kReasonServiceTag, errorText(error));
    }
    then();
  };
  strategies_.getFullStrategyByMarket(
      strategyId, [this, alive = std::weak_ptr<int>(alive_), strategyId, reasonId, logged](
                      Outcome<std::optional<StrategyByMarket>> strategy) {
        if (!strategy) return logged(strategy.error());
        // A strategy that no longer exists has nothing to clean, which is not an error;
        // `logged(nullptr)` just moves on.
        if (!strategy.value() || !alive.lock()) return logged(nullptr);
        const auto cleaned = triggerFunctionsWithoutReason(strategy.value()->triggerFunctions(), reasonId);
        // An empty answer means there is nothing to write back, so the update is skipped.
        if (!cleaned) return logged(nullptr);
        // Writes the one column and leaves the rest of the strategy as stored; `logged` takes the
        // write's outcome directly.
        strategies_.updateStrategyByMarketByField(strategyId, {"trigger_functions", triggerFunctionsColumn(*cleaned)},
                                                  logged);
      });
}

// Two writes in a fixed order: the composites are stored under the id of the stored reason, so the
// reason has to go first. If the second write fails its failure is answered, with the reason
// already stored by then.
void ReasonStringService::setACloseStrategy(const std::string& strategyId, const CompositeConditionString& composite,
                                            ReasonCategory category, ResultDone<ReasonCompositeMap::Entry> done) {
  using Answer = Result<ReasonCompositeMap::Entry>;
  auto entry = closeStrategyEntry(composite, category, randomIds());
  setReasonString(strategyId, entry.first,
                  [this, alive = std::weak_ptr<int>(alive_), strategyId, composites = entry.second,
                   done = std::move(done)](Result<ReasonString> reason) {
                    if (!reason) return done(Answer::failure(reason.error()));
                    if (!alive.lock()) return;
                    const ReasonString stored = reason.value();
                    setCompositeConditionStringList(
                        strategyId, composites, stored.id(),
                        [this, alive, strategyId, stored, done](Result<std::vector<CompositeConditionString>> list) {
                          if (!list) return done(Answer::failure(list.error()));
                          if (alive.lock()) invalidate(strategyId);
                          // Answers with the stored reason and composites as the repository
                          // returned them, not with the entry built locally.
                          done(Answer::success({stored, list.value()}));
                        });
                  });
}

// The markets are collected from the cached strategy before anything is invalidated, since they
// decide which active-strategy entries must be refreshed too. If the cache gives none, they are
// read from the store, and those entries are refreshed later, when that read answers.
void ReasonStringService::invalidate(const std::string& strategyId) {
  std::vector<std::string> markets;
  try {
    // Asked first so that a strategy nobody has loaded is not read through the provider merely to
    // be dropped again.
    if (container_.exists(fullStrategyProvider(strategyId))) {
      const auto current = container_.read(fullStrategyProvider(strategyId));
      // Two checks: the provider may not have a value yet, and the value may itself hold no
      // strategy.
      if (const auto* strategy = current.valueOrNull(); strategy && *strategy) {
        markets = (*strategy)->recommendedMarkets();
      }
    }
  } catch (const std::exception& e) {
    // Only logged: `markets` stays empty, so the invalidations below still run and the store is
    // asked for the markets.
    AppLog::w(std::string("Failed to read old strategy epics during invalidation: ") + e.what(), kReasonRefreshTag);
  }
  container_.invalidate(strategyByMarketInitPanelWidgetProvider(strategyId));
  container_.invalidate(fullStrategyProvider(strategyId));
  for (const auto& market : markets) container_.invalidate(activeStrategyByMarketProvider(market));
  // With two cached markets, for example, both entries have just been invalidated and the store is
  // not asked. The fallback also runs for a cached strategy that recommends no market.
  if (!markets.empty()) return;
  strategies_.getStrategyByMarket(strategyId, [this, alive = std::weak_ptr<int>(alive_)](
                                                  Outcome<std::optional<StrategyByMarket>> row) {
    if (!alive.lock()) return;
    if (!row) {
      AppLog::w("Failed to read fallback strategy market epic: " + errorText(row.error()), kReasonRefreshTag);
      return;
    }
    if (!row.value()) return;
    for (const auto& market : row.value()->recommendedMarkets()) {
      container_.invalidate(activeStrategyByMarketProvider(market));
    }
  });
}

}  // namespace zedevid
