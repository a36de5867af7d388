/*
 * Turns the params of one condition row into editor state and turns each edit back into a new row.
 * build() discovers the targets and settles the starting selection; after that each edit copies
 * state(), changes the copy, passes it through compute() and hands it to setState(). The two
 * derived lists take no part in the state's equality, so a state stored without compute() could
 * carry lists that do not fit its query. Rows start from args_.condition, which is not modified
 * here, so a refused action can answer it as it was.
 */
#include "app/features/strategy_editor/application/composite_reference_parameters_controller.h"

#include <algorithm>
#include <iterator>

#include "domain/core/enum_traits.h"
#include "domain/core/text.h"

namespace zedevid {

namespace {

constexpr std::string_view kReasonPlaceholder = "reason";
// A stored name equal to this text counts as no name at all in build().
constexpr std::string_view kCompositePlaceholder = "logicalStrategyName";

// Copies the value out and keeps a missing key (none) apart from a key whose text is empty.
std::optional<std::string> paramOf(const ConditionParams& params, std::string_view key) {
  const std::string* value = params.find(key);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

bool isSelectable(const CompositeTargetItem& item) { return item.status == TargetSelectionStatus::selectable; }

}  // namespace

const Family<NotifierProvider<CompositeReferenceParametersController>, CompositeReferenceParametersArgs>
    compositeReferenceParametersControllerProvider([](const CompositeReferenceParametersArgs& args) {
      // args is captured by value because the factory may run after the reference passed in here
      // is gone.
      return NotifierProvider<CompositeReferenceParametersController>(
          "compositeReferenceParametersControllerProvider",
          [args] { return std::make_unique<CompositeReferenceParametersController>(args); });
    });

// Looks for the trimmed, lowercased query as a substring of four texts, one hit being enough. A
// query of blanks trims to nothing and lets all targets through.
CompositeReferenceParametersState CompositeReferenceParametersState::compute(CompositeReferenceParametersState s) {
  const std::string query = toLowerAscii(trim(s.searchQuery));
  // The argument is usually a copy of the current state, so its old lists must go before the loop
  // appends to them.
  s.filteredTargets.clear();
  s.groupedTargets.clear();
  for (const auto& target : *s.targets) {
    if (!query.empty() && !contains(toLowerAscii(target.condition), query) &&
        !contains(toLowerAscii(target.logicalStrategyName), query) &&
        !contains(toLowerAscii(target.reasonDisplayName), query) && !contains(enumName(target.category), query)) {
      continue;
    }
    s.filteredTargets.push_back(target);
    auto group = std::find_if(s.groupedTargets.begin(), s.groupedTargets.end(),
                              [&](const auto& g) { return g.first == target.category; });
    if (group == s.groupedTargets.end()) {
      s.groupedTargets.push_back({target.category, {}});
      // push_back may have moved the vector's storage, so the iterator is taken afresh. Targets
      // with categories A, B, A end up as two groups: A with two targets and B with one.
      group = std::prev(s.groupedTargets.end());
    }
    group->second.push_back(target);
  }
  return s;
}

CompositeReferenceParametersState CompositeReferenceParametersController::build(Ref&) {
  CompositeReferenceParametersState s;
  s.targets = std::make_shared<const std::vector<CompositeTargetItem>>(
      args_.discoveryService->discoverTargets(args_.compositeName, *args_.tradeController));
  const ConditionParams params = args_.condition->params().value_or(ConditionParams{});
  const auto enabled = paramOf(params, "isEnabled");
  // A missing flag means enabled. A stored text other than "true" in any letter case, the empty
  // text included, means disabled.
  s.isEnabled = !enabled || toLowerAscii(*enabled) == "true";
  const auto category = paramOf(params, "category");
  const auto reason = paramOf(params, "reason");
  const auto reasonId = paramOf(params, "reasonId");
  const auto name = paramOf(params, "logicalStrategyName");
  const bool named = name && !name->empty() && *name != kCompositePlaceholder;

  std::optional<CompositeTargetItem> match;
  if (named) {
    for (const auto& target : *s.targets) {
      if (isSelectable(target) && target.matches(category, *name, reason, reasonId)) {
        match = target;
        break;
      }
    }
  }
  const auto firstSelectable = std::find_if(s.targets->begin(), s.targets->end(), isSelectable);
  // Only a row that names nothing yet is given the first selectable target. A row whose name finds
  // no match stays unselected and keeps its own texts below, so opening the editor does not swap
  // its reference for another one.
  s.shouldAutoNotifyInitial = !match && firstSelectable != s.targets->end() && !named;
  s.selectedTarget = s.shouldAutoNotifyInitial ? std::optional<CompositeTargetItem>(*firstSelectable) : match;
  if (s.selectedTarget) {
    s.manualCategory = s.selectedTarget->category;
    s.reasonManualText = s.selectedTarget->reasonKey;
    s.logicalStrategyManualText = s.selectedTarget->logicalStrategyName;
  } else {
    // A missing category and one that is no ReasonCategory name both fall back to buy.
    s.manualCategory = category ? enumFromName<ReasonCategory>(*category).value_or(ReasonCategory::buy) : ReasonCategory::buy;
    s.reasonManualText = reason.value_or(std::string(kReasonPlaceholder));
    s.logicalStrategyManualText = name.value_or(std::string(kCompositePlaceholder));
  }
  return CompositeReferenceParametersState::compute(std::move(s));
}

AtomicConditionsString CompositeReferenceParametersController::withParams(ConditionParams params,
                                                                          bool asReference) const {
  AtomicConditionsString::Fields f = args_.condition->fields();
  // Picking or typing a reference turns the row into this condition kind; toggleEnabled() passes
  // false, so switching a row on or off leaves its name alone.
  if (asReference) f.name = "CompositeConditionIsMet";
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

namespace {
ConditionParams withoutKey(const ConditionParams& params, std::string_view key) {
  ConditionParams out;
  for (const auto& [k, v] : params) {
    if (k != key) out.set(k, v);
  }
  return out;
}
}  // namespace

AtomicConditionsString CompositeReferenceParametersController::applyTarget(const CompositeTargetItem& target) {
  if (!isSelectable(target)) return *args_.condition;
  CompositeReferenceParametersState next = state();
  next.selectedTarget = target;
  next.manualCategory = target.category;
  next.reasonManualText = target.reasonKey;
  next.logicalStrategyManualText = target.logicalStrategyName;
  next.shouldAutoNotifyInitial = false;
  // The old reasonId goes first: if toParamsMap() supplies none, the previous target's id would
  // otherwise stay beside the new reason.
  ConditionParams params = withoutKey(args_.condition->params().value_or(ConditionParams{}), "reasonId");
  // Must run before next is moved into setState() below. The flag comes from the state, not from
  // the stored params, so an earlier toggle reaches this row.
  for (const auto& [key, value] : target.toParamsMap(next.isEnabled)) params.set(key, value);
  setState(CompositeReferenceParametersState::compute(std::move(next)));
  return withParams(std::move(params), true);
}

AtomicConditionsString CompositeReferenceParametersController::onManualChanged(std::optional<ReasonCategory> category,
                                                                               const std::string& logicalStrategyName,
                                                                               const std::string& reason) {
  const ReasonCategory chosen = category.value_or(state().manualCategory);
  // On refusal selectedTarget and isEnabled keep their values, and the params are not touched.
  if (manualRefusal(logicalStrategyName)) {
    CompositeReferenceParametersState next = state();
    next.manualCategory = chosen;
    next.reasonManualText = reason;
    next.logicalStrategyManualText = logicalStrategyName;
    setState(CompositeReferenceParametersState::compute(std::move(next)));
    return *args_.condition;
  }
  ConditionParams params = args_.condition->params().value_or(ConditionParams{});
  params.set("category", std::string(enumName(chosen)));
  params.set("reason", reason);
  params.set("logicalStrategyName", logicalStrategyName);
  params.set("isEnabled", state().isEnabled ? "true" : "false");
  std::optional<CompositeTargetItem> found;
  // Finding a target is optional: a name that no selectable target carries is still written, only
  // without a selection and without a reasonId.
  for (const auto& target : *state().targets) {
    if (isSelectable(target) && target.matches(std::string(enumName(chosen)), logicalStrategyName, reason)) {
      found = target;
      break;
    }
  }
  if (found && !found->reasonId.empty()) {
    params.set("reasonId", found->reasonId);
  } else {
    // Without a match, or with a match that has no id, a leftover reasonId would point at a reason
    // other than the typed one.
    params = withoutKey(params, "reasonId");
  }
  CompositeReferenceParametersState next = state();
  next.manualCategory = chosen;
  next.reasonManualText = reason;
  next.logicalStrategyManualText = logicalStrategyName;
  next.selectedTarget = found;
  next.shouldAutoNotifyInitial = false;
  setState(CompositeReferenceParametersState::compute(std::move(next)));
  return withParams(std::move(params), true);
}

AtomicConditionsString CompositeReferenceParametersController::toggleEnabled(bool enabled) {
  CompositeReferenceParametersState next = state();
  next.isEnabled = enabled;
  setState(CompositeReferenceParametersState::compute(std::move(next)));
  ConditionParams params = args_.condition->params().value_or(ConditionParams{});
  params.set("isEnabled", enabled ? "true" : "false");
  return withParams(std::move(params), false);
}

// The typed name is trimmed and both sides are lowercased: with compositeName "Trend", typing "
// trend " gives directSelfReference. An empty name and a name discovery did not list are not
// refused. Otherwise the first non-selectable target of that name supplies the status.
std::optional<TargetSelectionStatus> CompositeReferenceParametersController::manualRefusal(
    const std::string& logicalStrategyName) const {
  const std::string name = toLowerAscii(trim(logicalStrategyName));
  if (name.empty()) return std::nullopt;
  if (name == toLowerAscii(args_.compositeName)) return TargetSelectionStatus::directSelfReference;
  for (const auto& target : *state().targets) {
    if (!isSelectable(target) && toLowerAscii(target.logicalStrategyName) == name) return target.status;
  }
  return std::nullopt;
}

void CompositeReferenceParametersController::setSearchQuery(const std::string& query) {
  // Compares the raw text, so an unchanged query costs no new filtering and no state change.
  if (query == state().searchQuery) return;
  CompositeReferenceParametersState next = state();
  next.searchQuery = query;
  setState(CompositeReferenceParametersState::compute(std::move(next)));
}

}  // namespace zedevid
