#include "domain/analysis/strategy_replay_evaluator.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "domain/candles/candles_feed.h"
#include "domain/core/errors.h"
#include "domain/core/json.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/simulation/controller_replay.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {
namespace {

std::string storedKey(const std::string& name) {
  std::string key;
  for (const char c : name) {
    if (std::isupper(static_cast<unsigned char>(c))) {
      key += '_';
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
      key += c;
    }
  }
  return key;
}

bool opensBefore(const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); }

// `cutToBacktestRange` of a series in open-time order, as a stretch of it: the replays of a sweep
// or a walk-forward window read the series where it lies, where a copy each (5 MB for 50,000
// candles) had doubled every thread's working set.
std::span<const Candle> sliceOf(std::span<const Candle> series, DateTime first, DateTime last) {
  const auto from = std::lower_bound(series.begin(), series.end(), first,
                                     [](const Candle& c, const DateTime& t) { return c.openTime().isBefore(t); });
  const auto to = std::upper_bound(from, series.end(), last,
                                   [](const DateTime& t, const Candle& c) { return c.openTime().isAfter(t); });
  const auto begin = from - std::min<std::ptrdiff_t>(kBacktestWarmUpBars, from - series.begin());
  return {begin, to};
}

// A series as the replays read it: the run's own when it is in open-time order, else a copy sorted
// once as `cutToBacktestRange` sorts it.
// A borrowed series is already in that order, and counts only where the run has no own one.
template <typename Key>
void keepInOrder(const std::map<Key, std::vector<Candle>>& all, const std::map<Key, std::span<const Candle>>& borrowed,
                 std::map<Key, std::vector<Candle>>& copies, std::map<Key, std::span<const Candle>>& inOrder) {
  for (const auto& [key, series] : all) {
    if (std::is_sorted(series.begin(), series.end(), opensBefore)) {
      inOrder[key] = series;
      continue;
    }
    std::vector<Candle>& copy = copies[key] = series;
    std::stable_sort(copy.begin(), copy.end(), opensBefore);
    inOrder[key] = copy;
  }
  for (const auto& [key, series] : borrowed) inOrder.try_emplace(key, series);
}

}  // namespace

StrategyReplayEvaluator::StrategyReplayEvaluator(StrategyByMarket strategy, ReplayMarket market)
    : strategy_(std::move(strategy)), market_(market) {}

// The run's series in open-time order, shared by the copies of the evaluator (a copy of a series
// only where the run's is out of order).
struct StrategyReplayEvaluator::RunSeries {
  std::map<Resolution, std::vector<Candle>> sortedCopies;
  std::map<std::string, std::vector<Candle>> sortedAssetCopies;
  std::map<Resolution, std::span<const Candle>> series;
  std::map<std::string, std::span<const Candle>> crossAssetSeries;
};

StrategyReplayEvaluator::StrategyReplayEvaluator(std::shared_ptr<const BacktestRunInput> run)
    : strategy_(run->strategy), run_(std::move(run)) {
  auto series = std::make_shared<RunSeries>();
  keepInOrder(run_->series, run_->borrowedSeries, series->sortedCopies, series->series);
  keepInOrder(run_->crossAssetSeries, run_->borrowedCrossAssetSeries, series->sortedAssetCopies,
              series->crossAssetSeries);
  runSeries_ = std::move(series);
}

const DealTicketSettings* defaultDealTicketOf(const StrategyProperties& properties) {
  const std::vector<DealTicketSettings>& tickets = properties.dealTickets();
  for (const DealTicketSettings& t : tickets) {
    if (t.id() == properties.defaultDealTicketId()) return &t;
  }
  return tickets.empty() ? nullptr : &tickets.front();
}

StrategyByMarket StrategyReplayEvaluator::withParameters(const StrategyByMarket& strategy,
                                                         const ParameterMap& parameters) {
  if (parameters.empty()) return strategy;
  Json map = strategy.properties().toMap();
  std::vector<DealTicketSettings> tickets = strategy.properties().dealTickets();
  const DealTicketSettings* ticket = defaultDealTicketOf(strategy.properties());
  const auto ticketIndex = ticket != nullptr ? static_cast<std::size_t>(ticket - strategy.properties().dealTickets().data()) : 0;
  bool ticketChanged = false;
  for (const auto& [name, value] : parameters) {
    const std::string key = storedKey(name);
    if (key == "fixed_stop_loss_pips" || key == "risk_reward_ratio") {
      if (ticket == nullptr) throw ArgumentError("Strategy parameter " + name + " needs a deal ticket");
      DealTicketSettingsChanges changes;
      if (key == "fixed_stop_loss_pips") {
        changes.fixedStopLossPips = value;
      } else {
        changes.riskRewardRatio = value;
      }
      tickets[ticketIndex] = tickets[ticketIndex].copyWith(changes);
      ticketChanged = true;
      continue;
    }
    const auto it = map.find(key);
    // Texts, lists and the deal tickets are not parameters; optional numbers are stored as null.
    const bool numeric = it != map.end() && (it->is_number() || it->is_null());
    const bool flag = it != map.end() && it->is_boolean();
    if (!numeric && !flag) {
      std::string message = "Unknown strategy parameter: ";
      message += name;
      throw ArgumentError(message);
    }
    if (flag) {
      *it = value != 0.0;
    } else {
      *it = value;
    }
  }
  StrategyProperties properties = StrategyProperties::fromMap(map);
  if (ticketChanged) {
    StrategyPropertiesChanges ticketChanges;
    ticketChanges.dealTickets = std::move(tickets);
    properties = properties.copyWith(ticketChanges);
  }
  StrategyByMarketChanges changes;
  changes.properties = std::move(properties);
  return strategy.copyWith(changes);
}

BacktestReport StrategyReplayEvaluator::operator()(const ParameterMap& parameters,
                                                   std::span<const Candle> candles) const {
  const StrategyByMarket copy = withParameters(strategy_, parameters);
  const std::optional<BacktestRange> range = BacktestRange::ofCandles(candles);
  if (run_) {
    if (candles.size() < 2) return BacktestReport(copy.properties().initialCapital(), {}, range);
    const DateTime first = candles.front().openTime();
    const DateTime last = candles.back().openTime();
    const DateTime sliceEnd = candles.back().closeTime();
    BacktestRunInput input(copy);
    input.takeSettingsOf(*run_);
    for (const auto& [resolution, series] : runSeries_->series) {
      input.borrowedSeries[resolution] = sliceOf(series, first, last);
    }
    for (const auto& [symbol, series] : runSeries_->crossAssetSeries) {
      input.borrowedCrossAssetSeries[symbol] = sliceOf(series, first, last);
    }
    input.startDate = first;
    input.endDate = last;
    const std::shared_ptr<const BacktestRun> replay = buildBacktestRun(std::move(input));
    std::vector<Trade> inside;
    double capital = copy.properties().initialCapital();
    if (const BacktestReport* report = replay->report()) {
      capital = report->initialCapital();
      const auto counts = [&](const Trade& t) {
        return !t.openTime.isBefore(first) && t.closeTime && !t.closeTime->isAfter(sliceEnd);
      };
      const std::span<const Trade> trades = report->trades();
      // Most replays keep every trade: the report then shares them rather than copying each.
      if (std::all_of(trades.begin(), trades.end(), counts)) {
        return BacktestReport::sharing(capital, report->sharedTrades(), range);
      }
      for (const Trade& t : trades) {
        if (counts(t)) inside.push_back(t);
      }
    }
    return BacktestReport(capital, std::move(inside), range);
  }
  if (candles.empty()) return BacktestReport(copy.properties().initialCapital(), {}, range);

  // The feed reads the candles where they lie (a replay never changes them): the replays of a sweep
  // run at once over the same series, and a copy each (5 MB for 50,000 candles) had doubled every
  // thread's working set, where threads that run side by side wait on memory.
  CandlesFeed feed(candles, candles.size() + 1);
  IndicatorsHandler handler;
  TradeController controller(&copy);
  if (market_.resolution) controller.setResolution(*market_.resolution);
  if (market_.pipSize) controller.setPipSizeOverride(market_.pipSize);
  auto replay = std::make_unique<SimulatorReplay>();
  replay->watch(handler);
  controller.setHistoricalReplay(std::move(replay));
  controller.init(feed, handler);

  // The report shares the replay's closed trades, which nothing changes once reported.
  std::shared_ptr<const std::vector<Trade>> closed;
  double capital = copy.properties().initialCapital();
  if (const auto& report = controller.lastReport()) {
    closed = report->sharedTrades();
    capital = report->initialCapital();
  }
  controller.dispose();
  return BacktestReport::sharing(capital, std::move(closed), range);
}

}  // namespace zedevid
