/*
 * Derives the followed-deals view and its figures from plain lists, keeping no state between
 * calls. A missing close level decides both whether a deal counts as ongoing and whether it has
 * pips.
 */
#include "app/features/community/domain/followed_deals.h"

#include "domain/core/text.h"

namespace zedevid {

FollowedDealsState FollowedDealsState::compute(const std::vector<DealHistory>& deals,
                                               const std::optional<std::string>& strategyId, bool showOngoing) {
  FollowedDealsState state;
  state.showOngoing = showOngoing;
  for (const auto& deal : deals) {
    if (strategyId && deal.strategyId() != strategyId) continue;
    // Counted before the kind is checked, so both counts stay the same whichever kind is shown.
    const bool ongoing = !deal.closeLevel().has_value();
    (ongoing ? state.ongoingCount : state.closedCount) += 1;
    if (ongoing == showOngoing) state.deals.push_back(deal);
  }
  return state;
}

// The order decides: names come before the price, so USDJPY at 150 gives 0.01, not 1.
double pipSizeOf(const std::string& marketName, double entryPrice) {
  const std::string upper = toUpperAscii(marketName);
  if (contains(upper, "JPY")) return 0.01;
  if (contains(upper, "GOLD") || contains(upper, "XAU")) return 0.1;
  for (const char* index : {"BTC", "ETH", "US500", "SPX", "NAS100", "GER30", "DE30", "CRYPTO", "INDEX"}) {
    if (contains(upper, index)) return 1.0;
  }
  if (entryPrice > 100) return 1.0;
  return 0.0001;
}

double calculatedPips(const DealHistory& deal) {
  if (!deal.closeLevel()) return 0.0;
  const double move =
      deal.direction() == DealDirection::BUY ? *deal.closeLevel() - deal.openLevel() : deal.openLevel() - *deal.closeLevel();
  // A BUY on EURUSD from 1.1000 to 1.1050 moves 0.0050, over 0.0001 about 50 pips.
  return move / pipSizeOf(deal.marketName(), deal.openLevel());
}

double averageWinRate(const std::vector<StrategyModel>& strategies) {
  // Avoids dividing by zero.
  if (strategies.empty()) return 0.0;
  double sum = 0.0;
  for (const auto& s : strategies) sum += s.winRate();
  return sum / static_cast<double>(strategies.size());
}

double totalProfitPips(const std::vector<StrategyModel>& strategies) {
  double sum = 0.0;
  for (const auto& s : strategies) sum += s.totalProfitPips();
  return sum;
}

}  // namespace zedevid
