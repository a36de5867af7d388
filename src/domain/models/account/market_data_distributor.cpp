#include "domain/models/account/market_data_distributor.h"

#include "domain/core/text.h"

namespace zedevid {

std::string_view label(DistributorCategory category) {
  switch (category) {
    case DistributorCategory::freeUnlimited: return "Free";
    case DistributorCategory::publicGlobal: return "Public";
    case DistributorCategory::connectedBroker: break;
  }
  return "Connected";
}

MarketDataDistributor MarketDataDistributor::fromConnectedBroker(SupportedBroker broker) {
  Fields f;
  f.id = std::string(enumName(broker));
  f.name = std::string(displayName(broker));
  f.category = DistributorCategory::connectedBroker;
  f.broker = broker;
  f.description = "Compte courtier connecté actif";
  f.marketKinds = {toUpperAscii(enumName(tradingType(broker)))};
  f.sampleSymbol = std::string(defaultSampleEpic(broker));
  return MarketDataDistributor(std::move(f));
}

std::string MarketDataDistributor::toString() const {
  return "MarketDataDistributor(" + f_.id + ", " + f_.name + ", " + enumText(f_.category) + ")";
}

}  // namespace zedevid
