#include "domain/report/session_execution_breakdown.h"

namespace zedevid {

double SessionExecutionBreakdown::avgCostPerTrade() const {
  if (tradeCount_ < 1) return 0.0;
  return (spreadCostCash_ + commission_ + swapCost_) / static_cast<double>(tradeCount_);
}

SessionExecutionBreakdown SessionExecutionBreakdown::addTrade(const Trade& trade) const {
  SessionExecutionBreakdown next = *this;
  next.tradeCount_ += 1;
  next.spreadCostCash_ += trade.spreadCostCash + trade.partialSpreadCostCash;
  next.commission_ += trade.commissionPaid;
  next.swapCost_ += trade.swapCostCash;
  next.netPnl_ += trade.netProfit();
  return next;
}

}  // namespace zedevid
