/*
 * Defines the entries through which each container gets the settings and risk services that the
 * window built.
 */
#include "app/features/settings/application/settings_providers.h"

#include "app/core/state/core_providers.h"

namespace zedevid {

ZEDEVID_WINDOW_GIVEN_PROVIDER(settingsServiceProvider, SettingsService);
ZEDEVID_WINDOW_GIVEN_PROVIDER(userRiskPolicyProvider, RiskPolicyService);
ZEDEVID_WINDOW_GIVEN_PROVIDER(riskControlServiceProvider, RiskControlService);

}  // namespace zedevid
