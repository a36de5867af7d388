#include "domain/analysis/strategy_replay_evaluator.h"

#include <cctype>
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

}  // namespace

StrategyReplayEvaluator::StrategyReplayEvaluator(StrategyByMarket strategy, ReplayMarket market)
    : strategy_(std::move(strategy)), market_(market) {}

StrategyByMarket StrategyReplayEvaluator::withParameters(const StrategyByMarket& strategy,
                                                         const ParameterMap& parameters) {
  if (parameters.empty()) return strategy;
  Json map = strategy.properties().toMap();
  for (const auto& [name, value] : parameters) {
    const std::string key = storedKey(name);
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
  StrategyByMarketChanges changes;
  changes.properties = StrategyProperties::fromMap(map);
  return strategy.copyWith(changes);
}

BacktestReport StrategyReplayEvaluator::operator()(const ParameterMap& parameters,
                                                   std::span<const Candle> candles) const {
  const StrategyByMarket copy = withParameters(strategy_, parameters);
  const std::optional<BacktestRange> range = BacktestRange::ofCandles(candles);
  if (candles.empty()) return BacktestReport(copy.properties().initialCapital(), {}, range);

  CandlesFeed feed(candles.size() + 1);
  feed.addAll(candles);
  IndicatorsHandler handler;
  TradeController controller(&copy);
  if (market_.resolution) controller.setResolution(*market_.resolution);
  if (market_.pipSize) controller.setPipSizeOverride(market_.pipSize);
  auto replay = std::make_unique<SimulatorReplay>();
  replay->watch(handler);
  controller.setHistoricalReplay(std::move(replay));
  controller.init(feed, handler);

  std::vector<Trade> closed;
  double capital = copy.properties().initialCapital();
  if (const auto& report = controller.lastReport()) {
    closed = report->trades();
    capital = report->initialCapital();
  }
  controller.dispose();
  return BacktestReport(capital, std::move(closed), range);
}

}  // namespace zedevid
