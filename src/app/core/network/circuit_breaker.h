#pragma once

// The circuit breaker in front of outside HTTP services. After four counted failures in a row it
// opens and refuses every call at once for 20 seconds; the first call after the pause is a probe
// whose outcome closes it again or reopens it. Which failures count is the breaker's predicate.
//
// Breakers are kept per service (the client asks for one per host), so a failing market-data
// mirror does not refuse the calls to a cloud interface. The registry belongs to one window's
// application logic. Time is the window loop's clock; there are no locks.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "domain/core/date_time.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

enum class CircuitState { closed, open, halfOpen };

template <>
struct EnumTraits<CircuitState> {
  static constexpr std::string_view typeName = "CircuitState";
  static constexpr std::array<std::string_view, 3> names{"closed", "open", "halfOpen"};
};

// "CircuitState.closed".
std::string circuitStateText(CircuitState state);

class CircuitBreaker {
 public:
  using FailurePredicate = std::function<bool(const std::exception_ptr&)>;
  using Clock = std::function<DateTime()>;

  static constexpr int kFailureThreshold = 4;
  static constexpr Duration kPause = seconds(20);
  static constexpr int kSuccessesToClose = 1;

  CircuitBreaker(std::string name, FailurePredicate countsAsFailure, Clock clock);

  const std::string& name() const { return name_; }
  // Moves an open breaker to half-open once the pause has passed since the last counted failure.
  CircuitState state();
  int consecutiveFailures() const { return consecutiveFailures_; }
  int halfOpenSuccesses() const { return halfOpenSuccesses_; }

  // Whether a call may start now; false (with the warning logged) while open.
  bool allowRequest();
  void recordFailure(const std::exception_ptr& error);
  void recordSuccess();

  // Told of every change of state.
  using StateListener = std::function<void(CircuitState)>;
  std::uint64_t onStateChanged(StateListener listener);
  void removeStateListener(std::uint64_t id);

 private:
  void transitionTo(CircuitState next);

  std::string name_;
  FailurePredicate countsAsFailure_;
  Clock clock_;
  CircuitState state_ = CircuitState::closed;
  int consecutiveFailures_ = 0;
  int halfOpenSuccesses_ = 0;
  std::optional<DateTime> lastFailure_;
  std::map<std::uint64_t, StateListener> listeners_;
  std::uint64_t lastListener_ = 0;
};

class CircuitBreakerRegistry {
 public:
  explicit CircuitBreakerRegistry(CircuitBreaker::Clock clock);

  // The breaker of that name, created with `predicate` on first use; later calls ignore `predicate`.
  CircuitBreaker& getOrCreate(const std::string& name, CircuitBreaker::FailurePredicate predicate);
  CircuitBreaker* find(const std::string& name);

 private:
  CircuitBreaker::Clock clock_;
  std::map<std::string, std::unique_ptr<CircuitBreaker>> breakers_;
};

}  // namespace zedevid
