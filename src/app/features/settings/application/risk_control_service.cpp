/*
 * Judges positions and account totals against the user's risk policy and, on a breach, runs an
 * asynchronous chain of steps on the loop. A change of inputs or policy leads to evaluateRisk,
 * which checks the position count itself and has drawdown and leverage computed by the worker or
 * inline. A breach goes to trip, whose callbacks run in a fixed order: pauses, then the stored
 * flag, then the notification, then the report. The flags evaluating_, pending_ and tripping_ keep
 * evaluations and trips from overlapping, and callbacks check alive_ before touching the service.
 */
#include "app/features/settings/application/risk_control_service.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>

#include "app/features/authentication/application/auth_repository.h"
#include "app/features/notifications/application/notification_center.h"
#include "app/features/settings/application/risk_policy.h"
#include "domain/core/event_loop.h"
#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"

namespace zedevid {

namespace {

constexpr std::string_view kRiskControlServiceTag = "RiskControlService";

// Rounds for display only; limits are compared unrounded, so a drawdown of 5.001 over a limit of 5
// reads "5.00%".
std::string twoDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

}  // namespace

// Both metrics start at 0, so missing stats or a zero divisor count as no risk. A balance of 10000
// with a P/L of -600 gives 6%.
RiskEvaluationResult evaluateRiskMetrics(const RiskEvaluationPayload& payload) {
  RiskEvaluationResult r;
  if (payload.stats && payload.stats->totalBalance > 0 && payload.stats->totalPL < 0) {
    r.currentDrawdownPercent = std::abs(payload.stats->totalPL) / payload.stats->totalBalance * 100.0;
  }
  if (payload.stats && payload.stats->equity > 0 && !payload.openPositions.empty()) {
    double exposure = 0;
    // abs makes shorts add exposure instead of offsetting longs: -2 at 300 and 1 at 400 give 1000,
    // which is leverage 2 on an equity of 500.
    for (const auto& p : payload.openPositions) exposure += std::abs(p.quantity * p.price);
    r.currentLeverage = exposure / payload.stats->equity;
  }
  return r;
}

std::string riskLimitText(double value) {
  char buffer[64];
  // Adds decimals until the text parses back to the same double: 0.125 fails as "0.1" and "0.12"
  // and returns "0.125", while 5 stops at "5.0".
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
    if (std::strtod(buffer, nullptr) == value) return buffer;
  }
  return buffer;
}

// Shared by the worker object and its detached threads, so the mutex and loop pointer outlive
// whichever goes first. A null loop means the worker is gone.
struct ThreadRiskWorker::Mailbox {
  std::mutex mutex;
  EventLoop* loop = nullptr;
};

ThreadRiskWorker::ThreadRiskWorker(EventLoop& loop) : mailbox_(std::make_shared<Mailbox>()) { mailbox_->loop = &loop; }

ThreadRiskWorker::~ThreadRiskWorker() {
  // Waits for a thread that is posting right now; once the lock is released, no thread can reach
  // the loop any more.
  const std::lock_guard lock(mailbox_->mutex);
  mailbox_->loop = nullptr;
}

bool ThreadRiskWorker::run(RiskEvaluationPayload payload, std::function<void(RiskEvaluationResult)> done) {
  try {
    std::thread([payload = std::move(payload), done = std::move(done), mailbox = mailbox_]() mutable {
      const RiskEvaluationResult result = evaluateRiskMetrics(payload);
      // The lock is held across the post, so the loop pointer can't be cleared between the check
      // and its use.
      const std::lock_guard lock(mailbox->mutex);
      if (mailbox->loop != nullptr) mailbox->loop->post([done = std::move(done), result] { done(result); });
    }).detach();
    return true;
  } catch (const std::exception& e) {
    // std::thread throws when the system can't start one. The arguments are already moved from by
    // then, so the caller needs its own copies for the fallback.
    AppLog::w(std::string("Background isolate risk evaluation failed, falling back to main thread: ") + e.what(), kRiskControlServiceTag);
    return false;
  }
}

// worker may be null, in which case the metrics are computed inline. The constructor runs no
// evaluation itself.
RiskControlService::RiskControlService(AuthRepository& auth, RiskPolicyService& policies, RiskInputs& inputs,
                                       StrategyControl& strategies, NotificationRepository& notifications, EventLoop& loop,
                                       RiskWorker* worker)
    : auth_(auth), policies_(policies), inputs_(inputs), strategies_(strategies), notifications_(notifications),
      loop_(loop), worker_(worker) {
  inputsListener_ = inputs_.onChanged().listen([this](const int&) { evaluateRisk(); });
  policyListener_ = policies_.onChanged().listen([this](const RiskPolicyService::State&) { onPolicyChanged(); });
}

// False when nobody or another user is signed in, although trippedUser_ keeps its value.
bool RiskControlService::hasTripped() const {
  return trippedUser_.has_value() && auth_.currentUserId() == trippedUser_;
}

void RiskControlService::onPolicyChanged() {
  const UserRiskPolicy* policy = policies_.policy();
  if (policy == nullptr) return;
  // A reset of the stored row after the trip wakes the guard again.
  if (trippedUser_ == policy->userId && !policy->isCircuitBreakerTripped && policies_.valueFromStore() &&
      policy->updatedAt.isAfter(trippedAt_) && !tripping_) {
    trippedUser_.reset();
  }
  evaluateRisk();
}

// Several changes during one evaluation collapse into a single rerun, which reads the newest
// inputs.
void RiskControlService::finishEvaluation() {
  evaluating_ = false;
  if (pending_ && !tripping_) {
    pending_ = false;
    evaluateRisk();
  }
}

void RiskControlService::evaluateRisk() {
  if (tripping_) return;
  if (evaluating_) {
    pending_ = true;
    return;
  }
  evaluating_ = true;
  pending_ = false;
  const auto userId = auth_.currentUserId();
  const UserRiskPolicy* current = policies_.policy();
  if (!userId || current == nullptr || current->isCircuitBreakerTripped || current->userId != *userId || hasTripped()) {
    evaluating_ = false;
    return;
  }
  // A copy, because the policy may change before the verdict arrives; the result is judged against
  // the limits it started with.
  const UserRiskPolicy policy = *current;
  RiskEvaluationPayload payload;
  try {
    payload.openPositions = inputs_.openPositions();
    payload.stats = inputs_.accountStats();
  } catch (...) {
    // Without this reset, later calls would only set pending_ and never evaluate again.
    evaluating_ = false;
    throw;
  }
  const int count = static_cast<int>(payload.openPositions.size());
  // The limit itself is allowed: with a maximum of 5, the sixth position trips. This needs no
  // worker, so it is decided before the metrics.
  if (count > policy.maxOpenPositions) {
    evaluating_ = false;
    trip(*userId, policy,
         "Risk Circuit Breaker Tripped: Max Open Positions limit of " + std::to_string(policy.maxOpenPositions) +
             " exceeded (Current: " + std::to_string(count) + ").");
    return;
  }
  const std::weak_ptr<int> alive = alive_;
  // Runs either from the loop or inline. Drawdown is tested first, so it supplies the message when
  // both limits are exceeded.
  auto judge = [this, alive, policy, user = *userId](RiskEvaluationResult result) {
    if (!alive.lock()) return;
    // The verdict is for the user and policy it was computed for.
    if (auth_.currentUserId() != std::optional<std::string>(user)) return finishEvaluation();
    std::optional<std::string> message;
    if (result.currentDrawdownPercent > policy.maxDailyDrawdownPercent) {
      message = "Risk Circuit Breaker Tripped: Max Daily Drawdown limit of " + riskLimitText(policy.maxDailyDrawdownPercent) +
                "% exceeded (Current: " + twoDecimals(result.currentDrawdownPercent) + "%).";
    } else if (result.currentLeverage > policy.maxLeverage) {
      message = "Risk Circuit Breaker Tripped: Max Leverage limit of " + riskLimitText(policy.maxLeverage) +
                "x exceeded (Current: " + twoDecimals(result.currentLeverage) + "x).";
    }
    if (message) {
      evaluating_ = false;
      // A queued rerun is dropped, since the guard turns passive for this user.
      pending_ = false;
      return trip(user, policy, *message);
    }
    finishEvaluation();
  };
  // payload and judge are passed as copies, so both are still intact for the inline fallback.
  if (worker_ == nullptr || !worker_->run(payload, judge)) {
    if (worker_ != nullptr) {
      AppLog::w("Background isolate risk evaluation failed, falling back to main thread: no worker", kRiskControlServiceTag);
    }
    judge(evaluateRiskMetrics(payload));
  }
}

void RiskControlService::trip(const std::string& userId, const UserRiskPolicy& policy, std::string message) {
  if (tripping_ || hasTripped()) return;
  tripping_ = true;
  // Set before any asynchronous step, so the guard stays passive even if a later step fails.
  trippedUser_ = userId;
  trippedAt_ = loop_.now();
  auto report = std::make_shared<RiskTripReport>();
  report->userId = userId;
  const std::weak_ptr<int> alive = alive_;

  auto finish = [this, alive, report] {
    if (!alive.lock()) return;
    // Cleared before the report goes out, so listeners already see the trip as finished.
    tripping_ = false;
    trips_.emit(*report);
  };
  auto alert = [this, alive, report, finish, userId, message]() {
    if (!alive.lock()) return;
    report->message = message;
    if (!report->notPaused.empty()) {
      std::string names;
      for (const auto& name : report->notPaused) names += (names.empty() ? "" : ", ") + name;
      report->message += " Could not pause: " + names + ".";
    }
    notifications_.createNotification(report->message, userId, [alive, report, finish](std::exception_ptr error) {
      if (!alive.lock()) return;
      if (error) AppLog::e("Could not save risk notification: " + errorText(error), kRiskControlServiceTag);
      report->notificationStored = !error;
      finish();
    });
  };
  auto persist = [this, alive, report, alert, policy] {
    if (!alive.lock()) return;
    UserRiskPolicy tripped = policy;
    // Starts from the current policy when it belongs to the same user, so limits edited while the
    // pauses ran aren't overwritten by the older copy.
    if (const UserRiskPolicy* shown = policies_.policy(); shown != nullptr && shown->userId == policy.userId) tripped = *shown;
    tripped.isCircuitBreakerTripped = true;
    tripped.updatedAt = loop_.now();
    policies_.updatePolicy(tripped, [alive, report, alert](std::exception_ptr error) {
      if (!alive.lock()) return;
      if (error) AppLog::e("Failed to persist circuit breaker state to DB: " + errorText(error), kRiskControlServiceTag);
      report->policyStored = !error;
      alert();
    });
  };

  std::vector<RiskStrategy> running;
  try {
    for (const auto& s : strategies_.strategies()) {
      if (s.running) running.push_back(s);
    }
  } catch (const std::exception& e) {
    AppLog::e(std::string("Error executing emergency strategy pause: ") + e.what(), kRiskControlServiceTag);
  }
  // Also taken when strategies() throws: the flag and notification still follow.
  if (running.empty()) return persist();
  // Holds the full count before the first pause, so a callback that fires immediately can't reach
  // zero early. Failed pauses count down too, and the last answer starts persist.
  auto waiting = std::make_shared<std::size_t>(running.size());
  for (const auto& strategy : running) {
    strategies_.pause(strategy.id, [alive, report, waiting, persist, strategy](std::exception_ptr error) {
      if (!alive.lock()) return;
      if (error) {
        AppLog::e("Error executing emergency strategy pause: " + strategy.name + ": " + errorText(error), kRiskControlServiceTag);
        report->notPaused.push_back(strategy.name);
      } else {
        report->paused.push_back(strategy.name);
      }
      if (--*waiting == 0) persist();
    });
  }
}

}  // namespace zedevid
