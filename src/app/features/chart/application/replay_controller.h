#pragma once

// Bar replay of one window: which step of the saved history the charts show, whether it plays and
// how fast. It knows only step numbers and a timer on the loop's clock; the chart on which replay
// was started keeps the history and rebuilds itself from the step callback and the state changes.
// Every change replaces the state and is announced once, with the state before it. Guards (stepping
// past the last step, playing at it, jumping without candles) do nothing. Loop thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "app/core/state/provider_container.h"
#include "domain/core/broadcast.h"
#include "domain/core/event_loop.h"

namespace zedevid {

enum class ReplaySpeed { half, normal, doubleSpeed, fiveX, tenX };

Duration replayInterval(ReplaySpeed speed);
std::string_view replaySpeedLabel(ReplaySpeed speed);

struct ReplayState {
  bool isActive = false;
  bool isPlaying = false;
  bool isSelectingStartBar = false;
  ReplaySpeed speed = ReplaySpeed::normal;
  std::int64_t currentStepIndex = 0;
  std::int64_t totalCandlesCount = 0;
  std::optional<DateTime> currentCandleTime;
  bool operator==(const ReplayState&) const = default;
};

struct ReplayChange {
  ReplayState previous;
  ReplayState current;
};

class ReplayController {
 public:
  explicit ReplayController(EventLoop& loop) : loop_(loop) {}
  ~ReplayController() { cancelTimer(); }
  ReplayController(const ReplayController&) = delete;
  ReplayController& operator=(const ReplayController&) = delete;

  const ReplayState& state() const { return state_; }
  Broadcast<ReplayChange>& onChanged() { return changed_; }

  // The chart built last holds the callbacks.
  void registerCallbacks(std::function<void()> onExit, std::function<void(std::int64_t)> onStep);
  void initializeReplay(std::int64_t startIndex, DateTime startCandleTime, std::int64_t total);
  void enterSelectingMode();
  void exitReplay();
  void play();
  void pause();
  void togglePlay();
  void stepForward();
  void jumpToEnd();
  void setSpeed(ReplaySpeed speed);
  void updateCurrentTime(DateTime time);

 private:
  void set(ReplayState next);
  void startTimer();
  void cancelTimer();
  void tick();
  void step(std::int64_t index);
  bool beforeLastStep() const { return state_.currentStepIndex < state_.totalCandlesCount - 1; }

  EventLoop& loop_;
  ReplayState state_;
  std::optional<TimerId> timer_;
  std::function<void()> onExit_;
  std::function<void(std::int64_t)> onStep_;
  Broadcast<ReplayChange> changed_;
};

extern const Provider<std::shared_ptr<ReplayController>> chartReplayProvider;

}  // namespace zedevid
