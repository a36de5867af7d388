/*
 * Passes each strategy operation to the repository or the streaming side and turns the answer into
 * a Result, with errors mapped by strategyFailure. Changes to stored strategies, launches and
 * controls log an analytics event once they succeed, before the caller is answered; publishing and
 * the lookup of published ids log none. saveStrategy and updateStrategyByMarketByField go through
 * the other methods and so share their events. The callbacks capture copies of what they need, as
 * the service may be gone when they run.
 */
#include "app/features/strategies/application/my_strategy_service.h"

#include "domain/services/backend_exception.h"

namespace zedevid {
namespace {

// The fields shared by the created, edited and activated events that have a whole strategy at
// hand; operations that know only an id build their own metadata.
Json strategyMetadata(const StrategyByMarket& s) {
  return Json{{"strategy_id", s.id()}, {"strategy_name", s.name()}, {"epic", s.epic()}};
}

std::string controlActionText(StrategyControlAction action) {
  switch (action) {
    case StrategyControlAction::resume: return "RESUME";
    case StrategyControlAction::pause: return "PAUSE";
    case StrategyControlAction::stop: return "STOP";
  }
  return "STOP";
}

// The backend's own message for a failed row query, else the error's text.
std::string failureMessage(const std::exception_ptr& error) {
  try {
    // Rethrowing is how the type behind an exception_ptr is found out; the handlers below then
    // pick the text.
    std::rethrow_exception(error);
  } catch (const BackendException& e) {
    if (e.postgrestError()) return e.postgrestError()->message;
    return e.toString();
  } catch (...) {
    return errorText(error);
  }
}

// Answers may arrive after the service was rebuilt for another workspace: callbacks hold what they
// use, never the service.
void recordStrategyEvent(AnalyticsService* analytics, AnalyticsEventType type, Json metadata) {
  // Without analytics the event is dropped silently, so the callers need no check of their own.
  if (analytics) analytics->logEvent(type, AnalyticsFeature::strategies, std::nullopt, std::move(metadata));
}

}  // namespace

void StrategyByMarketService::createStrategyByMarket(const StrategyByMarket& strategy,
                                                     ResultDone<StrategyByMarket> done) {
  repository_->createStrategyByMarket(strategy, [analytics = analytics_, done = std::move(done)](Outcome<StrategyByMarket> stored) {
    if (!stored) return done(Result<StrategyByMarket>::failure(strategyFailure(stored.error())));
    // The event reads the stored strategy, so it must come before the next line moves that
    // strategy out.
    recordStrategyEvent(analytics, AnalyticsEventType::strategyCreated, strategyMetadata(stored.value()));
    done(Result<StrategyByMarket>::success(std::move(stored).value()));
  });
}

void StrategyByMarketService::saveStrategy(const StrategyByMarket& strategy, bool update,
                                           std::function<void(Outcome<StrategyByMarket>)> done) {
  // Adapts the Result of the two methods below to an Outcome, whose failure is an exception_ptr.
  auto finish = [done = std::move(done)](Result<StrategyByMarket> saved) {
    if (saved) return done(Outcome<StrategyByMarket>::success(saved.value()));
    std::exception_ptr error;
    try {
      // raise() throws the failure as its own exception type, and the handler captures it. This
      // way the caller can rethrow and catch that type instead of reading a text.
      saved.error()->raise();
    } catch (...) {
      error = std::current_exception();
    }
    done(Outcome<StrategyByMarket>::failure(error));
  };
  // Exactly one of the two branches runs, so moving finish in both is sound. The event, created or
  // edited, follows from the method chosen.
  if (update) {
    setStrategy(strategy, std::move(finish));
  } else {
    createStrategyByMarket(strategy, std::move(finish));
  }
}

void StrategyByMarketService::setStrategy(const StrategyByMarket& strategy, ResultDone<StrategyByMarket> done) {
  repository_->setStrategy(strategy, [analytics = analytics_, done = std::move(done)](Outcome<StrategyByMarket> stored) {
    if (!stored) return done(Result<StrategyByMarket>::failure(strategyFailure(stored.error())));
    recordStrategyEvent(analytics, AnalyticsEventType::strategyEdited, strategyMetadata(stored.value()));
    done(Result<StrategyByMarket>::success(std::move(stored).value()));
  });
}

void StrategyByMarketService::updateStrategyByMarketByFields(const Json& columns, const std::string& strategyId,
                                                             ResultDone<Unit> done) {
  // Only the column names go into the event, not their values: {"name": "A"} is logged as
  // ["name"].
  Json names = Json::array();
  for (auto it = columns.begin(); it != columns.end(); ++it) names.push_back(it.key());
  repository_->updateStrategyByMarketByFields(
      columns, strategyId, [analytics = analytics_, strategyId, names, done = std::move(done)](std::exception_ptr error) {
        if (error) return done(Result<Unit>::failure(strategyFailure(error)));
        recordStrategyEvent(analytics, AnalyticsEventType::strategyEdited, Json{{"strategy_id", strategyId}, {"fields_updated", names}});
        done(Result<Unit>::success({}));
      });
}

void StrategyByMarketService::updateStrategyByMarketByField(const std::string& strategyId, const ColumnValue& entry,
                                                            ResultDone<Unit> done) {
  // The nested braces make an object with one column, so name and "A" become {"name": "A"}, the
  // form the method above iterates over by key.
  updateStrategyByMarketByFields(Json{{entry.first, entry.second}}, strategyId, std::move(done));
}

void StrategyByMarketService::deleteStrategyByMarket(const std::string& strategyId, ResultDone<Unit> done) {
  // The id is copied into the callback, since the caller's reference may no longer be valid when
  // the backend answers.
  repository_->deleteStrategyByMarket(strategyId, [analytics = analytics_, strategyId, done = std::move(done)](std::exception_ptr error) {
    if (error) return done(Result<Unit>::failure(strategyFailure(error)));
    recordStrategyEvent(analytics, AnalyticsEventType::strategyDeleted, Json{{"strategy_id", strategyId}});
    done(Result<Unit>::success({}));
  });
}

void StrategyByMarketService::duplicateStrategy(const std::string& strategyId, ResultDone<StrategyByMarket> done) {
  repository_->duplicateStrategy(strategyId, [analytics = analytics_, strategyId, done = std::move(done)](Outcome<StrategyByMarket> copy) {
    if (!copy) return done(Result<StrategyByMarket>::failure(strategyFailure(copy.error())));
    // Names both ends of the copy: the id that was asked for and the id the stored copy received.
    recordStrategyEvent(analytics, AnalyticsEventType::strategyDuplicated,
           Json{{"source_strategy_id", strategyId}, {"cloned_strategy_id", copy.value().id()}});
    done(Result<StrategyByMarket>::success(std::move(copy).value()));
  });
}

void StrategyByMarketService::setPublished(const std::string& strategyId, bool published, ResultDone<Unit> done) {
  repository_->setPublished(strategyId, published, [done = std::move(done)](std::exception_ptr error) {
    if (error) return done(Result<Unit>::failure(strategyFailure(error)));
    done(Result<Unit>::success({}));
  });
}

void StrategyByMarketService::fetchOwnPublishedIds(ResultDone<std::set<std::string>> done) {
  // A failed lookup is answered as a failure, not as an empty set, which would read as "nothing is
  // published".
  repository_->getOwnPublishedIds([done = std::move(done)](Outcome<std::set<std::string>> ids) {
    if (!ids) return done(Result<std::set<std::string>>::failure(strategyFailure(ids.error())));
    done(Result<std::set<std::string>>::success(std::move(ids).value()));
  });
}

void StrategyByMarketService::launchStrategy(const StrategyByMarket& strategy, const std::string& userId,
                                             ResultDone<Unit> done) {
  const Resolution resolution = strategy.resolutions().empty() ? Resolution::MINUTE : strategy.resolutions().front();
  // Built before the call because strategy is only a reference; the callback may run after the
  // caller's object is gone.
  const Json metadata = strategyMetadata(strategy);
  streaming_->launchStrategyHeadless(CandleType::mid, strategy.epic(), resolution, strategy.id(), userId,
                                     [analytics = analytics_, metadata, done = std::move(done)](std::exception_ptr error) {
                                       // A failed launch is answered without an event, unlike a
                                       // failed control, which is recorded as a user action.
                                       if (error) return done(Result<Unit>::failure(strategyFailure(error)));
                                       recordStrategyEvent(analytics, AnalyticsEventType::strategyActivated, metadata);
                                       done(Result<Unit>::success({}));
                                     });
}

void StrategyByMarketService::controlStrategy(StrategyControlAction action, const std::string& strategyId,
                                              ResultDone<Unit> done) {
  // Resume counts as activation; pause and stop both count as deactivation, in the success event
  // as well as in the failure record.
  const bool resume = action == StrategyControlAction::resume;
  streaming_->controlStrategy(
      action, strategyId, [analytics = analytics_, action, resume, strategyId, done = std::move(done)](std::exception_ptr error) {
        if (error) {
          // The failure record calls analytics directly and not through recordStrategyEvent, so it
          // needs its own null check.
          if (analytics) {
            UserActionDetails details;
            details.status = UserActionStatus::failed;
            details.errorDetails = Json{{"error", failureMessage(error)}, {"strategy_id", strategyId}};
            // The name tells what was attempted and the status that it failed: a resume that fails
            // is logged as strategy_activated with status failed.
            analytics->logUserAction(resume ? "strategy_activated" : "strategy_deactivated",
                                      AnalyticsFeature::strategies, details);
          }
          return done(Result<Unit>::failure(strategyFailure(error)));
        }
        // Pause and stop share one event type, so the action text tells them apart: a pause is
        // logged as strategyDeactivated with "PAUSE".
        recordStrategyEvent(analytics, resume ? AnalyticsEventType::strategyActivated : AnalyticsEventType::strategyDeactivated,
               Json{{"strategy_id", strategyId}, {"action", controlActionText(action)}});
        done(Result<Unit>::success({}));
      });
}

}  // namespace zedevid
