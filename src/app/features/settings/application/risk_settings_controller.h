#pragma once

// The risk rules screen's controller: the stored policy's state, the form of the shown policy and
// the outcome of its last save, as one state the screen renders, and the sliders' and the save's
// intents. It follows the policy service by the form rule of the settings domain. One per shown
// screen (the entry is disposed with its last reader). Loop thread only.

#include <memory>
#include <optional>
#include <string>

#include "app/core/state/provider_container.h"
#include "app/features/settings/application/risk_policy.h"
#include "app/features/settings/domain/risk_form_rule.h"
#include "domain/core/broadcast.h"
#include "domain/core/subscription.h"

namespace zedevid {

struct RiskSettingsState {
  RiskPolicyService::State policy = RiskPolicyService::State::loading();
  // None while no policy is shown.
  std::optional<RiskPolicyFormData> form;
  // What the outcome line says; it stays until a later save says something new.
  RiskSaveOutcome outcome = RiskSaveOutcome::none;
  std::string failure;
};

class RiskSettingsController {
 public:
  RiskSettingsController(RiskPolicyService& service, EventLoop& loop);
  RiskSettingsController(const RiskSettingsController&) = delete;
  RiskSettingsController& operator=(const RiskSettingsController&) = delete;

  const RiskSettingsState& state() const { return state_; }
  Broadcast<RiskSettingsState>& onChanged() { return changes_; }

  // Ignored while nothing is shown; the drawdown also while a save is out.
  void setDrawdown(double percent);
  void setPositions(double sliderValue);
  void setLeverage(double value);
  void save();

 private:
  void followPolicy();
  void onForm(const RiskPolicyFormData& next);
  void publish();

  RiskPolicyService& service_;
  EventLoop& loop_;
  std::unique_ptr<RiskPolicyFormController> form_;
  std::optional<UserRiskPolicy> shown_;
  RiskPolicyFormData lastForm_;
  RiskSettingsState state_;
  Broadcast<RiskSettingsState> changes_;
  Subscription formListener_;
  Subscription policyListener_;
};

extern const Provider<std::shared_ptr<RiskSettingsController>> riskSettingsControllerProvider;

}  // namespace zedevid
