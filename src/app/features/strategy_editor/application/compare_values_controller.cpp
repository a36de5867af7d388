/*
 * Turns a stored comparison condition into an editable state and back. Building the state reads
 * both sides and the operator from the condition's text parameters, accepting several older
 * spellings, and derives two side labels, an automatic label and an English sentence. Edits copy
 * the current state, change one part, and refresh the derived texts where they depend on it before
 * publishing. The edited sources and operator live beside the condition, whose own parameters stay
 * as they were until the result is built. The trade controller is borrowed through the parameters
 * and supplies the indicators' names, ids and curves.
 */
#include "app/features/strategy_editor/application/compare_values_controller.h"

#include <cctype>
#include <cmath>
#include <exception>

#include "app/features/strategy_editor/domain/ready_conditions.h"
#include "domain/conditions/compare_operator.h"
#include "domain/core/enum_traits.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/core/errors.h"
#include "domain/core/text.h"
#include "domain/engine/indicators_handler.h"
#include "domain/engine/trade_controller.h"
#include "domain/indicators/indicator.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kCompareValuesTag = "CompareValuesController";

std::string cvLower(std::string_view text) { return toLowerAscii(text); }

std::string cvTrimmed(std::string_view text) { return std::string(trim(text)); }

// Changes the first byte only. The cast to unsigned char is needed because `std::toupper` is
// undefined for negative values, which a plain char from non-ASCII text can hold.
std::string cvCapitalise(const std::string& text) {
  if (text.empty()) return text;
  std::string out = text;
  out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

// Whole values without decimals, others in their shortest form; non-finite values as the number
// texts write them.
std::string compareNumberLabel(double value) {
  // The 1e18 bound keeps the cast within the range of `long long`, which ends near 9.2e18. So 50.0
  // gives "50", while 0.5 and 1e20 go to `formatDouble`.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e18) {
    return std::to_string(static_cast<long long>(value));
  }
  return formatDouble(value);
}

std::string cvUnquote(std::string_view text) {
  std::string t = cvTrimmed(text);
  for (char q : {'"', '\''}) {
    // The size check stops a lone quote from counting as both ends. One matching pair is removed,
    // so "'close'" in double quotes around single ones keeps the single ones.
    if (t.size() >= 2 && t.front() == q && t.back() == q) return cvTrimmed(std::string_view(t).substr(1, t.size() - 2));
  }
  return t;
}

// The order of the keys is their priority. The result points into `params` and is valid only while
// that object lives unchanged.
const std::string* cvFirstPresent(const ConditionParams& params, std::initializer_list<std::string> keys) {
  for (const auto& key : keys) {
    if (const auto* v = params.find(key)) return v;
  }
  return nullptr;
}

// Reads the id as a double so that "12.0" is accepted as 12; a fraction is cut off, and text that
// is no finite number gives 0.
std::int64_t cvIdFromText(const std::string& text) {
  const auto d = tryParseDouble(text);
  if (!d || !std::isfinite(*d)) return 0;
  return static_cast<std::int64_t>(std::trunc(*d));
}

std::optional<IndicatorName> cvStoredNameById(const TradeController& engine, std::int64_t id) {
  for (const auto& s : engine.strategyIndicatorSettings()) {
    if (s.id == id) return s.indicatorName;
  }
  return std::nullopt;
}

// Reads a side from separate flat keys built from the prefix, such as "leftSourceType" and
// "leftIndicatorId". The type chooses the kind of source; an unknown type, or an indicator without
// an id, gives a clone of the fallback, so the result is never null.
std::unique_ptr<ValueSource> cvLegacySource(const ConditionParams& params, const std::string& key,
                                          const std::string& prefix, const ValueSource& fallback,
                                          const TradeController& engine) {
  const auto* type = params.find(prefix + "SourceType");
  auto indicator = [&](bool live) -> std::unique_ptr<ValueSource> {
    const auto* idText = params.find(prefix + "IndicatorId");
    if (!idText) return fallback.clone();
    const std::int64_t id = cvIdFromText(*idText);
    const auto* channelText = params.find(prefix + "IndicatorChannel");
    const std::string channel = channelText ? *channelText : std::string();
    std::optional<IndicatorName> name;
    if (live) {
      // The name is looked for in falling order of reliability: the live indicator with this id,
      // the stored settings, the curve name, and at last macd. The id and channel are kept even
      // when the name had to be assumed.
      if (const Indicator* found = engine.indicatorsHandler().getIndicatorById(id)) name = found->name();
    }
    if (!name) name = cvStoredNameById(engine, id);
    if (!name) name = indicatorNameFromCurveName(channel);
    return std::make_unique<IndicatorValueSource>(name.value_or(IndicatorName::macd), id, channel, 0);
  };
  // Without a type the side is still tried as an indicator, but the live indicators are skipped
  // and the stored settings are asked first.
  if (!type) return indicator(false);
  const std::string t = cvLower(*type);
  if (t == "indicator") return indicator(true);
  if (t == "price" || t == "candle") {
    // Keys that belong to this side come before the bare ones. Both sides can read a bare
    // "property", "timeframe" or "offset", so it acts as a shared default.
    const auto* property = cvFirstPresent(params, {prefix + "PriceField", prefix + "Property", key + "Property", "property"});
    const auto* timeframe = cvFirstPresent(params, {prefix + "Timeframe", key + "Timeframe", "timeframe"});
    const auto* offset = cvFirstPresent(params, {prefix + "Offset", key + "Offset", "offset"});
    std::optional<Resolution> resolution;
    if (timeframe) resolution = parseResolution(*timeframe);
    std::int64_t shift = 0;
    // An offset that is missing or no integer means 0, the current candle.
    if (offset) shift = tryParseInt(trim(*offset)).value_or(0);
    return std::make_unique<CandleValueSource>(property ? *property : "close", shift, resolution);
  }
  if (t == "constant" || t == "static") {
    const auto* value = params.find(prefix + "Value");
    std::optional<double> number;
    if (value) {
      std::string text = cvTrimmed(*value);
      for (char& c : text) {
        // Accepts a decimal comma: "1,5" is parsed as 1.5. Text that still fails to parse, or a
        // missing value, becomes 0.
        if (c == ',') c = '.';
      }
      number = tryParseDouble(text);
    }
    return std::make_unique<StaticValueSource>(number.value_or(0.0));
  }
  return fallback.clone();
}

// Tries the side's own key first, as JSON, then as loose map text, then as an indicator's name,
// and falls back to the flat keys when none of these gives a source. A parse failure is logged and
// never leaves this function as long as it derives from `std::exception`.
std::unique_ptr<ValueSource> cvParseSource(const ConditionParams& params, const std::string& key,
                                         const std::string& prefix, const ValueSource& fallback,
                                         const TradeController& engine) {
  if (const auto* text = params.find(key)) {
    try {
      const Json decoded = decodeJson(*text);
      // Text such as "5" is valid JSON but describes no source; throwing here sends it down the
      // same path as a syntax error.
      if (!decoded.is_object()) throw FormatException("not a JSON object");
      return ValueSource::fromJson(decoded);
    } catch (const std::exception& error) {
      AppLog::d(std::string("Standard JSON decode for legacy source failed: ") + error.what(), kCompareValuesTag);
    }
    // A bare word also gets this far, since it yields a map without entries and not `nullopt`; the
    // name comparison below is reached only if `fromJson` rejects that map.
    if (auto map = parseLooseMapText(*text)) {
      try {
        return ValueSource::fromJson(map->toJson());
      } catch (const std::exception& error) {
        AppLog::w(std::string("Failed to parse ValueSource from map string: ") + error.what(), kCompareValuesTag);
      }
    }
    const std::string wanted = cvLower(*text);
    for (const auto& s : engine.strategyIndicatorSettings()) {
      // Ignores ASCII case and takes the first match, so with two stored indicators of the same
      // kind the earlier one is chosen. The empty curve name leaves the curve unspecified.
      if (cvLower(enumName(s.indicatorName)) == wanted) {
        return std::make_unique<IndicatorValueSource>(s.indicatorName, s.id, "", 0);
      }
    }
  }
  return cvLegacySource(params, key, prefix, fallback, engine);
}

std::string cvResolutionSuffix(const std::optional<Resolution>& timeframe) {
  return timeframe ? " [" + std::string(shortLabel(*timeframe)) + "]" : std::string();
}

// Words one side for the sentence, in longer form than the short label: a candle source on "close"
// with offset 1 and no timeframe becomes "Close Price (previous candle)".
std::string describeSide(const ValueSource& source) {
  if (const auto* c = dynamic_cast<const CandleValueSource*>(&source)) {
    std::string candle = c->offset() == 0   ? "current live candle"
                         : c->offset() == 1 ? "previous candle"
                                            : std::to_string(c->offset()) + " candles ago";
    return cvCapitalise(c->property()) + cvResolutionSuffix(c->timeframe()) + " Price (" + candle + ")";
  }
  if (const auto* i = dynamic_cast<const IndicatorValueSource*>(&source)) {
    std::string out(enumName(i->indicatorName()));
    // "value" is the generic curve name, also used by the default target for an indicator that
    // lists no curves, so showing it would tell the reader nothing.
    if (!i->curveName().empty() && i->curveName() != "value") out += " (" + i->curveName() + ")";
    if (i->offset() != 0) out += " [shift: " + std::to_string(i->offset()) + "]";
    return out;
  }
  if (const auto* s = dynamic_cast<const StaticValueSource*>(&source)) return "value " + compareNumberLabel(s->value());
  if (const auto* t = dynamic_cast<const TradeValueSource*>(&source)) {
    const std::string& p = t->property();
    if (p == "takeProfit") return "Take Profit Price";
    if (p == "stopLoss") return "Stop Loss Price";
    if (p == "entryPrice") return "Entry Price";
    if (p == "currentRiskReward") return "Current Risk:Reward Ratio";
    return p;
  }
  return "Unknown";
}

// The right side's default is the first curve of the first live indicator, or the constant 0 when
// there are no indicators, so there is always something to compare with.
std::unique_ptr<ValueSource> cvDefaultTarget(const TradeController& engine) {
  const auto indicators = engine.indicatorsHandler().view();
  if (indicators.empty()) return std::make_unique<StaticValueSource>(0.0);
  const Indicator& first = *indicators.front();
  const auto curves = first.availableCurveNames();
  return std::make_unique<IndicatorValueSource>(first.name(), first.id(), curves.empty() ? "value" : curves.front(), 0);
}

}  // namespace

// The params are captured by value, so the factory can still create the controller after the
// caller's object is gone.
const Family<NotifierProvider<CompareValuesController>, CompareValuesParams> compareValuesControllerProvider(
    [](const CompareValuesParams& params) {
      return NotifierProvider<CompareValuesController>(
          "compareValuesControllerProvider", [params] { return std::make_unique<CompareValuesController>(params); });
    });

// Reads unquoted map text that JSON refuses: "{type: candle, offset: 1}" gives type = "candle" and
// offset = "1". The braces are optional, values stay text, and only empty content returns
// `nullopt`.
std::optional<ConditionParams> parseLooseMapText(const std::string& text) {
  std::string t = cvTrimmed(text);
  if (t.size() >= 2 && t.front() == '{' && t.back() == '}') t = cvTrimmed(std::string_view(t).substr(1, t.size() - 2));
  if (t.empty()) return std::nullopt;
  ConditionParams map;
  std::size_t start = 0;
  // `<=` lets the last round handle a trailing comma, whose empty piece has no colon and is
  // dropped. After the final piece, start becomes size + 1 and the loop ends.
  while (start <= t.size()) {
    std::size_t comma = t.find(',', start);
    if (comma == std::string::npos) comma = t.size();
    const std::string_view piece = std::string_view(t).substr(start, comma - start);
    const std::size_t colon = piece.find(':');
    // Splits at the first colon, so later colons remain in the value: "a: b:c" gives "b:c".
    if (colon != std::string_view::npos) map.set(cvUnquote(piece.substr(0, colon)), cvUnquote(piece.substr(colon + 1)));
    start = comma + 1;
  }
  return map;
}

// The engine may be null; an indicator is then named by its curve, or by its kind if the curve is
// empty. The same happens when the id matches no live indicator.
std::string compareSourceShortLabel(const ValueSource& source, const TradeController* engine) {
  // Only offsets from 1 up are shown, so "Close" is the current candle and "Close [1]" the one
  // before it.
  auto offsetSuffix = [](std::int64_t offset) { return offset >= 1 ? " [" + std::to_string(offset) + "]" : std::string(); };
  if (const auto* i = dynamic_cast<const IndicatorValueSource*>(&source)) {
    std::string out = i->curveName().empty() ? std::string(enumName(i->indicatorName())) : i->curveName();
    if (engine) {
      if (const Indicator* live = engine->indicatorsHandler().getIndicatorById(i->indicatorId())) {
        // Named by its inputs, so two averages of one kind read apart ("EMA 9 > EMA 21"); a curve
        // other than its first is named after it.
        const std::vector<std::string> curves = live->availableCurveNames();
        out = indicatorInputLabel(*live);
        if (!i->curveName().empty() && !curves.empty() && i->curveName() != curves.front()) out += " " + i->curveName();
        out += cvResolutionSuffix(live->timeframe());
      }
    }
    return out + offsetSuffix(i->offset());
  }
  if (const auto* c = dynamic_cast<const CandleValueSource*>(&source)) {
    return cvCapitalise(c->property()) + cvResolutionSuffix(c->timeframe()) + offsetSuffix(c->offset());
  }
  if (const auto* s = dynamic_cast<const StaticValueSource*>(&source)) return compareNumberLabel(s->value());
  if (const auto* t = dynamic_cast<const TradeValueSource*>(&source)) {
    const std::string& p = t->property();
    if (p == "takeProfit") return "TP";
    if (p == "stopLoss") return "SL";
    if (p == "entryPrice") return "Entry";
    if (p == "currentRiskReward") return "R:R";
    return p;
  }
  return "Unknown";
}

// The two null checks look at the left side alone and leave the right label out. The crosses use a
// rising or falling arrow, and the rest the operator's symbol, as in "Close > 50".
std::string compareAutomaticLabel(const std::string& left, CompareOperator op, const std::string& right) {
  switch (op) {
    case CompareOperator::isNull:
      return left + " isNull";
    case CompareOperator::isNotNull:
      return left + " isNotNull";
    case CompareOperator::crossover:
      return left + " \u2197 " + right;
    case CompareOperator::crossunder:
      return left + " \u2198 " + right;
    default:
      return left + " " + std::string(compareOperatorSymbol(op)) + " " + right;
  }
}

// A left side on the live candle's close, greaterThan and a constant 50 give "Triggers when Close
// Price (current live candle) is strictly greater than value 50."
std::string compareHumanSentence(const ValueSource& left, CompareOperator op, const ValueSource& right) {
  const std::string a = describeSide(left);
  const std::string b = describeSide(right);
  switch (op) {
    case CompareOperator::greaterThan:
      return "Triggers when " + a + " is strictly greater than " + b + ".";
    case CompareOperator::lessThan:
      return "Triggers when " + a + " is strictly less than " + b + ".";
    case CompareOperator::greaterThanOrEqual:
      return "Triggers when " + a + " is greater than or equal to " + b + ".";
    case CompareOperator::lessThanOrEqual:
      return "Triggers when " + a + " is less than or equal to " + b + ".";
    case CompareOperator::equal:
      return "Triggers when " + a + " exactly matches " + b + ".";
    case CompareOperator::crossover:
      return "Triggers on the exact candle where " + a + " crosses above " + b + " (bullish trigger).";
    case CompareOperator::crossunder:
      return "Triggers on the exact candle where " + a + " crosses below " + b + " (bearish trigger).";
    case CompareOperator::isNull:
      return "Triggers when " + a + " is null / inactive.";
    case CompareOperator::isNotNull:
      return "Triggers when " + a + " exists and is active.";
  }
  // Reached only by a value outside the cases above. With no default label in the switch,
  // compilers can warn when an operator is added without a sentence.
  return {};
}

// Both the trade controller and the condition are dereferenced at once, so the params must hold
// non-null ones. A condition without parameters opens as the current close compared with the
// default target, using greaterThan.
CompareValuesState CompareValuesController::build(Ref&) {
  const TradeController& engine = *params_.tradeController;
  const ConditionParams params = params_.condition->params().value_or(ConditionParams{});
  const auto target = cvDefaultTarget(engine);
  CompareValuesState state;
  state.currentCondition = params_.condition;
  state.source1 = cvParseSource(params, "source1", "left", CandleValueSource("close", 0), engine);
  state.source2 = cvParseSource(params, "source2", "right", *target, engine);
  state.op = CompareOperator::greaterThan;
  if (const auto* op = params.find("operator")) {
    // An operator text that can't be read must not keep the editor from opening, so it falls back
    // to greaterThan.
    try {
      state.op = compareOperatorFromString(*op);
    } catch (const std::exception&) {
      state.op = CompareOperator::greaterThan;
    }
  }
  // The order matters from here: the automatic label is put together from the two side labels.
  state.source1Label = compareSourceShortLabel(*state.source1, &engine);
  state.source2Label = compareSourceShortLabel(*state.source2, &engine);
  state.autoLabel = compareAutomaticLabel(state.source1Label, state.op, state.source2Label);
  state.humanSentence = compareHumanSentence(*state.source1, state.op, *state.source2);
  return state;
}

// Takes the edited copy by value and publishes it once, after all derived texts match it, so
// listeners don't see a new source with an old label. `sideLabels` may be false only when neither
// source changed.
void CompareValuesController::recompute(CompareValuesState next, bool sideLabels) {
  if (sideLabels) {
    next.source1Label = compareSourceShortLabel(*next.source1, params_.tradeController);
    next.source2Label = compareSourceShortLabel(*next.source2, params_.tradeController);
  }
  next.autoLabel = compareAutomaticLabel(next.source1Label, next.op, next.source2Label);
  next.humanSentence = compareHumanSentence(*next.source1, next.op, *next.source2);
  setState(std::move(next));
}

void CompareValuesController::updateSource1(const ValueSource& source) {
  CompareValuesState next = state();
  // Stores a clone, so the caller keeps its own source and may change or destroy it afterwards.
  next.source1 = source.clone();
  recompute(std::move(next), true);
}

void CompareValuesController::updateSource2(const ValueSource& source) {
  CompareValuesState next = state();
  next.source2 = source.clone();
  recompute(std::move(next), true);
}

void CompareValuesController::updateOperator(CompareOperator op) {
  CompareValuesState next = state();
  next.op = op;
  // The side labels don't depend on the operator and are left as they are; the automatic label and
  // the sentence are rebuilt.
  recompute(std::move(next), false);
}

void CompareValuesController::updateCustomLabel(const std::optional<std::string>& label) {
  // A missing, empty or blank label clears the custom one, and "  My rule " is stored as "My
  // rule". The automatic label is independent of it, so nothing is recomputed.
  const std::string text = label ? cvTrimmed(*label) : std::string();
  AtomicConditionsString::Fields f = state().currentCondition->fields();
  f.customLabel = text.empty() ? std::nullopt : std::optional<std::string>(text);
  CompareValuesState next = state();
  next.currentCondition = std::make_shared<const AtomicConditionsString>(std::move(f));
  setState(std::move(next));
}

void CompareValuesController::updateAdvancedParameters(const BaseConditionParameters& parameters) {
  CompareValuesState next = state();
  // Builds a new condition from the current one, since the shared object is const. The sources and
  // operator being edited are separate fields of the state and are not affected.
  next.currentCondition = std::make_shared<const AtomicConditionsString>(parameters.applyTo(*state().currentCondition));
  setState(std::move(next));
}

// Starts from the condition's existing parameters so that unrelated keys survive, then replaces
// the four that this editor owns. The state isn't changed, so it can be called repeatedly.
AtomicConditionsString CompareValuesController::buildResult() const {
  const CompareValuesState& s = state();
  ConditionParams params = s.currentCondition->params().value_or(ConditionParams{});
  // Written as JSON under the key that `cvParseSource` tries first, so on the next opening a
  // readable source here wins over flat keys that may still be among the parameters.
  params.set("source1", encodeJson(s.source1->toJson()));
  params.set("source2", encodeJson(s.source2->toJson()));
  params.set("operator", std::string(compareOperatorSymbol(s.op)));
  params.set("autoLabel", s.autoLabel);
  AtomicConditionsString::Fields f = s.currentCondition->fields();
  f.params = std::move(params);
  return AtomicConditionsString(std::move(f));
}

}  // namespace zedevid
