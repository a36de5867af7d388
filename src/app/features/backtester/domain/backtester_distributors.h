#pragma once

// The history sources a backtest can draw from: the six fixed ones (the finance service and the
// public exchange feeds), then one entry per linked broker the fixed ones do not serve; a broker's
// demo and live accounts give one entry.

#include <vector>

#include "app/features/market_data/domain/broker_env_key.h"
#include "domain/models/account/market_data_distributor.h"

namespace zedevid {

// `linked` is null while the linked accounts load or when they could not be read.
std::vector<MarketDataDistributor> accessibleDistributors(const std::vector<BrokerEnvKey>* linked);

}  // namespace zedevid
