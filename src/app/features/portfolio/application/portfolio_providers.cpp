/*
 * Wires the portfolio desk into the state container and describes the account behind a broker. The
 * controller entry collects its inputs from other providers, does without the snapshot service
 * when that cannot be read, and starts a first read if no snapshot exists and none is under way.
 * The two risk entries give null unless overridden.
 */
#include "app/features/portfolio/application/portfolio_providers.h"

#include "app/core/state/core_providers.h"
#include "app/features/runner/application/account_providers.h"

namespace zedevid {

const Provider<std::shared_ptr<PortfolioRiskManager>> portfolioRiskManagerProvider(
    "portfolioRiskManagerProvider", [](Ref&) -> std::shared_ptr<PortfolioRiskManager> { return nullptr; }, Lifetime::keepAlive);

const Provider<PortfolioRiskInputs*> portfolioRiskInputsProvider(
    "portfolioRiskInputsProvider", [](Ref&) -> PortfolioRiskInputs* { return nullptr; }, Lifetime::keepAlive);

const Provider<std::shared_ptr<PortfolioDeskController>> portfolioDeskControllerProvider(
    "portfolioDeskControllerProvider",
    [](Ref& ref) -> std::shared_ptr<PortfolioDeskController> {
      PortfolioDeskController::Inputs inputs;
      std::shared_ptr<AccountSnapshotService> service;
      try {
        service = ref.read(accountSnapshotServiceProvider);
      } catch (const std::exception&) {
        // A container without a backend: the desk shows "Not synchronised".
      }
      // Outside the try block: an exception here leaves the builder, while a null loop falls back
      // to DateTime::now() below.
      EventLoop* loop = ref.read(eventLoopProvider);
      if (service) {
        // The captured shared pointer keeps the service alive for the controller, which the raw
        // snapshots pointer on the next line depends on.
        inputs.snapshot = [service] { return service->snapshot(); };
        inputs.snapshots = &service->onSnapshot();
        inputs.refresh = [service] { service->refresh(); };
      }
      inputs.risk = ref.read(portfolioRiskManagerProvider);
      inputs.now = [loop] { return loop != nullptr ? loop->now() : DateTime::now(); };
      auto controller = std::make_shared<PortfolioDeskController>(std::move(inputs));
      // The snapshot service lives as long as the container, and so does this entry.
      if (service && !service->snapshot() && !service->refreshing()) service->refresh();
      return controller;
    },
    Lifetime::keepAlive);

RiskAccount riskAccountOf(const std::vector<LinkedBrokerAccount>& rows, std::optional<SupportedBroker> broker) {
  if (!broker) return RiskAccount{"Unknown broker", ""};
  const LinkedBrokerAccount* chosen = nullptr;
  for (const LinkedBrokerAccount& a : rows) {
    if (a.broker != *broker) continue;
    // The first matching row stays unless it is unsynchronised and a later one is synchronised.
    // With rows unsynchronised, synchronised, synchronised, the second is chosen.
    if (chosen == nullptr || (!chosen->synchronised() && a.synchronised())) chosen = &a;
  }
  if (chosen == nullptr) return RiskAccount{std::string(displayName(*broker)), ""};
  RiskAccount account{std::string(displayName(*broker)) + (chosen->isDemo ? " demo" : " live"), ""};
  if (chosen->synchronised() && chosen->currency) account.currency = *chosen->currency;
  return account;
}

}  // namespace zedevid
