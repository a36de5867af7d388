#pragma once

// The user's risk policy (user_risk_policies): three limits the risk guard enforces and the flag
// that records a trip. The state holder publishes a change before storing it and restores the
// previous value when the store fails. A read that fails is an error rather than the default
// policy: a default would hide a stored trip and wake the guard again. The form controller holds
// the sliders of the risk settings screen. Loop thread only.

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "domain/core/broadcast.h"
#include "app/core/state/async_value.h"
#include "domain/core/date_time.h"
#include "domain/core/json_fwd.h"
#include "domain/services/outcome.h"
#include "domain/core/subscription.h"

namespace zedevid {

class AuthRepository;
class EventLoop;
class SupabaseService;

struct UserRiskPolicy {
  std::string id;  // empty until the backend stored the row
  std::string userId;
  double maxDailyDrawdownPercent = 5.0;
  int maxOpenPositions = 5;
  double maxLeverage = 10.0;
  bool isCircuitBreakerTripped = false;
  DateTime updatedAt;

  static UserRiskPolicy defaults(const std::string& userId, DateTime now);
  static UserRiskPolicy fromJson(const Json& row, DateTime now);
  // The stored row; an empty id is left out so that the backend gives the row its id.
  Json toJson() const;
  bool operator==(const UserRiskPolicy&) const = default;
};

class RiskPolicyRepository {
 public:
  RiskPolicyRepository(SupabaseService& gateway, EventLoop& loop) : gateway_(gateway), loop_(loop) {}
  // The user's row, the default policy when there is none, or the failure.
  void fetchRiskPolicy(const std::string& userId, std::function<void(Outcome<UserRiskPolicy>)> done);
  // One row per user: upserted on user_id.
  void saveRiskPolicy(const UserRiskPolicy& policy, std::function<void(std::exception_ptr)> done);

 private:
  SupabaseService& gateway_;
  EventLoop& loop_;
};

class RiskPolicyService {
 public:
  // none: nobody is signed in.
  using State = AsyncValue<std::optional<UserRiskPolicy>>;
  // Told of every stored change (the analytics event with the limits).
  using SavedHook = std::function<void(const UserRiskPolicy&)>;

  RiskPolicyService(RiskPolicyRepository& repository, AuthRepository& auth, SavedHook saved = nullptr);
  RiskPolicyService(const RiskPolicyService&) = delete;
  RiskPolicyService& operator=(const RiskPolicyService&) = delete;

  const State& state() const { return state_; }
  const UserRiskPolicy* policy() const;
  // Whether the value shown was read from the backend (not published by a change of this window).
  bool valueFromStore() const { return fromStore_; }
  Broadcast<State>& onChanged() { return changes_; }
  void reload();
  // Publishes at once, stores, and on failure restores the previous value; `done` gets the failure.
  void updatePolicy(const UserRiskPolicy& policy, std::function<void(std::exception_ptr)> done = nullptr);

 private:
  void set(State next);

  RiskPolicyRepository& repository_;
  AuthRepository& auth_;
  SavedHook saved_;
  bool fromStore_ = false;
  State state_ = State::loading();
  Broadcast<State> changes_;
  Subscription authListener_;
  std::uint64_t generation_ = 0;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

struct RiskPolicyFormData {
  double drawdown = 5.0;
  int positions = 5;
  double leverage = 10.0;
  bool isSaving = false;
  std::optional<std::string> errorMessage;
  bool isSuccess = false;
  bool operator==(const RiskPolicyFormData&) const = default;
};

// The sliders of one shown policy and the outcome of its last save.
class RiskPolicyFormController {
 public:
  RiskPolicyFormController(RiskPolicyService& service, UserRiskPolicy policy, EventLoop& loop);
  const RiskPolicyFormData& state() const { return state_; }
  Broadcast<RiskPolicyFormData>& onChanged() { return changes_; }
  void setDrawdown(double value);
  void setPositions(double sliderValue);  // rounded to the nearest whole number
  void setLeverage(double value);
  // Stores the sliders' limits; the tripped flag is kept as it is.
  void save();

 private:
  void set(RiskPolicyFormData next);

  RiskPolicyService& service_;
  UserRiskPolicy policy_;
  EventLoop& loop_;
  RiskPolicyFormData state_;
  Broadcast<RiskPolicyFormData> changes_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zedevid
