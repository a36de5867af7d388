#include "domain/engine/trade_list.h"

namespace zedevid {

std::vector<Trade> copyTrades(TradeListView trades) {
  std::vector<Trade> out;
  out.reserve(trades.size());
  for (const auto& t : trades) out.push_back(*t);
  return out;
}

}  // namespace zedevid
