#pragma once

// Background replays. A chart that has just loaded or repaired a long stretch of candles replays its
// strategy on a worker thread over copies of everything the replay needs, and applies the result
// when it comes back. Replays of one controller may overlap; every run takes a generation number
// when it starts, and a result is applied only when no newer run's result has been applied, so a
// late result of an older run never replaces a newer one.

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/candles/candle.h"
#include "domain/candles/resolution.h"
#include "domain/engine/simulation/strategy_simulation_result.h"
#include "domain/models/broker/supported_broker.h"
#include "domain/models/strategy/strategy_by_market.h"
#include "domain/models/trading_enums.h"

namespace zedevid {

// Everything one background replay reads, owned by the worker once sent.
struct StrategySimulationPayload {
  explicit StrategySimulationPayload(StrategyByMarket s) : strategy(std::move(s)) {}

  StrategyByMarket strategy;
  // The controller's feed, oldest first.
  std::vector<Candle> candles;
  // Candles of the other timeframes, each oldest first.
  std::map<Resolution, std::vector<Candle>> timeframeCandles;
  std::optional<SupportedBroker> broker;
  std::string epic;
  std::string expiry;
  std::optional<double> pipSize;
  std::string quoteCurrency;
  BiasDirection biasDirection = BiasDirection::neutral;
  // The run's generation, copied into its result.
  std::uint64_t generation = 0;
};

// Hands out generation numbers and remembers the newest one applied. Used on the controller's thread.
class SimulationGenerations {
 public:
  // A new run starts (a background one or a replay on the calling thread).
  std::uint64_t begin() { return ++issued_; }
  // Whether a result of `generation` may replace what is shown; records it when it may.
  bool tryApply(std::uint64_t generation);
  std::uint64_t applied() const { return applied_; }

 private:
  std::uint64_t issued_ = 0;
  std::uint64_t applied_ = 0;
};

class StrategySimulationWorker {
 public:
  // `simulate` builds its own feed, handler and controller from the payload and replays once.
  using Simulate = std::function<StrategySimulationResult(const StrategySimulationPayload&)>;

  explicit StrategySimulationWorker(Simulate simulate) : simulate_(std::move(simulate)) {}

  // The empty result (stamped with the payload's generation) for a payload without candles, without
  // starting a thread. Otherwise the replay on a new thread over a copy of the payload; when no
  // thread can be started or the replay fails there, the replay runs again on the calling thread,
  // and a failure of that one reaches the caller.
  StrategySimulationResult run(const StrategySimulationPayload& payload) const;

  // The same run without waiting: the caller keeps working and applies the result when the future
  // is ready (through `SimulationGenerations::tryApply`). When no thread can be started the run is
  // deferred to the first wait on the future, on the waiting thread.
  std::future<StrategySimulationResult> start(StrategySimulationPayload payload) const;

  // The work itself, on the calling thread.
  StrategySimulationResult simulate(const StrategySimulationPayload& payload) const;

 private:
  Simulate simulate_;
};

}  // namespace zedevid
