/*
 * Names indicators for the trader and builds the ready-made compare rows for a moving average. An
 * indicator becomes a curve with a label, and each pairing of the target with another average, the
 * close or zero becomes a row made from the catalogue's own compare condition. Each result carries
 * two texts: a translated one for the picker and an automatic label inside the row. The same
 * labelling serves live indicators and stored settings, so both read alike.
 */
#include "app/features/strategy_editor/domain/ready_conditions.h"

#include "domain/conditions/atomic_condition_factory.h"
#include "domain/conditions/compare_operator.h"
#include "domain/conditions/value_source.h"
#include "domain/core/json.h"
#include "domain/core/text.h"
#include "domain/indicators/indicator.h"
#include "domain/models/indicators/input_indicator.h"

namespace zedevid {

namespace {

// %1 marks where the other side's name goes; a translation can put it anywhere in the sentence.
constexpr Tr kCrossesAbove{"Crosses above %1", "Croise au-dessus de %1", "Пересекает снизу вверх %1"};
constexpr Tr kCrossesBelow{"Crosses below %1", "Croise en dessous de %1", "Пересекает сверху вниз %1"};
constexpr Tr kAboveValue{"Above a value", "Au-dessus d'une valeur", "Выше значения"};
constexpr Tr kBelowValue{"Below a value", "En dessous d'une valeur", "Ниже значения"};
// Worded to follow the crossing texts above, hence the Russian accusative.
constexpr Tr kTheClose{"the close", "la clôture", "цену закрытия"};
// The compare row's own short name of the close, as its dialog writes it.
constexpr std::string_view kCloseLabel = "Close";

std::string filled(const Tr& text, Language language, const std::string& value) {
  std::string out(text.str(language));
  const auto at = out.find("%1");
  // Guards replace, which throws when given npos as a position.
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

// Crossings get an arrow, as in "EMA 9 ↗ EMA 21"; other operators use their symbol, as in "EMA 9 >
// 0".
std::string autoLabel(const std::string& left, CompareOperator op, const std::string& right) {
  if (op == CompareOperator::crossover) return left + " \u2197 " + right;
  if (op == CompareOperator::crossunder) return left + " \u2198 " + right;
  return left + " " + std::string(compareOperatorSymbol(op)) + " " + right;
}

AtomicConditionsString compareRow(const ReadyCurve& left, CompareOperator op, const ValueSource& right,
                                  const std::string& rightLabel) {
  // The catalogue's starting row, so the advanced fields are those of a compare picked by hand.
  const AtomicConditionsString start = getAtomicConditionsParams("CompareValuesCondition");
  AtomicConditionsString::Fields f = start.fields();
  const IndicatorValueSource source1(left.name, left.indicatorId, left.curveName, 0);
  // Starts from the catalogue's parameters and overwrites only the four set below, so any others
  // keep their starting values.
  ConditionParams params = start.params().value_or(ConditionParams{});
  params.set("source1", encodeJson(source1.toJson()));
  params.set("operator", std::string(compareOperatorSymbol(op)));
  params.set("source2", encodeJson(right.toJson()));
  params.set("autoLabel", autoLabel(left.label, op, rightLabel));
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

}  // namespace

// Kinds are listed one by one, so a new moving average gets no ready conditions, and isn't offered
// as the other side of one, until it is added here.
bool isMovingAverageKind(IndicatorName name) {
  switch (name) {
    case IndicatorName::simpleMovingAverage:
    case IndicatorName::exponentialMovingAverage:
    case IndicatorName::zema:
    case IndicatorName::zlsma:
    case IndicatorName::alma:
    case IndicatorName::wma:
    case IndicatorName::lsma:
    case IndicatorName::tema:
    case IndicatorName::mcginleyDynamic:
    case IndicatorName::trama:
      return true;
    default:
      return false;
  }
}

namespace {
std::string inputLabel(IndicatorName name, std::span<const InputIndicator> inputs) {
  std::string label(abbreviation(name));
  // Its own length only ("length", "rsiLength"): a MACD's fast length is no name of the MACD.
  const std::string own = toLowerAscii(label) + "length";
  for (const InputIndicator& input : inputs) {
    const std::string title = toLowerAscii(input.title());
    if (title != "length" && title != own) continue;
    // The value is cut to a whole number for display, so 9.0 reads "EMA 9". The loop ends at the
    // first matching title even if its value isn't a number, and the label is then the bare
    // abbreviation.
    if (const auto length = inputValueNumber(input.value())) {
      label += ' ';
      label += std::to_string(static_cast<long long>(*length));
    }
    break;
  }
  return label;
}
}  // namespace

std::string indicatorInputLabel(const Indicator& indicator) { return inputLabel(indicator.name(), indicator.inputs()); }

std::string indicatorInputLabel(const IndicatorSettings& settings) {
  return inputLabel(settings.indicatorName, settings.inputIndicators);
}

// Counts equal labels up to the entry with this id. Of three EMA 9, the first stays "EMA 9" and
// the last becomes "EMA 9 (3)". Numbers follow list position, so removing the first renames the
// others. The list should contain the settings' id; otherwise every equal label is counted.
std::string indicatorInputLabel(std::span<const IndicatorSettings> list, const IndicatorSettings& settings) {
  const std::string label = indicatorInputLabel(settings);
  int same = 0;
  for (const IndicatorSettings& other : list) {
    if (indicatorInputLabel(other) != label) continue;
    ++same;
    if (other.id == settings.id) break;
  }
  return same > 1 ? label + " (" + std::to_string(same) + ")" : label;
}

ReadyCurve readyCurveOf(const Indicator& indicator) {
  // Falls back to the curve name "value" when the indicator reports no curves, as front() on an
  // empty list would be undefined.
  const auto curves = indicator.availableCurveNames();
  return ReadyCurve{indicator.id(), indicator.name(), curves.empty() ? std::string("value") : curves.front(),
                    indicatorInputLabel(indicator)};
}

// With one other moving average in the list this gives six conditions: two crossing above, two
// crossing below, then above and below a value.
std::vector<ReadyCondition> readyConditionsFor(const ReadyCurve& target, const std::vector<ReadyCurve>& curves,
                                               Language language) {
  std::vector<ReadyCondition> out;
  if (!isMovingAverageKind(target.name)) return out;
  const CandleValueSource close("close");
  for (const CompareOperator op : {CompareOperator::crossover, CompareOperator::crossunder}) {
    const Tr& text = op == CompareOperator::crossover ? kCrossesAbove : kCrossesBelow;
    for (const ReadyCurve& other : curves) {
      // Matching by id keeps the target from being compared with itself while still allowing a
      // second average of the same kind and length.
      if (other.indicatorId == target.indicatorId || !isMovingAverageKind(other.name)) continue;
      const IndicatorValueSource right(other.name, other.indicatorId, other.curveName, 0);
      out.push_back({filled(text, language, other.label), compareRow(target, op, right, other.label)});
    }
    // The picker text uses the translated name of the close, while the row's automatic label keeps
    // "Close" in every language.
    out.push_back({filled(text, language, std::string(kTheClose.str(language))),
                   compareRow(target, op, close, std::string(kCloseLabel))});
  }
  // Zero is a starting value that makes the row complete; the trader opens the row to set the real
  // level.
  const StaticValueSource zero(0.0);
  out.push_back({std::string(kAboveValue.str(language)), compareRow(target, CompareOperator::greaterThan, zero, "0")});
  out.push_back({std::string(kBelowValue.str(language)), compareRow(target, CompareOperator::lessThan, zero, "0")});
  return out;
}

}  // namespace zedevid
