// When the risk rules' form follows the stored policy, and what its outcome line says.

#include "app/features/settings/domain/risk_form_rule.h"

#include <gtest/gtest.h>

namespace zedevid {
namespace {

// Checks the two decisions behind the risk form as plain tables of flags, with no widget, service
// or backend: what happens to the form when the policy changes, and which outcome its line shows
// after a save.
TEST(RiskFormRule, ASaveKeepsItsFormAndANewPolicyStartsOne) {
  struct Case {
    bool formExists, formSaving, hasPolicy, policyIsShown;
    RiskFormAction expected;
    const char* why;
  };
  // A running save outranks the policy: true, true, true, false keeps the form, while the same
  // flags without the save rebuild it.
  for (const Case& c : {
           Case{true, true, true, false, RiskFormAction::keep, "a save keeps its form, so its outcome shows"},
           Case{true, true, false, false, RiskFormAction::keep, "even when the policy went away meanwhile"},
           Case{true, false, false, false, RiskFormAction::drop, "no policy, no form"},
           Case{false, false, false, false, RiskFormAction::keep, "nothing to drop"},
           Case{false, false, true, false, RiskFormAction::rebuild, "the first policy"},
           Case{true, false, true, false, RiskFormAction::rebuild, "another policy than the one shown"},
           Case{true, false, true, true, RiskFormAction::keep, "the same policy keeps the moved sliders"},
       }) {
    EXPECT_EQ(riskFormAction(c.formExists, c.formSaving, c.hasPolicy, c.policyIsShown), c.expected) << c.why;
  }
}

TEST(RiskFormRule, TheOutcomeChangesOnlyOnANewSuccessOrANewFailure) {
  // The first two flags are success before and after. The third tells that the error is unchanged
  // and the fourth that there is one now, so false, true in the last pair is a new failure.
  EXPECT_EQ(riskSaveOutcome(false, true, true, false), RiskSaveOutcome::saved);
  EXPECT_EQ(riskSaveOutcome(true, true, true, false), RiskSaveOutcome::none) << "still the same success";
  EXPECT_EQ(riskSaveOutcome(false, false, false, true), RiskSaveOutcome::failed);
  EXPECT_EQ(riskSaveOutcome(false, false, true, true), RiskSaveOutcome::none) << "the same failure again";
  EXPECT_EQ(riskSaveOutcome(false, false, false, false), RiskSaveOutcome::none) << "the error went";
}

}  // namespace
}  // namespace zedevid
