/*
 * Turns one strategy's figures into display text and joins it to its runner session by strategy
 * id; without a match the session fields keep their defaults.
 */
#include "app/features/dashboard/domain/strategy_card.h"

#include "app/features/runner/domain/account_ledger.h"
#include "domain/core/enum_traits.h"
#include "domain/core/number_text.h"

namespace zedevid {
namespace {

constexpr Tr kPlaceholderName{"Strategy Name", "Nom de la stratégie", "Название стратегии"};
constexpr Tr kPips{" pips", " pips", " пунктов"};
constexpr Tr kWinRate{"Win Rate: ", "Taux de réussite : ", "Доля прибыльных: "};

}  // namespace

DashboardStrategyCard strategyCardOf(const StrategyModel& strategy, const std::vector<RunnerSession>& sessions, DateTime now,
                                     Language language) {
  DashboardStrategyCard card;
  card.id = strategy.id();
  card.name = strategy.name().empty() ? kPlaceholderName.str(language) : strategy.name();
  std::string pips = toStringAsFixed(strategy.totalProfitPips(), 2);
  // A loss of 0.004 rounds to "-0.00"; the sign is dropped here and the next statement shows
  // "+0.00".
  if (pips == "-0.00") pips = "0.00";
  card.pipsText = (strategy.totalProfitPips() >= 0 || pips == "0.00" ? "+" : "") + pips + kPips.str(language);
  std::string rate = toStringAsFixed(strategy.winRate(), 1);
  card.winRateText = kWinRate.str(language) + rate + "%";
  card.brokerText = "\u2014";
  for (const auto& s : sessions) {
    if (s.strategyId != strategy.id()) continue;
    card.session = s;
    card.online = s.isActuallyOnline(now);
    // With an unknown broker name the dash stays, although the session and the online flag are
    // already set.
    if (const auto broker = enumFromName<SupportedBroker>(s.broker)) {
      card.broker = *broker;
      card.brokerText = brokerModeText(*broker, s.brokerEnv != "live", language);
    }
    // The first matching session in the given order wins; later ones are not looked at.
    break;
  }
  return card;
}

}  // namespace zedevid
