#include "domain/engine/simulation/historical_trade_simulator.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

#include "domain/core/memory_hint.h"
#include "domain/engine/costs/broker_execution_cost_model.h"

namespace zedevid {
namespace {

std::int64_t historicalTradeSimulatorFloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}

std::size_t sideOf(DealDirection d) { return d == DealDirection::BUY ? 0 : 1; }

std::string entryId(DealDirection direction, const DateTime& time, std::size_t sameSideOpen) {
  // Keyed by the fill time, not the feed position, so that appending a candle renames nothing.
  // Written aside and copied once: every entry of a long replay makes one.
  const std::string_view prefix = direction == DealDirection::BUY ? "hist_long_" : "hist_short_";
  std::array<char, 64> text{};
  char* end = std::copy(prefix.begin(), prefix.end(), text.data());
  // The prefix and a 64-bit number (at most 20 characters) end before 32, and the counter after.
  end = std::to_chars(end, text.data() + 32, time.millisecondsSinceEpoch()).ptr;
  *end++ = '_';
  end = std::to_chars(end, text.data() + text.size(), sameSideOpen).ptr;
  return std::string(text.data(), end);
}

// Trades closed by the last replay this thread finished. A replay reserves its store for as many:
// the replays of a sweep close about as many trades each, and a store grown from empty moved its
// trades at every doubling and touched about three times the memory, which threads that run side
// by side wait on.
thread_local std::size_t lastReplayClosed = 0;

}  // namespace

struct HistoricalTradeSimulator::State {
  struct Running {
    double capital = 0.0;
    std::optional<std::int64_t> previousDay;
    // A signal that stays met while it is refused is recorded once, on its first bar.
    std::array<bool, 2> blocked{false, false};
    WinStatistics record;
    // When equity sizing found the account at or below zero: no entry is taken from then on.
    std::optional<DateTime> exhaustedAt;
  };
  ReplayTradeLists lists;
  // The closed trades of this replay in closing order, each owned in `lists.closed` at the same
  // place; the report takes it over when the replay ends.
  std::shared_ptr<std::vector<Trade>> store;
  Running running;
  // Before the newest bar's provisional step: its open trades, how many closed and refused there
  // were, and the running figures.
  std::vector<Trade> savedOpen;
  std::size_t savedClosed = 0;
  std::size_t savedRejected = 0;
  Running savedRunning;
  // Bars [0, stepped) have been stepped with their next bar.
  std::size_t stepped = 0;
  DateTime firstOpenTime;
  DateTime lastSteppedOpenTime;
  DateTime nextOpenTime;
  double nextOpen = 0.0;

  TradeList& open() { return *lists.open; }
};

HistoricalTradeSimulator::HistoricalTradeSimulator(SimulationSettings settings,
                                                   std::unique_ptr<ExecutionCostModel> costs)
    : settings_(std::move(settings)),
      quantizer_(TradeRiskQuantizerSettings{settings_.properties, settings_.pipSize, settings_.minDealSize,
                                            settings_.minStepDistance}),
      fixedSlippage_(quantizer_.properties(), settings_.pipSize),
      slippage_(slippageModelFor(quantizer_.properties(), settings_.pipSize)),
      commission_(quantizer_.properties(), settings_.pipSize),
      costs_(costs ? std::move(costs) : std::make_unique<BrokerExecutionCostModel>()) {
  sessionOfWeekHour_.fill(-1);
  const StrategyProperties* p = quantizer_.properties();
  strategyTrails_ = p != nullptr && p->isTrailingStopEnabled();
  partialTakeProfits_ = p != nullptr && p->partialTpPercent().value_or(0.0) > 0.0 &&
                        p->partialTpPips().value_or(0.0) > 0.0 && settings_.pipSize > 0.0;
}

HistoricalTradeSimulator::~HistoricalTradeSimulator() = default;

double HistoricalTradeSimulator::initialCapital() const {
  return settings_.properties ? settings_.properties->initialCapital() : 10000.0;
}

void HistoricalTradeSimulator::HourOfInstant::find(std::int64_t us) {
  const std::int64_t hour = historicalTradeSimulatorFloorDiv(us, kHourUs);
  startUs = hour * kHourUs;
  day = historicalTradeSimulatorFloorDiv(hour, 24);
  hourOfDay = static_cast<int>(hour - day * 24);
  hourOfWeek = static_cast<int>(hour - historicalTradeSimulatorFloorDiv(hour, kHoursPerWeek) * kHoursPerWeek);
}

const HistoricalTradeSimulator::SessionCosts& HistoricalTradeSimulator::findCosts(const DateTime& utcTime,
                                                                                  int hourOfWeek) {
  std::int8_t& session = sessionOfWeekHour_[static_cast<std::size_t>(hourOfWeek)];
  if (session < 0) session = static_cast<std::int8_t>(detectMarketSession(utcTime));
  auto& cached = profiles_[static_cast<std::size_t>(session)];
  if (!cached) {
    SessionCosts c{costs_->getCostProfile(settings_.broker, settings_.epic, utcTime), 0.0};
    c.defaultSpread = c.profile.defaultSpread();
    cached = std::move(c);
  }
  return *cached;
}

double HistoricalTradeSimulator::simulatedSlippage(const Candle& bar, DealDirection direction, bool isEntry,
                                                   double price, double quantity) const {
  return slippage_->fillPrice({direction, isEntry, price, quantity, std::abs(bar.high() - bar.low()), bar.volume()});
}

IntraBarCollisionOutcome HistoricalTradeSimulator::resolveIntraBarCollision(IntraBarCollisionPolicy policy,
                                                                            const Trade& trade,
                                                                            const Candle& candle) {
  const bool buy = trade.direction == DealDirection::BUY;
  switch (policy) {
    case IntraBarCollisionPolicy::conservative:
      return IntraBarCollisionOutcome::stopLoss;
    case IntraBarCollisionPolicy::optimistic:
      return IntraBarCollisionOutcome::takeProfit;
    case IntraBarCollisionPolicy::candleFlow: {
      // A rising bar is taken to run open, low, high, close; a falling one open, high, low, close.
      const bool rising = candle.close() >= candle.open();
      if (buy) return rising ? IntraBarCollisionOutcome::stopLoss : IntraBarCollisionOutcome::takeProfit;
      return rising ? IntraBarCollisionOutcome::takeProfit : IntraBarCollisionOutcome::stopLoss;
    }
    case IntraBarCollisionPolicy::microstep4Point: {
      const double up = std::abs(candle.high() - candle.open());
      const double down = std::abs(candle.open() - candle.low());
      const bool highFirst = up < down || (up == down && candle.close() < candle.open());
      if (highFirst) return buy ? IntraBarCollisionOutcome::takeProfit : IntraBarCollisionOutcome::stopLoss;
      return buy ? IntraBarCollisionOutcome::stopLoss : IntraBarCollisionOutcome::takeProfit;
    }
  }
  return IntraBarCollisionOutcome::stopLoss;
}

void HistoricalTradeSimulator::trail(Trade& trade, const BarRef& bar, SimulationDecisions& decisions,
                                     const TrailingRule& rule) const {
  const StrategyProperties* p = quantizer_.properties();
  const double pip = settings_.pipSize;
  if (!(pip > 0.0)) return;
  const bool buy = trade.direction == DealDirection::BUY;
  const double favourable = buy ? (trade.highestPrice - trade.entryPrice) / pip
                                : (trade.entryPrice - trade.lowestPrice) / pip;
  const double activation = p != nullptr ? p->trailingStopActivationPips().value_or(0.0) : 0.0;
  if (favourable < activation) return;

  std::optional<double> distance;
  if (p != nullptr && p->trailingStopDistance()) {
    distance = *p->trailingStopDistance();
  } else if (rule.fixedStopPips) {
    distance = *rule.fixedStopPips;
  }
  std::optional<double> candidate;
  if (distance) {
    candidate = buy ? trade.highestPrice - *distance * pip : trade.lowestPrice + *distance * pip;
  } else {
    candidate = decisions.indicatorStop(trade, bar);
  }
  if (candidate) trade.updateTrailingStopPrice(*candidate);
}

double HistoricalTradeSimulator::updatePartialTakeProfit(Trade& trade, const Candle& candle, const DateTime& time,
                                                         double spread, const BrokerCostProfile& profile) const {
  const StrategyProperties* p = quantizer_.properties();
  if (p == nullptr || trade.partialTpTaken) return 0.0;
  const double percent = p->partialTpPercent().value_or(0.0);
  const double pips = p->partialTpPips().value_or(0.0);
  const double pip = settings_.pipSize;
  if (!(percent > 0.0) || !(pips > 0.0) || !(pip > 0.0)) return 0.0;
  const bool buy = trade.direction == DealDirection::BUY;
  const double best = buy ? (trade.highestPrice - trade.entryPrice) / pip : (trade.entryPrice - trade.lowestPrice) / pip;
  if (best < pips) return 0.0;

  trade.partialTpTaken = true;
  const PartialCloseResolution resolution = quantizer_.resolvePartialClose(percent, std::nullopt, trade.quantity);
  if (resolution.fullClose || !(resolution.remaining > 0.0)) return 0.0;
  const double level = buy ? trade.entryPrice + pips * pip : trade.entryPrice - pips * pip;
  const bool openedBeyond = buy ? candle.open() >= level : candle.open() <= level;
  TradeFill fill;
  fill.time = time;
  fill.price = openedBeyond && candle.openTime().isAfter(trade.openTime) ? candle.open() : level;
  fill.spread = spread;
  fill.pipSize = pip;
  fill.commission = commission_.commission(profile, fill.price, resolution.toClose);
  const auto record = trade.bookPartialClose(resolution, fill);
  return record ? record->profit - record->commission : 0.0;
}

void HistoricalTradeSimulator::step(State& state, const Bars& candles, std::size_t k,
                                    SimulationDecisions& decisions) {
  State::Running& st = state.running;
  TradeList& open = state.open();
  const std::size_t n = candles.size();
  const Candle& bar = candles[k];
  const bool newest = k + 1 == n;
  const DateTime stepTime = newest ? bar.closeTime() : candles[k + 1].openTime();
  const double fillPrice = newest ? bar.close() : candles[k + 1].open();
  const BarRef ref{k, n - 1 - k};
  decisions.beginBar(ref);
  const DateTime utc = stepTime.toUtc();
  hour_.moveTo(utc.microsecondsSinceEpoch());
  const SessionCosts& costs = costsAt(utc, hour_.hourOfWeek);
  const BrokerCostProfile& profile = costs.profile;
  const double spread = bar.ask() && bar.bid() ? *bar.ask() - *bar.bid() : costs.defaultSpread;
  const double pip = settings_.pipSize;

  // A stop, target or gap exit happens inside this bar and carries its time; an exit on a signal
  // fills at the next bar's open.
  const DateTime barTime = bar.openTime();
  // An exit inside the bar pays the costs of the bar's own time: the step's time is the next bar's
  // open, which at the file's end is the bar's close (a Friday's daily bar closes on Saturday), so a
  // file cut there and a longer one would price the same exit apart. Found on the first such exit.
  const SessionCosts* inBar = nullptr;
  const auto inBarCosts = [&]() -> const SessionCosts& {
    if (inBar == nullptr) {
      const DateTime utcOpen = barTime.toUtc();
      HourOfInstant h;
      h.find(utcOpen.microsecondsSinceEpoch());
      inBar = &costsAt(utcOpen, h.hourOfWeek);
    }
    return *inBar;
  };
  const auto inBarSpread = [&]() {
    return bar.ask() && bar.bid() ? *bar.ask() - *bar.bid() : inBarCosts().defaultSpread;
  };

  // Exits, newest trade first.
  for (std::size_t j = open.size(); j-- > 0;) {
    Trade& t = *open[j];
    const bool buy = t.direction == DealDirection::BUY;
    const bool sell = t.direction == DealDirection::SELL;
    bool stopTouched = false;
    bool stopGap = false;
    bool targetTouched = false;
    bool targetGap = false;
    if ((buy || sell) && t.stopLossPrice) {
      const double s = *t.stopLossPrice;
      stopTouched = buy ? s >= bar.low() : s <= bar.high();
      stopGap = buy ? bar.open() <= s : bar.open() >= s;
    }
    if ((buy || sell) && t.takeProfitPrice) {
      const double tp = *t.takeProfitPrice;
      targetTouched = buy ? tp <= bar.high() : tp >= bar.low();
      targetGap = buy ? bar.open() >= tp : bar.open() <= tp;
    }

    std::optional<double> exitPrice;
    DateTime exitTime = barTime;
    bool atNextOpen = false;  // a signal's exit, at the step's time
    double slippagePips = 0.0;
    std::string reason;
    const auto stopExit = [&](double level) {
      exitPrice = simulatedSlippage(bar, t.direction, false, level, t.quantity);
      slippagePips = pip > 0.0 ? std::abs(*exitPrice - level) / pip : 0.0;
      reason = "StopLossReached";
    };
    const auto targetExit = [&](double level) {
      exitPrice = level;
      reason = "TakeProfitReached";
    };
    if (stopGap) {
      stopExit(bar.open());
    } else if (targetGap) {
      targetExit(bar.open());
    } else if (stopTouched && targetTouched) {
      if (resolveIntraBarCollision(settings_.intraBarCollisionPolicy, t, bar) == IntraBarCollisionOutcome::stopLoss) {
        stopExit(*t.stopLossPrice);
      } else {
        targetExit(*t.takeProfitPrice);
      }
    } else if (stopTouched) {
      stopExit(*t.stopLossPrice);
    } else if (targetTouched) {
      targetExit(*t.takeProfitPrice);
    } else if (auto signal = decisions.closeSignal(ref, t)) {
      const double price = fixedSlippage_.fillPrice({t.direction, false, fillPrice});
      const double slip = pip > 0.0 ? std::abs(price - fillPrice) / pip : 0.0;
      const double pct = signal->closePercentage.value_or(0.0);
      bool partial = std::isfinite(pct) && pct > 0.0 && pct < 100.0;
      PartialCloseResolution resolution;
      if (partial) {
        resolution = quantizer_.resolvePartialClose(std::nullopt, pct / 100.0 * t.quantity, t.quantity);
        partial = !resolution.fullClose;
      }
      if (partial) {
        TradeFill fill{stepTime, price, spread, pip, commission_.commission(profile, price,
                                                                                           resolution.toClose),
                       slip};
        if (const auto record = t.bookPartialClose(resolution, fill)) {
          st.capital += record->profit - record->commission;
        }
        if (signal->moveToBreakevenOnPartialClose) t.stopLossPrice = t.entryPrice;
      } else {
        exitPrice = price;
        exitTime = stepTime;
        atNextOpen = true;
        slippagePips = slip;
        reason = std::move(signal->reason);
      }
    }

    if (exitPrice) {
      const double quantity = t.quantity > 0.0 ? t.quantity : 1.0;
      const BrokerCostProfile& exitProfile = atNextOpen ? profile : inBarCosts().profile;
      TradeFill fill{exitTime, *exitPrice, atNextOpen ? spread : inBarSpread(), pip,
                     commission_.commission(exitProfile, *exitPrice, quantity), slippagePips};
      const double last = t.close(fill, std::move(reason));
      st.capital += last - fill.commission;
      st.record.add(t.profit.value_or(0.0));
      appendClosed(state, std::move(t));
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(j));
      continue;
    }

    if (bar.high() > t.highestPrice) t.highestPrice = bar.high();
    if (bar.low() < t.lowestPrice) t.lowestPrice = bar.low();
    t.updateMetrics(spread, t.quantity > 0.0 ? t.quantity : 1.0, bar.close(), pip);
    updateTrailingStop(t, ref, decisions);
    if (partialTakeProfits_) {
      st.capital += updatePartialTakeProfit(t, bar, barTime, inBarSpread(), inBarCosts().profile);
    }
  }

  // Financing, charged or credited once per change of the calendar day (UTC), on the trades still
  // open after this bar's exits: a trade stopped in the day's last bar pays no night.
  const std::int64_t day = hour_.day;
  if (st.previousDay && *st.previousDay != day) {
    for (auto& owned : open) {
      Trade& t = *owned;
      const double amount = costs_->calculateDailySwapCost(profile.broker, profile.category, t.direction, utc, pip,
                                                           bar.close(), t.quantity);
      if (amount != 0.0 && std::isfinite(amount)) {
        t.swapCostCash += amount;
        st.capital -= amount;
      }
    }
  }
  st.previousDay = day;

  // Entries. The permissions follow the entries of this bar, so with hedging off one bar never
  // opens both a long and a short. Most bars signal nothing: an entry is worked out aside.
  if (settings_.tradingStart && bar.openTime().isBefore(*settings_.tradingStart)) return;
  if (st.exhaustedAt) return;
  if (quantizer_.opensNothingAt(st.capital)) {
    st.exhaustedAt = stepTime;
    return;
  }
  for (std::size_t side = 0; side < 2; ++side) {
    const DealDirection direction = side == 0 ? DealDirection::BUY : DealDirection::SELL;
    auto signal = decisions.entrySignal(direction, ref);
    if (!signal) {
      st.blocked[side] = false;
      continue;
    }
    enter(state, EntryStep{bar, stepTime, fillPrice, spread, profile}, direction, std::move(*signal));
  }
}

void HistoricalTradeSimulator::enter(State& state, const EntryStep& at, DealDirection direction, EntrySignal signal) {
  State::Running& st = state.running;
  TradeList& open = state.open();
  std::vector<TradeMetrics>& rejectedSink = *state.lists.rejected;
  const StrategyProperties* props = quantizer_.properties();
  const double pip = settings_.pipSize;
  const double fillPrice = at.fillPrice;
  const std::size_t side = sideOf(direction);
  std::size_t longs = 0;
  std::size_t shorts = 0;
  for (const auto& t : open) {
    if (t->direction == DealDirection::BUY) ++longs;
    if (t->direction == DealDirection::SELL) ++shorts;
  }
  const std::size_t limit =
      props != nullptr && props->pyramiding() > 1 ? static_cast<std::size_t>(props->pyramiding()) : 1;
  const bool hedging = props != nullptr && props->hedgingEnabled();

  const auto refuse = [&] {
    if (!st.blocked[side]) rejectedSink.push_back(rejectedEntryMetrics(direction, at.stepTime, signal.reason));
    st.blocked[side] = true;
  };
  const bool buy = direction == DealDirection::BUY;
  const std::size_t same = buy ? longs : shorts;
  const std::size_t other = buy ? shorts : longs;
  if ((!hedging && other > 0) || same >= limit) {
    refuse();
    return;
  }

  OrderSizingInputs sizing;
  sizing.contractSize = signal.contractSize;
  sizing.stopPrice = signal.stop.resolve(direction, fillPrice, true);
  sizing.atr = signal.atr;
  sizing.record = st.record;
  const double quantity = quantizer_.calculateOrderQuantity(direction, sizing, st.capital, fillPrice);
  const double price = simulatedSlippage(at.bar, direction, true, fillPrice, quantity);
  const double slip =
      pip > 0.0 ? std::abs(price - fillPrice) / pip : (props != nullptr ? static_cast<double>(props->slippage()) : 0.0);

  const std::optional<double> stop = signal.stop.resolve(direction, price, true);
  const std::optional<double> target = signal.target.resolve(direction, price, false);
  const bool stopWrongSide = stop && (buy ? *stop >= price : *stop <= price);
  const bool targetWrongSide = target && (buy ? *target <= price : *target >= price);
  if (stopWrongSide || targetWrongSide) {
    refuse();
    return;
  }
  if (settings_.exposureCheck && !settings_.exposureCheck(settings_.epic, direction, quantity, price)) {
    refuse();
    return;
  }

  const double commission = commission_.commission(at.profile, price, quantity);
  std::string id = entryId(direction, at.stepTime, same);
  std::string dealId = id;
  open.push_back(std::make_unique<Trade>(std::move(id), std::move(dealId), settings_.epic, settings_.expiry, price,
                                         direction, quantity, at.stepTime, std::move(signal.reason),
                                         TradeType::projection, commission, slip, stop, target, at.spread));
  st.capital -= commission;
  st.blocked[side] = false;
}

void HistoricalTradeSimulator::appendClosed(State& state, Trade&& trade) {
  std::vector<Trade>& store = *state.store;
  TradeList& closed = *state.lists.closed;
  if (store.size() == store.capacity()) {
    // Long replays close tens of thousands of trades: a grown store faults in fewer, larger pages,
    // asked for before the trades move in (the vector's own growth would move them first).
    std::vector<Trade> grown;
    grown.reserve(store.capacity() == 0 ? 1 : 2 * store.capacity());
    adviseHugePages(grown.data(), grown.capacity() * sizeof(Trade));
    grown.insert(grown.end(), std::make_move_iterator(store.begin()), std::make_move_iterator(store.end()));
    store = std::move(grown);
    // The store moved: its owners follow.
    for (std::size_t i = 0; i < store.size(); ++i) closed[i] = storedTrade(state.store, i);
  }
  store.push_back(std::move(trade));
  closed.push_back(storedTrade(state.store, store.size() - 1));
}

std::optional<BacktestReport> HistoricalTradeSimulator::finish(State& st, const Bars& candles,
                                                               SimulationDecisions& decisions) {
  st.stepped = candles.size() - 1;
  if (st.stepped > 0) st.lastSteppedOpenTime = candles[st.stepped - 1].openTime();
  const Candle& newest = candles[candles.size() - 1];
  st.nextOpenTime = newest.openTime();
  st.nextOpen = newest.open();
  // The newest bar has no next bar yet: it fills at its own close. That step is provisional; the
  // next candle takes it back and steps the bar again with its real next open.
  st.savedOpen.clear();
  st.savedOpen.reserve(st.open().size());
  for (const auto& t : st.open()) st.savedOpen.push_back(*t);
  st.savedClosed = st.lists.closed->size();
  st.savedRejected = st.lists.rejected->size();
  st.savedRunning = st.running;
  step(st, candles, candles.size() - 1, decisions);

  // A store reserved for far more trades than it holds gives the room back, as the report keeps it.
  std::vector<Trade>& store = *st.store;
  if (store.capacity() > 2 * store.size() + 16) {
    std::vector<Trade> fitted(std::make_move_iterator(store.begin()), std::make_move_iterator(store.end()));
    store = std::move(fitted);
    for (std::size_t i = 0; i < store.size(); ++i) (*st.lists.closed)[i] = storedTrade(st.store, i);
  }
  lastReplayClosed = store.size();

  // The report shares the store with the closed list; a later replay starts a store of its own.
  std::shared_ptr<const std::vector<Trade>> closed = std::move(st.store);
  // The tested candles begin at the trading start; the warm-up before it is not part of the test.
  std::size_t first = 0;
  if (settings_.tradingStart) {
    while (first + 1 < candles.size() && candles[first].openTime().isBefore(*settings_.tradingStart)) ++first;
  }
  BacktestRange range;
  range.start = candles[first].openTime();
  range.end = newest.closeTime();
  range.startPrice = candles[first].open();
  range.endPrice = newest.close();
  BacktestReport report = BacktestReport::sharing(initialCapital(), std::move(closed), range);
  report.setAccountExhaustedAt(st.running.exhaustedAt);
  return report;
}

std::optional<BacktestReport> HistoricalTradeSimulator::run(std::span<const Candle> candles,
                                                            SimulationDecisions& decisions,
                                                            const ReplayTradeLists& lists) {
  return runBars(Bars{candles, nullptr, candles.size()}, decisions, lists);
}

std::optional<BacktestReport> HistoricalTradeSimulator::extend(std::span<const Candle> candles,
                                                               SimulationDecisions& decisions,
                                                               const ReplayTradeLists& lists) {
  return extendBars(Bars{candles, nullptr, candles.size()}, decisions, lists);
}

std::optional<BacktestReport> HistoricalTradeSimulator::run(const CandlesFeed& feed, SimulationDecisions& decisions,
                                                            const ReplayTradeLists& lists) {
  return runBars(Bars{{}, &feed, feed.length()}, decisions, lists);
}

std::optional<BacktestReport> HistoricalTradeSimulator::extend(const CandlesFeed& feed,
                                                               SimulationDecisions& decisions,
                                                               const ReplayTradeLists& lists) {
  return extendBars(Bars{{}, &feed, feed.length()}, decisions, lists);
}

std::optional<BacktestReport> HistoricalTradeSimulator::intoPlainLists(const Bars& candles,
                                                                       SimulationDecisions& decisions,
                                                                       const ReplayTradeLists& lists, bool extending) {
  const ReplayTradeLists own{&plainOpen_, &plainClosed_, lists.rejected};
  // The caller's lists as the last replay left them, or the replay starts afresh.
  const bool untouched = plainLists_ == lists.plainClosed && lists.plainOpen->size() == plainOpenCopied_ &&
                         lists.plainClosed->size() == plainClosedCopied_;
  std::optional<BacktestReport> report =
      extending && untouched ? extendBars(candles, decisions, own) : runBars(candles, decisions, own);
  for (auto [from, to] : {std::pair{&plainOpen_, lists.plainOpen}, std::pair{&plainClosed_, lists.plainClosed}}) {
    to->clear();
    to->reserve(from->size());
    for (const auto& t : *from) to->push_back(std::make_unique<Trade>(*t));
  }
  plainLists_ = lists.plainClosed;
  plainOpenCopied_ = lists.plainOpen->size();
  plainClosedCopied_ = lists.plainClosed->size();
  return report;
}

std::optional<BacktestReport> HistoricalTradeSimulator::runBars(const Bars& candles, SimulationDecisions& decisions,
                                                                const ReplayTradeLists& lists) {
  if (lists.plainOpen != nullptr) return intoPlainLists(candles, decisions, lists, false);
  lists.open->clear();
  lists.closed->clear();
  lists.rejected->clear();
  state_.reset();
  if (candles.empty()) return std::nullopt;
  state_ = std::make_unique<State>();
  State& st = *state_;
  st.lists = lists;
  st.store = std::make_shared<std::vector<Trade>>();
  if (lastReplayClosed > 0) {
    st.store->reserve(lastReplayClosed);
    adviseHugePages(st.store->data(), st.store->capacity() * sizeof(Trade));
  }
  st.running.capital = initialCapital();
  st.firstOpenTime = candles[0].openTime();
  decisions.beginReplay();
  stepAll(st, candles, 0, decisions);
  return finish(st, candles, decisions);
}

std::optional<BacktestReport> HistoricalTradeSimulator::extendBars(const Bars& candles,
                                                                   SimulationDecisions& decisions,
                                                                   const ReplayTradeLists& lists) {
  if (lists.plainOpen != nullptr) return intoPlainLists(candles, decisions, lists, true);
  const State* s = state_.get();
  const bool continues =
      s != nullptr && s->lists.open == lists.open && s->lists.closed == lists.closed &&
      s->lists.rejected == lists.rejected && lists.closed->size() >= s->savedClosed &&
      lists.rejected->size() >= s->savedRejected && candles.size() > s->stepped &&
      candles[0].openTime() == s->firstOpenTime &&
      (s->stepped == 0 || candles[s->stepped - 1].openTime() == s->lastSteppedOpenTime) &&
      candles[s->stepped].openTime() == s->nextOpenTime && candles[s->stepped].open() == s->nextOpen;
  if (!continues) return runBars(candles, decisions, lists);

  State& st = *state_;
  // Take back the provisional step of the bar that used to be the newest. The trades closed before
  // it go into a store of this replay's (the last one is its report's).
  lists.closed->resize(st.savedClosed);
  st.store = std::make_shared<std::vector<Trade>>();
  st.store->reserve(st.savedClosed);
  for (const auto& t : *lists.closed) st.store->push_back(*t);
  for (std::size_t i = 0; i < st.savedClosed; ++i) (*lists.closed)[i] = storedTrade(st.store, i);
  lists.rejected->resize(st.savedRejected, TradeMetrics());
  lists.open->clear();
  for (const Trade& t : st.savedOpen) lists.open->push_back(std::make_unique<Trade>(t));
  st.running = st.savedRunning;
  stepAll(st, candles, st.stepped, decisions);
  return finish(st, candles, decisions);
}

void HistoricalTradeSimulator::stepAll(State& state, const Bars& candles, std::size_t from, SimulationDecisions& decisions) {
  if (!stop_) {
    for (std::size_t k = from; k + 1 < candles.size(); ++k) step(state, candles, k, decisions);
    return;
  }
  for (std::size_t k = from; k + 1 < candles.size();) {
    if (stop_->load(std::memory_order_relaxed)) {
      // Half-stepped state is never continued.
      state_.reset();
      throw ReplayStopped();
    }
    const std::size_t end = std::min(candles.size() - 1, k + kStopCheckBars);
    for (; k < end; ++k) step(state, candles, k, decisions);
  }
}

StrategySimulationResult HistoricalTradeSimulator::copyOut(std::optional<BacktestReport> report) const {
  StrategySimulationResult result;
  result.projectionTrades.reserve(ownOpen_.size());
  for (const auto& t : ownOpen_) result.projectionTrades.push_back(*t);
  if (report) {
    result.closedTrades = report->trades();
  } else {
    for (const auto& t : ownClosed_) result.closedTrades.push_back(*t);
  }
  result.rejectedTrades = ownRejected_;
  result.report = std::move(report);
  return result;
}

StrategySimulationResult HistoricalTradeSimulator::run(std::span<const Candle> candles,
                                                       SimulationDecisions& decisions) {
  return copyOut(run(candles, decisions, ReplayTradeLists{&ownOpen_, &ownClosed_, &ownRejected_}));
}

StrategySimulationResult HistoricalTradeSimulator::extend(std::span<const Candle> candles,
                                                          SimulationDecisions& decisions) {
  return copyOut(extend(candles, decisions, ReplayTradeLists{&ownOpen_, &ownClosed_, &ownRejected_}));
}

}  // namespace zedevid
