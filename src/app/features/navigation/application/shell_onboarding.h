#pragma once

// What the home shell does with the onboarding state, as plain functions: the release notes
// before the main tour prompt after the shell's first frame, the branch the shell moves to when
// the main tour steps on, and whether the sidebar stays expanded for the tour.

#include <functional>
#include <optional>

#include "app/features/guided_tour/application/guided_tour_controller.h"
#include "app/features/whats_new/application/whats_new_controller.h"

namespace zedevid {

// The main navigation tour is running.
bool mainTourRuns(const GuidedTourState& state);

// The branch to switch to after the tour state changed from `previous` (none for the first state
// seen) to `next`: the new step's branch, when the tour is active, the step index moved, the step
// names a branch and that branch is not the one shown.
std::optional<int> tourBranchToFollow(const GuidedTourState* previous, const GuidedTourState& next,
                                      std::optional<int> shownBranch);

// After the shell's first frame: the release notes when they are due (waiting until their dialog
// closes), then the main tour prompt. Each step first checks that the shell is still `mounted`.
// `done` runs when the sequence ends, however it ends.
void runFirstFramePrompts(WhatsNewController& whatsNew, GuidedTourController& tours, std::function<bool()> mounted,
                          std::function<void()> done = {});

}  // namespace zedevid
