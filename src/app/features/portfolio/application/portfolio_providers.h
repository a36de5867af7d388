#pragma once

// The portfolio desk's entries in a window's state container. The main window's root builds the one
// risk manager and the guard's inputs and overrides these; elsewhere they are none.

#include <memory>

#include "app/core/state/provider_container.h"
#include "app/features/portfolio/application/portfolio_desk_controller.h"
#include "app/features/portfolio/application/portfolio_risk_inputs.h"
#include "app/features/portfolio/application/portfolio_risk_manager.h"

namespace zedevid {

extern const Provider<std::shared_ptr<PortfolioRiskManager>> portfolioRiskManagerProvider;
extern const Provider<PortfolioRiskInputs*> portfolioRiskInputsProvider;
// The desk's selections and state, kept for the window's life so the choices survive leaving the desk.
extern const Provider<std::shared_ptr<PortfolioDeskController>> portfolioDeskControllerProvider;

// The manager's view of the linked accounts: a broker's first row (synchronised rows first), named
// "IG Group demo", in the currency the runner wrote for it.
RiskAccount riskAccountOf(const std::vector<LinkedBrokerAccount>& rows, std::optional<SupportedBroker> broker);

}  // namespace zedevid
