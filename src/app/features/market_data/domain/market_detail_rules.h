#pragma once

// The market detail of a symbol built from naming rules alone, without asking anyone: quote currency
// and pip size from the symbol, the instrument type from the broker's market or the symbol's shape,
// fixed dealing rules and a zero-price tradeable snapshot. The workspace and the window relay read
// it where a broker would give its own.

#include <optional>
#include <string>

#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/market_detail.h"

namespace zedevid {

// `broker`: the active workspace's broker, else the one the symbol's shape implies, else none.
MarketDetail marketDetailFromRules(const std::string& epic, std::optional<SupportedBroker> broker);

}  // namespace zedevid
