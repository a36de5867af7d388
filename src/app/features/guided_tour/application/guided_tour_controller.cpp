#include "app/features/guided_tour/application/guided_tour_controller.h"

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

std::vector<GuidedTourStep> mainNavigationTourSteps() {
  return {{"nav_dashboard", 0},        {"nav_strategy_hub", 1},      {"nav_backtester", 2},
          {"nav_portfolio", 3},        {"nav_vps", 4},               {"nav_connect_broker", std::nullopt},
          {"nav_whats_new", std::nullopt}, {"nav_settings", 5}};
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
