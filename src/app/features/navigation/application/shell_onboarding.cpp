/*
 * Decides when the shell follows the guided tour and chains the first-frame prompts through
 * callbacks. The chain carries the mounted check and a liveness token for each controller, since
 * it holds both by reference. An early exit still runs the end callback.
 */
#include "app/features/navigation/application/shell_onboarding.h"

#include <memory>

namespace zedevid {

bool mainTourRuns(const GuidedTourState& state) {
  return state.isActive && state.type == GuidedTourType::mainNavigation;
}

std::optional<int> tourBranchToFollow(const GuidedTourState* previous, const GuidedTourState& next,
                                      std::optional<int> shownBranch) {
  if (!next.isActive) return std::nullopt;
  // An unchanged step, say 2 to 2, moves nothing, so other tour updates do not pull the user back
  // to the step's branch.
  if (previous != nullptr && previous->currentStepIndex == next.currentStepIndex) return std::nullopt;
  const auto step = next.currentStep();
  if (!step || !step->branchIndex || step->branchIndex == shownBranch) return std::nullopt;
  return step->branchIndex;
}

void runFirstFramePrompts(WhatsNewController& whatsNew, GuidedTourController& tours, std::function<bool()> mounted,
                          std::function<void()> done) {
  auto finish = std::make_shared<std::function<void()>>(std::move(done));
  const auto end = [finish] {
    if (*finish) (*finish)();
  };
  const std::weak_ptr<void> toursAlive = tours.aliveToken();
  auto mainTour = [&tours, toursAlive, mounted, end] {
    if (toursAlive.expired() || !mounted()) {
      end();
      return;
    }
    tours.checkAndPromptMainTour(mounted, end);
  };
  const std::weak_ptr<void> notesAlive = whatsNew.aliveToken();
  whatsNew.checkShouldPrompt([&whatsNew, notesAlive, mounted, mainTour, end](bool prompt) {
    if (!mounted()) {
      end();
      return;
    }
    // An expired notes controller skips only the release notes; the tour prompt still gets its
    // turn.
    if (!prompt || notesAlive.expired()) {
      mainTour();
      return;
    }
    whatsNew.showWhatsNewDialog(false, mainTour);
  });
}

}  // namespace zedevid
