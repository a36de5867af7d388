#include "app/features/guided_tour/application/guided_tour_controller.h"

#include <algorithm>
#include <exception>

#include "app/core/state/core_providers.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {
constexpr std::string_view kGuidedTourControllerTag = "GuidedTour";
}

std::optional<GuidedTourStep> GuidedTourState::currentStep() const {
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
  if (hooks_.recordEvent) hooks_.recordEvent("guided_tour_main_started");
}

void GuidedTourController::startStrategyTour(int startIndex) {
  GuidedTourState next;
  next.isActive = true;
  next.type = GuidedTourType::strategyCreation;
  next.steps = strategyCreationTourSteps();
  next.currentStepIndex = std::clamp(startIndex, 0, static_cast<int>(next.steps.size()) - 1);
  setState(std::move(next));
  if (hooks_.recordEvent) hooks_.recordEvent("guided_tour_strategy_started");
}

void GuidedTourController::nextStep() {
  const GuidedTourState& now = state();
  if (!now.isActive) return;
  if (now.currentStepIndex >= static_cast<int>(now.steps.size()) - 1) return completeTour();
  GuidedTourState next = now;
  ++next.currentStepIndex;
  setState(std::move(next));
}

void GuidedTourController::previousStep() {
  const GuidedTourState& now = state();
  if (!now.isActive || now.currentStepIndex <= 0) return;
  GuidedTourState next = now;
  --next.currentStepIndex;
  setState(std::move(next));
}

void GuidedTourController::completeTour() { endTour("guided_tour_completed"); }
void GuidedTourController::skipTour() { endTour("guided_tour_skipped"); }

void GuidedTourController::endTour(const char* event) {
  if (!state().isActive) return;
  markSeen(state().type == GuidedTourType::mainNavigation ? kSeenMainTourKey : kSeenStrategyTourKey);
  setState(GuidedTourState{});
  if (hooks_.recordEvent) hooks_.recordEvent(event);
}

void GuidedTourController::checkAndPromptMainTour(std::function<bool()> mounted, std::function<void()> done) {
  prompt(GuidedTourType::mainNavigation, kMainTourPromptDelay, std::move(mounted), std::move(done));
}

void GuidedTourController::checkAndPromptStrategyTour(std::function<bool()> mounted, std::function<void()> done) {
  prompt(GuidedTourType::strategyCreation, kStrategyTourPromptDelay, std::move(mounted), std::move(done));
}

void GuidedTourController::enterForgeAndStartTour(std::function<void()> done) {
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
  prompting_ = true;
  const std::weak_ptr<void> alive = aliveToken();
  loop_->schedule(delay, [this, alive, type, key, mounted = std::move(mounted), finish] {
    if (alive.expired()) return;
    if ((mounted && !mounted()) || state().isActive) {
      prompting_ = false;
      finish();
      return;
    }
    hooks_.askToStart(type, [this, alive, type, key, finish](bool accepted) {
      if (alive.expired()) return;
      prompting_ = false;
      if (!accepted) {
        markSeen(key);
      } else if (type == GuidedTourType::mainNavigation) {
        startMainTour();
      } else {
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
