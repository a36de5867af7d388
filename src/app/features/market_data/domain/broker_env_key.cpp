/*
 * Hashes a broker account for unordered containers and spells it out as text.
 */
#include "app/features/market_data/domain/broker_env_key.h"

#include "domain/core/enum_traits.h"

namespace zedevid {

// Equal keys have the same broker and flag, so they hash alike.
std::size_t BrokerEnvKey::hash() const {
  return std::hash<int>()(static_cast<int>(broker)) ^ static_cast<std::size_t>(isDemo ? 1231 : 1237);
}

std::string BrokerEnvKey::toString() const {
  return "BrokerEnvKey(broker: " + std::string(enumName(broker)) + ", isDemo: " + (isDemo ? "true" : "false") + ")";
}

}  // namespace zedevid
