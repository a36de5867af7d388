#pragma once

// The one record of a position that the trading engine opens, follows and closes: a virtual trade of
// the live path or a simulated trade of the historical replay. It carries the fill, the running
// figures that conditions, charts and reports read, the costs charged to it and the bookkeeping of
// partial closes.
//
// Money counts one unit per pip per unit of quantity: a quantity is a stake per pip, so a trade of
// quantity 2 that gains 10 pips makes 20. Every money figure of the trade (profit, spread cost,
// commission, financing) is in that unit.
//
// A trade has identity: two trades are the same only when they are the same object. Copies are for
// handing results to another thread.

#include <optional>
#include <string>
#include <vector>

#include "domain/core/date_time.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/deal_enums.h"
#include "domain/models/engine/trade_enums.h"
#include "domain/models/engine/trade_metrics.h"

namespace zedevid {

// How a requested partial close splits a position (built by order sizing).
struct PartialCloseResolution {
  double toClose = 0.0;
  double remaining = 0.0;
  bool fullClose = false;

  // "PartialCloseResolution(toClose: 0.5, remaining: 0.5, fullClose: false)".
  std::string toString() const;
  bool operator==(const PartialCloseResolution&) const = default;
};

// One fill of an exit: where, when and at what cost part or all of a trade was closed.
struct TradeFill {
  DateTime time;
  double price = 0.0;
  // Spread of the fill's bar, in price units.
  double spread = 0.0;
  double pipSize = 0.0;
  // Commission of this fill, in money.
  double commission = 0.0;
  // Slippage this fill really had, in pips (0 for a fill at its level).
  double slippagePips = 0.0;
};

// What one partial close booked.
struct PartialCloseRecord {
  DateTime time;
  double quantity = 0.0;
  double price = 0.0;
  // Profit of the closed part after its spread, before commission.
  double profit = 0.0;
  double commission = 0.0;
  double spreadCostCash = 0.0;
};

class Trade {
 public:
  Trade(std::string id, std::string dealReference, std::string epic, std::string expiry, double entryPrice,
        DealDirection direction, double quantity, DateTime openTime, std::string openReason, TradeType tradeType,
        double commissionPaid = 0.0, double slippagePips = 0.0, std::optional<double> stopLossPrice = std::nullopt,
        std::optional<double> takeProfitPrice = std::nullopt, std::optional<double> entrySpread = std::nullopt);

  std::string id;
  std::string dealReference;
  std::string epic;
  std::string expiry;
  double entryPrice;
  DealDirection direction;
  // Open quantity; partial closes reduce it.
  double quantity;
  DateTime openTime;
  std::string openReason;
  TradeType tradeType;
  // Price of the last metrics update; the exit price once closed.
  std::optional<double> closePrice;
  // Money result after the round-trip spread, before commission and financing. Once closed it
  // includes the profit booked by partial closes.
  std::optional<double> profit;
  std::optional<double> profitPips;
  std::optional<double> maxPips;
  std::optional<double> minPips;
  std::optional<double> maxRRR;
  std::optional<double> minRRR;
  std::optional<double> maxProfit;
  std::optional<double> minProfit;
  // The stop now: a trailing stop or a move to break-even shifts it while the trade runs.
  std::optional<double> stopLossPrice;
  // The stop the trade opened with, never moved. Kept in memory only: a trade read back from a
  // stored row takes the stored (last) stop here.
  std::optional<double> initialStopLossPrice;
  std::optional<double> takeProfitPrice;
  double highestPrice;
  double lowestPrice;
  bool partialTpTaken = false;
  double commissionPaid;
  double slippagePips;
  // Round-trip spread in pips at the last update: half the entry spread and half the spread of the
  // update's bar.
  double spreadCostPips = 0.0;
  // That spread cost for the quantity valued at the last update.
  double spreadCostCash = 0.0;
  // Overnight financing so far; a credit is negative.
  double swapCostCash = 0.0;
  double partialSpreadCostCash = 0.0;
  double partialSpreadCostPips = 0.0;
  TradeStatus status = TradeStatus::running;
  std::optional<DateTime> closeTime;
  std::optional<std::string> closeReason;
  double realizedPartialProfit = 0.0;
  std::vector<PartialCloseRecord> partialCloses;
  // Spread of the entry bar, in price units. The entry pays half of it and the exit half of the
  // exit bar's spread; without it the exit bar's spread stands for both halves.
  std::optional<double> entrySpread;

  // Values the trade at `price` for `quantity` (the open quantity, or the part being closed). With a
  // pip size of 0 only the price, its extremes and the risk/reward extremes change.
  void updateMetrics(double spread, double quantity, double price, double pipSize);

  // The move from the entry in multiples of the initial risk; absent without a stop or when the stop
  // equals the entry.
  std::optional<double> calculateRiskRewardRatio(double price) const;

  // Tightens the stop to `price`; it never loosens.
  void updateTrailingStopPrice(double price);

  // Profit before the modelled spread.
  double grossProfit() const;
  // Profit after commission and financing.
  double netProfit() const;

  bool isClosed() const { return status == TradeStatus::closed; }

  // Closes `resolution.toClose` of the position at the fill and books its profit, commission and
  // spread with the trade; the quantity becomes `resolution.remaining`. Books nothing (absent) for a
  // full close or an empty part: a full close goes through `close`. The caller moves its capital by
  // the record's profit − commission.
  std::optional<PartialCloseRecord> bookPartialClose(const PartialCloseResolution& resolution, const TradeFill& fill);

  // Closes the whole open quantity at the fill (a quantity of 0 or less is valued as 1) and returns
  // the profit of that last part, before commission; the caller moves its capital by it − the fill's
  // commission. `profit` then holds the whole trade's result, partial closes included.
  double close(const TradeFill& fill, std::string reason);

  // The live path reopens a trade it closed provisionally.
  void reopen();

  // The flat summary that travels with candle responses.
  TradeMetrics toMetrics() const;
};

// The record of an entry the engine refused: its direction, time and the first met reason.
TradeMetrics rejectedEntryMetrics(DealDirection direction, const DateTime& time, std::string openReason);

}  // namespace zedevid
