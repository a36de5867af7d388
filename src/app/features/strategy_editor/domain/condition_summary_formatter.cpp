/*
 * Turns a reason, its composite conditions and their atomic conditions into one readable line.
 * formatReason joins the texts of formatComposite, which walks the expression's tokens and swaps
 * operand keys for the text of formatAtomic. Comparisons go on through formatCompareValues, side
 * and describeSource, where a JSON-encoded source becomes words such as "Close [1h]". The two
 * FromCompiled methods convert to the string models first and then take the same path. Language
 * and title function are handed down as arguments, so no state is kept between calls.
 */
#include "app/features/strategy_editor/domain/condition_summary_formatter.h"

#include <cmath>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>

#include "app/core/l10n/indicator_names.h"
#include "app/features/strategy_editor/domain/composite_expression.h"
#include "app/features/strategy_editor/domain/condition_presentation.h"
#include "domain/conditions/composite_condition.h"
#include "domain/conditions/reason.h"
#include "domain/core/enum_traits.h"
#include "domain/core/json.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"

namespace zedevid {

namespace {

constexpr std::string_view kTag = "ConditionSummaryFormatter";

// The texts stand in the order English, French, Russian. The colon belongs to the text, with the
// French space before it; formatReason adds the space after it.
constexpr Tr kWhen{"When:", "Quand :", "При условии:"};
constexpr Tr kNoRules{"No rules defined", "Aucune règle définie", "Правила не заданы"};
constexpr Tr kAnd{"AND", "ET", "И"};
constexpr Tr kOr{"OR", "OU", "ИЛИ"};
constexpr Tr kNot{"NOT", "NON", "НЕ"};
constexpr Tr kSlotFallback{"Time Slot", "Créneau horaire", "Временной слот"};

// Strings come out without their JSON quotes. The integer test has to precede is_number, which is
// true for integers too, so that 14 is printed as a whole number; booleans, arrays and objects are
// shown as encoded JSON.
std::string jsonText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
  if (value.is_number()) return formatCleanValue(value.get<double>());
  return encodeJson(value);
}

// The "type" field picks the wording. Indicator and candle sources carry the timeframe and offset
// suffixes, while static and trade sources leave them out.
std::string describeSource(const Json& source, const ConditionSummaryFormatter::IndicatorTitle& titles) {
  // A missing key and an explicit null both give nullopt, so the value_or defaults below cover the
  // two cases alike.
  auto textOf = [&](const char* key) -> std::optional<std::string> {
    auto it = source.find(key);
    if (it == source.end() || it->is_null()) return std::nullopt;
    return jsonText(*it);
  };
  const std::string kind = toLowerAscii(textOf("type").value_or(""));
  std::string offset;
  // Shown for a positive number: 2 gives " [2]". Zero, a negative number or an offset stored as a
  // string adds nothing.
  if (auto it = source.find("offset"); it != source.end() && it->is_number() && it->get<double>() > 0) {
    offset = " [" + jsonText(*it) + "]";
  }
  std::string timeframe;
  if (auto tf = textOf("timeframe"); tf && !tf->empty()) timeframe = " [" + *tf + "]";

  if (kind == "indicator") {
    const std::optional<std::string> stored = textOf("indicatorName");
    std::string text = stored.value_or("Indicator");
    bool titled = false;
    // The title function is asked for a stored name, not for the "Indicator" placeholder. An empty
    // title keeps the stored name, and titled stays false.
    if (stored && titles) {
      if (std::string title = titles(*stored); !title.empty()) {
        text = std::move(title);
        titled = true;
      }
    }
    // The curve "value" adds no suffix. The ends_with test applies to a looked-up title alone:
    // "Moyenne mobile exponentielle (EMA)" with curve "EMA" stays as it is, while a stored name
    // shown without a title still gets its " (EMA)".
    if (auto curve = textOf("curveName"); curve && !curve->empty() && *curve != "value" &&
                                          !(titled && text.ends_with(" (" + *curve + ")"))) {
      text += " (" + *curve + ")";
    }
    return text + timeframe + offset;
  }
  if (kind == "candle") {
    std::string property = textOf("property").value_or("close");
    // The empty check guards the access to the first character; a missing property has already
    // become "close", shown as "Close".
    if (!property.empty()) property[0] = toUpperAscii(property.substr(0, 1))[0];
    return property + timeframe + offset;
  }
  if (kind == "static") {
    auto it = source.find("value");
    if (it == source.end() || it->is_null()) return "0";
    return jsonText(*it);
  }
  if (kind == "trade") {
    const std::string property = textOf("property").value_or("trade");
    if (property == "takeProfit") return "TP";
    if (property == "stopLoss") return "SL";
    if (property == "entryPrice") return "Entry";
    return property;
  }
  // Reached when the type is missing or is none of the four above.
  return "Value";
}

// Describes one operand of a comparison. The JSON under sourceKey wins when that key exists; the
// plain text under fallbackKey is used when it does not, and word when neither is there. JSON that
// can't be used gives word directly: source1 holding "[1]" shows "Value 1" even if source1Property
// is set.
std::string side(const ConditionParams& params, const char* sourceKey, const char* fallbackKey, const char* word,
                 const ConditionSummaryFormatter::IndicatorTitle& titles) {
  if (const std::string* text = params.find(sourceKey)) {
    // describeSource runs inside the try as well, so an exception from reading a field also ends
    // in word and a debug log line instead of leaving the formatter.
    try {
      const Json decoded = decodeJson(*text);
      if (decoded.is_object()) return describeSource(decoded, titles);
      AppLog::d(std::string("Failed to decode ") + sourceKey + " json in ConditionSummaryFormatter: not an object", kTag);
    } catch (const std::exception& e) {
      AppLog::d(std::string("Failed to decode ") + sourceKey + " json in ConditionSummaryFormatter: " + e.what(), kTag);
    }
    return word;
  }
  if (const std::string* property = params.find(fallbackKey)) return *property;
  return word;
}

std::string formatCompareValues(const ConditionParams& params, const ConditionSummaryFormatter::IndicatorTitle& titles) {
  // A label that is not blank replaces the whole comparison, and the sources and operator are then
  // not read. A label of spaces counts as absent.
  if (const std::string* label = params.find("autoLabel")) {
    const std::string_view trimmed = trim(*label);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  const std::string left = side(params, "source1", "source1Property", "Value 1", titles);
  // Kept when the operator is missing or matches no branch below, so a new operator needs its own
  // branch to be shown as itself. Symbols and word names are both accepted: ">" and "greaterThan"
  // give the same text.
  std::string symbol = "==";
  if (const std::string* op = params.find("operator")) {
    const std::string& o = *op;
    if (o == ">" || o == "greaterThan") symbol = ">";
    else if (o == "<" || o == "lessThan") symbol = "<";
    else if (o == ">=" || o == "greaterThanOrEqual") symbol = ">=";
    else if (o == "<=" || o == "lessThanOrEqual") symbol = "<=";
    else if (o == "crossover") symbol = "↗";
    else if (o == "crossunder") symbol = "↘";
  }
  const std::string right = side(params, "source2", "source2Value", "Value 2", titles);
  return left + " " + symbol + " " + right;
}

}  // namespace

// Without composites the fixed text is returned at once, with neither "When:" nor the negation.
// Otherwise the negation wraps the whole joined text: composites A and B, inverted, give "When:
// NOT (A AND B)".
std::string ConditionSummaryFormatter::formatReason(const std::vector<CompositeConditionString>& composites,
                                                    Language language, InvertedType inverted,
                                                    const IndicatorTitle& titles) {
  if (composites.empty()) return kNoRules.str(language);
  std::string text;
  for (const CompositeConditionString& composite : composites) {
    if (!text.empty()) text += " " + kAnd.str(language) + " ";
    text += formatComposite(composite, language, titles);
  }
  if (inverted == InvertedType::isInverted) text = kNot.str(language) + " (" + text + ")";
  return kWhen.str(language) + " " + text;
}

std::string ConditionSummaryFormatter::formatReasonFromCompiled(const Reason& reason, Language language,
                                                                const IndicatorTitle& titles) {
  std::vector<CompositeConditionString> composites;
  for (const auto& composite : reason.compositeConditions()) {
    // Null entries are skipped; if nothing remains, formatReason answers with its text for no
    // rules.
    if (composite) composites.push_back(composite->toCompositeConditionString());
  }
  return formatReason(composites, language, reason.invertedType(), titles);
}

std::string ConditionSummaryFormatter::formatComposite(const CompositeConditionString& composite, Language language,
                                                       const IndicatorTitle& titles) {
  const std::string expression(trim(composite.expressionString().value_or("")));
  std::string text;
  // An expression without children, or children without an expression, can't be spelled out, so
  // the composite's own name is shown instead.
  if (expression.empty() || composite.children().empty()) {
    text = getLocalizedConditionName(composite.name(), nullptr, language);
  } else {
    // Words as the engine reads them: AND and OR in any case; symbols are shown as written.
    for (const std::string& token : expressionTokens(expression)) {
      std::string rendered;
      const std::string upper = toUpperAscii(token);
      // The two operators are tested before the child keys, so a child stored under "and" or "or"
      // would be shown as the operator.
      if (upper == "AND") {
        rendered = kAnd.str(language);
      } else if (upper == "OR") {
        rendered = kOr.str(language);
      } else {
        rendered = token;
        for (const auto& [key, child] : composite.children()) {
          // Keys are compared with the token as written, case included, and the first match is
          // taken. A token without a matching child stays as it stands.
          if (key == token) {
            rendered = formatAtomic(child, language, titles);
            break;
          }
        }
      }
      if (!text.empty()) text += ' ';
      text += rendered;
    }
  }
  // The negation is added before the period, which keeps the period outside the parentheses: "NOT
  // (A) [5 bars]".
  if (composite.isOpposite()) text = kNot.str(language) + " (" + text + ")";
  if (composite.alwaysOccurredOnXPeriods() && composite.period() && *composite.period() > 0) {
    text += " [" + std::to_string(*composite.period()) + " bars]";
  }
  return text;
}

std::string ConditionSummaryFormatter::formatCompositeFromCompiled(const CompositeCondition& composite,
                                                                   Language language,
                                                                   const IndicatorTitle& titles) {
  return formatComposite(composite.toCompositeConditionString(), language, titles);
}

std::string ConditionSummaryFormatter::formatAtomic(const AtomicConditionsString& condition, Language language,
                                                    const IndicatorTitle& titles) {
  // Stands in for absent parameters so that the lookups below need no separate case; being static,
  // it outlives the reference bound to it.
  static const ConditionParams kNone;
  const ConditionParams& params = condition.params() ? *condition.params() : kNone;
  const std::string& name = condition.name();
  if (name == "CompareValuesCondition") return formatCompareValues(params, titles);
  if (name == "IsInSelectedTime") {
    const std::string* start = params.find("startTime");
    const std::string* end = params.find("endTime");
    // Ready-made times are joined unparsed and take precedence over the hour and minute fields,
    // but both ends must be present.
    if (start != nullptr && end != nullptr) return *start + " - " + *end;
    // The time-slot editor and the templates write hours and minutes.
    const std::string* sh = params.find("startHour");
    const std::string* sm = params.find("startMinute");
    const std::string* eh = params.find("endHour");
    const std::string* em = params.find("endMinute");
    if (sh != nullptr && eh != nullptr) {
      const auto h1 = tryParseInt(*sh), h2 = tryParseInt(*eh);
      // An absent minute counts as 0, whereas one that is present but unreadable leaves the
      // optional empty. Hours "9" and "17" alone format 9:00 to 17:00; adding startMinute "x"
      // gives the "Time Slot" text.
      const auto m1 = sm != nullptr ? tryParseInt(*sm) : std::optional<std::int64_t>(0);
      const auto m2 = em != nullptr ? tryParseInt(*em) : std::optional<std::int64_t>(0);
      if (h1 && h2 && m1 && m2) return formatHourMinute(*h1, *m1) + " - " + formatHourMinute(*h2, *m2);
    }
    return kSlotFallback.str(language);
  }
  if (name == "CandleXTimePassed") {
    std::string text = getLocalizedConditionName(name, &params, language);
    // A value of "5" adds " (5)" to the localized name; an empty one adds no parentheses.
    if (const std::string* value = params.find("value"); value != nullptr && !value->empty()) text += " (" + *value + ")";
    return text;
  }
  return getLocalizedConditionName(name, &params, language);
}

// The language is captured by value, so the returned function can outlive this call. An unknown
// kind name gives an empty string, which describeSource takes as a sign to show the stored name.
ConditionSummaryFormatter::IndicatorTitle ConditionSummaryFormatter::catalogueTitles(Language language) {
  return [language](const std::string& stored) -> std::string {
    if (const auto kind = enumFromName<IndicatorName>(stored)) return std::string(indicatorFullName(*kind, language));
    return {};
  };
}

}  // namespace zedevid
