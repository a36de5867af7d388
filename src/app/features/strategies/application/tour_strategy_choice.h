#pragma once

// Which strategy the creation tour opens: the first of the user's strategies. With no list at
// hand, or an empty one, the tour waits for the user's strategy stream to answer, however long
// that takes: only a list that is really empty makes the tour create its default strategy (a slow
// stream never gets the user a second one). A stream that fails opens nothing.

#include <functional>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"

namespace zedevid {

struct TourStrategyChoice {
  enum class Kind { existing, createDefault, unavailable };
  Kind kind = Kind::unavailable;
  // The first strategy's id for `existing`.
  std::string id;
  bool operator==(const TourStrategyChoice&) const = default;
};

// `chosen` runs once; at once when the list at hand or the stream already answered.
void chooseTourStrategy(ProviderContainer& container, std::function<void(TourStrategyChoice)> chosen);

}  // namespace zedevid
