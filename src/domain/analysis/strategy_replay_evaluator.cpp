#include "domain/analysis/strategy_replay_evaluator.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <memory>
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

// `cutToBacktestRange` of a series, copying only the part it keeps when the series is in open-time
// order (an unordered one is cut whole, as it must be sorted first). The copy has room for the
// spare candles its feed reserves, so it is not copied again there; one evaluation of a sweep or a
// walk-forward window had copied the whole series, then moved the slice down, then into its feed.
std::vector<Candle> sliceOf(const std::vector<Candle>& series, DateTime first, DateTime last) {
  const auto opensBefore = [](const Candle& a, const Candle& b) { return a.openTime().isBefore(b.openTime()); };
  if (!std::is_sorted(series.begin(), series.end(), opensBefore)) return cutToBacktestRange(series, first, last);
  const auto from = std::lower_bound(series.begin(), series.end(), first,
                                     [](const Candle& c, const DateTime& t) { return c.openTime().isBefore(t); });
  const auto to = std::upper_bound(from, series.end(), last,
                                   [](const DateTime& t, const Candle& c) { return c.openTime().isAfter(t); });
  const auto begin = from - std::min<std::ptrdiff_t>(kBacktestWarmUpBars, from - series.begin());
  constexpr std::size_t kFeedSpare = 100;
  std::vector<Candle> slice;
  slice.reserve(static_cast<std::size_t>(to - begin) + kFeedSpare);
  slice.assign(begin, to);
  return cutToBacktestRange(std::move(slice), first, last);
}

}  // namespace

StrategyReplayEvaluator::StrategyReplayEvaluator(StrategyByMarket strategy, ReplayMarket market)
    : strategy_(std::move(strategy)), market_(market) {}

StrategyReplayEvaluator::StrategyReplayEvaluator(std::shared_ptr<const BacktestRunInput> run)
    : strategy_(run->strategy), run_(std::move(run)) {}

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
    input.resolution = run_->resolution;
    for (const auto& [resolution, series] : run_->series) input.series[resolution] = sliceOf(series, first, last);
    for (const auto& [symbol, series] : run_->crossAssetSeries) input.crossAssetSeries[symbol] = sliceOf(series, first, last);
    input.fromFile = run_->fromFile;
    input.sourceLabel = run_->sourceLabel;
    input.fileResolution = run_->fileResolution;
    input.broker = run_->broker;
    input.epic = run_->epic;
    input.expiry = run_->expiry;
    input.intraBarCollisionPolicy = run_->intraBarCollisionPolicy;
    input.startDate = first;
    input.endDate = last;
    const std::shared_ptr<const BacktestRun> replay = buildBacktestRun(std::move(input));
    std::vector<Trade> inside;
    double capital = copy.properties().initialCapital();
    if (const BacktestReport* report = replay->report()) {
      capital = report->initialCapital();
      for (const Trade& t : report->trades()) {
        if (!t.openTime.isBefore(first) && t.closeTime && !t.closeTime->isAfter(sliceEnd)) inside.push_back(t);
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
