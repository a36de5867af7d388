/*
 * Assembles the list in two passes: the fixed entries in a constant order, then the linked brokers
 * in the order they first appear.
 */
#include "app/features/backtester/domain/backtester_distributors.h"

#include <algorithm>

namespace zedevid {

std::vector<MarketDataDistributor> accessibleDistributors(const std::vector<BrokerEnvKey>* linked) {
  const auto fixed = [](const char* id, const char* name, DistributorCategory category,
                        std::optional<SupportedBroker> broker) {
    MarketDataDistributor::Fields f;
    f.id = id;
    f.name = name;
    f.category = category;
    f.broker = broker;
    return MarketDataDistributor(std::move(f));
  };
  std::vector<MarketDataDistributor> out{
      fixed("yahoo_finance", "Yahoo Finance", DistributorCategory::publicGlobal, std::nullopt),
      fixed("binance", "Binance", DistributorCategory::freeUnlimited, SupportedBroker::binance),
      fixed("bybit", "Bybit", DistributorCategory::freeUnlimited, SupportedBroker::bybit),
      fixed("kraken", "Kraken", DistributorCategory::freeUnlimited, SupportedBroker::kraken),
      fixed("okx", "OKX", DistributorCategory::freeUnlimited, SupportedBroker::okx),
      fixed("coinbase_pro", "Coinbase Pro", DistributorCategory::freeUnlimited, SupportedBroker::coinbasePro),
  };
  // Null gives the same list as an empty vector, so a caller cannot tell the two apart from the
  // result.
  if (linked == nullptr) return out;
  for (const BrokerEnvKey& key : *linked) {
    switch (key.broker) {
      case SupportedBroker::binance:
      case SupportedBroker::bybit:
      case SupportedBroker::kraken:
      case SupportedBroker::okx:
      case SupportedBroker::coinbasePro:
        // Inside the switch, `continue` acts on the enclosing loop and skips the append, while
        // `break` below leaves just the switch.
        continue;
      default:
        break;
    }
    // The comparison uses the broker alone and ignores the rest of the key, which is what folds
    // several accounts of one broker into one entry.
    const bool listed = std::any_of(out.begin(), out.end(), [&](const MarketDataDistributor& d) {
      return d.category() == DistributorCategory::connectedBroker && d.broker() == key.broker;
    });
    if (!listed) out.push_back(MarketDataDistributor::fromConnectedBroker(key.broker));
  }
  return out;
}

}  // namespace zedevid
