/*
 * Checks that a controller's replay of candle history gives the same trades by whichever route it
 * is reached. Each test loads daily candles, fills the feed of a Bench and calls init, then
 * compares the controller's closed trades, projections and report with a second source: a fresh
 * replay, plain arithmetic, the worker, or a simulator run with decisions written out here. The
 * strategies come from one example JSON file, some edited before decoding. Feed positions count
 * from the newest candle at 0, while the loaded vector runs from oldest to newest. Several tests
 * also demand a minimum number of trades, so that two empty results cannot pass as equal.
 */
#include "domain/engine/simulation/controller_replay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <tuple>

#include "domain/core/json.h"
#include "domain/conditions/reason.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/simulation/strategy_simulation_worker.h"
#include "support/candle_fixtures.h"

namespace zedevid {
namespace {

// Builds the path from a compile-time source directory, so the working directory of the test run
// does not matter. If the file cannot be opened, nothing is streamed in and the decoder is given
// empty text.
StrategyByMarket controllerReplayExampleStrategy() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  return StrategyByMarket::fromMap(decodeJson(text.str()));
}

// A controller over its own feed with the simulator installed.
struct Bench {
  // The raw pointer is taken and the handler is watched before the move, because r is null once
  // the controller owns the replay.
  explicit Bench(const StrategyByMarket& strategy, std::size_t capacity) : feed(capacity), controller(&strategy) {
    auto r = std::make_unique<SimulatorReplay>();
    replay = r.get();
    r->watch(handler);
    controller.setHistoricalReplay(std::move(r));
  }
  // Members are destroyed in reverse order, so the controller goes before the handler and the feed
  // declared above it.
  CandlesFeed feed;
  IndicatorsHandler handler;
  TradeController controller;
  // Does not own the object; the controller does, through the unique_ptr moved into it.
  SimulatorReplay* replay = nullptr;
};

// The example with its entries gated by one shared question about the trades, "no open position",
// asked first: by the buy reason at its own bar, by the sell reason one bar back. The sell reason's
// answer must be the one of the bar that asks, not one remembered from the bar before.
StrategyByMarket gatedByOpenPositions() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  Json map = decodeJson(text.str());
  for (auto& reason : map["strategy_reasons"]) {
    const std::string category = reason["key"]["category"].get<std::string>();
    if (category != "buy" && category != "sell") continue;
    // Starts as a copy of the reason's first composite, so fields not overwritten below keep the
    // example's values. Being a copy, it also stays intact when the array it came from is inserted
    // into.
    Json gate = reason["value"][0];
    // Both categories get the same id, which makes this one shared question; only previous_index
    // differs between the two copies.
    gate["id"] = "shared-gate";
    gate["name"] = "No open position";
    gate["previous_index"] = category == "sell" ? Json(1) : Json(nullptr);
    gate["children"]["0"] = Json{{"name", "HasActivePosition"},
                                 {"params", Json{{"direction", "NO_DEAL"}, {"minCount", "1"}}},
                                 {"is_opposite", true},
                                 {"previous_index", nullptr},
                                 {"y_time", nullptr},
                                 {"always_occurred_on_x_periods", nullptr},
                                 {"period", nullptr},
                                 {"custom_label", nullptr}};
    // Inserted at the front, so the example's own composite moves to second place and the gate
    // comes first.
    reason["value"].insert(reason["value"].begin(), gate);
  }
  return StrategyByMarket::fromMap(map);
}

// Live trading decides each new candle afresh; a replay of the whole history must decide every bar
// the same way, also when a condition looks back at a bar about the trades.
TEST(ControllerReplay, NewCandlesContinueTheReplayWithTheFullReplaysTrades) {
  const std::vector<Candle> all = testing::loadDailyComposite();
  // The loops below index up to all[899], so a shorter fixture has to stop the test here.
  ASSERT_GT(all.size(), 900u);
  const std::span<const Candle> start(all.data(), 700);

  for (const auto& [label, strategy] : {std::pair{"example", controllerReplayExampleStrategy()},
                                        std::pair{"gated by open positions", gatedByOpenPositions()}}) {
    SCOPED_TRACE(label);
    Bench live(strategy, 1000);
    live.feed.addAll(start);
    live.controller.init(live.feed, live.handler);
    // The live bench gets 200 candles one at a time. Its capacity of 1000 exceeds the 900 reached
    // at the end, so no old candle drops out and a fresh bench can be given the same history.
    for (std::size_t n = 700; n < 900; ++n) {
      live.feed.onNewCandle(all[n], Resolution::DAY);
      // A full replay is compared at every 40th candle only: n = 719, 759, 799, 839 and 879. At
      // 719 the fresh feed receives n + 1 = 720 candles, the same ones the live feed holds by
      // then.
      if (n % 40 != 39) continue;
      Bench fresh(strategy, 1000);
      fresh.feed.addAll(std::span(all.data(), n + 1));
      fresh.controller.init(fresh.feed, fresh.handler);
      const auto& a = live.controller.historicalClosedTrades();
      const auto& b = fresh.controller.historicalClosedTrades();
      ASSERT_EQ(a.size(), b.size()) << n;
      for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->id, b[i]->id) << n;
        // Compared exactly, without a tolerance: the continued replay has to arrive at the very
        // same floating-point value as the full one.
        EXPECT_EQ(a[i]->profit, b[i]->profit) << n;
        EXPECT_EQ(a[i]->closeReason, b[i]->closeReason) << n;
      }
      EXPECT_EQ(live.controller.projectionTrades().size(), fresh.controller.projectionTrades().size()) << n;
      EXPECT_EQ(live.controller.lastReport()->netPnl(), fresh.controller.lastReport()->netPnl()) << n;
    }
    EXPECT_GT(live.controller.historicalClosedTrades().size(), 20u);
  }
}

// A replay keeps each closed trade once: its report reads the very trades of the closed list. A
// replay continued by new candles gives its report a store of its own, and the report handed out
// before keeps its trades as they were.
TEST(ControllerReplay, TheReportReadsTheClosedListsOwnTradesAndAnEarlierReportStaysAsItWas) {
  const std::vector<Candle> all = testing::loadDailyComposite();
  ASSERT_GT(all.size(), 900u);
  const StrategyByMarket strategy = controllerReplayExampleStrategy();
  Bench live(strategy, 1000);
  live.feed.addAll(std::span(all.data(), 700));
  live.controller.init(live.feed, live.handler);
  // Compares addresses, not values: entry i of the closed list must point at element i of the
  // report's vector, so equal copies would fail. Both lists are fetched anew on each call, because
  // new candles bring a new replay and a new report between the two uses.
  const auto sharesItsTrades = [&] {
    const auto& closed = live.controller.historicalClosedTrades();
    const std::vector<Trade>& reported = live.controller.lastReport()->trades();
    if (closed.size() != reported.size()) return false;
    for (std::size_t i = 0; i < closed.size(); ++i) {
      if (closed[i].get() != &reported[i]) return false;
    }
    return true;
  };
  ASSERT_TRUE(live.controller.lastReport());
  // With no closed trades the address check would succeed without comparing anything.
  ASSERT_GT(live.controller.historicalClosedTrades().size(), 10u);
  EXPECT_TRUE(sharesItsTrades());

  const BacktestReport before = *live.controller.lastReport();
  // Copying the vector copies the trades themselves. This gives an independent record to hold the
  // earlier report against, even if that report goes on reading a store it shares.
  const std::vector<Trade> asHandedOut = before.trades();
  for (std::size_t n = 700; n < 900; ++n) live.feed.onNewCandle(all[n], Resolution::DAY);
  EXPECT_TRUE(sharesItsTrades());
  // The new candles must have closed further trades; otherwise an unchanged earlier report would
  // prove nothing.
  EXPECT_GT(live.controller.lastReport()->trades().size(), asHandedOut.size());

  ASSERT_EQ(before.trades().size(), asHandedOut.size());
  for (std::size_t i = 0; i < asHandedOut.size(); ++i) {
    EXPECT_EQ(before.trades()[i].id, asHandedOut[i].id) << i;
    EXPECT_EQ(before.trades()[i].profit, asHandedOut[i].profit) << i;
    EXPECT_EQ(before.trades()[i].closeTime, asHandedOut[i].closeTime) << i;
    EXPECT_EQ(before.trades()[i].closeReason, asHandedOut[i].closeReason) << i;
  }
}

TEST(ControllerReplay, EntriesFollowTheStrategysCrossesWithTicketLevels) {
  const StrategyByMarket strategy = controllerReplayExampleStrategy();
  const std::vector<Candle> all = testing::loadDailyComposite();
  Bench b(strategy, all.size() + 100);
  b.feed.addAll(std::span(all.data(), 1500));
  b.controller.init(b.feed, b.handler);
  const auto& closed = b.controller.historicalClosedTrades();
  ASSERT_GT(closed.size(), 10u);

  // Every trade opens at the open that follows a crossing of the 9 and 21 EMAs of the closes,
  // computed here by plain loops, in the direction of the cross; its target is twice its stop
  // distance from the fill.
  std::vector<double> fast, slow;
  // An EMA of period N moves by 2 / (N + 1) of the gap to the new close, hence 2/10 for 9 and 2/22
  // for 21. Both start at the first close. With closes 100 and then 110, fast goes to 102 and slow
  // to about 100.91.
  for (std::size_t k = 0; k < 1500; ++k) {
    const double c = all[k].close();
    fast.push_back(k == 0 ? c : fast.back() + 2.0 / 10.0 * (c - fast.back()));
    slow.push_back(k == 0 ? c : slow.back() + 2.0 / 22.0 * (c - slow.back()));
  }
  for (const auto& t : closed) {
    // The trade is tied to its candle by open time. If none matches, fill ends at 1500 and the
    // assertion below stops the test before the arrays are indexed.
    std::size_t fill = 0;
    while (fill < 1500 && all[fill].openTime() != t->openTime) ++fill;
    ASSERT_LT(fill, 1500u) << t->id;
    // The signal belongs to the bar before the fill, as a cross is known only once that bar has
    // closed.
    const std::size_t k = fill - 1;
    // Equality on the earlier bar counts as not yet crossed. Fast 100 and slow 100 followed by 102
    // and 100.9 is therefore an upward cross, while two bars with fast already above slow are
    // none.
    const bool up = fast[k - 1] <= slow[k - 1] && fast[k] > slow[k];
    const bool down = fast[k - 1] >= slow[k - 1] && fast[k] < slow[k];
    EXPECT_TRUE(t->direction == DealDirection::BUY ? up : down) << t->id;
    ASSERT_TRUE(t->stopLossPrice && t->takeProfitPrice) << t->id;
    // The stop distance is measured from the signal bar's close, but the target from the fill.
    // With a close of 100, a stop at 98 and a buy filled at 100.5, the distance is 2 and the
    // target is 104.5.
    const double stopDistance = std::abs(all[k].close() - *t->stopLossPrice);
    EXPECT_NEAR(std::abs(*t->takeProfitPrice - t->entryPrice), 2.0 * stopDistance, 1e-9) << t->id;
  }
}

TEST(ControllerReplay, AFallBackStopIsADistanceFromTheFill) {
  // The ticket asks for a Chandelier Exit stop that the strategy does not have: every entry falls
  // back to 50 pips, and its 2R target to 100.
  const StrategyByMarket example = controllerReplayExampleStrategy();
  // Settings are changed by taking out their fields, editing those and building new objects: first
  // the ticket, then the properties, then the strategy. The example itself is left as it was.
  StrategyProperties::Fields p = example.properties().fields();
  DealTicketSettings::Fields ticket = p.dealTickets.front().fields();
  ticket.stopLossType = StopLossType::chandelierExit;
  p.dealTickets = {DealTicketSettings(ticket)};
  StrategyByMarketChanges changes;
  changes.properties = StrategyProperties(p);
  const StrategyByMarket strategy = example.copyWith(changes);

  const std::vector<Candle> all = testing::loadDailyComposite();
  Bench b(strategy, all.size() + 100);
  b.feed.addAll(std::span(all.data(), 1500));
  b.controller.init(b.feed, b.handler);
  const double pip = b.controller.pipSize();
  // With a pip of zero, every expected distance below would be zero as well.
  ASSERT_GT(pip, 0.0);

  std::vector<const Trade*> trades;
  // Trades still open at the end of the history are gathered too, since their levels were set at
  // the fill in the same way. The pointers do not own the trades, which stay in the controller's
  // lists.
  for (const auto* list : {&b.controller.historicalClosedTrades(), &b.controller.projectionTrades()}) {
    for (const auto& t : *list) trades.push_back(t.get());
  }
  ASSERT_GT(trades.size(), 10u);
  std::size_t gapped = 0;
  for (const Trade* t : trades) {
    std::size_t fill = 0;
    while (fill < 1500 && all[fill].openTime() != t->openTime) ++fill;
    ASSERT_LT(fill, 1500u) << t->id;
    // Signal at the bar before the fill; the next bar opened away from its close.
    if (std::abs(all[fill].open() - all[fill - 1].close()) > pip / 2) ++gapped;
    // The sign makes the checks cover the side as well as the distance. With a pip of 0.0001, a
    // buy filled at 1.1000 needs its stop at 1.0950 and its target at 1.1100; a sell needs 1.1050
    // and 1.0900.
    const double side = t->direction == DealDirection::BUY ? 1.0 : -1.0;
    ASSERT_TRUE(t->stopLossPrice && t->takeProfitPrice) << t->id;
    EXPECT_NEAR(side * (t->entryPrice - *t->stopLossPrice), 50 * pip, 1e-9) << t->id;
    EXPECT_NEAR(side * (*t->takeProfitPrice - t->entryPrice), 100 * pip, 1e-9) << t->id;
  }
  // More than half of the fills must lie over half a pip from the signal's close. For those, a
  // stop measured from the close instead of the fill would miss the 1e-9 tolerance above.
  EXPECT_GT(gapped, trades.size() / 2);
  // Asked as a price at a candle, the ticket still prices from that candle's close.
  EXPECT_NEAR(*b.controller.getStopLoss(DealDirection::BUY, 0, nullptr), b.feed[0].close() - 50 * pip, 1e-9);
}

TEST(ControllerReplay, TheWorkersReplayOverCopiesMatchesTheControllersOwn) {
  const StrategyByMarket strategy = controllerReplayExampleStrategy();
  const std::vector<Candle> all = testing::loadDailyComposite();
  const std::span<const Candle> history(all.data(), 1200);
  Bench direct(strategy, 2000);
  direct.feed.addAll(history);
  direct.controller.init(direct.feed, direct.handler);

  StrategySimulationPayload payload(strategy);
  // Handed over out of order and with an entry for the strategy's own timeframe, which is ignored.
  payload.candles.assign(history.rbegin(), history.rend());
  // Holds a single candle, so a worker that took this entry for the strategy's own history would
  // have almost nothing to replay and the trade counts would differ.
  payload.timeframeCandles[Resolution::DAY] = {all[0]};
  payload.epic = std::string(direct.controller.epic());
  // An arbitrary mark that the result has to carry back unchanged.
  payload.generation = 3;
  const StrategySimulationResult r = StrategySimulationWorker(simulateStrategyPayload).run(payload);
  EXPECT_EQ(r.generation, 3u);
  ASSERT_TRUE(r.report);
  ASSERT_EQ(r.closedTrades.size(), direct.controller.historicalClosedTrades().size());
  for (std::size_t i = 0; i < r.closedTrades.size(); ++i) {
    // The worker's result holds its trades by value, while the controller's list holds pointers,
    // hence the different access on the two sides.
    EXPECT_EQ(r.closedTrades[i].id, direct.controller.historicalClosedTrades()[i]->id);
  }
  EXPECT_EQ(r.report->netPnl(), direct.controller.lastReport()->netPnl());
  EXPECT_EQ(r.projectionTrades.size(), direct.controller.projectionTrades().size());
}

// The replay's decisions with every reason asked itself, through its conditions, on every bar.
class InterpretedDecisions final : public SimulationDecisions {
 public:
  InterpretedDecisions(TradeController& controller, TradeController::ReplayScope& scope)
      : controller_(controller), inner_(controller, scope) {}
  // Passed on because the inner decisions still supply the levels and stops of this bar, although
  // the reasons are asked here.
  void beginBar(const BarRef& bar) override { inner_.beginBar(bar); }
  // Finds the first met reason by asking each one directly, then lets the inner decisions price
  // that reason's stop and target. A difference in the resulting trades therefore points at which
  // reason was chosen, not at the pricing.
  std::optional<EntrySignal> entrySignal(DealDirection direction, const BarRef& bar) override {
    const auto position = static_cast<std::int64_t>(bar.position);
    const Reason* reason = firstMet(
        direction == DealDirection::BUY ? controller_.buyReasons() : controller_.sellReasons(), position, nullptr);
    if (reason == nullptr) return std::nullopt;
    EntrySignal signal;
    signal.reason = reason->reason();
    std::tie(signal.stop, signal.target) = inner_.levels(direction, position, reason);
    const double size = controller_.getDealTicketForReason(reason).contractSize();
    // A ticket size of zero or less becomes 1.0, so a signal never carries an empty size; 0.5
    // stays 0.5.
    signal.contractSize = size > 0.0 ? size : 1.0;
    return signal;
  }
  std::optional<CloseSignal> closeSignal(const BarRef& bar, const Trade& trade) override {
    // Close reasons are given the trade in question, whereas entry reasons get null because no
    // trade exists yet.
    const Reason* reason = firstMet(controller_.closeReasons(), static_cast<std::int64_t>(bar.position), &trade);
    if (reason == nullptr) return std::nullopt;
    return CloseSignal{reason->reason(), reason->closePercentage(), reason->moveToBreakevenOnPartialClose()};
  }
  TrailingRule trailingRule(const Trade& trade) override { return inner_.trailingRule(trade); }
  std::optional<double> indicatorStop(const Trade& trade, const BarRef& bar) override {
    return inner_.indicatorStop(trade, bar);
  }

 private:
  // List order is priority: when two reasons are met on the same bar, the earlier one wins.
  // Disabled reasons are passed over before their conditions are asked.
  static const Reason* firstMet(const std::vector<const Reason*>& list, std::int64_t position, const Trade* trade) {
    for (const Reason* r : list) {
      if (r->isEnable() && r->isMetAt(position, nullptr, trade)) return r;
    }
    return nullptr;
  }
  TradeController& controller_;
  ControllerDecisions inner_;
};

// The example with entries that also ask the ATR bands and older closes through and/or trees.
StrategyByMarket bandFilteredExample() {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  Json map = decodeJson(text.str());
  // The condition's parameters hold each source as JSON text, not as a nested object, so the
  // sources are encoded first.
  const auto source = [](Json j) { return encodeJson(j); };
  const Json upper{{"type", "indicator"}, {"indicatorName", "atrBands"}, {"indicatorId", 4},
                   {"curveName", "ATR Upper Band"}, {"offset", 0}};
  const Json olderClose{{"type", "candle"}, {"property", "close"}, {"offset", 3}};
  for (auto& reason : map["strategy_reasons"]) {
    const std::string category = reason["key"]["category"].get<std::string>();
    Json& composite = reason["value"][0];
    // Copied from the first child, so only the parameters that differ need setting. The copy has
    // to be complete before child 1 is added to the same composite.
    Json extra = composite["children"]["0"];
    extra["params"]["source1"] = source(olderClose);
    extra["params"]["operator"] = category == "sell" ? "<" : ">";
    extra["params"]["source2"] = source(upper);
    extra["is_opposite"] = true;
    composite["children"]["1"] = extra;
    // Entries need both children. The close expression always equals child 0, since A OR (B AND A)
    // is A, so closing keeps the example's outcome while the replay still has to evaluate a nested
    // tree with both operators.
    composite["expression_string"] = category == "close" ? "0 OR (1 AND 0)" : "0 AND 1";
  }
  return StrategyByMarket::fromMap(map);
}

TEST(ControllerReplay, TheControllersReplayTradesAsReasonsAskedThemselves) {
  const std::vector<Candle> all = testing::loadDailyComposite();
  for (const auto& [label, strategy] : {std::pair{"example", controllerReplayExampleStrategy()},
                                        std::pair{"band filtered", bandFilteredExample()}}) {
    SCOPED_TRACE(label);
    Bench b(strategy, all.size() + 100);
    b.feed.addAll(std::span(all.data(), 2500));
    b.controller.init(b.feed, b.handler);
    const TradeController& c = b.controller;

    // Every setting is read from the controller, so the two runs differ in who decides and not in
    // broker, pip size or deal limits.
    SimulationSettings settings;
    settings.properties = *c.properties();
    settings.broker = c.broker();
    settings.epic = std::string(c.epic());
    settings.expiry = c.expiry();
    settings.pipSize = c.pipSize();
    settings.minDealSize = c.minDealSize();
    settings.minStepDistance = c.minStepDistance();
    settings.intraBarCollisionPolicy = c.intraBarCollisionPolicy();
    HistoricalTradeSimulator simulator(settings);
    std::vector<std::unique_ptr<Trade>> open, closed;
    std::vector<TradeMetrics> rejected;
    std::optional<BacktestReport> report;
    {
      // The scope must exist before the decisions, which take it by reference, and must cover the
      // whole run. The inner block ends both before the results are compared.
      TradeController::ReplayScope scope(b.controller);
      InterpretedDecisions decisions(b.controller, scope);
      report = simulator.run(b.feed, decisions, ReplayTradeLists{&open, &closed, &rejected});
    }
    ASSERT_TRUE(report && c.lastReport());
    const auto& own = c.historicalClosedTrades();
    ASSERT_EQ(own.size(), closed.size());
    EXPECT_GT(closed.size(), 20u);
    for (std::size_t i = 0; i < closed.size(); ++i) {
      EXPECT_EQ(own[i]->openTime, closed[i]->openTime) << i;
      EXPECT_EQ(own[i]->direction, closed[i]->direction) << i;
      EXPECT_EQ(own[i]->openReason, closed[i]->openReason) << i;
      EXPECT_EQ(own[i]->closeReason, closed[i]->closeReason) << i;
      EXPECT_EQ(own[i]->profit, closed[i]->profit) << i;
    }
    // Trades the simulator leaves open correspond to the controller's projections.
    EXPECT_EQ(c.projectionTrades().size(), open.size());
    EXPECT_EQ(c.historicalRejectedTrades().size(), rejected.size());
    EXPECT_EQ(c.lastReport()->netPnl(), report->netPnl());
  }
}

// The example with a ticket of its own for the sell reason; both tickets stop a fixed distance away
// and trail or not as given.
StrategyByMarket trailingTickets(bool buyTrails, bool sellTrails) {
  std::ifstream in(std::string(ZEDEVID_SOURCE_DIR) + "/examples/strategies/ema_cross.json");
  std::stringstream text;
  text << in.rdbuf();
  Json map = decodeJson(text.str());
  Json& tickets = map["properties"]["deal_tickets"];
  // A copy made before the first ticket is edited, so the two can be changed separately.
  Json sell = tickets[0];
  tickets[0]["stop_loss_type"] = "fixedPips";
  tickets[0]["fixed_stop_loss_pips"] = 40.0;
  tickets[0]["is_trailing_stop_enabled"] = buyTrails;
  sell["id"] = "sell-ticket";
  sell["stop_loss_type"] = "fixedPips";
  // 30 pips against the buy ticket's 40, so a trade handled with the wrong ticket gets a different
  // stop distance.
  sell["fixed_stop_loss_pips"] = 30.0;
  sell["is_trailing_stop_enabled"] = sellTrails;
  tickets.push_back(sell);
  for (auto& reason : map["strategy_reasons"]) {
    // Only sell reasons are pointed at the new ticket; the others keep the ticket id they came
    // with.
    if (reason["key"]["category"].get<std::string>() == "sell") reason["key"]["deal_ticket_id"] = "sell-ticket";
  }
  return StrategyByMarket::fromMap(map);
}

// The replay's decisions, with each trade's trailing settings read from its own opening reason's
// ticket at every question.
class OwnTicketTrailing final : public SimulationDecisions {
 public:
  OwnTicketTrailing(TradeController& controller, TradeController::ReplayScope& scope)
      : controller_(controller), inner_(controller, scope) {}
  void beginBar(const BarRef& bar) override { inner_.beginBar(bar); }
  std::optional<EntrySignal> entrySignal(DealDirection direction, const BarRef& bar) override {
    return inner_.entrySignal(direction, bar);
  }
  std::optional<CloseSignal> closeSignal(const BarRef& bar, const Trade& trade) override {
    return inner_.closeSignal(bar, trade);
  }
  // Goes from the reason name stored in the trade to the reason and on to its ticket, without
  // remembering anything between calls. For a trade opened by the sell reason this gives 30 fixed
  // pips, and ticketTrailing as that ticket says. The distance stays unset unless the stop type is
  // fixedPips.
  TrailingRule trailingRule(const Trade& trade) override {
    const DealTicketSettings ticket = controller_.getDealTicketForReason(controller_.getReasonByName(trade.openReason));
    TrailingRule rule;
    rule.ticketTrailing = ticket.isTrailingStopEnabled();
    if (ticket.stopLossType() == StopLossType::fixedPips) rule.fixedStopPips = ticket.fixedStopLossPips();
    return rule;
  }
  std::optional<double> indicatorStop(const Trade& trade, const BarRef& bar) override {
    return inner_.indicatorStop(trade, bar);
  }

 private:
  TradeController& controller_;
  ControllerDecisions inner_;
};

// Whether the tickets trail alike or not, each trade trails by its own ticket.
TEST(ControllerReplay, EachTradeTrailsByItsOwnTicket) {
  const std::vector<Candle> all = testing::loadDailyComposite();
  const struct {
    const char* name;
    bool buyTrails;
    bool sellTrails;
  } cases[] = {{"both trail", true, true},
               {"the buy ticket trails", true, false},
               {"the sell ticket trails", false, true},
               {"neither trails", false, false}};
  // Net results in the order of the cases: 0 both trail, 1 buy only, 2 sell only, 3 neither.
  std::vector<double> nets;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bench b(trailingTickets(c.buyTrails, c.sellTrails), all.size() + 100);
    b.feed.addAll(std::span(all.data(), 2500));
    b.controller.init(b.feed, b.handler);
    const TradeController& tc = b.controller;
    SimulationSettings settings;
    settings.properties = *tc.properties();
    settings.broker = tc.broker();
    settings.epic = std::string(tc.epic());
    settings.expiry = tc.expiry();
    settings.pipSize = tc.pipSize();
    settings.minDealSize = tc.minDealSize();
    settings.minStepDistance = tc.minStepDistance();
    settings.intraBarCollisionPolicy = tc.intraBarCollisionPolicy();
    HistoricalTradeSimulator simulator(settings);
    std::vector<std::unique_ptr<Trade>> open, closed;
    std::vector<TradeMetrics> rejected;
    std::optional<BacktestReport> report;
    {
      TradeController::ReplayScope scope(b.controller);
      OwnTicketTrailing decisions(b.controller, scope);
      report = simulator.run(b.feed, decisions, ReplayTradeLists{&open, &closed, &rejected});
    }
    ASSERT_TRUE(report && tc.lastReport());
    const auto& own = tc.historicalClosedTrades();
    ASSERT_EQ(own.size(), closed.size());
    EXPECT_GT(closed.size(), 20u);
    for (std::size_t i = 0; i < closed.size(); ++i) {
      EXPECT_EQ(own[i]->openTime, closed[i]->openTime) << i;
      EXPECT_EQ(own[i]->closeTime, closed[i]->closeTime) << i;
      EXPECT_EQ(own[i]->closeReason, closed[i]->closeReason) << i;
      EXPECT_EQ(own[i]->profit, closed[i]->profit) << i;
    }
    EXPECT_EQ(tc.projectionTrades().size(), open.size());
    EXPECT_EQ(tc.lastReport()->netPnl(), report->netPnl());
    nets.push_back(report->netPnl());
  }
  // Not vacuous: each ticket's trailing changes the trades.
  ASSERT_EQ(nets.size(), 4u);
  EXPECT_NE(nets[1], nets[3]);
  EXPECT_NE(nets[2], nets[3]);
  // Shows that the sell ticket's trailing also matters while the buy ticket trails; the two checks
  // above compare one trailing ticket with none.
  EXPECT_NE(nets[0], nets[1]);
}

}  // namespace
}  // namespace zedevid

namespace zedevid {
namespace {

// During a replay the fully planned lists answer from blocks of candles. At every candle, in the
// replay's order and in others, the controller's answers are those of the reasons asked
// themselves, and the scans for the last signal find the first candle a reason meets; also after
// new and forming candles (each bringing a replay) on a full feed, whose ring turns.
TEST(ControllerReplay, AnswersDuringAReplayAreThoseOfTheReasonsAskedThemselves) {
  const std::vector<Candle> all = testing::loadDailyComposite();
  ASSERT_GT(all.size(), 700u);
  for (const auto& [label, strategy] : {std::pair{"example", controllerReplayExampleStrategy()},
                                        std::pair{"band filtered", bandFilteredExample()}}) {
    SCOPED_TRACE(label);
    // Room for 620 candles with 600 loaded: the 60 added later overfill it, so the oldest ones
    // drop out before the loop ends.
    Bench b(strategy, 620);
    b.feed.addAll(std::span(all.data(), 600));
    b.controller.init(b.feed, b.handler);
    TradeController& c = b.controller;
    // The fixed seed repeats the same jumps on every run, so a failure can be reproduced.
    std::mt19937_64 rng(3);
    int met = 0;
    // The return type is written out because r and nullptr would otherwise deduce two different
    // types.
    const auto firstOf = [](const std::vector<const Reason*>& list, std::int64_t at) -> const Reason* {
      for (const Reason* r : list) {
        if (r->isEnable() && r->isMetAt(at)) return r;
      }
      return nullptr;
    };
    const auto ask = [&](TradeController::ReplayScope& scope, std::int64_t at, const std::string& when) {
      // A failed ASSERT leaves only this lambda, not the test. Without this line the callers'
      // loops would go on and report the same fault for hundreds of further candles.
      if (HasFatalFailure()) return;
      SCOPED_TRACE(when + ", candle " + std::to_string(at));
      // The scope is moved to the candle first, so the controller's answers below are given for
      // that position.
      scope.setPosition(at);
      const Reason* buy = firstOf(c.buyReasons(), at);
      const Reason* sell = firstOf(c.sellReasons(), at);
      ASSERT_EQ(c.firstBuyCondition(at), buy);
      ASSERT_EQ(c.firstSellCondition(at), sell);
      ASSERT_EQ(c.firstCloseCondition(at), firstOf(c.closeReasons(), at));
      std::vector<const Reason*> closes;
      for (const Reason* r : c.closeReasons()) {
        // Unlike firstOf, this does not ask isEnable, and it keeps every met reason in list order
        // instead of stopping at the first.
        if (r->isMetAt(at)) closes.push_back(r);
      }
      ASSERT_EQ(c.closeConditions(at), closes);
      met += buy != nullptr ? 1 : 0;
      const auto length = static_cast<std::int64_t>(c.candlesFeed().length());
      std::optional<std::int64_t> lastSell;
      // Walks from the asked candle towards older ones and stops at the first hit. With sell
      // signals at 3 and 9, asking from 5 gives 9 and asking from 3 gives 3. A start of -1 is
      // raised to 0, and a start at length finds nothing.
      for (std::int64_t n = std::max<std::int64_t>(at, 0); n < length && !lastSell; ++n) {
        if (firstOf(c.sellReasons(), n) != nullptr) lastSell = n;
      }
      ASSERT_EQ(c.getLastSellConditionIndex(at), lastSell);
    };
    const auto check = [&](const std::string& when) {
      const auto length = static_cast<std::int64_t>(c.candlesFeed().length());
      // One scope serves all three passes, so whatever it holds from one order of questions is
      // still there when the next order begins.
      TradeController::ReplayScope scope(c);
      // Both ends reach one step outside the feed, to length and to -1, to cover positions without
      // a candle. At a length of 620 the three passes ask 622, 89 and 200 times.
      for (std::int64_t at = length; at >= -1; --at) ask(scope, at, when + ", towards the newest");
      for (std::int64_t at = -1; at <= length; at += 7) ask(scope, at, when + ", towards the oldest");
      std::uniform_int_distribution<std::int64_t> anywhere(-1, length);
      for (int n = 0; n < 200; ++n) ask(scope, anywhere(rng), when + ", jumping");
    };
    check("history");
    for (std::size_t n = 600; n < 660; ++n) {
      const Candle& k = all[n];
      // The same candle as it might look when just opened, with all four prices at its open. The
      // finished candle follows under the same open time, so answers kept from the forming one
      // would now be out of date.
      b.feed.onNewCandle(Candle(k.openTime(), k.closeTime(), k.open(), k.open(), k.open(), k.open(), k.volume()),
                         Resolution::DAY);
      if (n % 20 == 5) check("forming candle");
      b.feed.onNewCandle(k, Resolution::DAY);
      if (n % 20 == 15) check("closed candle");
    }
    EXPECT_EQ(b.feed.length(), 620u);
    // Summed over all checks of one strategy; it shows that the comparisons also covered candles
    // where a buy reason was met, not just null against null.
    EXPECT_GT(met, 20);
  }
}

}  // namespace
}  // namespace zedevid
