/*
 * Steps a bar replay through its candles, by hand or on a timer. State changes pass through `set`,
 * which announces old and new state together, while `step` also calls the chart's step callback.
 * Playback is a chain of one-shot timers with at most one pending, so operations that stop or
 * restart it cancel that timer first.
 */
#include "app/features/chart/application/replay_controller.h"

#include <stdexcept>

#include "app/core/state/core_providers.h"

namespace zedevid {

Duration replayInterval(ReplaySpeed speed) {
  switch (speed) {
    case ReplaySpeed::half:
      return milliseconds(2000);
    case ReplaySpeed::normal:
      return milliseconds(1000);
    case ReplaySpeed::doubleSpeed:
      return milliseconds(500);
    case ReplaySpeed::fiveX:
      return milliseconds(200);
    case ReplaySpeed::tenX:
      return milliseconds(100);
  }
  // Reached only for a value outside the enumerators; it then runs at normal speed.
  return milliseconds(1000);
}

std::string_view replaySpeedLabel(ReplaySpeed speed) {
  switch (speed) {
    case ReplaySpeed::half:
      return "0.5x";
    case ReplaySpeed::normal:
      return "1x";
    case ReplaySpeed::doubleSpeed:
      return "2x";
    case ReplaySpeed::fiveX:
      return "5x";
    case ReplaySpeed::tenX:
      return "10x";
  }
  return "1x";
}

void ReplayController::registerCallbacks(std::function<void()> onExit, std::function<void(std::int64_t)> onStep) {
  onExit_ = std::move(onExit);
  onStep_ = std::move(onStep);
}

// Starts from the current state, so a speed chosen earlier is kept. The state is announced before
// the step callback runs, and playback waits for `play`.
void ReplayController::initializeReplay(std::int64_t startIndex, DateTime startCandleTime, std::int64_t total) {
  cancelTimer();
  ReplayState next = state_;
  next.isActive = true;
  next.isPlaying = false;
  next.isSelectingStartBar = false;
  next.currentStepIndex = startIndex;
  next.totalCandlesCount = total;
  next.currentCandleTime = startCandleTime;
  set(next);
  if (onStep_) onStep_(startIndex);
}

void ReplayController::enterSelectingMode() {
  cancelTimer();
  ReplayState next = state_;
  next.isActive = true;
  next.isPlaying = false;
  next.isSelectingStartBar = true;
  set(next);
}

// The fresh state also resets the speed and the candle counts. The exit callback runs last, when
// the replay already reads as ended.
void ReplayController::exitReplay() {
  cancelTimer();
  set(ReplayState{});
  if (onExit_) onExit_();
}

void ReplayController::play() {
  if (!beforeLastStep()) return;
  ReplayState next = state_;
  next.isPlaying = true;
  set(next);
  startTimer();
}

void ReplayController::pause() {
  cancelTimer();
  if (!state_.isPlaying) return;
  ReplayState next = state_;
  next.isPlaying = false;
  set(next);
}

void ReplayController::togglePlay() { state_.isPlaying ? pause() : play(); }

// Stepping by hand ends playback first, so a pending tick cannot add a step of its own.
void ReplayController::stepForward() {
  pause();
  if (beforeLastStep()) step(state_.currentStepIndex + 1);
}

void ReplayController::jumpToEnd() {
  pause();
  // Steps count from zero: with 200 candles the jump goes to 199. With none it just pauses.
  if (state_.totalCandlesCount > 0) step(state_.totalCandlesCount - 1);
}

void ReplayController::setSpeed(ReplaySpeed speed) {
  ReplayState next = state_;
  next.speed = speed;
  set(next);
  // Restarting the timer makes the new speed count from now instead of after the pending tick.
  if (state_.isPlaying) startTimer();
}

void ReplayController::updateCurrentTime(DateTime time) {
  if (state_.currentCandleTime && *state_.currentCandleTime == time) return;
  ReplayState next = state_;
  next.currentCandleTime = time;
  set(next);
}

void ReplayController::set(ReplayState next) {
  // An equal state is dropped without an announcement.
  if (next == state_) return;
  ReplayChange change{state_, next};
  state_ = std::move(next);
  changed_.emit(change);
}

// The callback runs even when the index is unchanged and `set` announced nothing.
void ReplayController::step(std::int64_t index) {
  ReplayState next = state_;
  next.currentStepIndex = index;
  set(next);
  if (onStep_) onStep_(index);
}

void ReplayController::startTimer() {
  cancelTimer();
  timer_ = loop_.schedule(replayInterval(state_.speed), [this] { tick(); });
}

void ReplayController::cancelTimer() {
  if (timer_) loop_.cancel(*timer_);
  timer_.reset();
}

void ReplayController::tick() {
  // This timer has fired, so its id is dropped before `pause` or the next schedule uses the field.
  timer_.reset();
  if (!beforeLastStep()) {
    pause();
    return;
  }
  // The next tick is due before the step's work runs, so a slow rebuild does not stretch the interval.
  timer_ = loop_.schedule(replayInterval(state_.speed), [this] { tick(); });
  // The next timer is already stored here, so a step callback or listener that pauses or exits
  // cancels it.
  step(state_.currentStepIndex + 1);
}

const Provider<std::shared_ptr<ReplayController>> chartReplayProvider(
    "chartReplayProvider",
    [](Ref& ref) {
      EventLoop* loop = ref.watch(eventLoopProvider);
      if (loop == nullptr) throw std::logic_error("Bar replay needs the window's loop");
      return std::make_shared<ReplayController>(*loop);
    },
    Lifetime::keepAlive);

}  // namespace zedevid
