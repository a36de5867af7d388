/*
 * Turns a "/broker-integration" route, or the dashboard's request for its accounts section, into a
 * BrokerIntegrationScreen; both ways meet in one helper that fills the form's dependencies from
 * the provider container.
 */
#include "app/features/brokers/presentation/brokers_pages.h"

#include "app/core/l10n/language.h"
#include "app/core/state/core_providers.h"
#include "app/features/authentication/application/account_services.h"
#include "app/features/authentication/application/authentication_providers.h"
#include "app/features/brokers/application/broker_providers.h"
#include "app/routing/route_table.h"
#include "domain/core/enum_traits.h"

namespace zedevid {

BrokerIntegrationParams brokerIntegrationParams(const RouteMatch& match) {
  BrokerIntegrationParams params;
  if (const auto broker = match.queryParameter("broker")) {
    // Without the parameter, params.broker stays empty and no form opens by itself; an unknown
    // name still opens one.
    params.broker = enumFromName<SupportedBroker>(*broker).value_or(SupportedBroker::interactiveBrokers);
  }
  // The match is exact: "isDemo=1" or "isDemo=TRUE" gives false, hence live mode.
  if (const auto demo = match.queryParameter("isDemo")) params.isDemo = *demo == "true";
  return params;
}

namespace {

QWidget* brokerScreen(ProviderContainer& container, const BrokersNavigation& navigation, BrokerIntegrationParams params) {
  BrokerFormDeps deps;
  // A bare pointer shares no ownership, so the controller must outlive the form.
  deps.controller = container.read(brokerConnectionControllerProvider).get();
  deps.disclaimer = container.read(liveDisclaimerPortsProvider);
  deps.openUrl = container.read(urlOpenerProvider);
  // With no account services, secretStore keeps the default of BrokerFormDeps.
  if (AccountServices* accounts = container.read(accountServicesProvider)) deps.secretStore = accounts->secrets().kind();
  const auto locale = container.read(systemLocaleProvider);
  deps.systemLanguageCode = locale ? localeLanguageCode(*locale) : std::string("en");
  return new BrokerIntegrationScreen(container.read(brokerIntegrationControllerProvider), std::move(deps), navigation,
                                     params);
}

}  // namespace

QWidget* buildBrokerAccountsSection(ProviderContainer& container, BrokersNavigation navigation) {
  BrokerIntegrationParams params;
  params.accountsSection = true;
  return brokerScreen(container, navigation, params);
}

void registerBrokersPages(PageRegistry& pages, ProviderContainer& container, BrokersNavigation navigation) {
  // The container is captured by reference and must outlive the registered builder; navigation is
  // copied into it.
  pages.addPage("brokerIntegration", [&container, navigation](const RouteMatch& match) {
    return brokerScreen(container, navigation, brokerIntegrationParams(match));
  });
}

}  // namespace zedevid
