#pragma once

// The broker integration route: "/broker-integration" with the optional query values "broker"
// (a broker's name; one naming no broker reads as Interactive Brokers) and "isDemo" ("true").

#include "app/core/state/provider_container.h"
#include "app/core/widgets/page_registry.h"
#include "app/features/brokers/presentation/broker_integration_screen.h"

namespace zedevid {

struct RouteMatch;

BrokerIntegrationParams brokerIntegrationParams(const RouteMatch& match);
void registerBrokersPages(PageRegistry& pages, ProviderContainer& container, BrokersNavigation navigation);
// The list of linked accounts with its link actions, as the dashboard shows it.
QWidget* buildBrokerAccountsSection(ProviderContainer& container, BrokersNavigation navigation);

}  // namespace zedevid
