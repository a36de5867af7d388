/*
 * Gathers the controller's settings, feed and trades into context values and passes them to the
 * functions that price stops, targets and tickets, or to the trade-state queries. Both contexts
 * are built anew for each question, so changed lists or settings reach the next one. During a
 * replay the state context shows the replay's trades in place of the account's. The last method
 * combines the signal searches with an indicator band to measure reward against risk.
 */
#include "domain/engine/trade_controller.h"

// The controller's stops, targets and deal tickets, and the questions about its trades.

#include <algorithm>
#include <cmath>

namespace zedevid {

// ---- Stops, targets, deal tickets ----

double TradeController::pipSize() const {
  // Resolved once and then kept, so a change of override, epic or broker takes effect only after
  // the cache is emptied.
  if (!pipSizeCache_) pipSizeCache_ = resolvePipSize(pipSizeOverride_, epic_, broker_);
  return *pipSizeCache_;
}

DealTicketContext TradeController::ticketContext() const {
  DealTicketContext c;
  c.properties = properties();
  c.contractSize = contractSize_;
  c.pipSize = pipSize();
  c.feed = feed_;
  c.indicators = handler_;
  return c;
}

DealTicketSettings TradeController::getDealTicketForReason(const Reason* reason) const {
  // The namespace is spelled out because the member of the same name would otherwise hide the free
  // function. A null reason passes no ticket id.
  return zedevid::getDealTicketForReason(ticketContext(),
                                         reason != nullptr ? reason->dealTicketId() : std::optional<std::string>());
}

std::optional<double> TradeController::getStopLoss(DealDirection direction, std::int64_t index, const Reason* reason,
                                                   const DealTicketSettings* dealTicket) {
  const DealTicketContext c = ticketContext();
  // A ticket given by the caller takes precedence, and the reason is then not consulted.
  if (dealTicket != nullptr) return zedevid::getStopLoss(c, direction, index, *dealTicket);
  return zedevid::getStopLoss(c, direction, index, getDealTicketForReason(reason));
}

std::optional<double> TradeController::getTakeProfit(DealDirection direction, std::int64_t index, const Reason* reason) {
  return zedevid::getTakeProfit(ticketContext(), direction, index, getDealTicketForReason(reason));
}

ProtectivePricing TradeController::priceStopLoss(DealDirection direction, std::int64_t index,
                                                const DealTicketSettings& ticket) const {
  return zedevid::priceStopLoss(ticketContext(), direction, index, ticket);
}

ProtectivePricing TradeController::priceTakeProfit(DealDirection direction, std::int64_t index,
                                                  const DealTicketSettings& ticket) const {
  return zedevid::priceTakeProfit(ticketContext(), direction, index, ticket);
}

ProtectivePair TradeController::priceProtection(DealDirection direction, std::int64_t index,
                                               const DealTicketSettings& ticket) const {
  return zedevid::priceProtection(ticketContext(), direction, index, ticket);
}

// ---- Trade-state queries ----

TradeStateContext TradeController::stateContext() const {
  TradeStateContext c;
  c.feed = feed_;
  c.pipSize = pipSize();
  c.presentIndex = presentIndex();
  // Nested replays count too: any depth above zero hides the account's trades.
  if (replayDepth_ > 0) {
    // The replay's own trades stand in for the account's.
    if (replayOpen_ != nullptr) {
      // ReplayScope::setTrades sets both pointers together, so testing the open one covers the
      // closed one. Until it is called, the controller's own simulated lists are used.
      c.active = *replayOpen_;
      c.closed = *replayClosed_;
    } else {
      c.active = projectionTrades_;
      c.closed = historicalClosedTrades_;
    }
  } else {
    // Outside a replay, real and simulated trades stay in separate fields, so queries can tell
    // them apart.
    c.active = activeTrades_;
    c.projection = projectionTrades_;
    c.closed = closedTrades_;
    c.simulatedClosed = historicalClosedTrades_;
  }
  return c;
}

TradeStateQueries TradeController::tradeState() { return TradeStateQueries(stateContext(), &directionMemo_); }

const Trade& TradeController::positionAt(std::size_t i) const {
  const TradeStateContext c = stateContext();
  // Positions run through the active trades and on into the projected ones: with 2 active, index 3
  // is projection[1]. The index must be below the sum of both sizes. The reference stays usable
  // after the local context is gone because the context only views the lists.
  return i < c.active.size() ? c.active[i] : c.projection[i - c.active.size()];
}

bool TradeController::isOppositeDealFor(const Trade& trade, std::int64_t index) {
  switch (trade.direction) {
    // A sell signal opposes a long trade and a buy signal a short one.
    case DealDirection::BUY: return firstSellCondition(index) != nullptr;
    case DealDirection::SELL: return firstBuyCondition(index) != nullptr;
    case DealDirection::NO_DEAL: return false;
  }
  return false;
}

std::optional<double> TradeController::hypotheticalRiskRewardRatioFromLastDisableCondition() {
  const std::int64_t present = presentIndex();
  const auto length = static_cast<std::int64_t>(feed_->length());
  // Guards the candle read at present further down.
  if (present >= length) return std::nullopt;
  // A replay works out the direction from its own trades, since dealDirection_ serves the live
  // path.
  const DealDirection open = replayDepth_ > 0 ? constTradeState().openDirection() : dealDirection_;
  if (open != DealDirection::NO_DEAL) return std::nullopt;
  const auto b = getLastBuyConditionIndex(present);
  const auto s = getLastSellConditionIndex(present);
  // Both signals must exist, although only the newer one is priced.
  if (!b || !s) return std::nullopt;
  // The newer signal (the smaller index) decides; a tie counts as a sell.
  const bool isBuy = *b < *s;
  // With a buy at 3 and a sell at 7, the buy is newer and m is 3.
  const std::int64_t m = isBuy ? *b : *s;
  const Indicator* bands = handler_->getIndicatorByName(IndicatorName::atrBands);
  if (bands == nullptr) return std::nullopt;
  const auto stop = bands->getValue(m, isBuy ? "ATR Lower Band" : "ATR Upper Band");
  if (!stop) return std::nullopt;
  const double entry = (*feed_)[m].close();
  const double price = (*feed_)[present].close();
  const double risk = std::abs(entry - *stop);
  // Written as a negation so that NaN is turned away together with zero, before the division.
  if (!(risk > 0)) return std::nullopt;
  // A buy entered at 100 with its stop at 95 and a price of 110 gives 10 / 5 = 2. The ratio is
  // negative when the price has moved against the signal.
  return (isBuy ? price - entry : entry - price) / risk;
}

}  // namespace zedevid
