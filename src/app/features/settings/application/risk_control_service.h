#pragma once

// The autonomous risk guard: it watches the account totals, the open positions and the risk policy
// and, when a limit is exceeded, pauses every running strategy, stores the tripped flag and leaves
// a "danger" notification. The metrics are computed on a worker thread from a copy of the inputs
// (the calling thread when no worker can be started).
//
// Once it has tripped for a user it stays passive for that user, also when storing the flag
// failed, until the stored policy is reset (a not-tripped policy changed after the trip). Inputs
// that change while an evaluation runs are evaluated once more afterwards, so a breach in the
// newest values is not lost. A strategy that could not be paused is named in the notification and
// in the trip report, never counted as paused. Loop thread only, apart from the worker.

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/core/broadcast.h"
#include "domain/core/date_time.h"
#include "domain/core/subscription.h"

namespace zedevid {

class AuthRepository;
class EventLoop;
class NotificationRepository;
class RiskPolicyService;
struct UserRiskPolicy;

struct DashboardStats {
  double totalBalance = 0;
  double totalPL = 0;
  double equity = 0;
  double availableFunds = 0;
  std::string currency = "USD";
};

struct OpenPositionData {
  std::string symbol;
  double quantity = 0;  // signed: negative for a short position
  double price = 0;
};

struct RiskEvaluationPayload {
  std::optional<DashboardStats> stats;
  std::vector<OpenPositionData> openPositions;
};

struct RiskEvaluationResult {
  double currentDrawdownPercent = 0;
  double currentLeverage = 0;
};

// Drawdown: |P/L| / balance × 100 for a loss on a positive balance, else 0. Leverage: the summed
// notional (|quantity| × price) of the open positions over the equity, 0 without equity or positions.
RiskEvaluationResult evaluateRiskMetrics(const RiskEvaluationPayload& payload);

// 5.0, 12.5: the shortest form with at least one decimal.
std::string riskLimitText(double value);

// The totals and positions the guard watches; `onChanged` fires when either has a new value.
class RiskInputs {
 public:
  virtual ~RiskInputs() = default;
  virtual std::optional<DashboardStats> accountStats() const = 0;
  virtual std::vector<OpenPositionData> openPositions() const = 0;
  virtual Broadcast<int>& onChanged() = 0;
};

struct RiskStrategy {
  std::string id;
  std::string name;
  bool running = false;
};

// The user's strategies and the pause command of the strategy store.
class StrategyControl {
 public:
  virtual ~StrategyControl() = default;
  virtual std::vector<RiskStrategy> strategies() const = 0;
  virtual void pause(const std::string& strategyId, std::function<void(std::exception_ptr)> done) = 0;
};

// Runs the metric computation off the loop and hands the result back on it.
class RiskWorker {
 public:
  virtual ~RiskWorker() = default;
  // False when no worker could be started (the guard then computes on its own thread).
  virtual bool run(RiskEvaluationPayload payload, std::function<void(RiskEvaluationResult)> done) = 0;
};

// A fresh thread per evaluation; the result is posted to `loop`.
class ThreadRiskWorker final : public RiskWorker {
 public:
  explicit ThreadRiskWorker(EventLoop& loop);
  // A result that arrives after this is gone is dropped.
  ~ThreadRiskWorker() override;
  bool run(RiskEvaluationPayload payload, std::function<void(RiskEvaluationResult)> done) override;

 private:
  struct Mailbox;
  std::shared_ptr<Mailbox> mailbox_;
};

struct RiskTripReport {
  std::string userId;
  std::string message;  // as stored in the notification
  std::vector<std::string> paused;
  std::vector<std::string> notPaused;
  bool policyStored = false;
  bool notificationStored = false;
};

class RiskControlService {
 public:
  RiskControlService(AuthRepository& auth, RiskPolicyService& policies, RiskInputs& inputs, StrategyControl& strategies,
                     NotificationRepository& notifications, EventLoop& loop, RiskWorker* worker);
  RiskControlService(const RiskControlService&) = delete;
  RiskControlService& operator=(const RiskControlService&) = delete;

  void evaluateRisk();
  bool isEvaluating() const { return evaluating_; }
  bool isTripping() const { return tripping_; }
  // Whether the guard is passive for the signed-in user after a trip.
  bool hasTripped() const;
  Broadcast<RiskTripReport>& onTripped() { return trips_; }

 private:
  void onPolicyChanged();
  void finishEvaluation();
  void trip(const std::string& userId, const UserRiskPolicy& policy, std::string message);

  AuthRepository& auth_;
  RiskPolicyService& policies_;
  RiskInputs& inputs_;
  StrategyControl& strategies_;
  NotificationRepository& notifications_;
  EventLoop& loop_;
  RiskWorker* worker_;
  bool evaluating_ = false;
  bool tripping_ = false;
  bool pending_ = false;
  std::optional<std::string> trippedUser_;
  DateTime trippedAt_;
  Broadcast<RiskTripReport> trips_;
  Subscription inputsListener_, policyListener_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
