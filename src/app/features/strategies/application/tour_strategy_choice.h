#pragma once

// Which strategy the creation tour opens: the first of the user's strategies. With no list yet, or
// an empty one, the next list of the user's strategy stream is awaited for at most 800 ms on the
// loop's clock; a failure or the time-out count as no strategies, and the tour then creates its
// default strategy.

#include <functional>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "domain/core/event_loop.h"

namespace zedevid {

inline constexpr Duration kTourStrategyListWait = milliseconds(800);

// `chosen` runs once: with the first strategy's id, or none when the tour should create one. It
// runs at once when the list is already there.
void chooseTourStrategy(ProviderContainer& container, std::function<void(std::optional<std::string> id)> chosen);

}  // namespace zedevid
