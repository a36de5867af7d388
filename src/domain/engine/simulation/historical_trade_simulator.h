#pragma once

// Replays a strategy over its candles, oldest bar first, the way a broker would have filled it:
// entries at the next bar's open, stops and targets touched inside a bar (a bar that opens beyond a
// level fills at that open), the intra-bar policy when a bar holds both, the spread by instrument and
// hour, commission, overnight financing (charges and credits), slippage with optional market impact,
// sizing from the running capital, pyramiding and hedging limits and an optional exposure gate.
//
// The strategy enters only through `SimulationDecisions`; the replay never looks past the bar it is
// deciding, so a replay extended by one candle gives the same trades as a full replay of the longer
// history (see `extend`).

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/candles_feed.h"
#include "domain/engine/costs/commission_model.h"
#include "domain/engine/costs/execution_cost_model.h"
#include "domain/engine/costs/slippage_model.h"
#include "domain/engine/simulation/simulation_decisions.h"
#include "domain/engine/simulation/strategy_simulation_result.h"
#include "domain/engine/sizing/trade_risk_quantizer.h"
#include "domain/engine/trade_list.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/engine/trade_enums.h"
#include "domain/models/strategy/strategy_properties.h"

namespace zedevid {

// Where a replay keeps its trades: the open ones, the closed ones in closing order and the refused
// entries. Trades have identity, so the lists hold them by owner; the closed ones lie once in a
// store that the replay's report shares. A controller hands its own lists, so that what conditions
// ask about trades during the replay is answered from the replay's trades as of the step being
// decided. Lists owning their trades plainly get copies once the replay is done.
struct ReplayTradeLists {
  ReplayTradeLists() = default;
  ReplayTradeLists(TradeList* open, TradeList* closed, std::vector<TradeMetrics>* rejected)
      : open(open), closed(closed), rejected(rejected) {}
  ReplayTradeLists(std::vector<std::unique_ptr<Trade>>* open, std::vector<std::unique_ptr<Trade>>* closed,
                   std::vector<TradeMetrics>* rejected)
      : rejected(rejected), plainOpen(open), plainClosed(closed) {}

  TradeList* open = nullptr;
  TradeList* closed = nullptr;
  std::vector<TradeMetrics>* rejected = nullptr;
  std::vector<std::unique_ptr<Trade>>* plainOpen = nullptr;
  std::vector<std::unique_ptr<Trade>>* plainClosed = nullptr;
};

// Portfolio gate for entries: (epic, direction, quantity, price) → allowed.
using ExposureCheck = std::function<bool(std::string_view, DealDirection, double, double)>;

struct SimulationSettings {
  // Absent: capital 10000, pyramiding 1, hedging off, no slippage, no market impact.
  std::optional<StrategyProperties> properties;
  std::optional<SupportedBroker> broker;
  std::string epic;
  std::string expiry = "-";
  double pipSize = 0.0001;
  double minDealSize = 0.0;
  double minStepDistance = 0.0;
  IntraBarCollisionPolicy intraBarCollisionPolicy = IntraBarCollisionPolicy::conservative;
  ExposureCheck exposureCheck;
  // Bars opening before it only warm the indicators up: no entry is decided on them, and the
  // report's range starts at the first bar opening at or after it.
  std::optional<DateTime> tradingStart;
};

// Thrown out of a replay whose stop flag was raised: what it had stepped is dropped with it.
class ReplayStopped : public std::exception {
 public:
  const char* what() const noexcept override { return "The replay was stopped"; }
};

class HistoricalTradeSimulator {
 public:
  // Bars stepped between two looks at the stop flag: a relaxed load per this many bars.
  static constexpr std::size_t kStopCheckBars = 1024;

  // Without a cost model the broker table model is used.
  explicit HistoricalTradeSimulator(SimulationSettings settings, std::unique_ptr<ExecutionCostModel> costs = nullptr);
  ~HistoricalTradeSimulator();
  HistoricalTradeSimulator(const HistoricalTradeSimulator&) = delete;
  HistoricalTradeSimulator& operator=(const HistoricalTradeSimulator&) = delete;

  const SimulationSettings& settings() const { return settings_; }
  // Once `stop` reads true, the replay running or started next ends with `ReplayStopped`; none
  // (or a flag never raised) replays to the end with the same result.
  void setStop(std::shared_ptr<const std::atomic<bool>> stop) { stop_ = std::move(stop); }
  const TradeRiskQuantizer& quantizer() const { return quantizer_; }
  double initialCapital() const;

  // A full replay into `lists` (emptied first); the report over the closed trades, none for an
  // empty history.
  std::optional<BacktestReport> run(std::span<const Candle> oldestFirst, SimulationDecisions& decisions,
                                    const ReplayTradeLists& lists);

  // The replay of a history that extends the last one into the same lists by candles appended at its
  // end: only the new bars and the bar that used to be the newest are stepped, with the same result
  // as a full replay. The newest bar's step is provisional (it has no next bar yet) and is taken
  // back first. Any other history, or lists changed meanwhile beyond what that step added, is
  // replayed in full.
  std::optional<BacktestReport> extend(std::span<const Candle> oldestFirst, SimulationDecisions& decisions,
                                       const ReplayTradeLists& lists);

  // The same straight over a feed (position 0 = newest), without copying its candles.
  std::optional<BacktestReport> run(const CandlesFeed& feed, SimulationDecisions& decisions,
                                    const ReplayTradeLists& lists);
  std::optional<BacktestReport> extend(const CandlesFeed& feed, SimulationDecisions& decisions,
                                       const ReplayTradeLists& lists);

  // The same over lists of the simulator's own, returned as copies.
  StrategySimulationResult run(std::span<const Candle> oldestFirst, SimulationDecisions& decisions);
  StrategySimulationResult extend(std::span<const Candle> oldestFirst, SimulationDecisions& decisions);

  // Which level a bar that touched both the stop and the target of `trade` reached first.
  static IntraBarCollisionOutcome resolveIntraBarCollision(IntraBarCollisionPolicy policy, const Trade& trade,
                                                           const Candle& candle);

  // Tightens a trade's stop by the trailing settings of its ticket and the strategy.
  void updateTrailingStop(Trade& trade, const BarRef& bar, SimulationDecisions& decisions) const {
    // Asked of every open trade on every bar, and mostly nothing trails.
    const TrailingRule rule = decisions.trailingRule(trade);
    if (rule.ticketTrailing || strategyTrails_) trail(trade, bar, decisions, rule);
  }

  // Takes the strategy's partial profit once the trade has moved far enough: the part closed at the
  // partial level (or at `candle`'s open when it opened beyond it) books its own profit and
  // commission. Returns the money booked (profit − commission), 0 when nothing was taken.
  double updatePartialTakeProfit(Trade& trade, const Candle& candle, const DateTime& time, double spread,
                                 const BrokerCostProfile& profile) const;

 private:
  struct State;
  // Candles oldest first, from a span or read through a feed.
  struct Bars {
    std::span<const Candle> span;
    const CandlesFeed* feed = nullptr;
    std::size_t count = 0;
    const Candle& operator[](std::size_t k) const {
      return feed != nullptr ? (*feed)[static_cast<std::int64_t>(count - 1 - k)] : span[k];
    }
    std::size_t size() const { return count; }
    bool empty() const { return count == 0; }
  };

  // A replay into plainly owning lists: over lists of its own, copied into them after.
  std::optional<BacktestReport> intoPlainLists(const Bars& bars, SimulationDecisions& decisions,
                                               const ReplayTradeLists& lists, bool extending);
  std::optional<BacktestReport> runBars(const Bars& bars, SimulationDecisions& decisions, const ReplayTradeLists& lists);
  std::optional<BacktestReport> extendBars(const Bars& bars, SimulationDecisions& decisions,
                                           const ReplayTradeLists& lists);
  // Moves a trade that has closed into the store and gives the closed list its owner.
  static void appendClosed(State& state, Trade&& trade);
  void step(State& state, const Bars& candles, std::size_t k, SimulationDecisions& decisions);
  // What an entry of the step needs of it.
  struct EntryStep {
    const Candle& bar;
    DateTime stepTime;
    double fillPrice;
    double spread;
    const BrokerCostProfile& profile;
  };
  // Opens the trade of a signal, or refuses it (recorded once while it stays refused).
  [[gnu::noinline]] void enter(State& state, const EntryStep& at, DealDirection direction, EntrySignal signal);
  std::optional<BacktestReport> finish(State& state, const Bars& candles, SimulationDecisions& decisions);
  StrategySimulationResult copyOut(std::optional<BacktestReport> report) const;
  // The cost profile of a session, with the spread a bar without quotes is charged in it.
  struct SessionCosts {
    BrokerCostProfile profile;
    double defaultSpread = 0.0;
  };
  // The hour (UTC) an instant lies in, at first the epoch's. Bars mostly step into the same or the
  // next hour, which is then counted on instead of divided out.
  struct HourOfInstant {
    std::int64_t startUs = 0;  // the hour's first microsecond
    std::int64_t day = 0;      // days since the epoch
    int hourOfDay = 0;
    int hourOfWeek = 0;        // 0 .. kHoursPerWeek - 1, counted from the epoch's hour
    void moveTo(std::int64_t us) {
      // Unsigned: an instant before the hour is far beyond it.
      const std::uint64_t since = static_cast<std::uint64_t>(us) - static_cast<std::uint64_t>(startUs);
      if (since < static_cast<std::uint64_t>(kHourUs)) return;
      if (since < static_cast<std::uint64_t>(2 * kHourUs)) {
        nextHour();
        return;
      }
      find(us);
    }
    void nextHour() {
      startUs += kHourUs;
      if (++hourOfWeek == kHoursPerWeek) hourOfWeek = 0;
      if (++hourOfDay == 24) {
        hourOfDay = 0;
        ++day;
      }
    }
    [[gnu::noinline]] void find(std::int64_t us);
  };
  // The costs at `utcTime`, which lies in the hour `hourOfWeek` of the week.
  const SessionCosts& costsAt(const DateTime& utcTime, int hourOfWeek) {
    const std::int8_t session = sessionOfWeekHour_[static_cast<std::size_t>(hourOfWeek)];
    if (session >= 0) {
      if (const auto& cached = profiles_[static_cast<std::size_t>(session)]) return *cached;
    }
    return findCosts(utcTime, hourOfWeek);
  }
  [[gnu::noinline]] const SessionCosts& findCosts(const DateTime& utcTime, int hourOfWeek);
  void trail(Trade& trade, const BarRef& bar, SimulationDecisions& decisions, const TrailingRule& rule) const;
  double simulatedSlippage(const Candle& bar, DealDirection direction, bool isEntry, double price,
                           double quantity) const;

  SimulationSettings settings_;
  std::shared_ptr<const std::atomic<bool>> stop_;
  void stepAll(State& state, const Bars& candles, std::size_t from, SimulationDecisions& decisions);
  TradeRiskQuantizer quantizer_;
  // Signal exits fill with the fixed slippage; entries and stops with the strategy's model.
  FixedSlippageModel fixedSlippage_;
  std::unique_ptr<SlippageModel> slippage_;
  CommissionModel commission_;
  std::unique_ptr<ExecutionCostModel> costs_;
  std::unique_ptr<State> state_;
  // The lists of the copying `run` and `extend`.
  TradeList ownOpen_;
  TradeList ownClosed_;
  std::vector<TradeMetrics> ownRejected_;
  // The working lists of a replay into plainly owning lists, which were last given these sizes.
  TradeList plainOpen_;
  TradeList plainClosed_;
  const void* plainLists_ = nullptr;
  std::size_t plainOpenCopied_ = 0;
  std::size_t plainClosedCopied_ = 0;

  // The profile depends only on the broker, the symbol and the session: one per session.
  std::array<std::optional<SessionCosts>, enumCount<MarketSession>()> profiles_{};
  // The session of each hour of the week, found on first use (-1 until then): a session is a matter
  // of the weekday and the hour in UTC, and finding it from the calendar costs more than the rest of
  // a quiet bar.
  static constexpr int kHoursPerWeek = 168;
  static constexpr std::int64_t kHourUs = 3'600'000'000LL;
  std::array<std::int8_t, kHoursPerWeek> sessionOfWeekHour_;
  HourOfInstant hour_;
  // Whether the strategy takes partial profits at all (a percentage, a distance and a pip size).
  bool partialTakeProfits_ = false;
  // Whether the strategy's properties trail every trade's stop.
  bool strategyTrails_ = false;
};

}  // namespace zedevid
