#pragma once

// The guided tours' state as the home shell and the settings tab see it, and the controller that
// starts tours and offers them once. The shell follows the main tour from branch to branch and
// keeps its sidebar expanded while that tour runs; it asks for the prompts after its first frame
// and when the strategy hub is chosen. The prompt dialogs, the tour overlay and the strategy
// editor's tour are screens of the onboarding feature, reached through `Hooks`: without them
// nothing is asked and nothing is marked as seen, so a later build still offers the tours.
//
// One controller per window, on the window's loop. Waits run on the loop's clock and give up
// when the controller's entry is gone, the screen is gone or a tour became active meanwhile.
// The seen flags live in the preferences store; a store that cannot be read counts as not seen.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/state/provider_container.h"
#include "domain/core/event_loop.h"

namespace zedevid {

class Preferences;

enum class GuidedTourType { mainNavigation, strategyCreation };

struct GuidedTourStep {
  std::string targetId;
  // The home shell branch the step shows; none for steps on the shell's other controls.
  std::optional<int> branchIndex;
  bool operator==(const GuidedTourStep&) const = default;
};

struct GuidedTourState {
  bool isActive = false;
  GuidedTourType type = GuidedTourType::mainNavigation;
  int currentStepIndex = 0;
  std::vector<GuidedTourStep> steps;
  // The step at the current index; none while inactive or when the index lies outside the list.
  std::optional<GuidedTourStep> currentStep() const;
  bool operator==(const GuidedTourState&) const = default;
};

// The main navigation tour: the five upper sidebar rows, the broker button, the release notes
// and settings.
std::vector<GuidedTourStep> mainNavigationTourSteps();

inline constexpr const char* kSeenMainTourKey = "ov_has_seen_main_guided_tour";
inline constexpr const char* kSeenStrategyTourKey = "ov_has_seen_strategy_creation_tour";
inline constexpr Duration kMainTourPromptDelay = milliseconds(400);
inline constexpr Duration kStrategyTourPromptDelay = milliseconds(350);

class GuidedTourController : public Notifier<GuidedTourState> {
 public:
  struct Hooks {
    // Asks whether to take the tour; answers true (yes) or false (not now).
    std::function<void(GuidedTourType, std::function<void(bool accepted)>)> askToStart;
    // Opens the strategy editor on a strategy and starts the creation tour there.
    std::function<void(std::function<void()> done)> enterForgeAndStartTour;
    // Analytics events of the tours ("guided_tour_main_started").
    std::function<void(const std::string& event)> recordEvent;
  };

  GuidedTourState build(Ref& ref) override;
  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // Active, main navigation tour, first step.
  void startMainTour();
  // Offers the main tour unless a tour runs, another prompt runs or it was seen; `mounted` says
  // whether the asking screen is still there. `done` runs once, also when nothing was asked.
  void checkAndPromptMainTour(std::function<bool()> mounted, std::function<void()> done = {});
  // The same for the strategy creation tour; yes enters the editor and starts it there.
  void checkAndPromptStrategyTour(std::function<bool()> mounted, std::function<void()> done = {});
  void enterForgeAndStartTour(std::function<void()> done = {});

  bool hasSeenMainTour() const { return seen(kSeenMainTourKey); }
  bool hasSeenStrategyTour() const { return seen(kSeenStrategyTourKey); }
  bool prompting() const { return prompting_; }

 private:
  void prompt(GuidedTourType type, Duration delay, std::function<bool()> mounted, std::function<void()> done);
  bool seen(const char* key) const;
  void markSeen(const char* key);

  Hooks hooks_;
  EventLoop* loop_ = nullptr;
  std::shared_ptr<Preferences> preferences_;
  bool prompting_ = false;
};

extern const NotifierProvider<GuidedTourController> guidedTourControllerProvider;

}  // namespace zedevid
