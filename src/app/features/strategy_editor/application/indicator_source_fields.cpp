/*
 * Works out what the indicator side of a condition shows and builds the new source for each choice
 * made there. The controller computes its state once, in the constructor, from the indicator list
 * and the current source. The select methods leave both as they are and return a fresh source, so
 * a choice shows only in a controller built from that result. Indicators are held as plain
 * pointers and must outlive the controller and its state.
 */
#include "app/features/strategy_editor/application/indicator_source_fields.h"

#include <algorithm>

#include "domain/core/enum_traits.h"
#include "domain/indicators/indicator.h"

namespace zedevid {

IndicatorSourceFieldsState IndicatorSourceFieldsState::compute(const std::vector<const Indicator*>& indicators,
                                                               const IndicatorValueSource& source) {
  IndicatorSourceFieldsState state;
  for (const Indicator* indicator : indicators) {
    if (indicator->id() == source.indicatorId()) {
      state.selectedIndicator = indicator;
      break;
    }
  }
  // With the indicator gone, the source's own curve is the whole list, so the check below finds it
  // and keeps it selected.
  state.curveNames = state.selectedIndicator ? state.selectedIndicator->availableCurveNames()
                                             : std::vector<std::string>{source.curveName()};
  if (std::find(state.curveNames.begin(), state.curveNames.end(), source.curveName()) != state.curveNames.end()) {
    state.selectedCurve = source.curveName();
  } else {
    state.selectedCurve = state.curveNames.empty() ? "value" : state.curveNames.front();
  }
  for (const Indicator* indicator : indicators) {
    const auto sameKind = [&](const Indicator* other) { return other->name() == indicator->name(); };
    const auto count = std::count_if(indicators.begin(), indicators.end(), sameKind);
    std::string label(enumName(indicator->name()));
    // Numbers appear only when a kind occurs more than once: the second of three has one of its
    // kind before it, so it gets 1 + 1 = 2.
    if (count > 1) {
      const auto at = std::find(indicators.begin(), indicators.end(), indicator);
      label += " " + std::to_string(std::count_if(indicators.begin(), at, sameKind) + 1);
    }
    if (indicator->timeframe()) label += " [" + std::string(enumName(*indicator->timeframe())) + "]";
    state.options.push_back({indicator->id(), std::move(label), false});
  }
  if (!state.selectedIndicator) {
    state.options.push_back({source.indicatorId(), std::string(enumName(source.indicatorName())), true});
  }
  return state;
}

// The state is computed from the members, because the parameters have already been moved from by
// then.
IndicatorSourceFieldsController::IndicatorSourceFieldsController(std::vector<const Indicator*> indicators,
                                                                 IndicatorValueSource source)
    : indicators_(std::move(indicators)), source_(std::move(source)),
      state_(IndicatorSourceFieldsState::compute(indicators_, source_)) {}

IndicatorValueSource IndicatorSourceFieldsController::selectIndicator(std::int64_t indicatorId) const {
  const Indicator* chosen = indicators_.empty() ? nullptr : indicators_.front();
  for (const Indicator* indicator : indicators_) {
    if (indicator->id() == indicatorId) chosen = indicator;
  }
  if (chosen == nullptr) return IndicatorValueSource(source_.indicatorName(), source_.indicatorId(), source_.curveName(), source_.offset());
  const auto curves = chosen->availableCurveNames();
  return IndicatorValueSource(chosen->name(), chosen->id(), curves.empty() ? "value" : curves.front(), source_.offset());
}

// The name is taken as given, without a check against the indicator's curves.
IndicatorValueSource IndicatorSourceFieldsController::selectCurve(const std::string& curveName) const {
  return IndicatorValueSource(source_.indicatorName(), source_.indicatorId(), curveName, source_.offset());
}

IndicatorValueSource IndicatorSourceFieldsController::selectOffset(std::int64_t offset) const {
  return IndicatorValueSource(source_.indicatorName(), source_.indicatorId(), source_.curveName(), offset);
}

}  // namespace zedevid
