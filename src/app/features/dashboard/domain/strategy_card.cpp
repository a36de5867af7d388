#include "app/features/dashboard/domain/strategy_card.h"

#include "domain/core/enum_traits.h"
#include "domain/core/number_text.h"

namespace zedevid {

DashboardStrategyCard strategyCardOf(const StrategyModel& strategy, const std::vector<RunnerSession>& sessions, DateTime now) {
  DashboardStrategyCard card;
  card.id = strategy.id();
  card.name = strategy.name().empty() ? "Strategy Name" : strategy.name();
  std::string pips = toStringAsFixed(strategy.totalProfitPips(), 2);
  if (pips == "-0.00") pips = "0.00";
  card.pipsText = (strategy.totalProfitPips() >= 0 || pips == "0.00" ? "+" : "") + pips + " pips";
  std::string rate = toStringAsFixed(strategy.winRate(), 1);
  card.winRateText = "Win Rate: " + rate + "%";
  card.brokerText = "\u2014";
  for (const auto& s : sessions) {
    if (s.strategyId != strategy.id()) continue;
    card.session = s;
    card.online = s.isActuallyOnline(now);
    if (const auto broker = enumFromName<SupportedBroker>(s.broker)) {
      card.broker = *broker;
      card.brokerText = std::string(displayName(*broker)) + (s.brokerEnv == "live" ? " Live" : " Demo");
    }
    break;
  }
  return card;
}

}  // namespace zedevid
