/*
 * Writes the audit metadata as a flat JSON object, which the bundle export copies key by key into
 * its provenance section, so a key added here appears there too.
 */
#include "domain/report/backtest_audit_metadata.h"

#include <nlohmann/json.hpp>

namespace zedevid {

Json BacktestAuditMetadata::toJson() const {
  Json m = Json::object();
  m["engineVersion"] = engineVersion;
  m["strategyId"] = strategyId;
  m["strategyName"] = strategyName;
  m["epic"] = epic;
  m["resolution"] = resolution;
  m["broker"] = broker;
  m["startDate"] = startDate.toUtc().toIso8601String();
  m["endDate"] = endDate.toUtc().toIso8601String();
  m["slippagePips"] = slippagePips;
  m["commissionPerTrade"] = commissionPerTrade;
  m["intraBarCollisionPolicy"] = intraBarCollisionPolicy;
  m["pyramiding"] = pyramiding;
  // Each figure is tested separately, so a drawdown can appear without a simulation count.
  if (monteCarloSimulations) m["monteCarloSimulations"] = *monteCarloSimulations;
  if (monteCarloDrawdown95) m["monteCarloDrawdown95"] = *monteCarloDrawdown95;
  if (monteCarloProfitProbability) m["monteCarloProfitProbability"] = *monteCarloProfitProbability;
  if (!incompleteTimeframes.empty()) {
    Json list = Json::array();
    for (const IncompleteTimeframe& t : incompleteTimeframes) {
      // Every inner pair starts with a string, so nlohmann builds an object here, not an array.
      list.push_back(Json{{"timeframe", t.timeframe}, {"candlesPerBar", t.candlesPerBar}, {"candlesTested", t.candles}});
    }
    m["incompleteTimeframes"] = std::move(list);
  }
  return m;
}

}  // namespace zedevid
