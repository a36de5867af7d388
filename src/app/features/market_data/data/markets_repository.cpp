/*
 * Serves market details from local rules and turns a change of position levels into one row for
 * the runners. The position, order and opening calls answer their callback before they return,
 * with an empty list or a refusal; only a level change reaches the gateway. That call checks the
 * session, then the levels, and answers from the insert's callback, so success means the row was
 * stored, not that a runner has acted on it.
 */
#include "app/features/market_data/data/markets_repository.h"

#include "app/features/market_data/domain/market_detail_rules.h"
#include "domain/core/exceptions/app_exception.h"
#include "domain/logging/app_log.h"

namespace zedevid {
namespace {
constexpr const char* kMarketsTag = "MarketsRepository";

// An absent level becomes an explicit JSON null, so the payload always carries both keys: a
// request with only a stop of 1.25 gives stop_level 1.25 and limit_level null.
Json marketsLevelValue(const std::optional<double>& level) { return level ? Json(*level) : Json(nullptr); }
}  // namespace

MarketDetail MarketsRepository::getMarketDetails(const std::string& epic) const {
  std::optional<SupportedBroker> broker = activeBroker_ ? activeBroker_() : std::nullopt;
  if (!broker) broker = tryDetectFromEpic(epic);
  return marketDetailFromRules(epic, broker);
}

void MarketsRepository::fetchOpenPositions(Completion<std::vector<BrokerPosition>> done) const {
  done(Outcome<std::vector<BrokerPosition>>::success({}));
}

void MarketsRepository::fetchWorkingOrders(Completion<std::vector<WorkingOrderUpdate>> done) const {
  done(Outcome<std::vector<WorkingOrderUpdate>>::success({}));
}

void MarketsRepository::createPosition(const CreatePositionRequest&, Completion<PositionResponse> done) const {
  done(Outcome<PositionResponse>::failure(std::make_exception_ptr(PreconditionException())));
}

void MarketsRepository::modifyPosition(const std::string& dealId, const UpdatePositionRequest& request,
                                       Completion<PositionResponse> done) {
  std::optional<AuthSession> session;
  // A throw while reading the session leaves the optional empty, so it ends in the same refusal as
  // being signed out.
  try {
    session = gateway_.currentSession();
  } catch (...) {
  }
  if (!session) {
    AppLog::e("Cannot modify position " + dealId + ": unauthenticated session", kMarketsTag);
    return done(Outcome<PositionResponse>::failure(std::make_exception_ptr(UnauthenticatedException())));
  }
  if (!request.stopLevel() && !request.limitLevel()) {
    return done(Outcome<PositionResponse>::failure(std::make_exception_ptr(InvalidArgumentException())));
  }
  const Json row{{"user_id", session->user.id},
                 {"runner_token", "all"},
                 {"command", "MODIFY_POSITION"},
                 {"payload",
                  {{"deal_id", dealId}, {"stop_level", marketsLevelValue(request.stopLevel())},
                   {"limit_level", marketsLevelValue(request.limitLevel())}}},
                 {"status", "pending"}};
  // The callback holds the deal id and the completion by value and never touches this object, so a
  // late answer does not depend on the repository.
  gateway_.insert<Json>(
      [](const Json& r) { return r; }, "runner_commands", row,
      [dealId, done = std::move(done)](Outcome<std::vector<Json>> result) {
        if (!result) {
          AppLog::e("Failed to insert MODIFY_POSITION runner command: " + errorText(result.error()), kMarketsTag,
                    errorText(result.error()));
          return done(Outcome<PositionResponse>::failure(result.error()));
        }
        done(Outcome<PositionResponse>::success(PositionResponse("RUNNER-MOD-" + dealId)));
      });
}

}  // namespace zedevid
