/*
 * Decides from plain flags what happens to the form and what its outcome line reports; the tests
 * run in order and the first match wins.
 */
#include "app/features/settings/domain/risk_form_rule.h"

namespace zedevid {

RiskFormAction riskFormAction(bool formExists, bool formSaving, bool hasPolicy, bool policyIsShown) {
  // Tested first, so a form being saved outlives even a policy that has gone.
  if (formExists && formSaving) return RiskFormAction::keep;
  if (!hasPolicy) return formExists ? RiskFormAction::drop : RiskFormAction::keep;
  if (!formExists || !policyIsShown) return RiskFormAction::rebuild;
  return RiskFormAction::keep;
}

RiskSaveOutcome riskSaveOutcome(bool wasSuccess, bool isSuccess, bool hadSameError, bool hasError) {
  if (isSuccess && !wasSuccess) return RiskSaveOutcome::saved;
  if (hasError && !hadSameError) return RiskSaveOutcome::failed;
  return RiskSaveOutcome::none;
}

}  // namespace zedevid
