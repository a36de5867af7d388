#pragma once

// The settings feature's entries: the user's settings, risk policy and the autonomous risk guard,
// built with the window's services and given to each container by the window.

#include "app/core/state/provider_container.h"

namespace zedevid {

class SettingsService;
class RiskPolicyService;
class RiskControlService;

extern const Provider<SettingsService*> settingsServiceProvider;
extern const Provider<RiskPolicyService*> userRiskPolicyProvider;
extern const Provider<RiskControlService*> riskControlServiceProvider;

}  // namespace zedevid
