#pragma once

// One market-data source of the backtest workbench: free exchange feeds, a public finance service or
// one of the user's connected brokers.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/core/enum_traits.h"
#include "domain/models/broker/supported_broker.h"

namespace zedevid {

enum class DistributorCategory { freeUnlimited, publicGlobal, connectedBroker };

template <>
struct EnumTraits<DistributorCategory> {
  static constexpr std::string_view typeName = "DistributorCategory";
  static constexpr std::array<std::string_view, 3> names{"freeUnlimited", "publicGlobal", "connectedBroker"};
};

// "Free", "Public", "Connected".
std::string_view label(DistributorCategory category);

class MarketDataDistributor {
 public:
  struct Fields {
    std::string id;
    std::string name;
    DistributorCategory category = DistributorCategory::freeUnlimited;
    std::optional<SupportedBroker> broker;
    std::string description;
    std::vector<std::string> marketKinds;
    std::string sampleSymbol;
  };
  explicit MarketDataDistributor(Fields fields) : f_(std::move(fields)) {}
  const std::string& id() const { return f_.id; }
  const std::string& name() const { return f_.name; }
  DistributorCategory category() const { return f_.category; }
  const std::optional<SupportedBroker>& broker() const { return f_.broker; }
  const std::string& description() const { return f_.description; }
  const std::vector<std::string>& marketKinds() const { return f_.marketKinds; }
  const std::string& sampleSymbol() const { return f_.sampleSymbol; }

  // The entry of a linked broker: its name as id, its display name, its trading type in upper case
  // as the one market kind, its sample symbol.
  static MarketDataDistributor fromConnectedBroker(SupportedBroker broker);

  // Distributors are the same source when their ids are equal.
  bool operator==(const MarketDataDistributor& other) const { return f_.id == other.f_.id; }
  std::size_t hash() const { return std::hash<std::string>{}(f_.id); }

  // "MarketDataDistributor(igGroup, IG Group, DistributorCategory.connectedBroker)".
  std::string toString() const;

 private:
  Fields f_;
};

}  // namespace zedevid

template <>
struct std::hash<zedevid::MarketDataDistributor> {
  std::size_t operator()(const zedevid::MarketDataDistributor& d) const noexcept { return d.hash(); }
};
