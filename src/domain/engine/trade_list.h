#pragma once

// The engine's lists of trades. Trades have identity, so lists hold them by owner and move them
// between lists (open to closed and back on the live path) without copying.

#include <memory>
#include <span>
#include <vector>

#include "domain/engine/trade.h"

namespace zedevid {

using TradeList = std::vector<std::unique_ptr<Trade>>;
using TradeListView = std::span<const std::unique_ptr<Trade>>;

// Copies for another thread or a report.
std::vector<Trade> copyTrades(TradeListView trades);

}  // namespace zedevid
