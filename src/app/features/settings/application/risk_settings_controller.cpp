/*
 * Joins the risk policy service's state and the form built on it into one state for the screen. A
 * policy change runs followPolicy(), which keeps, drops or rebuilds the form; a form change runs
 * onForm(), which derives the save outcome from two successive form states. Both end in publish().
 * User input goes to the form, whose save reaches the service.
 */
#include "app/features/settings/application/risk_settings_controller.h"

#include "app/core/state/core_providers.h"
#include "app/features/settings/application/settings_providers.h"

namespace zedevid {

RiskSettingsController::RiskSettingsController(RiskPolicyService& service, EventLoop& loop)
    : service_(service), loop_(loop) {
  policyListener_ = service_.onChanged().listen([this](const RiskPolicyService::State&) { followPolicy(); });
  followPolicy();
}

void RiskSettingsController::followPolicy() {
  const UserRiskPolicy* policy = service_.policy();
  const bool shown = policy != nullptr && shown_ && *shown_ == *policy;
  switch (riskFormAction(form_ != nullptr, form_ && form_->state().isSaving, policy != nullptr, shown)) {
    case RiskFormAction::keep:
      break;
    case RiskFormAction::drop:
      // The subscription belongs to a broadcast inside the form, so it is closed before the form
      // is destroyed.
      formListener_.close();
      form_.reset();
      shown_.reset();
      break;
    case RiskFormAction::rebuild:
      formListener_.close();
      form_ = std::make_unique<RiskPolicyFormController>(service_, *policy, loop_);
      shown_ = *policy;
      // The baseline for the first onForm(); otherwise the new form would be compared with the old
      // form's success or error.
      lastForm_ = form_->state();
      formListener_ = form_->onChanged().listen([this](const RiskPolicyFormData& next) { onForm(next); });
      break;
  }
  publish();
}

void RiskSettingsController::onForm(const RiskPolicyFormData& next) {
  // Both the earlier and the new flags are passed, because a slider move publishes the form again
  // with the flags of a save long finished.
  const RiskSaveOutcome outcome = riskSaveOutcome(lastForm_.isSuccess, next.isSuccess,
                                                  next.errorMessage == lastForm_.errorMessage, next.errorMessage.has_value());
  if (outcome != RiskSaveOutcome::none) state_.outcome = outcome;
  if (outcome == RiskSaveOutcome::failed) state_.failure = *next.errorMessage;
  lastForm_ = next;
  publish();
}

void RiskSettingsController::publish() {
  state_.policy = service_.state();
  state_.form = form_ ? std::optional<RiskPolicyFormData>(form_->state()) : std::nullopt;
  changes_.emit(state_);
}

void RiskSettingsController::setDrawdown(double percent) {
  if (form_ && !form_->state().isSaving) form_->setDrawdown(percent);
}
void RiskSettingsController::setPositions(double sliderValue) {
  if (form_) form_->setPositions(sliderValue);
}
void RiskSettingsController::setLeverage(double value) {
  if (form_) form_->setLeverage(value);
}
void RiskSettingsController::save() {
  if (form_) form_->save();
}

const Provider<std::shared_ptr<RiskSettingsController>> riskSettingsControllerProvider(
    "riskSettingsControllerProvider", [](Ref& ref) -> std::shared_ptr<RiskSettingsController> {
      return std::make_shared<RiskSettingsController>(*ref.watch(userRiskPolicyProvider), *ref.watch(eventLoopProvider));
    });

}  // namespace zedevid
