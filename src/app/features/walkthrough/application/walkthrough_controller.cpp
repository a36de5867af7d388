/*
 * Keeps the step index as the notifier's state and turns moves and exits into analytics events and
 * stored flags. Moves are bounds-checked and then go through setIndex, which also logs the step
 * now shown. Both ways out meet in finish, which raises completing_, logs the outcome and hands
 * persist a callback that lowers the flag and runs the caller's `done`. Callbacks that may outlive
 * the controller hold a weak alive token and test it before touching members.
 */
#include "app/features/walkthrough/application/walkthrough_controller.h"

#include <chrono>
#include <memory>

#include "app/core/state/core_providers.h"
#include "app/features/walkthrough/application/walkthrough_texts.h"
#include "domain/core/json.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kWalkthroughTag = "WalkthroughController";

std::string walkthroughUtcText(const DateTime& time) { return time.toUtc().toIso8601String(); }
}  // namespace

// Any index outside 0 to 2 gives the last step, so -1 or 9 would too; logStepViewed therefore
// checks the range before it calls this.
WalkthroughStep walkthroughStepAt(int index) {
  switch (index) {
    case 0: return WalkthroughStep::theForge;
    case 1: return WalkthroughStep::timeMachine;
    case 2: return WalkthroughStep::multiBrokerCockpit;
    default: return WalkthroughStep::youtubeCommunity;
  }
}

const char* walkthroughStepId(WalkthroughStep step) {
  switch (step) {
    case WalkthroughStep::theForge: return "theForge";
    case WalkthroughStep::timeMachine: return "timeMachine";
    case WalkthroughStep::multiBrokerCockpit: return "multiBrokerCockpit";
    case WalkthroughStep::youtubeCommunity: return "youtubeCommunity";
  }
  return "theForge";
}

// Returns 0 as the first state and resets the clock and the guard. Without a loop, the opening
// events are not logged.
int WalkthroughController::build(Ref& ref) {
  loop_ = ref.loop();
  startTime_ = loop_ != nullptr ? loop_->now() : DateTime::now();
  completing_ = false;
  if (loop_ != nullptr) {
    const std::weak_ptr<void> alive = aliveToken();
    // After the build has returned, as the screen's first frame sees it.
    loop_->post([this, alive] {
      if (alive.expired()) return;
      log(AnalyticsEventType::walkthroughStarted,
          Json{{"total_steps", kWalkthroughStepCount}, {"started_at", walkthroughUtcText(startTime_)}},
          "Failed to log initial walkthrough events: ");
      // The first step is logged by hand because the initial state does not pass through setIndex.
      logStepViewed(0);
    });
  }
  return 0;
}

void WalkthroughController::setIndex(int index) {
  setState(index);
  logStepViewed(index);
}

void WalkthroughController::nextStep() {
  // With four steps, index 2 moves to 3, and 3 stays where it is.
  if (state() < kWalkthroughStepCount - 1) setIndex(state() + 1);
}

void WalkthroughController::previousStep() {
  if (state() > 0) setIndex(state() - 1);
}

void WalkthroughController::goToStep(int index) {
  // Choosing the current step again is ignored, so it logs no second view.
  if (index >= 0 && index < kWalkthroughStepCount && index != state()) setIndex(index);
}

void WalkthroughController::logStepViewed(int index) {
  if (index < 0 || index >= kWalkthroughStepCount) return;
  const WalkthroughStep step = walkthroughStepAt(index);
  log(AnalyticsEventType::walkthroughStepViewed,
      Json{{"step_index", index},
           {"step_id", walkthroughStepId(step)},
           {"step_title", std::string(walkthroughTitle(step).en)},
           {"step_tag", std::string(walkthroughStepTag(step))}},
      "Failed to log step viewed: ");
}

void WalkthroughController::log(AnalyticsEventType type, Json metadata, const char* failure) {
  if (!deps_.logEvent) return;
  // A std::exception from the analytics callback stops here, so a move or an exit still goes
  // through.
  try {
    deps_.logEvent(type, metadata);
  } catch (const std::exception& error) {
    AppLog::w(failure + std::string(error.what()), kWalkthroughTag);
  }
}

long long WalkthroughController::secondsSinceStart() const {
  if (loop_ == nullptr) return 0;
  // Whole seconds, toward zero: 59.9 s is 59.
  return std::chrono::duration_cast<std::chrono::seconds>(loop_->now().difference(startTime_)).count();
}

void WalkthroughController::skip(std::function<void()> done) { finish(false, std::move(done)); }
void WalkthroughController::completeWalkthrough(std::function<void()> done) { finish(true, std::move(done)); }

void WalkthroughController::finish(bool completed, std::function<void()> done) {
  // A call turned away here never runs its `done`.
  if (completing_) return;
  completing_ = true;
  const DateTime now = loop_ != nullptr ? loop_->now() : DateTime::now();
  if (completed) {
    log(AnalyticsEventType::walkthroughCompleted,
        Json{{"duration_seconds", secondsSinceStart()},
             {"total_steps", kWalkthroughStepCount},
             {"completed_at", walkthroughUtcText(now)}},
        "Failed to log walkthrough completion: ");
  } else {
    // The step is zero-based: skipping on the third one records 2 and "multiBrokerCockpit".
    log(AnalyticsEventType::walkthroughSkipped,
        Json{{"duration_seconds", secondsSinceStart()},
             {"skipped_at_step", state()},
             {"step_id", walkthroughStepId(currentStep())},
             {"skipped_at", walkthroughUtcText(now)}},
        "Failed to log walkthrough skip: ");
  }
  const std::weak_ptr<void> alive = aliveToken();
  persist([this, alive, done = std::move(done)] {
    // The flag is lowered before `done` runs, so `done` may start another exit. `done` runs even
    // if the controller is gone.
    if (!alive.expired()) completing_ = false;
    if (done) done();
  });
}

void WalkthroughController::persist(std::function<void()> done) {
  const std::optional<std::string> user = deps_.currentUserId ? deps_.currentUserId() : std::nullopt;
  if (user && deps_.markProfileRow) deps_.markProfileRow(*user);
  if (!deps_.markAuthMetadata) {
    AppLog::w("Failed to persist walkthrough completion in Supabase Auth: no backend client", kWalkthroughTag);
    // Here `done` runs before persist returns, so completing_ is already lowered when finish ends.
    return done();
  }
  deps_.markAuthMetadata([done = std::move(done)](std::optional<std::string> error) {
    if (error) AppLog::w("Failed to persist walkthrough completion in Supabase Auth: " + *error, kWalkthroughTag);
    done();
  });
}

void WalkthroughController::skipAndExit(std::function<bool()> mounted, std::function<void()> leave) {
  if (completing_) return;
  skip([mounted = std::move(mounted), leave = std::move(leave)] {
    // Asked once the write has been answered, as the screen may have closed meanwhile; an empty
    // `mounted` counts as still open.
    if (mounted && !mounted()) return;
    if (leave) leave();
  });
}

void WalkthroughController::completeWalkthroughAndExit(std::function<bool()> mounted, std::function<void()> leave) {
  if (completing_) return;
  completeWalkthrough([mounted = std::move(mounted), leave = std::move(leave)] {
    if (mounted && !mounted()) return;
    if (leave) leave();
  });
}

void WalkthroughController::previousStepOrExit(std::function<bool()> mounted, std::function<void()> leave) {
  // This holds back a plain step back too, which previousStep called directly would allow.
  if (completing_) return;
  if (state() > 0) return previousStep();
  skipAndExit(std::move(mounted), std::move(leave));
}

const NotifierProvider<WalkthroughController> walkthroughStepProvider("walkthroughStepProvider");

}  // namespace zedevid
