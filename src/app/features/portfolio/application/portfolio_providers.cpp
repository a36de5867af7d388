#include "app/features/portfolio/application/portfolio_providers.h"

namespace zedevid {

const Provider<std::shared_ptr<PortfolioRiskManager>> portfolioRiskManagerProvider(
    "portfolioRiskManagerProvider", [](Ref&) -> std::shared_ptr<PortfolioRiskManager> { return nullptr; }, Lifetime::keepAlive);

const Provider<PortfolioRiskInputs*> portfolioRiskInputsProvider(
    "portfolioRiskInputsProvider", [](Ref&) -> PortfolioRiskInputs* { return nullptr; }, Lifetime::keepAlive);

RiskAccount riskAccountOf(const std::vector<LinkedBrokerAccount>& rows, std::optional<SupportedBroker> broker) {
  if (!broker) return RiskAccount{"Unknown broker", ""};
  const LinkedBrokerAccount* chosen = nullptr;
  for (const LinkedBrokerAccount& a : rows) {
    if (a.broker != *broker) continue;
    if (chosen == nullptr || (!chosen->synchronised() && a.synchronised())) chosen = &a;
  }
  if (chosen == nullptr) return RiskAccount{std::string(displayName(*broker)), ""};
  RiskAccount account{std::string(displayName(*broker)) + (chosen->isDemo ? " demo" : " live"), ""};
  if (chosen->synchronised() && chosen->currency) account.currency = *chosen->currency;
  return account;
}

}  // namespace zedevid
