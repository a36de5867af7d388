#pragma once

// The risk guard's view of the strategy store: the signed-in user's strategies as the live stream
// last delivered them (the previous user's list goes at sign-out), and the pause the guard sends
// when it trips. The pause goes through the runner control the window gives; without one it fails,
// so the guard never reports a strategy as paused that no runner was told about. Loop thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/features/settings/application/risk_control_service.h"
#include "app/features/strategies/data/strategy_repository.h"
#include "domain/core/subscription.h"

namespace zedevid {

class AuthRepository;

class OwnStrategiesControl final : public StrategyControl {
 public:
  using Pause = std::function<void(const std::string& strategyId, std::function<void(std::exception_ptr)> done)>;
  // A pause that always fails: no runner control reaches the runners yet.
  static Pause unavailable();

  OwnStrategiesControl(StrategyByMarketRepository& repository, AuthRepository& auth, Pause pause);
  OwnStrategiesControl(const OwnStrategiesControl&) = delete;
  OwnStrategiesControl& operator=(const OwnStrategiesControl&) = delete;

  std::vector<RiskStrategy> strategies() const override { return strategies_; }
  void pause(const std::string& strategyId, std::function<void(std::exception_ptr)> done) override;

 private:
  // Follows the gateway's current user: a new stream per user, none signed out.
  void follow();

  StrategyByMarketRepository& repository_;
  AuthRepository& auth_;
  Pause pause_;
  std::optional<std::string> user_;
  std::vector<RiskStrategy> strategies_;
  StreamSubscription stream_;
  Subscription authListener_;
};

}  // namespace zedevid
