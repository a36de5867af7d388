#include "domain/engine/trade_list.h"

namespace zedevid {

TradeOwner storedTrade(const std::shared_ptr<std::vector<Trade>>& store, std::size_t i) {
  return TradeOwner(&(*store)[i], TradeRelease{store});
}

TradeOwner storedTrade(const std::shared_ptr<const std::vector<Trade>>& store, std::size_t i) {
  // A stored trade is only read: `ownTrade` copies it before anything changes it.
  return TradeOwner(const_cast<Trade*>(&(*store)[i]), TradeRelease{store});  // NOLINT(cppcoreguidelines-pro-type-const-cast)
}

void ownTrade(TradeOwner& trade) {
  if (trade && isStoredTrade(trade)) trade = TradeOwner(new Trade(*trade));
}

std::vector<Trade> copyTrades(TradeListView trades) {
  std::vector<Trade> out;
  out.reserve(trades.size());
  for (const auto& t : trades) out.push_back(*t);
  return out;
}

}  // namespace zedevid
