/*
 * Keeps the value-when source under edit as an immutable state and publishes a new one for each
 * real change. build() and updateExternal() go through normalised(), which collects the condition
 * names afresh; the setters copy the current source with one field changed and keep the list they
 * have.
 */
#include "app/features/strategy_editor/application/value_when_source_controller.h"

#include <algorithm>

#include "domain/conditions/reason.h"
#include "domain/engine/trade_controller.h"

namespace zedevid {

// params is captured by value because the controller is created later, when the provider is first
// used.
const Family<NotifierProvider<ValueWhenSourceController>, ValueWhenSourceParams> valueWhenSourceControllerProvider(
    [](const ValueWhenSourceParams& params) {
      return NotifierProvider<ValueWhenSourceController>(
          "valueWhenSourceControllerProvider", [params] { return std::make_unique<ValueWhenSourceController>(params); });
    });

// The order matters, as the front entry becomes the default. Reasons "Breakout", "" and "Breakout"
// with current "Old" give Breakout, the four candle names, Old.
std::vector<std::string> valueWhenAvailableConditions(const TradeController& engine, const std::string& current) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const auto* list : {&engine.buyReasons(), &engine.sellReasons(), &engine.closeReasons()}) {
    for (const Reason* reason : *list) add(reason->reason());
  }
  // These fixed names also guarantee that the list is never empty, which normalised() relies on
  // when it calls front().
  for (const char* candle : {"CandleIsBullish", "CandleIsBearish", "CandleColorIsGreen", "CandleColorIsRed"}) add(candle);
  // Keeps a stored name on offer even when no reason bears it any more.
  add(current);
  return names;
}

ValueWhenSourceState ValueWhenSourceController::normalised(const ValueWhenSource& source,
                                                           const TradeController& engine) {
  auto names = std::make_shared<const std::vector<std::string>>(
      valueWhenAvailableConditions(engine, source.conditionName()));
  if (!source.conditionName().empty()) return {std::make_shared<const ValueWhenSource>(source), names};
  ValueWhenSource::Changes changes;
  changes.conditionName = names->front();
  return {std::make_shared<const ValueWhenSource>(source.copyWith(std::move(changes))), names};
}

// Both pointers in params_ must be non-null here.
ValueWhenSourceState ValueWhenSourceController::build(Ref&) {
  return normalised(*params_.source, *params_.tradeController);
}

// The name list is a new object each time and states compare it by pointer, so the new state
// differs from the old even when the contents match.
void ValueWhenSourceController::updateExternal(const ValueWhenSource& source, const TradeController& engine) {
  setState(normalised(source, engine));
}

void ValueWhenSourceController::setConditionName(const std::string& name) {
  if (state().source->conditionName() == name) return;
  ValueWhenSource::Changes changes;
  changes.conditionName = name;
  setState(state().copyWith(state().source->copyWith(std::move(changes))));
}

void ValueWhenSourceController::setOccurrence(std::int64_t occurrence) {
  if (state().source->occurrence() == occurrence) return;
  ValueWhenSource::Changes changes;
  changes.occurrence = occurrence;
  setState(state().copyWith(state().source->copyWith(std::move(changes))));
}

void ValueWhenSourceController::setMaxLookback(std::int64_t maxLookback) {
  if (state().source->maxLookback() == maxLookback) return;
  ValueWhenSource::Changes changes;
  changes.maxLookback = maxLookback;
  setState(state().copyWith(state().source->copyWith(std::move(changes))));
}

void ValueWhenSourceController::setInnerSource(const ValueSource& source) {
  if (state().source->source() == source) return;
  ValueWhenSource::Changes changes;
  // The argument is only borrowed, so the state gets a clone of its own.
  changes.source = source.clone();
  setState(state().copyWith(state().source->copyWith(std::move(changes))));
}

}  // namespace zedevid
