/*
 * Turns a bar's end time into a countdown that reschedules itself through one-shot timers.
 * `setDuration` stores its inputs and either stops at unknown or hands the bar's end to `start`;
 * `tick` then measures what is left against the loop's clock. New values go out through `set`, so
 * the stored and announced durations agree.
 */
#include "app/features/chart/application/countdown_controller.h"

#include <stdexcept>

#include "app/core/state/core_providers.h"
#include "app/features/chart/domain/bar_end.h"

namespace zedevid {

void CountdownController::setDuration(const std::string& epic, std::optional<MarketStatus> status, Resolution resolution,
                                      std::optional<DateTime> candleOpenTime, bool forceRestart) {
  // Two absent times count as equal; an absent and a present one differ.
  const bool sameTime = candleOpenTime.has_value() == candleOpenTime_.has_value() &&
                        (!candleOpenTime || *candleOpenTime == *candleOpenTime_);
  // The running timer is part of the test, so a countdown that has stopped is worked out again
  // even for unchanged inputs.
  if (!forceRestart && epic == epic_ && resolution_ == resolution && status == status_ && sameTime && timer_) return;
  epic_ = epic;
  resolution_ = resolution;
  status_ = status;
  candleOpenTime_ = candleOpenTime;
  // An absent status does not stop the countdown; it runs as for a tradeable market.
  if (status && *status != MarketStatus::TRADEABLE) {
    stop();
    set(kUnknown);
    return;
  }
  const DateTime base = candleOpenTime ? candleOpenTime->toUtc() : loop_.now().toUtc();
  start(barEnd(base, resolution));
}

void CountdownController::start(DateTime end) {
  stop();
  end_ = end;
  const Duration left = end.difference(loop_.now());
  if (left.count() <= 0) {
    set(Duration(0));
    return;
  }
  set(left);
  timer_ = loop_.schedule(seconds(1), [this] { tick(); });
}

void CountdownController::tick() {
  // The fired id is spent, so it goes first; if no tick follows, `isTicking` then answers false.
  timer_.reset();
  if (!end_) return;
  const Duration left = end_->difference(loop_.now());
  if (left.count() <= 0) {
    set(Duration(0));
    return;
  }
  set(left);
  timer_ = loop_.schedule(seconds(1), [this] { tick(); });
}

void CountdownController::stop() {
  if (timer_) loop_.cancel(*timer_);
  timer_.reset();
}

void CountdownController::set(Duration d) {
  remaining_ = d;
  changed_.emit(d);
}

const Provider<std::shared_ptr<CountdownController>> countDownControllerProvider(
    "countDownControllerProvider",
    [](Ref& ref) {
      EventLoop* loop = ref.watch(eventLoopProvider);
      if (loop == nullptr) throw std::logic_error("The countdown needs the window's loop");
      return std::make_shared<CountdownController>(*loop);
    },
    Lifetime::keepAlive);

}  // namespace zedevid
