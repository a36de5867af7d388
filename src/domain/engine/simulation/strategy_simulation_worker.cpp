#include "domain/engine/simulation/strategy_simulation_worker.h"

#include <exception>
#include <system_error>
#include <thread>

namespace zedevid {

bool SimulationGenerations::tryApply(std::uint64_t generation) {
  if (generation <= applied_) return false;
  applied_ = generation;
  return true;
}

StrategySimulationResult StrategySimulationWorker::simulate(const StrategySimulationPayload& payload) const {
  StrategySimulationResult result = simulate_(payload);
  result.generation = payload.generation;
  return result;
}

StrategySimulationResult StrategySimulationWorker::run(const StrategySimulationPayload& payload) const {
  if (payload.candles.empty()) {
    StrategySimulationResult empty;
    empty.generation = payload.generation;
    return empty;
  }
  std::optional<StrategySimulationResult> result;
  try {
    // The thread works on its own copy and hands back a result that it no longer touches.
    std::thread worker([this, copy = payload, &result]() {
      try {
        result = simulate(copy);
      } catch (...) {
        result.reset();
      }
    });
    worker.join();
  } catch (const std::system_error&) {
    result.reset();
  }
  if (result) return std::move(*result);
  return simulate(payload);
}

std::future<StrategySimulationResult> StrategySimulationWorker::start(StrategySimulationPayload payload) const {
  auto task = [simulate = simulate_, copy = std::move(payload)]() {
    StrategySimulationWorker worker(simulate);
    if (copy.candles.empty()) {
      StrategySimulationResult empty;
      empty.generation = copy.generation;
      return empty;
    }
    return worker.simulate(copy);
  };
  try {
    return std::async(std::launch::async, task);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, task);
  }
}

}  // namespace zedevid
