#pragma once

// Where the tour's card goes beside the lit target, in window coordinates. The card is as wide as
// the window less 32, kept between 280 and 380. A target near a wide window's left edge (the
// sidebar) gets the card at its right when it fits there; otherwise the card is centred across and goes below the
// target, or above it when the target sits low. Without a target the card is centred. Where an
// upper limit falls below its lower limit, the lower one wins.

#include <optional>

#include "app/features/guided_tour/application/guided_tour_controller.h"

namespace zedevid {

struct TourRect {
  double left = 0, top = 0, right = 0, bottom = 0;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool operator==(const TourRect&) const = default;
};

struct TourCardPlace {
  double left = 0, top = 0, width = 0;
  bool operator==(const TourCardPlace&) const = default;
};

double tourCardWidth(double windowWidth);
// `cardHeight` places a card that goes above its target.
TourCardPlace placeTourCard(double windowWidth, double windowHeight, const std::optional<TourRect>& target,
                            double cardHeight);
// The lit window: the target grown by the step's insets.
TourRect spotlightOf(const TourRect& target, const SpotlightInsets& insets);

}  // namespace zedevid
