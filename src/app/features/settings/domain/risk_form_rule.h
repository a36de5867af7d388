#pragma once

// When the risk rules' form follows the stored policy. A save in progress keeps its form, so its
// outcome reaches the screen; without a policy (signed out, not loaded, failed) there is no form;
// a policy other than the one shown starts a new form from it; the same policy keeps the sliders
// the user moved.

namespace zedevid {

enum class RiskFormAction { keep, drop, rebuild };

RiskFormAction riskFormAction(bool formExists, bool formSaving, bool hasPolicy, bool policyIsShown);

// What the outcome line says after a change of the form: a save that just succeeded, a new
// failure, or nothing new.
enum class RiskSaveOutcome { none, saved, failed };

RiskSaveOutcome riskSaveOutcome(bool wasSuccess, bool isSuccess, bool hadSameError, bool hasError);

}  // namespace zedevid
