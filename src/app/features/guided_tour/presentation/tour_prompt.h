#pragma once

// Asks whether to take a guided tour: the main navigation tour from the sidebar and after the
// release notes at start-up, the strategy creation tour on the strategy hub.

#include <functional>

#include "app/core/widgets/screen.h"
#include "app/features/guided_tour/application/guided_tour_controller.h"

class QWidget;

namespace zedevid {

// Non-blocking; `answered` gets true for "Take the tour" and false for "Not now" or a dismissal.
void askToStartTour(QWidget* host, const ScreenContext& context, GuidedTourType type,
                    std::function<void(bool accepted)> answered);

}  // namespace zedevid
