/*
 * Runs one guided tour at a time and offers the tours after a delay. A start, a move or an end
 * replaces the whole state through setState; starts and moves report to analytics afterwards,
 * because their reports read the new state. An offer passes from a check, through a wait on the
 * loop and a question asked by a hook, to a seen flag or a start. build has to run first, since it
 * supplies the loop and the preferences that offers and flags need.
 */
#include "app/features/guided_tour/application/guided_tour_controller.h"

#include <algorithm>
#include <exception>

#include "app/core/state/core_providers.h"
#include "domain/core/json.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kGuidedTourControllerTag = "GuidedTour";
}

const char* guidedTourTypeName(GuidedTourType type) {
  return type == GuidedTourType::mainNavigation ? "mainNavigation" : "strategyCreation";
}

std::optional<GuidedTourStep> GuidedTourState::currentStep() const {
  // An index of -1 has to stop here, as the cast below would turn it into a huge position. An
  // active tour with an empty list stops here too, since 0 >= 0.
  if (!isActive || currentStepIndex < 0 || currentStepIndex >= static_cast<int>(steps.size())) return std::nullopt;
  return steps[static_cast<std::size_t>(currentStepIndex)];
}

GuidedTourState GuidedTourController::build(Ref& ref) {
  loop_ = ref.loop();
  preferences_ = ref.read(preferencesProvider);
  return {};
}

void GuidedTourController::startMainTour() {
  GuidedTourState next;
  next.isActive = true;
  next.type = GuidedTourType::mainNavigation;
  next.currentStepIndex = 0;
  next.steps = mainNavigationTourSteps();
  setState(std::move(next));
  record("guided_tour_main_started");
}

void GuidedTourController::startStrategyTour(int startIndex) {
  GuidedTourState next;
  next.isActive = true;
  next.type = GuidedTourType::strategyCreation;
  next.steps = strategyCreationTourSteps();
  // The steps are filled in first because their count gives the upper bound. With eleven steps the
  // index stays within 0 to 10, so 25 becomes 10 and -3 becomes 0. std::clamp needs a high bound
  // that is not below the low one, so the list must not be empty.
  next.currentStepIndex = std::clamp(startIndex, 0, static_cast<int>(next.steps.size()) - 1);
  setState(std::move(next));
  record("guided_tour_strategy_started");
}

void GuidedTourController::nextStep() {
  const GuidedTourState& now = state();
  if (!now.isActive) return;
  // With eight steps, index 7 meets 7 >= 7 and ends the tour, so the end is recorded and no
  // further step view.
  if (now.currentStepIndex >= static_cast<int>(now.steps.size()) - 1) return completeTour();
  GuidedTourState next = now;
  ++next.currentStepIndex;
  setState(std::move(next));
  recordStepView();
}

void GuidedTourController::previousStep() {
  const GuidedTourState& now = state();
  if (!now.isActive || now.currentStepIndex <= 0) return;
  GuidedTourState next = now;
  --next.currentStepIndex;
  setState(std::move(next));
  recordStepView();
}

void GuidedTourController::completeTour() { endTour("guided_tour_completed"); }
void GuidedTourController::skipTour() { endTour("guided_tour_skipped"); }

void GuidedTourController::endTour(const char* event) {
  if (!state().isActive) return;
  // Copied before setState resets them: a strategy tour left at index 4 would otherwise be
  // reported as mainNavigation at index 0.
  const GuidedTourType type = state().type;
  const int index = state().currentStepIndex;
  markSeen(type == GuidedTourType::mainNavigation ? kSeenMainTourKey : kSeenStrategyTourKey);
  setState(GuidedTourState{});
  // The end names the tour and the step it had, not the inactive state just set.
  if (hooks_.recordEvent) hooks_.recordEvent(Json{{"event", event}, {"tour_type", guidedTourTypeName(type)}, {"step_index", index}});
}

void GuidedTourController::record(const char* event) {
  if (!hooks_.recordEvent) return;
  const GuidedTourState& now = state();
  hooks_.recordEvent(Json{{"event", event},
                          {"tour_type", now.isActive ? guidedTourTypeName(now.type) : "unknown"},
                          {"step_index", now.currentStepIndex}});
}

void GuidedTourController::recordStepView() {
  const auto step = state().currentStep();
  if (!hooks_.recordEvent || !step) return;
  hooks_.recordEvent(Json{{"step_index", state().currentStepIndex},
                          {"target_id", step->targetId},
                          {"tour_type", guidedTourTypeName(state().type)}});
}

void GuidedTourController::checkAndPromptMainTour(std::function<bool()> mounted, std::function<void()> done) {
  prompt(GuidedTourType::mainNavigation, kMainTourPromptDelay, std::move(mounted), std::move(done));
}

void GuidedTourController::checkAndPromptStrategyTour(std::function<bool()> mounted, std::function<void()> done) {
  prompt(GuidedTourType::strategyCreation, kStrategyTourPromptDelay, std::move(mounted), std::move(done));
}

void GuidedTourController::enterForgeAndStartTour(std::function<void()> done) {
  // An empty `done` becomes a function that does nothing, so both branches below can use it
  // unchecked.
  if (!done) done = [] {};
  if (hooks_.enterForgeAndStartTour) {
    hooks_.enterForgeAndStartTour(std::move(done));
  } else {
    done();
  }
}

void GuidedTourController::prompt(GuidedTourType type, Duration delay, std::function<bool()> mounted,
                                  std::function<void()> done) {
  const auto finish = [done] {
    if (done) done();
  };
  const char* key = type == GuidedTourType::mainNavigation ? kSeenMainTourKey : kSeenStrategyTourKey;
  if (state().isActive || prompting_ || seen(key) || !hooks_.askToStart || loop_ == nullptr) {
    finish();
    return;
  }
  // Set before the wait, so a second call during the delay or while the question is open finishes
  // at the check above.
  prompting_ = true;
  const std::weak_ptr<void> alive = aliveToken();
  loop_->schedule(delay, [this, alive, type, key, mounted, finish] {
    // Tested before a member is touched, because `this` may be gone once the token has expired.
    if (alive.expired()) return;
    // Things may have changed during the delay, so both conditions are tested again. Nothing is
    // marked as seen here, and a later call can still ask.
    if ((mounted && !mounted()) || state().isActive) {
      prompting_ = false;
      finish();
      return;
    }
    hooks_.askToStart(type, [this, alive, type, key, mounted, finish](bool accepted) {
      if (alive.expired()) return;
      // Cleared before finish(), so that `done` may itself request another prompt.
      prompting_ = false;
      // A screen gone while the question was open decides nothing: the prompt comes again.
      if (mounted && !mounted()) {
        finish();
        return;
      }
      // Only a refusal sets the flag here. An accepted tour gets its flag from endTour, when it is
      // completed or skipped.
      if (!accepted) {
        markSeen(key);
      } else if (type == GuidedTourType::mainNavigation) {
        startMainTour();
      } else {
        // Called without `done`, which runs at finish() below and so does not wait for the hook to
        // report back.
        enterForgeAndStartTour();
      }
      finish();
    });
  });
}

bool GuidedTourController::seen(const char* key) const {
  if (!preferences_) return false;
  try {
    return preferences_->store().getBool(key).value_or(false);
  } catch (const std::exception& error) {
    AppLog::w(std::string("Cannot read ") + key + ": " + error.what(), kGuidedTourControllerTag);
    return false;
  }
}

void GuidedTourController::markSeen(const char* key) {
  if (!preferences_) return;
  try {
    preferences_->store().setBool(key, true);
  } catch (const std::exception& error) {
    AppLog::w(std::string("Cannot store ") + key + ": " + error.what(), kGuidedTourControllerTag);
  }
}

const NotifierProvider<GuidedTourController> guidedTourControllerProvider("guidedTourControllerProvider",
                                                                          Lifetime::keepAlive);

}  // namespace zedevid
