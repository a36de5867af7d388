#include "app/features/guided_tour/application/tour_card_placement.h"

#include <algorithm>

namespace zedevid {

namespace {
// The lower limit wins over an upper one below it.
double limit(double value, double low, double high) { return std::max(low, std::min(value, high)); }
}  // namespace

double tourCardWidth(double windowWidth) { return limit(windowWidth - 32, 280, 380); }

TourCardPlace placeTourCard(double w, double h, const std::optional<TourRect>& target, double cardHeight) {
  TourCardPlace place;
  place.width = tourCardWidth(w);
  if (!target) {
    place.left = (w - place.width) / 2;
    place.top = (h - 220) / 2;
    return place;
  }
  const TourRect& r = *target;
  // A sidebar row: only while the card fits beside it (a wide target near the left edge would be
  // covered by a card pushed back against the window's right edge).
  if (r.left < 280 && w > 700 && r.right + 20 + place.width <= w - 16) {
    place.left = limit(r.right + 20, 16, w - place.width - 16);
    place.top = limit((r.top + r.bottom) / 2 - 110, 24, h - 260);
    return place;
  }
  place.left = limit((w - place.width) / 2, 16, w - place.width - 16);
  // Above: the card's bottom edge this far from the window's bottom.
  const auto above = [&] { return h - limit(h - r.top + 16, 16, h - 260) - cardHeight; };
  if (r.bottom > h - 120) {
    place.top = above();
  } else if (r.top >= 140) {
    place.top = r.bottom + 250 < h ? r.bottom + 16 : above();
  } else {
    place.top = limit(r.bottom + 16, 16, h - 260);
  }
  return place;
}

TourRect spotlightOf(const TourRect& target, const SpotlightInsets& insets) {
  return {target.left - insets.left, target.top - insets.top, target.right + insets.right, target.bottom + insets.bottom};
}

}  // namespace zedevid
