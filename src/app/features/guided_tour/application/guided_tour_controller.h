#pragma once

// The guided tours' state as the home shell and the settings tab see it, and the controller that
// starts tours and offers them once. The shell follows the main tour from branch to branch and
// keeps its sidebar expanded while that tour runs; it asks for the prompts after its first frame
// and when the strategy hub is chosen. The prompt dialogs, the tour overlay and the strategy
// editor's tour are screens of the onboarding feature, given as `Hooks` when the window builds the
// controller: without them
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

#include "app/core/l10n/language.h"
#include "app/core/state/provider_container.h"
#include "domain/core/event_loop.h"
#include "domain/core/json_fwd.h"

namespace zedevid {

class Preferences;

enum class GuidedTourType { mainNavigation, strategyCreation };
// "mainNavigation" or "strategyCreation", as the analytics name the tours.
const char* guidedTourTypeName(GuidedTourType type);

struct SpotlightInsets {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SpotlightInsets&) const = default;
};

struct GuidedTourStep {
  std::string targetId;
  // The home shell branch the step shows; none for steps on the shell's other controls.
  std::optional<int> branchIndex;
  // The strategy editor's tab the step selects (0 Triggers, 1 Trigger Functions, 2 Properties);
  // none keeps the tab the trader picked.
  std::optional<int> forgeTabIndex;
  // How far the lit window reaches past the target, and its corners.
  SpotlightInsets spotlightInsets;
  double cornerRadius = 0;
  // A code point of the icon font.
  char32_t icon = 0;
  Tr title;
  Tr description;
  bool operator==(const GuidedTourStep& o) const {
    auto same = [](const Tr& a, const Tr& b) { return a.en == b.en && a.fr == b.fr && a.ru == b.ru; };
    return targetId == o.targetId && branchIndex == o.branchIndex && forgeTabIndex == o.forgeTabIndex &&
           spotlightInsets == o.spotlightInsets && cornerRadius == o.cornerRadius && icon == o.icon &&
           same(title, o.title) && same(description, o.description);
  }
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
// The strategy creation tour through the editor: Properties (name, resolutions, indicators), the
// Triggers tab and its condition builder, Trigger Functions, the copilot and the backtest button.
std::vector<GuidedTourStep> strategyCreationTourSteps();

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
    // Analytics of the tours, told apart by their metadata: "event" ("guided_tour_main_started",
    // "guided_tour_completed" ...) with "tour_type" and "step_index" for starts and ends; "step_index",
    // "target_id" and "tour_type" for a step reached by Next or Previous.
    std::function<void(const Json& metadata)> recordEvent;
  };

  GuidedTourController() = default;
  explicit GuidedTourController(Hooks hooks) : hooks_(std::move(hooks)) {}

  GuidedTourState build(Ref& ref) override;

  // Active, main navigation tour, first step.
  void startMainTour();
  // Active, strategy creation tour, at `startIndex` kept inside the list.
  void startStrategyTour(int startIndex = 0);
  // Nothing while no tour runs. Next on the last step completes the tour; Previous on the first
  // does nothing. Completing and skipping both mark the running tour as seen.
  void nextStep();
  void previousStep();
  void completeTour();
  void skipTour();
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
  void endTour(const char* event);
  void record(const char* event);
  void recordStepView();

  Hooks hooks_;
  EventLoop* loop_ = nullptr;
  std::shared_ptr<Preferences> preferences_;
  bool prompting_ = false;
};

extern const NotifierProvider<GuidedTourController> guidedTourControllerProvider;

}  // namespace zedevid
