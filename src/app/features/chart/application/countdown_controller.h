#pragma once

// How long the active chart's current bar has left, for the window: charts tell it the market, its
// trading status, the resolution and the newest bar's open time; it ticks once a second on the
// loop's clock, recomputing from the clock each time (a late tick never drifts), and stops at 0.
// −1 s means unknown or not tradeable. A call with the same inputs (status included) while the
// ticker runs changes nothing.

#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "domain/candles/resolution.h"
#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"
#include "domain/models/ig/market_enums.h"

namespace zedevid {

class CountdownController {
 public:
  static constexpr Duration kUnknown = Duration(-1'000'000);

  explicit CountdownController(EventLoop& loop) : loop_(loop) {}
  ~CountdownController() { stop(); }
  CountdownController(const CountdownController&) = delete;
  CountdownController& operator=(const CountdownController&) = delete;

  void setDuration(const std::string& epic, std::optional<MarketStatus> status, Resolution resolution,
                   std::optional<DateTime> candleOpenTime = std::nullopt, bool forceRestart = false);
  Duration remaining() const { return remaining_; }
  // The resolution the countdown was last computed for; a chart of another resolution shows none.
  const std::optional<Resolution>& resolution() const { return resolution_; }
  bool isTicking() const { return timer_.has_value(); }
  Broadcast<Duration>& onChanged() { return changed_; }

 private:
  void start(DateTime end);
  void tick();
  void stop();
  void set(Duration d);

  EventLoop& loop_;
  Duration remaining_ = kUnknown;
  std::optional<TimerId> timer_;
  std::optional<DateTime> end_;
  std::string epic_;
  std::optional<MarketStatus> status_;
  std::optional<Resolution> resolution_;
  std::optional<DateTime> candleOpenTime_;
  Broadcast<Duration> changed_;
};

extern const Provider<std::shared_ptr<CountdownController>> countDownControllerProvider;

}  // namespace zedevid
