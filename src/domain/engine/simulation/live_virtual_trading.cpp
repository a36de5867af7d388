/*
 * Keeps a strategy's trades current on the newest candle between full replays. A tick first takes
 * back what earlier ticks did, by dropping the entries they opened and reopening the trades they
 * closed, then decides exits and entries afresh from the candle as it now stands. The markers in
 * trade ids and close reasons are what tell tick work from replay work, so both must survive in
 * the lists between calls. Trailing, partial profits, sizing and settings come from the simulator
 * that also runs the replays.
 */
#include "domain/engine/simulation/live_virtual_trading.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zedevid {
namespace {

// Must stay a part of the ids built for new entries below; an entry without it would outlive its
// tick and count against the pyramiding limit.
constexpr std::string_view kLiveEntry = "_live_entry_";
// Every close reason set on a tick starts with this, or the next tick could not reopen the trade.
constexpr std::string_view kLivePrefix = "LIVE_";

bool isLiveEntry(const TradeOwner& t) { return t->id.find(kLiveEntry) != std::string::npos; }

bool isLiveClose(const Trade& t) { return t.closeReason && t.closeReason->starts_with(kLivePrefix); }

}  // namespace

// Changes of many candles always need a replay, a single appended one only outside simulation
// mode. A replaced newest candle needs none.
bool LiveVirtualTrading::replayNeeded(FeedChangeType change, bool simulationMode) {
  switch (change) {
    case FeedChangeType::prependedMany:
    case FeedChangeType::appendedMany:
      return true;
    case FeedChangeType::appendedOne:
      return !simulationMode;
    case FeedChangeType::onlyLastReplaced:
    case FeedChangeType::none:
      return false;
  }
  return false;
}

void LiveVirtualTrading::trailAndTakePartial(Trade& trade, const Candle& newest, double spread, const BarRef& bar,
                                             SimulationDecisions& decisions) const {
  sim_.updateTrailingStop(trade, bar, decisions);
  // No broker profile on the live path: only the strategy's own commission applies.
  sim_.updatePartialTakeProfit(trade, newest, newest.closeTime(), spread, BrokerCostProfile{});
}

// Revalues the trades in both lists at the newest close, then trails and takes partial profits. It
// neither opens nor closes a trade, so the lists keep their members.
void LiveVirtualTrading::updateCurrentTradeMetrics(TradeList& activeTrades, TradeList& projectionTrades, const Candle& newest,
                                                   double contractSize, SimulationDecisions& decisions) const {
  const double pip = sim_.settings().pipSize;
  const double spread = newest.ask() && newest.bid() ? *newest.ask() - *newest.bid() : 0.0;
  const BarRef bar{0, 0};
  for (auto* list : {&activeTrades, &projectionTrades}) {
    for (auto& owned : *list) {
      Trade& t = *owned;
      t.updateMetrics(spread, t.quantity > 0.0 ? t.quantity : contractSize, newest.close(), pip);
      trailAndTakePartial(t, newest, spread, bar, decisions);
    }
  }
}

bool LiveVirtualTrading::updateVirtualStateOnLiveTick(TradeList& projection, TradeList& closed,
                                                      const Candle& newest, std::size_t count,
                                                      SimulationDecisions& decisions) const {
  // Also guards `count - 1` below, which would wrap around to a huge index.
  if (count == 0) return false;
  const auto liveEntries = std::remove_if(projection.begin(), projection.end(), isLiveEntry);
  // Compared before the erase, which invalidates the iterator.
  bool changed = liveEntries != projection.end();
  projection.erase(liveEntries, projection.end());

  for (auto it = closed.begin(); it != closed.end();) {
    if (!isLiveClose(**it)) {
      ++it;
      continue;
    }
    // A trade of a replay's store belongs to its report: the reopened one is a copy.
    ownTrade(*it);
    (*it)->reopen();
    // The slot left behind has given up its trade, so it is erased at once and the loop goes on
    // from the iterator that returns.
    projection.push_back(std::move(*it));
    it = closed.erase(it);
    changed = true;
  }

  const BarRef bar{count - 1, 0};
  const DateTime time = newest.closeTime();
  const double price = newest.close();
  const double pip = sim_.settings().pipSize;
  const bool quoted = newest.ask() && newest.bid();

  // Backwards, so that erasing a closed trade shifts only trades already visited.
  for (std::size_t j = projection.size(); j-- > 0;) {
    Trade& t = *projection[j];
    const bool buy = t.direction == DealDirection::BUY;
    const bool sell = t.direction == DealDirection::SELL;
    // A trade opened after this candle opened was filled at its close by the replay's step of the
    // newest bar: nothing of the candle comes after its fill, and the replay never tests a trade
    // in the step that opened it.
    const bool tested = !t.openTime.isAfter(newest.openTime());
    const bool levels = tested && (buy || sell) && t.tradeType != TradeType::live;
    std::optional<double> exit;
    std::string reason;
    // The stop is tested first and wins when the candle holds both levels: a long with stop 95 and
    // target 105 on a candle from 94 to 106 exits at 95.
    if (levels && t.stopLossPrice && (buy ? newest.low() <= *t.stopLossPrice : newest.high() >= *t.stopLossPrice)) {
      exit = *t.stopLossPrice;
      reason = "LIVE_StopLossReached";
    } else if (levels && t.takeProfitPrice &&
               (buy ? newest.high() >= *t.takeProfitPrice : newest.low() <= *t.takeProfitPrice)) {
      exit = *t.takeProfitPrice;
      reason = "LIVE_TakeProfitReached";
    } else if (auto signal = tested ? decisions.closeSignal(bar, t) : std::nullopt) {
      exit = price;
      reason = std::string(kLivePrefix) + signal->reason;
    }

    // Without both quotes, the candle's open-to-close distance stands in for the spread.
    const double spread = quoted ? *newest.ask() - *newest.bid() : std::abs(newest.open() - newest.close());
    const double quantity = t.quantity > 0.0 ? t.quantity : 1.0;
    if (exit) {
      t.closeTime = time;
      t.closeReason = std::move(reason);
      t.updateMetrics(spread, quantity, *exit, pip);
      t.status = TradeStatus::closed;
      closed.push_back(std::move(projection[j]));
      projection.erase(projection.begin() + static_cast<std::ptrdiff_t>(j));
      changed = true;
      continue;
    }
    t.updateMetrics(spread, quantity, price, pip);
    trailAndTakePartial(t, newest, spread, bar, decisions);
  }

  const StrategyProperties* props = sim_.quantizer().properties();
  // Pyramiding of 1 or less, negative values included, allows one trade per side; the test comes
  // before the cast, which would turn -1 into a huge limit.
  const std::size_t limit =
      props != nullptr && props->pyramiding() > 1 ? static_cast<std::size_t>(props->pyramiding()) : 1;
  const bool hedging = props != nullptr && props->hedgingEnabled();
  // Sizing starts from the initial capital on each tick, not from a balance that follows the
  // closed trades.
  const double capital = props != nullptr ? props->initialCapital() : 10000.0;
  std::size_t longs = 0;
  std::size_t shorts = 0;
  // Sides the replay's step of this candle already entered: one bar's signal opens one trade.
  bool longHere = false;
  bool shortHere = false;
  for (const auto& t : projection) {
    const bool here = t->openTime.isAfter(newest.openTime());
    if (t->direction == DealDirection::BUY) {
      ++longs;
      longHere = longHere || here;
    }
    if (t->direction == DealDirection::SELL) {
      ++shorts;
      shortHere = shortHere || here;
    }
  }

  for (const DealDirection direction : {DealDirection::BUY, DealDirection::SELL}) {
    const bool buy = direction == DealDirection::BUY;
    const std::size_t same = buy ? longs : shorts;
    const std::size_t other = buy ? shorts : longs;
    // Counted after this change's long entry, so that without hedging one candle never opens both.
    if (same >= limit || (!hedging && other > 0) || (buy ? longHere : shortHere)) continue;
    auto signal = decisions.entrySignal(direction, bar);
    if (!signal) continue;
    OrderSizingInputs sizing;
    sizing.contractSize = signal->contractSize;
    sizing.stopPrice = signal->stop.resolve(direction, price, true);
    sizing.atr = signal->atr;
    const double quantity = sim_.quantizer().calculateOrderQuantity(direction, sizing, capital, price);
    // An exhausted account opens nothing.
    if (!(quantity > 0.0)) continue;
    const std::optional<double> stop = signal->stop.resolve(direction, price, true);
    const std::optional<double> target = signal->target.resolve(direction, price, false);
    // A level at or beyond the wrong side of the entry price refuses the entry: at 100, a long
    // with its stop at 100 or its target at 99 is not opened.
    if ((stop && (buy ? *stop >= price : *stop <= price)) || (target && (buy ? *target <= price : *target >= price))) {
      continue;
    }
    // Numbered by the trades already open on that side: with one long open, the new id ends in
    // `_0_1`.
    std::string id(buy ? "_live_entry_long_0_" : "_live_entry_short_0_");
    id += std::to_string(same);
    projection.push_back(std::make_unique<Trade>(id, id, sim_.settings().epic, sim_.settings().expiry, price,
                                                 direction, quantity, time, std::move(signal->reason), TradeType::live,
                                                 0.0, 0.0, stop, target));
    (buy ? longs : shorts) += 1;
    changed = true;
  }
  // True when a trade was added, removed or moved between the lists, even if the tick ends with
  // the same trades as before; new metrics or a trailed stop alone do not count.
  return changed;
}

}  // namespace zedevid
