/*
 * Keeps a short list of the current user's strategies, refilled by a live stream that is swapped
 * whenever the user changes.
 */
#include "app/features/strategies/application/own_strategies_control.h"

#include "app/features/authentication/application/auth_repository.h"
#include "domain/core/exceptions/app_exception.h"

namespace zedevid {

OwnStrategiesControl::Pause OwnStrategiesControl::unavailable() {
  return [](const std::string&, std::function<void(std::exception_ptr)> done) {
    done(std::make_exception_ptr(UnavailableException()));
  };
}

OwnStrategiesControl::OwnStrategiesControl(StrategyByMarketRepository& repository, AuthRepository& auth, Pause pause)
    : repository_(repository), auth_(auth), pause_(std::move(pause)) {
  authListener_ = auth_.authStateChanges().listen([this](const AuthEvent&) { follow(); });
  // Covers a user who is already signed in, without waiting for an auth event.
  follow();
}

void OwnStrategiesControl::follow() {
  const auto user = auth_.currentUserId();
  // An event that leaves the user unchanged must not restart a working stream; an ended stream is
  // opened again.
  if (user == user_ && (stream_.isActive() || !user)) return;
  user_ = user;
  // The old stream and list go first, so the new user never sees the previous user's strategies.
  stream_ = StreamSubscription();
  strategies_.clear();
  if (!user) return;
  stream_ = repository_.getMyStrategiesStream(*user, [this](std::vector<StrategyByMarket> list) {
    std::vector<RiskStrategy> next;
    next.reserve(list.size());
    for (const auto& s : list) next.push_back(RiskStrategy{s.id(), s.name(), s.status() == StrategyStatus::running});
    strategies_ = std::move(next);
  });
}

void OwnStrategiesControl::pause(const std::string& strategyId, std::function<void(std::exception_ptr)> done) {
  pause_(strategyId, std::move(done));
}

}  // namespace zedevid
