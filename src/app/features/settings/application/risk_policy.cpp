/*
 * Loads and upserts one user's risk limits and trip flag, holds them as a loading, data or error
 * state, and backs an editable form of the limits. An auth event or reload() starts a fetch whose
 * answer becomes the service's state. The form's save() goes the other way, through updatePolicy()
 * to the repository, and the outcome comes back into the form. The store callbacks of the service
 * and the form hold a weak pointer to alive_, so an answer that arrives after their owner is gone
 * is dropped. The service also numbers its loads, so an outdated answer can't replace a newer
 * state.
 */
#include "app/features/settings/application/risk_policy.h"

#include <cmath>

#include "app/features/authentication/application/auth_repository.h"
#include "app/core/errors/exception_text.h"
#include "domain/core/json.h"
#include "domain/logging/app_log.h"
#include "domain/services/supabase_service.h"

namespace zedevid {

namespace {

// A missing key, a null or a value of another type gives the fallback: "7" sent as text is not
// read as 7.
double riskPolicyNumberOr(const Json& row, const char* key, double fallback) {
  const auto found = row.find(key);
  return found != row.end() && found->is_number() ? found->get<double>() : fallback;
}

}  // namespace

UserRiskPolicy UserRiskPolicy::defaults(const std::string& userId, DateTime now) {
  UserRiskPolicy p;
  p.userId = userId;
  p.updatedAt = now;
  return p;
}

// Reads leniently: a field that is missing or has the wrong type keeps its default instead of
// failing the load. A row that is not an object gives the default limits with an empty userId, as
// no user is known here.
UserRiskPolicy UserRiskPolicy::fromJson(const Json& row, DateTime now) {
  UserRiskPolicy p;
  p.updatedAt = now;
  if (!row.is_object()) return p;
  if (const auto id = row.find("id"); id != row.end() && id->is_string()) p.id = id->get<std::string>();
  if (const auto user = row.find("user_id"); user != row.end() && user->is_string()) p.userId = user->get<std::string>();
  p.maxDailyDrawdownPercent = riskPolicyNumberOr(row, "max_daily_drawdown_percent", 5.0);
  // The cast drops the fraction, so a stored 3.9 becomes 3.
  p.maxOpenPositions = static_cast<int>(riskPolicyNumberOr(row, "max_open_positions", 5));
  p.maxLeverage = riskPolicyNumberOr(row, "max_leverage", 10.0);
  if (const auto tripped = row.find("is_circuit_breaker_tripped"); tripped != row.end() && tripped->is_boolean()) {
    p.isCircuitBreakerTripped = tripped->get<bool>();
  }
  if (const auto updated = row.find("updated_at"); updated != row.end() && updated->is_string()) {
    // Text that does not parse leaves updatedAt at the caller's time set above.
    if (auto parsed = DateTime::tryParse(updated->get<std::string>())) p.updatedAt = parsed->toLocal();
  }
  return p;
}

Json UserRiskPolicy::toJson() const {
  Json row = Json::object();
  if (!id.empty()) row["id"] = id;
  row["user_id"] = userId;
  row["max_daily_drawdown_percent"] = maxDailyDrawdownPercent;
  row["max_open_positions"] = maxOpenPositions;
  row["max_leverage"] = maxLeverage;
  row["is_circuit_breaker_tripped"] = isCircuitBreakerTripped;
  row["updated_at"] = updatedAt.toUtc().toIso8601String();
  return row;
}

void RiskPolicyRepository::fetchRiskPolicy(const std::string& userId, std::function<void(Outcome<UserRiskPolicy>)> done) {
  const auto query = SupabaseQuery().withFilter(QueryFilter("user_id", FilterType::equals, userId)).withLimit(1);
  // Taken when the request starts, so a default or undated policy carries the time of the request,
  // not of the answer.
  const DateTime now = loop_.now();
  gateway_.select<Json>([](const Json& row) { return row; }, "user_risk_policies", query,
                        [done, userId, now](Outcome<std::vector<Json>> rows) {
                          if (!rows) return done(Outcome<UserRiskPolicy>::failure(rows.error()));
                          // The default policy is only handed out here, not stored; a row first
                          // appears with saveRiskPolicy().
                          if (rows.value().empty()) return done(Outcome<UserRiskPolicy>::success(UserRiskPolicy::defaults(userId, now)));
                          done(Outcome<UserRiskPolicy>::success(UserRiskPolicy::fromJson(rows.value().front(), now)));
                        });
}

void RiskPolicyRepository::saveRiskPolicy(const UserRiskPolicy& policy, std::function<void(std::exception_ptr)> done) {
  gateway_.upsert<Json>([](const Json& row) { return row; }, "user_risk_policies", policy.toJson(), std::string("user_id"),
                        [done](Outcome<std::vector<Json>> result) {
                          if (!result) {
                            AppLog::w("Failed to save risk policy in DB: " + errorText(result.error()), "RiskPolicyRepository");
                          }
                          // The error is null on success, which is how updatePolicy() tells the
                          // two outcomes apart.
                          done(result.error());
                        });
}

RiskPolicyService::RiskPolicyService(RiskPolicyRepository& repository, AuthRepository& auth, SavedHook saved)
    : repository_(repository), auth_(auth), saved_(std::move(saved)) {
  authListener_ = auth_.authStateChanges().listen([this](const AuthEvent&) { reload(); });
  // The first load does not wait for an auth event, so a user who is already signed in is fetched
  // at once.
  reload();
}

// Null when the state carries no value and also when nobody is signed in. The pointer leads into
// state_, so it must not be kept across a set().
const UserRiskPolicy* RiskPolicyService::policy() const {
  const auto* value = state_.valueOrNull();
  return value != nullptr && value->has_value() ? &**value : nullptr;
}

void RiskPolicyService::set(State next) {
  state_ = std::move(next);
  changes_.emit(state_);
}

void RiskPolicyService::reload() {
  // Raised before the sign-in check, so that signing out also voids a fetch still on its way: an
  // answer to load 3 is ignored once the sign-out has made the number 4.
  const auto generation = ++generation_;
  const auto userId = auth_.currentUserId();
  if (!userId) return set(State::data(std::nullopt));
  set(State::loading());
  const std::weak_ptr<int> alive = alive_;
  repository_.fetchRiskPolicy(*userId, [this, alive, generation](Outcome<UserRiskPolicy> policy) {
    // alive is tested first because generation_ is a member and must not be read once the service
    // is destroyed.
    if (!alive.lock() || generation != generation_) return;
    // Set before the state is published, so that a listener asking valueFromStore() gets the
    // answer for the new state.
    fromStore_ = policy.ok();
    set(policy ? State::data(policy.value()) : State::error(policy.error()));
  });
}

void RiskPolicyService::updatePolicy(const UserRiskPolicy& policy, std::function<void(std::exception_ptr)> done) {
  // Copied before the publish below overwrites the state; the failure branch needs these values to
  // undo the change.
  const State previous = state_;
  const auto generation = generation_;
  const bool previousFromStore = fromStore_;
  // Stays false after a successful save too, until a later fetch answers.
  fromStore_ = false;
  set(State::data(policy));
  const std::weak_ptr<int> alive = alive_;
  repository_.saveRiskPolicy(policy, [this, alive, generation, previous, previousFromStore, policy, done](std::exception_ptr error) {
    if (!alive.lock()) return;
    if (error) {
      AppLog::w("Failed to save updated risk policy: " + errorText(error), "UserRiskPolicyNotifier");
      // Only the value this save replaced is restored; a later build keeps its own.
      const UserRiskPolicy* shown = this->policy();
      // With saves A and B both out, a failure of A finds B shown and leaves it alone. A reload
      // since the save began changes the generation and blocks the undo as well.
      if (generation == generation_ && shown != nullptr && *shown == policy) {
        fromStore_ = previousFromStore;
        set(previous);
      }
    } else if (saved_) {
      saved_(policy);
    }
    // Runs last, so the caller already sees the restored policy after a failure.
    if (done) done(error);
  });
}

RiskPolicyFormController::RiskPolicyFormController(RiskPolicyService& service, UserRiskPolicy policy, EventLoop& loop)
    : service_(service), policy_(std::move(policy)), loop_(loop) {
  state_.drawdown = policy_.maxDailyDrawdownPercent;
  state_.positions = policy_.maxOpenPositions;
  state_.leverage = policy_.maxLeverage;
}

void RiskPolicyFormController::set(RiskPolicyFormData next) {
  state_ = std::move(next);
  changes_.emit(state_);
}

void RiskPolicyFormController::setDrawdown(double value) {
  auto next = state_;
  next.drawdown = value;
  set(next);
}

void RiskPolicyFormController::setPositions(double sliderValue) {
  auto next = state_;
  // Halves round away from zero: 2.5 gives 3, 2.4 gives 2.
  next.positions = static_cast<int>(std::lround(sliderValue));
  set(next);
}

void RiskPolicyFormController::setLeverage(double value) {
  auto next = state_;
  next.leverage = value;
  set(next);
}

void RiskPolicyFormController::save() {
  if (state_.isSaving) return;
  auto saving = state_;
  saving.isSaving = true;
  // Clearing the old outcome lets a second failure with the same text show up as a change again.
  saving.errorMessage.reset();
  saving.isSuccess = false;
  set(saving);
  // The flag as the service holds it now: a trip since the form opened is kept.
  UserRiskPolicy next = service_.policy() != nullptr ? *service_.policy() : policy_;
  // Only the limits and the time are replaced. The id, the user and the flag come from the
  // service's current policy, or from the form's own copy when the service shows none.
  next.maxDailyDrawdownPercent = state_.drawdown;
  next.maxOpenPositions = state_.positions;
  next.maxLeverage = state_.leverage;
  next.updatedAt = loop_.now();
  const std::weak_ptr<int> alive = alive_;
  service_.updatePolicy(next, [this, alive, next](std::exception_ptr error) {
    if (!alive.lock()) return;
    // Starts from the state as it is now, so a slider moved while the save was out keeps its new
    // position.
    auto done = state_;
    done.isSaving = false;
    if (error) {
      done.errorMessage = getExceptionString(error, Language::en);
    } else {
      done.isSuccess = true;
      policy_ = next;
    }
    set(done);
  });
}

}  // namespace zedevid
