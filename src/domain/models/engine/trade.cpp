#include "domain/models/engine/trade.h"

#include <cmath>
#include <utility>

#include "domain/core/number_text.h"

namespace zedevid {
namespace {

void tradeWiden(std::optional<double>& low, std::optional<double>& high, double value) {
  if (!high || *high < value) high = value;
  if (!low || *low > value) low = value;
}

}  // namespace

std::string PartialCloseResolution::toString() const {
  std::string out("PartialCloseResolution(toClose: ");
  out += formatDouble(toClose);
  out += ", remaining: ";
  out += formatDouble(remaining);
  out += ", fullClose: ";
  out += fullClose ? "true" : "false";
  out += ')';
  return out;
}

Trade::Trade(std::string id, std::string dealReference, std::string epic, std::string expiry, double entryPrice,
             DealDirection direction, double quantity, DateTime openTime, std::string openReason, TradeType tradeType,
             double commissionPaid, double slippagePips, std::optional<double> stopLossPrice,
             std::optional<double> takeProfitPrice, std::optional<double> entrySpread)
    : id(std::move(id)),
      dealReference(std::move(dealReference)),
      epic(std::move(epic)),
      expiry(std::move(expiry)),
      entryPrice(entryPrice),
      direction(direction),
      quantity(quantity),
      openTime(openTime),
      openReason(std::move(openReason)),
      tradeType(tradeType),
      stopLossPrice(stopLossPrice),
      initialStopLossPrice(stopLossPrice),
      takeProfitPrice(takeProfitPrice),
      highestPrice(entryPrice),
      lowestPrice(entryPrice),
      commissionPaid(commissionPaid),
      slippagePips(slippagePips),
      entrySpread(entrySpread) {}

void Trade::updateMetrics(double spread, double valuedQuantity, double price, double pipSize) {
  closePrice = price;
  if (price > highestPrice) highestPrice = price;
  if (price < lowestPrice) lowestPrice = price;

  if (pipSize != 0.0) {
    const double move = direction == DealDirection::BUY ? price - entryPrice : entryPrice - price;
    // Half the spread is paid on the way in and half on the way out.
    const double roundTrip = (entrySpread.value_or(spread) + spread) / 2.0;
    profitPips = move / pipSize;
    spreadCostPips = roundTrip / pipSize;
    spreadCostCash = roundTrip / pipSize * valuedQuantity;
    profit = (move - roundTrip) / pipSize * valuedQuantity;
  }

  if (profitPips) tradeWiden(minPips, maxPips, *profitPips);
  if (profit) tradeWiden(minProfit, maxProfit, *profit);
  if (const auto rrr = calculateRiskRewardRatio(price)) tradeWiden(minRRR, maxRRR, *rrr);
}

std::optional<double> Trade::calculateRiskRewardRatio(double price) const {
  if (!stopLossPrice) return std::nullopt;
  const double risk = std::abs(entryPrice - *stopLossPrice);
  if (risk == 0.0) return std::nullopt;
  return direction == DealDirection::BUY ? (price - entryPrice) / risk : (entryPrice - price) / risk;
}

void Trade::updateTrailingStopPrice(double price) {
  if (direction == DealDirection::BUY) {
    if (!stopLossPrice || price > *stopLossPrice) stopLossPrice = price;
  } else if (direction == DealDirection::SELL) {
    if (!stopLossPrice || price < *stopLossPrice) stopLossPrice = price;
  }
}

double Trade::grossProfit() const { return profit.value_or(0.0) + spreadCostCash + partialSpreadCostCash; }

double Trade::netProfit() const { return profit.value_or(0.0) - commissionPaid - swapCostCash; }

std::optional<PartialCloseRecord> Trade::bookPartialClose(const PartialCloseResolution& resolution,
                                                          const TradeFill& fill) {
  if (resolution.fullClose || !(resolution.toClose > 0.0)) return std::nullopt;
  updateMetrics(fill.spread, resolution.toClose, fill.price, fill.pipSize);
  PartialCloseRecord record;
  record.time = fill.time;
  record.quantity = resolution.toClose;
  record.price = fill.price;
  record.profit = profit.value_or(0.0);
  record.commission = fill.commission;
  record.spreadCostCash = spreadCostCash;

  commissionPaid += fill.commission;
  slippagePips += fill.slippagePips;
  realizedPartialProfit += record.profit;
  partialSpreadCostCash += spreadCostCash;
  partialSpreadCostPips += spreadCostPips;
  partialCloses.push_back(record);
  quantity = resolution.remaining;
  return record;
}

double Trade::close(const TradeFill& fill, std::string reason) {
  closeTime = fill.time;
  closeReason = std::move(reason);
  status = TradeStatus::closed;
  slippagePips += fill.slippagePips;
  updateMetrics(fill.spread, quantity > 0.0 ? quantity : 1.0, fill.price, fill.pipSize);
  const double last = profit.value_or(0.0);
  commissionPaid += fill.commission;
  profit = last + realizedPartialProfit;
  return last;
}

void Trade::reopen() {
  status = TradeStatus::running;
  closeTime.reset();
  closeReason.reset();
}

TradeMetrics Trade::toMetrics() const {
  TradeMetrics::Fields f;
  f.tradeId = id;
  f.entryPrice = entryPrice;
  f.direction = direction;
  f.profit = profit;
  f.profitPips = profitPips;
  f.maxPips = maxPips;
  f.minPips = minPips;
  f.maxRRR = maxRRR;
  f.minRRR = minRRR;
  f.maxEuros = maxProfit;
  f.minEuros = minProfit;
  f.entryTime = openTime;
  f.closeTime = closeTime;
  f.isClosed = isClosed();
  f.openReason = openReason;
  f.closeReason = closeReason;
  return TradeMetrics(std::move(f));
}

TradeMetrics rejectedEntryMetrics(DealDirection direction, const DateTime& time, std::string openReason) {
  TradeMetrics::Fields f;
  f.direction = direction;
  f.entryTime = time;
  f.openReason = std::move(openReason);
  f.isRejected = true;
  return TradeMetrics(std::move(f));
}

}  // namespace zedevid
