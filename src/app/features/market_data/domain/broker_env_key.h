#pragma once

// A broker account as broker and environment (demo or live): the key of the streaming
// repositories, of the latest chart profile and of the broker-connection entries.

#include <cstddef>
#include <functional>
#include <string>

#include "domain/models/broker/supported_broker.h"

namespace zedevid {

struct BrokerEnvKey {
  SupportedBroker broker = SupportedBroker::binance;
  bool isDemo = true;

  bool operator==(const BrokerEnvKey&) const = default;
  // The broker's value hash XOR 1231 (demo) or 1237 (live).
  std::size_t hash() const;
  // "BrokerEnvKey(broker: binance, isDemo: true)"
  std::string toString() const;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::BrokerEnvKey> {
  std::size_t operator()(const zedevid::BrokerEnvKey& key) const { return key.hash(); }
};
