/*
 * Turns reported outcomes into a closed, open or half-open state that decides whether a call may
 * start. Callers ask allowRequest first and afterwards report through recordSuccess or
 * recordFailure. No timer runs here, so the end of the pause is noticed only when state or
 * allowRequest is called. Changes of state go through transitionTo, which tells the listeners.
 */
#include "app/core/network/circuit_breaker.h"

#include <utility>

#include "domain/logging/app_log.h"
#include "domain/services/outcome.h"

namespace zedevid {

namespace {
constexpr std::string_view kCircuitBreakerTag = "CircuitBreaker";
}

std::string circuitStateText(CircuitState state) { return "CircuitState." + std::string(enumName(state)); }

CircuitBreaker::CircuitBreaker(std::string name, FailurePredicate countsAsFailure, Clock clock)
    : name_(std::move(name)), countsAsFailure_(std::move(countsAsFailure)), clock_(std::move(clock)) {}

CircuitState CircuitBreaker::state() {
  if (state_ == CircuitState::open && lastFailure_ && clock_().difference(*lastFailure_) >= kPause) {
    transitionTo(CircuitState::halfOpen);
  }
  return state_;
}

bool CircuitBreaker::allowRequest() {
  if (state() != CircuitState::open) return true;
  AppLog::w("CircuitBreaker [" + name_ + "]: Fast-failing request (Circuit is OPEN).", kCircuitBreakerTag);
  return false;
}

void CircuitBreaker::recordFailure(const std::exception_ptr& error) {
  // Without a predicate every failure counts; one that the predicate rejects leaves the count, the
  // pause and the state alone.
  if (countsAsFailure_ && !countsAsFailure_(error)) return;
  // Set in every state, so a failure reported while open restarts the pause: one that arrives 5
  // seconds after tripping puts half-open off to second 25.
  lastFailure_ = clock_();
  switch (state_) {
    case CircuitState::halfOpen:
      AppLog::w("CircuitBreaker [" + name_ + "]: Probe failed (" + errorText(error) + "). Tripping back to OPEN.", kCircuitBreakerTag);
      transitionTo(CircuitState::open);
      halfOpenSuccesses_ = 0;
      break;
    case CircuitState::closed:
      ++consecutiveFailures_;
      if (consecutiveFailures_ >= kFailureThreshold) {
        AppLog::w("CircuitBreaker [" + name_ + "]: Tripping to OPEN after " + std::to_string(consecutiveFailures_) +
                      " consecutive failures.",
                  kCircuitBreakerTag);
        transitionTo(CircuitState::open);
      }
      break;
    case CircuitState::open:
      break;
  }
}

void CircuitBreaker::recordSuccess() {
  switch (state_) {
    case CircuitState::halfOpen:
      ++halfOpenSuccesses_;
      if (halfOpenSuccesses_ >= kSuccessesToClose) {
        AppLog::i("CircuitBreaker [" + name_ + "]: Probe succeeded. Circuit transitioning to CLOSED.", kCircuitBreakerTag);
        transitionTo(CircuitState::closed);
        consecutiveFailures_ = 0;
        halfOpenSuccesses_ = 0;
      }
      break;
    case CircuitState::closed:
      // One success wipes the count: three failures, a success and three more failures leave the
      // circuit closed.
      consecutiveFailures_ = 0;
      break;
    case CircuitState::open:
      break;
  }
}

std::uint64_t CircuitBreaker::onStateChanged(StateListener listener) {
  // Ids start at 1 and are not reused, so an old id cannot remove a later listener.
  listeners_.emplace(++lastListener_, std::move(listener));
  return lastListener_;
}

void CircuitBreaker::removeStateListener(std::uint64_t id) { listeners_.erase(id); }

void CircuitBreaker::transitionTo(CircuitState next) {
  if (next == state_) return;
  state_ = next;
  // Runs from a copy, so a listener may add or remove listeners meanwhile; one removed during the
  // round is still told.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener(next);
}

CircuitBreakerRegistry::CircuitBreakerRegistry(CircuitBreaker::Clock clock) : clock_(std::move(clock)) {}

CircuitBreaker& CircuitBreakerRegistry::getOrCreate(const std::string& name, CircuitBreaker::FailurePredicate predicate) {
  auto it = breakers_.find(name);
  if (it == breakers_.end()) {
    it = breakers_.emplace(name, std::make_unique<CircuitBreaker>(name, std::move(predicate), clock_)).first;
  }
  // The registry removes no breaker, so the reference stays valid as long as the registry lives.
  return *it->second;
}

CircuitBreaker* CircuitBreakerRegistry::find(const std::string& name) {
  auto it = breakers_.find(name);
  return it == breakers_.end() ? nullptr : it->second.get();
}

}  // namespace zedevid
