/*
 * Publishes the open deal ticket as state and keeps a write callback beside it; `writeTicket` goes
 * through that callback without touching the state, and does nothing once the ticket is cleared.
 */
#include "app/features/chart/application/chart_trading.h"

namespace zedevid {

void ChartTradingNotifier::showTicket(ChartDealTicket ticket, std::function<void(const DealTicketState&)> write) {
  write_ = std::move(write);
  setState(std::move(ticket));
}

void ChartTradingNotifier::clearTicket() {
  write_ = nullptr;
  setState(std::nullopt);
}

void ChartTradingNotifier::writeTicket(const DealTicketState& state) {
  if (write_) write_(state);
}

const NotifierProvider<ChartTradingNotifier> chartTradingProvider("chartTradingProvider", Lifetime::keepAlive);

}  // namespace zedevid
