#pragma once

// What the chart and the workspace share of manual trading: the deal ticket while it is open (the
// chart draws its order and writes a dragged or removed stop or limit back into it) and the
// chart's SELL and BUY presses, which the workspace turns into its guarded opening of the ticket.
// One entry per window; loop thread only.

#include <functional>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/features/chart/domain/deal_ticket.h"
#include "domain/core/broadcast.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/ig/market_detail.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

struct ChartDealTicket {
  std::string epic;
  SupportedBroker broker = SupportedBroker::binance;
  std::optional<MarketDetail> detail;
  DealTicketLimits limits;
  DealTicketState state;
};

class ChartTradingNotifier : public Notifier<std::optional<ChartDealTicket>> {
 public:
  std::optional<ChartDealTicket> build(Ref&) override { return std::nullopt; }
  // The ticket on screen and how a change made on the chart reaches it.
  void showTicket(ChartDealTicket ticket, std::function<void(const DealTicketState&)> write);
  void clearTicket();
  // A drag or close mark on the chart: the ticket takes the new values, then publishes them.
  void writeTicket(const DealTicketState& state);

  Broadcast<TradeDirection>& onTradeRequested() { return tradeRequests_; }
  void requestTrade(TradeDirection direction) { tradeRequests_.emit(direction); }

 private:
  std::function<void(const DealTicketState&)> write_;
  Broadcast<TradeDirection> tradeRequests_;
};

extern const NotifierProvider<ChartTradingNotifier> chartTradingProvider;

}  // namespace zedevid
