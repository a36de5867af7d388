/*
 * Walks a strategy held as JSON from top to bottom and gathers errors and repairs in one Walk
 * object, whose lists become the result. Indicator settings come first and deal tickets second,
 * because they fill the two ID sets that the later checks of reasons and conditions read. From a
 * reason entry, control goes down through its composites to the atomic conditions and their
 * params. A spelling that is recognised is written back in canonical form; one that is not becomes
 * an error and the walk goes on. A reason entry of the wrong shape throws instead and ends the
 * call without a result.
 */
#include "domain/validation/strategy_validator.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "domain/candles/candle.h"
#include "domain/core/errors.h"
#include "domain/core/number_text.h"
#include "domain/core/text.h"
#include "domain/logging/app_log.h"
#include "domain/models/conditions/condition_catalogue.h"
#include "domain/models/conditions/condition_enums.h"
#include "domain/models/indicators/indicator_name.h"
#include "domain/models/strategy/strategy_enums.h"
#include "domain/validation/input_limits.h"
#include "domain/validation/value_text.h"

namespace zedevid {
namespace {

constexpr std::string_view kStrategyValidatorTag = "StrategyValidator";

using Pair = std::pair<std::string_view, std::string_view>;

// Keys must be in the form that strategyValidatorNormalised gives, lower case without "_" and
// blanks, or a look-up never hits them. Values are written into the strategy without another
// check, so each must be the exact enumeration name. Example: "Parabolic_SAR" becomes
// "parabolicsar" and resolves to "parabolicSar".
constexpr Pair kIndicatorAliases[] = {
    {"ema", "exponentialMovingAverage"}, {"sma", "simpleMovingAverage"},
    {"rsi", "relativeStrengthIndex"},    {"macd", "macd"},
    {"bb", "bollingerBands"},            {"supertrend", "superTrend"},
    {"ichimoku", "ichimoku"},            {"sar", "parabolicSar"},
    {"psar", "parabolicSar"},            {"parabolicsar", "parabolicSar"},
    {"zlsma", "zlsma"},                  {"stoch", "stochastic"},
    {"stochastic", "stochastic"},        {"atrbands", "atrBands"},
    {"atr", "atr"},                      {"adx", "ADX"},
    {"dmi", "DMI"},                      {"wyckoff", "wyckoffVolumeIndicator"},
    {"wma", "wma"},                      {"schafftrendcycle", "schaffTrendCycle"},
    {"chaikinvolatility", "chaikinVolatility"}, {"cmf", "chaikinMoneyFlow"},
    {"hma", "hullSuite"},                {"hull", "hullSuite"},
    {"hullsuite", "hullSuite"},          {"alma", "alma"},
    {"vwap", "rollingVwap"},             {"rollingvwap", "rollingVwap"},
    {"keltner", "keltnerChannels"},      {"kc", "keltnerChannels"},
    {"keltnerchannels", "keltnerChannels"}, {"donchian", "donchianChannels"},
    {"donchianchannels", "donchianChannels"}, {"obv", "onBalanceVolume"},
    {"onbalancevolume", "onBalanceVolume"}, {"mfi", "mfi"},
    {"cci", "cci"},                      {"stochrsi", "stochasticRsi"},
    {"stochasticrsi", "stochasticRsi"},  {"williamsr", "williamsR"},
    {"wpr", "williamsR"},                {"qqe", "qqeMod"},
    {"chaikinoscillator", "chaikinOscillator"}, {"ao", "awesomeOscillator"},
    {"awesome", "awesomeOscillator"},    {"awesomeoscillator", "awesomeOscillator"},
    {"squeezemomentum", "squeezeMomentum"}, {"squeeze", "squeezeMomentum"},
    {"halftrend", "halfTrend"},          {"wavetrend", "waveTrend"},
    {"utbot", "utBotAlerts"},            {"utbotalerts", "utBotAlerts"},
    {"rangefilter", "rangeFilter"},      {"trama", "trama"},
    {"aroon", "aroon"},                  {"roc", "roc"},
    {"choppiness", "choppinessIndex"},   {"choppinessindex", "choppinessIndex"},
    {"chop", "choppinessIndex"},         {"vortex", "vortexIndicator"},
    {"vortexindicator", "vortexIndicator"}, {"stc", "schaffTrendCycle"},
    {"qqemod", "qqeMod"},                {"chaikinmoneyflow", "chaikinMoneyFlow"},
};

// Same key form as the indicator table. A hit here is accepted without being compared with the
// condition catalogue, so the right-hand names must match the catalogue letter for letter.
constexpr Pair kConditionAliases[] = {
    {"timeslot", "IsInSelectedTime"},
    {"timeslotcondition", "IsInSelectedTime"},
    {"isinselectedtime", "IsInSelectedTime"},
    {"random", "RandomCondition"},
    {"randomcondition", "RandomCondition"},
    {"compositecondition", "CompositeConditionIsMet"},
    {"compositeconditions", "CompositeConditionIsMet"},
    {"compositeconditionismet", "CompositeConditionIsMet"},
    {"crossover", "CompareValuesCondition"},
    {"crossunder", "CompareValuesCondition"},
    {"comparevalues", "CompareValuesCondition"},
    {"comparevaluescondition", "CompareValuesCondition"},
};

// Several short forms may share one label, as "hist" and "histogram" do. Normalising leaves "%" in
// place, which is why "k" and "%k" both need a row. A canonical label must lead back to itself
// ("Up Trend" becomes "uptrend" and gives "Up Trend"), otherwise a correct curve would be
// rewritten.
constexpr Pair kCurves[] = {
    {"macd", "MACD"},       {"signal", "Signal"},   {"histogram", "Histogram"}, {"hist", "Histogram"},
    {"rsi", "RSI"},         {"ema", "EMA"},         {"sma", "SMA"},             {"upper", "upper"},
    {"basis", "basis"},     {"middle", "basis"},    {"lower", "lower"},         {"uptrend", "Up Trend"},
    {"up", "Up Trend"},     {"downtrend", "Down Trend"}, {"down", "Down Trend"}, {"k", "%K"},
    {"%k", "%K"},           {"d", "%D"},            {"%d", "%D"},               {"vwap", "VWAP"},
    {"sar", "SAR"},
};

// The canonical spellings that validateSource writes back. Its error message repeats this list by
// hand, so a new type has to be added in both places.
constexpr std::string_view kSourceTypes[] = {"Indicator", "Price", "Constant", "Trade"};

// Linear search for an exact key; the first matching row wins. The returned view points at the
// literals of a static table, so it stays valid after the call.
template <std::size_t N>
std::optional<std::string_view> lookUp(const Pair (&table)[N], std::string_view key) {
  for (const auto& [k, v] : table) {
    if (k == key) return v;
  }
  return std::nullopt;
}

// Lower case without "_" and blanks.
std::string strategyValidatorNormalised(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Characters other than "_" and the blank are kept: "Hull Suite" becomes "hullsuite" and finds
  // its alias, while "hull-suite" keeps its dash and does not.
  for (const char c : toLowerAscii(text)) {
    if (c != '_' && c != ' ') out.push_back(c);
  }
  return out;
}

std::string withoutChar(std::string_view text, char drop) {
  std::string out;
  for (const char c : text) {
    if (c != drop) out.push_back(c);
  }
  return out;
}

// The text of a key that may be absent: absent and null give the empty text.
std::string textAt(const Json& map, std::string_view key) {
  const auto it = map.find(key);
  if (it == map.end() || it->is_null()) return {};
  return valueText(*it);
}

// A key that holds null counts as present here, although textAt gives the empty text for it.
// Callers use the pair to tell "absent" from "given but empty".
bool strategyValidatorHas(const Json& map, std::string_view key) { return map.find(key) != map.end(); }

// Reads an ID that may be stored as an integer, a floating-point number or text; an empty result
// means that no usable integer was found.
std::optional<std::int64_t> integerOf(const Json& value) {
  if (value.is_number_integer()) {
    // An unsigned number also answers true to is_number_integer, so it is handled first: a value
    // above INT64_MAX would turn negative in a plain conversion.
    if (value.is_number_unsigned()) {
      const auto u = value.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
      return static_cast<std::int64_t>(u);
    }
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // Converting a double outside the range of int64 is undefined behaviour. The bounds lie just
    // inside that range (about 9.22e18), and NaN and infinities are refused too. The cast drops
    // the fraction, so 3.7 gives 3.
    if (!std::isfinite(d) || d <= -9.2e18 || d >= 9.2e18) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return tryParseInt(value.is_null() ? std::string() : valueText(value));
}

// The state of one validation. Indicator and ticket IDs must be complete before reasons are
// visited, because a reference is looked up at the moment it is met and is not checked again
// later.
struct Walk {
  std::vector<std::string> errors;
  std::vector<std::string> corrections;
  std::set<std::int64_t> indicatorIds;
  // "default" is declared from the start, so a reason may refer to it even when the strategy lists
  // no deal tickets.
  std::set<std::string> ticketIds{"default"};

  void error(std::string message) { errors.push_back(std::move(message)); }
  void correction(std::string message) { corrections.push_back(std::move(message)); }

  void indicator(Json& setting, std::string_view id);
  void candleSources(const Json& setting, std::string_view id);
  void composite(Json& composite);
  void atomic(Json& atomic, const std::string& key);
  void compareValues(Json& params, const std::string& key);
  void validateSource(Json& params, const std::string& key, std::string_view side, std::string_view sourceKey);
  void validateCurve(Json& params, const std::string& key, std::string_view side);
  void operatorCheck(Json& params, const std::string& key);
  void reasonEntry(Json& entry);
  void triggerReasonEntry(Json& entry);
  void compositeList(Json& entry);
  void ticket(Json& ticket);
};

// Resolves the name of one indicator setting, stores it under "indicatorName" and then checks the
// candle sources. A name that is missing or cannot be resolved ends the work on this setting, so
// its sources are not looked at.
void Walk::indicator(Json& setting, std::string_view id) {
  std::string name;
  // The first key that is present decides, even if it holds null or an empty text; the later keys
  // are then not tried and the name is reported as missing.
  if (strategyValidatorHas(setting, "indicatorName")) {
    name = textAt(setting, "indicatorName");
  } else if (strategyValidatorHas(setting, "indicator_name")) {
    name = textAt(setting, "indicator_name");
  } else if (strategyValidatorHas(setting, "name")) {
    name = textAt(setting, "name");
  }
  if (name.empty()) {
    error(fmt::format("Indicator setting with ID {} is missing \"indicatorName\".", id));
    return;
  }
  std::optional<std::string_view> member;
  // Three attempts, strictest first: the exact enumeration name, the alias table, then the
  // enumeration names without regard to case. An exact name therefore can't be redirected by an
  // alias.
  for (IndicatorName n : enumValues<IndicatorName>()) {
    if (enumName(n) == name) {
      member = enumName(n);
      break;
    }
  }
  if (!member) member = lookUp(kIndicatorAliases, strategyValidatorNormalised(name));
  if (!member) {
    const std::string lower = toLowerAscii(name);
    for (IndicatorName n : enumValues<IndicatorName>()) {
      if (toLowerAscii(enumName(n)) == lower) {
        member = enumName(n);
        break;
      }
    }
  }
  if (!member) {
    const auto& names = EnumTraits<IndicatorName>::names;
    // Lists the first five names as a sample, so the enumeration must keep at least five members
    // for the iterator range to be valid.
    error(fmt::format("Invalid indicatorName \"{}\" for ID {}. Valid values include: {}...", name, id,
                      fmt::join(names.begin(), names.begin() + 5, ", ")));
    return;
  }
  const auto current = setting.find("indicatorName");
  // Also true when the name was found under another key: {"name": "rsi"} gains "indicatorName":
  // "relativeStrengthIndex" and keeps its "name" entry. The insertion may invalidate "current",
  // which is not used afterwards.
  if (current == setting.end() || !current->is_string() || current->get<std::string>() != *member) {
    setting["indicatorName"] = std::string(*member);
    correction(fmt::format("Auto-corrected indicatorName on ID {} from \"{}\" to \"{}\".", id, name, *member));
  }
  candleSources(setting, id);
}

// A source input that names no candle source would be read as some other source without a word.
void Walk::candleSources(const Json& setting, std::string_view id) {
  const auto inputs = setting.find("inputIndicators");
  if (inputs == setting.end() || !(inputs->is_array() || inputs->is_object())) return;
  for (auto it = inputs->begin(); it != inputs->end(); ++it) {
    const Json& input = it.value();
    if (!input.is_object()) continue;
    // Inputs come as a list of maps with a "title" or as a map keyed by title. The key stands in
    // for a missing title, and it may be asked for only in the map form, since a list iterator has
    // no key.
    const std::string title = inputs->is_object() && !strategyValidatorHas(input, "title") ? it.key() : textAt(input, "title");
    // The two titles must match exactly, whereas the type is compared without regard to case.
    const bool isSource = title == "source" || title == "candleSource" ||
                          equalsIgnoreCaseAscii(textAt(input, "type"), "candleSource");
    if (!isSource || !strategyValidatorHas(input, "value") || input.at("value").is_null()) continue;
    const std::string value = textAt(input, "value");
    bool known = false;
    // A source that differs only in case is accepted and left as it was written; nothing is
    // corrected here. An absent or null value has already been passed over.
    for (std::string_view n : EnumTraits<CandleSource>::names) known = known || equalsIgnoreCaseAscii(n, value);
    if (!known) {
      error(fmt::format("Indicator setting with ID {} has the unknown candle source \"{}\" in input \"{}\". "
                        "Valid sources: {}.",
                        id, value, title, fmt::join(EnumTraits<CandleSource>::names, ", ")));
    }
  }
}

// Checks the atomic conditions of one composite. A composite without a map of children is left as
// it is and raises no error.
void Walk::composite(Json& composite) {
  const auto children = composite.find("children");
  if (children == composite.end() || !children->is_object()) return;
  // The children are repaired in a copy that replaces the old map at the end. A child that is not
  // a map is reported but keeps its place.
  Json checked = *children;
  for (auto it = checked.begin(); it != checked.end(); ++it) {
    if (it.value().is_object()) {
      atomic(it.value(), it.key());
    } else {
      error(fmt::format("Atomic condition \"{}\" is not a valid map object.", it.key()));
    }
  }
  composite["children"] = std::move(checked);
}

// Repairs the name of one condition, then turns its params into text and checks them. The key
// serves only to identify the condition in messages.
void Walk::atomic(Json& atomic, const std::string& key) {
  const std::string given = textAt(atomic, "name");
  if (given.empty()) {
    error(fmt::format("Atomic condition \"{}\" is missing \"name\".", key));
    return;
  }
  const auto catalogue = atomicConditionNames();
  std::optional<std::string_view> resolved;
  for (std::string_view n : catalogue) {
    if (n == given) {
      resolved = n;
      break;
    }
  }
  if (!resolved) resolved = lookUp(kConditionAliases, strategyValidatorNormalised(given));
  if (!resolved) {
    for (std::string_view n : catalogue) {
      if (equalsIgnoreCaseAscii(n, given)) {
        resolved = n;
        break;
      }
    }
  }
  // Holds the repaired name from here on, because it selects the parameter check below: a
  // condition given as "crossover" is checked as "CompareValuesCondition". An unknown name is
  // reported, but its params are still examined under the given spelling, so one run shows those
  // errors too.
  std::string name = given;
  if (!resolved) {
    error(fmt::format("Atomic condition \"{}\" has invalid name \"{}\". Check spelling.", key, given));
  } else if (*resolved != given) {
    name = std::string(*resolved);
    atomic["name"] = name;
    correction(fmt::format("Auto-corrected condition name in \"{}\" from \"{}\" to \"{}\".", key, given, name));
  }

  const auto params = atomic.find("params");
  if (params == atomic.end() || !params->is_object()) return;
  // The source keys are unique, so they are appended without a look-up each.
  Json texts = Json::object();
  // Every value is stored as a string, which lets the checks below read texts without testing
  // kinds. This conversion is not listed as a correction, so the returned map can differ from the
  // input although no correction is reported.
  auto& entries = texts.get_ref<Json::object_t&>();
  entries.reserve(params->size());
  for (auto it = params->begin(); it != params->end(); ++it) {
    entries.Container::emplace_back(it.key(), Json(valueText(it.value())));
  }
  if (name == "CompareValuesCondition") {
    compareValues(texts, key);
  } else {
    // Other conditions have no fixed parameter list here, so a reference is recognised by its key
    // ending in "indicatorId" in any case, such as "fastIndicatorId". A value that is not an
    // integer is skipped, and only an integer ID without a declared indicator is an error.
    for (auto it = texts.begin(); it != texts.end(); ++it) {
      if (!endsWith(toLowerAscii(it.key()), "indicatorid")) continue;
      const auto id = tryParseInt(it.value().get<std::string>());
      if (!id || indicatorIds.count(*id) > 0) continue;
      error(fmt::format("Condition \"{}\" ({}) references undeclared indicatorId \"{}\" in parameter \"{}\".", key,
                        name, *id, it.key()));
    }
  }
  atomic["params"] = std::move(texts);
}

// Checks both operands and the operator of a comparison. "left" belongs to "source1" and "right"
// to "source2"; the side is also the prefix of the separate keys, such as "leftSourceType".
void Walk::compareValues(Json& params, const std::string& key) {
  validateSource(params, key, "left", "source1");
  validateSource(params, key, "right", "source2");
  validateCurve(params, key, "left");
  validateCurve(params, key, "right");
  operatorCheck(params, key);
}

// Checks one operand, which can be described in two ways: as JSON text of a map under the source
// key, or through separate keys with the side as prefix. When the text decodes to a map, that map
// alone counts and the separate keys are not read.
void Walk::validateSource(Json& params, const std::string& key, std::string_view side, std::string_view sourceKey) {
  const std::string sourceText = textAt(params, sourceKey);
  if (!sourceText.empty()) {
    std::optional<Json> decoded;
    try {
      decoded = decodeJson(sourceText);
    } catch (const std::exception& e) {
      // Text that can't be decoded is no error: it is logged, and the separate keys are checked
      // instead. The same happens, without a log entry, when the text decodes to something other
      // than a map.
      AppLog::d(fmt::format("Source map parse skipped: {}", e.what()), kStrategyValidatorTag);
    }
    if (decoded && decoded->is_object()) {
      if (toLowerAscii(textAt(*decoded, "type")) == "indicator") {
        const auto idIt = decoded->find("indicatorId");
        std::optional<std::int64_t> id;
        // The ID may be a number or a text, so 3, 3.0 and "3" all refer to indicator 3.
        if (idIt != decoded->end() && !idIt->is_null()) id = integerOf(*idIt);
        if (!id) {
          error(fmt::format("Condition \"{}\" uses Indicator source in {} but is missing a valid indicatorId.", key,
                            sourceKey));
        } else if (indicatorIds.count(*id) == 0) {
          error(fmt::format("Condition \"{}\" references undeclared indicatorId \"{}\" in {}.", key, *id, sourceKey));
        }
      }
      return;
    }
  }

  std::string typeKey(side);
  typeKey += "SourceType";
  std::string type;
  if (strategyValidatorHas(params, typeKey)) {
    const std::string given = textAt(params, typeKey);
    std::optional<std::string_view> match;
    for (std::string_view t : kSourceTypes) {
      if (equalsIgnoreCaseAscii(t, given)) match = t;
    }
    if (!match) {
      error(fmt::format("Invalid {} \"{}\" in condition \"{}\". Valid types: Indicator, Price, Constant, Trade",
                        typeKey, given, key));
      // The unknown type is kept only so that the code below runs on. It equals neither "price"
      // nor "indicator", so no second error follows for this operand. An absent type stays empty
      // and also ends without an error.
      type = given;
    } else {
      type = std::string(*match);
      if (type != given) {
        params[typeKey] = type;
        correction(fmt::format("Corrected {} casing in \"{}\" from \"{}\" to \"{}\".", typeKey, key, given, type));
      }
    }
  }
  if (toLowerAscii(type) == "price") {
    // What a price operand can read of a candle.
    std::string fieldKey(side);
    fieldKey += "PriceField";
    if (strategyValidatorHas(params, fieldKey)) {
      // Lower case serves the comparison alone: "Close" passes and stays "Close" in the params.
      const std::string field = toLowerAscii(textAt(params, fieldKey));
      if (field != "open" && field != "high" && field != "low" && field != "close" && field != "volume") {
        error(fmt::format("Condition \"{}\" uses the unknown price field \"{}\" in {}. Valid fields: open, high, "
                          "low, close, volume.",
                          key, textAt(params, fieldKey), fieldKey));
      }
    }
    return;
  }
  if (toLowerAscii(type) != "indicator") return;
  std::string idKey(side);
  idKey += "IndicatorId";
  const auto id = tryParseInt(textAt(params, idKey));
  if (!id) {
    error(
        fmt::format("Condition \"{}\" uses Indicator source type for {} but is missing a valid {}.", key, side, idKey));
  } else if (indicatorIds.count(*id) == 0) {
    error(fmt::format("Condition \"{}\" references undeclared indicatorId \"{}\" in {}.", key, *id, idKey));
  }
}

// Brings a known curve name to its canonical label, for example "Down_Trend" to "Down Trend". An
// unknown curve is left unchanged and raises no error, unlike an unknown source type or operator.
void Walk::validateCurve(Json& params, const std::string& key, std::string_view side) {
  std::string curveKey(side);
  curveKey += "IndicatorCurve";
  const std::string given = textAt(params, curveKey);
  if (given.empty()) return;
  const auto canonical = lookUp(kCurves, strategyValidatorNormalised(given));
  if (!canonical || *canonical == given) return;
  params[curveKey] = std::string(*canonical);
  correction(fmt::format("Corrected {} casing in \"{}\" from \"{}\" to \"{}\".", curveKey, key, given, *canonical));
}

// Accepts an operator by name in any case, as a symbol or as a cross phrase, and stores the
// canonical name. An absent operator is not reported.
void Walk::operatorCheck(Json& params, const std::string& key) {
  if (!strategyValidatorHas(params, "operator")) return;
  const std::string given = textAt(params, "operator");
  std::optional<std::string_view> op;
  for (std::string_view n : EnumTraits<CompareOperator>::names) {
    if (equalsIgnoreCaseAscii(n, given)) {
      op = n;
      break;
    }
  }
  if (!op) {
    // The names assigned below are written into the strategy as they stand, so they must equal the
    // names of CompareOperator. Blanks around a symbol are ignored: " >= " becomes
    // "greaterThanOrEqual".
    const std::string_view t = trim(given);
    if (t == ">") {
      op = "greaterThan";
    } else if (t == "<") {
      op = "lessThan";
    } else if (t == ">=") {
      op = "greaterThanOrEqual";
    } else if (t == "<=") {
      op = "lessThanOrEqual";
    } else if (t == "==") {
      op = "equal";
    } else {
      // Normalising joins the words, so "Crosses Above" becomes "crossesabove" and gives
      // "crossover". Any other text leaves "op" empty and is reported below.
      const std::string n = strategyValidatorNormalised(t);
      if (n == "crossabove" || n == "crossesabove") op = "crossover";
      if (n == "crossbelow" || n == "crossesbelow") op = "crossunder";
    }
  }
  if (!op) {
    error(fmt::format("Invalid operator \"{}\" in condition \"{}\".", given, key));
    return;
  }
  if (*op == given) return;
  params["operator"] = std::string(*op);
  correction(fmt::format("Corrected operator in \"{}\" from \"{}\" to \"{}\".", key, given, *op));
}

// Compares the given text with the name and the label of each member, all reduced to the same
// form. For a member named "a_b", the texts "A_B", "a b" and "ab" all lead to it. The first member
// that fits wins.
template <typename E>
std::optional<E> resolveTicketType(std::string_view given) {
  const std::string n = strategyValidatorNormalised(given);
  for (E member : enumValues<E>()) {
    if (n == withoutChar(toLowerAscii(enumName(member)), '_') || n == strategyValidatorNormalised(label(member))) return member;
  }
  return std::nullopt;
}

// Checks one enumeration field of a ticket and rewrites it to the exact member name, even when the
// text matched a label. A field that holds null counts as present and is tried as empty text.
template <typename E>
void checkTicketType(Walk& walk, Json& ticket, std::string_view field, const std::string& ticketId) {
  if (!strategyValidatorHas(ticket, field)) return;
  const std::string given = textAt(ticket, field);
  const std::optional<E> member = resolveTicketType<E>(given);
  if (!member) {
    std::vector<std::string_view> names;
    for (E e : enumValues<E>()) names.push_back(enumName(e));
    walk.error(fmt::format("Invalid {} \"{}\" on ticket \"{}\". Valid values: {}", field, given, ticketId,
                           fmt::join(names, ", ")));
    return;
  }
  const std::string_view name = enumName(*member);
  if (name == given) return;
  ticket[std::string(field)] = std::string(name);
  walk.correction(
      fmt::format("Corrected {} casing on ticket \"{}\" from \"{}\" to \"{}\".", field, ticketId, given, name));
}

// Registers the ticket ID for the later reference checks. A ticket without an ID is reported and
// not registered, but its types are still checked. A repeated ID leaves a single entry in the set
// and raises no error.
void Walk::ticket(Json& ticket) {
  const std::string id = textAt(ticket, "id");
  if (id.empty()) {
    error("A deal ticket is missing an \"id\".");
  } else {
    ticketIds.insert(id);
  }
  checkTicketType<StopLossType>(*this, ticket, "stop_loss_type", id);
  checkTicketType<TakeProfitType>(*this, ticket, "take_profit_type", id);
}

std::string replaceDashesAndBlanks(std::string text) {
  for (char& c : text) {
    if (c == '-' || c == ' ') c = '_';
  }
  return text;
}

// Checks the composites of one reason entry. An absent or null list is accepted, another kind
// throws, and items that are not maps are carried over unchanged in their position.
void Walk::compositeList(Json& entry) {
  const auto value = entry.find("value");
  if (value == entry.end() || value->is_null()) return;
  if (!value->is_array()) {
    throw TypeError(fmt::format("Reason entry \"value\" must be a list, got {}", jsonKindName(*value)));
  }
  Json checked = Json::array();
  for (const Json& item : *value) {
    Json copy = item;
    if (copy.is_object()) composite(copy);
    checked.push_back(std::move(copy));
  }
  *value = std::move(checked);
}

// Checks the key of a strategy reason (category, inversion and ticket reference) and then its
// composites. An entry without a key goes straight to the composites.
void Walk::reasonEntry(Json& entry) {
  const auto keyIt = entry.find("key");
  if (keyIt != entry.end() && !keyIt->is_null()) {
    if (!keyIt->is_object()) {
      throw TypeError(fmt::format("Reason entry \"key\" must be a map, got {}", jsonKindName(*keyIt)));
    }
    // The same condition that compositeList enforces, tested early so that a wrong kind throws
    // before any work is done on the key.
    const auto value = entry.find("value");
    if (value != entry.end() && !value->is_null() && !value->is_array()) {
      throw TypeError(fmt::format("Reason entry \"value\" must be a list, got {}", jsonKindName(*value)));
    }
    Json key = *keyIt;
    const std::string reason = strategyValidatorHas(key, "reason") ? textAt(key, "reason") : std::string("null");
    if (strategyValidatorHas(key, "category")) {
      const std::string given = textAt(key, "category");
      // Dashes and blanks become "_", so "Trigger-Function" is compared as "trigger_function".
      const std::string c = replaceDashesAndBlanks(toLowerAscii(given));
      std::optional<std::string_view> category;
      // The order matters for mixed wording: "exit" and "close" are looked for before "trigger",
      // so "exit_trigger" becomes "close". Buy and sell need the whole word; "buy_now" fits no
      // branch and is reported.
      if (c == "buy") {
        category = "buy";
      } else if (c == "sell") {
        category = "sell";
      } else if (c == "close" || contains(c, "exit") || contains(c, "close")) {
        category = "close";
      } else if (c == "trigger_function" || contains(c, "trigger")) {
        category = "trigger_function";
      }
      if (!category) {
        error(fmt::format(
            "Invalid reason category \"{}\" in reason \"{}\". Valid categories: buy, sell, close, trigger_function.",
            given, reason));
      } else if (*category != given) {
        key["category"] = std::string(*category);
        correction(fmt::format("Corrected category in reason \"{}\" from \"{}\" to \"{}\".", reason, given, *category));
      }
    }
    if (strategyValidatorHas(key, "inverted_type")) {
      const std::string given = textAt(key, "inverted_type");
      std::optional<std::string_view> match;
      for (std::string_view n : EnumTraits<InvertedType>::names) {
        if (equalsIgnoreCaseAscii(n, given)) match = n;
      }
      if (!match) {
        error(fmt::format("Invalid inverted_type \"{}\" in reason \"{}\".", given, reason));
      } else if (*match != given) {
        key["inverted_type"] = std::string(*match);
        correction(fmt::format("Corrected inverted_type casing in reason \"{}\" from \"{}\" to \"{}\".", reason, given,
                               *match));
      }
    }
    // An absent, null or empty ticket reference is accepted. Any other must be "default" or the ID
    // of a ticket that was visited before the reasons.
    const std::string ticketId = textAt(key, "deal_ticket_id");
    if (!ticketId.empty() && ticketIds.count(ticketId) == 0) {
      error(fmt::format("Reason \"{}\" references undeclared deal_ticket_id \"{}\".", reason, ticketId));
    }
    entry["key"] = std::move(key);
  }
  compositeList(entry);
}

// A reason inside a trigger function always gets the category "trigger_function", whatever it held
// before. Unlike reasonEntry, this passes over a key that is not a map without throwing, and it
// checks neither the inversion nor the ticket reference.
void Walk::triggerReasonEntry(Json& entry) {
  const auto keyIt = entry.find("key");
  if (keyIt != entry.end() && keyIt->is_object()) {
    Json& key = *keyIt;
    if (textAt(key, "category") != "trigger_function" || !strategyValidatorHas(key, "category")) {
      key["category"] = "trigger_function";
      correction(fmt::format("Forced category of trigger function reason \"{}\" to \"trigger_function\".",
                             strategyValidatorHas(key, "reason") ? textAt(key, "reason") : std::string("null")));
    }
  }
  compositeList(entry);
}

}  // namespace

// Applies the limits, then visits settings, tickets, reasons and trigger functions in that order.
// Moving the reasons ahead of the first two would report declared IDs as undeclared.
StrategyValidationResult StrategyValidator::validate(Json strategy) {
  if (!strategy.is_object()) {
    throw TypeError(fmt::format("A strategy must be a map, got {}", jsonKindName(strategy)));
  }
  input_limits::checkValueDepth("The strategy map", strategy);
  std::size_t encodedSize = 0;
  try {
    encodedSize = encodedJsonSize(strategy);
  } catch (const FormatException& e) {
    // Translated so that callers meet one exception type for input that can't be handled as a
    // strategy map.
    throw TypeError(std::string("The strategy map cannot be written as JSON: ") + e.what());
  }
  input_limits::checkSize("The strategy map", encodedSize, input_limits::kStrategyMapBytes);
  // The encoding only proves that the map can be written; the map itself equals its read-back
  // and avoids re-reading wide maps key by key.
  Json copy = std::move(strategy);
  // Created anew for each call, so no IDs or messages carry over from one strategy to the next.
  Walk walk;

  if (const auto settings = copy.find("indicator_settings"); settings != copy.end()) {
    if (settings->is_object()) {
      for (auto it = settings->begin(); it != settings->end(); ++it) {
        const auto id = tryParseInt(it.key());
        if (!id) {
          walk.error(fmt::format("Indicator settings key \"{}\" is not a valid integer ID.", it.key()));
          continue;
        }
        // The ID is registered before the setting is checked. An indicator with an unknown name
        // then gives one error, and the conditions that refer to it don't add "undeclared" errors
        // of their own.
        walk.indicatorIds.insert(*id);
        if (it.value().is_object()) {
          walk.indicator(it.value(), it.key());
        } else {
          walk.error(fmt::format("Indicator settings for ID \"{}\" is not a valid map object.", it.key()));
        }
      }
    } else if (settings->is_array()) {
      for (Json& item : *settings) {
        if (!item.is_object()) {
          walk.error(fmt::format("Indicator setting item is not a map: {}", valueText(item)));
          continue;
        }
        const auto idIt = item.find("id");
        // A missing or null "id" takes the same path as an empty text; other values may be numbers
        // or numeric text.
        const std::optional<std::int64_t> id =
            idIt == item.end() || idIt->is_null() ? tryParseInt("") : integerOf(*idIt);
        if (!id) {
          walk.error(fmt::format("Indicator setting item is missing a valid \"id\": {}", valueText(item)));
          continue;
        }
        walk.indicatorIds.insert(*id);
        walk.indicator(item, std::to_string(*id));
      }
    } else {
      walk.error("\"indicator_settings\" must be a map or a list.");
    }
  }

  if (const auto properties = copy.find("properties"); properties != copy.end() && properties->is_object()) {
    if (const auto tickets = properties->find("deal_tickets"); tickets != properties->end() && tickets->is_array()) {
      for (Json& t : *tickets) {
        if (t.is_object()) walk.ticket(t);
      }
    }
    // Runs after the whole ticket list, so the position of the default ticket in it does not
    // matter. A null value is read as empty text, which is never registered, and is therefore an
    // error.
    if (strategyValidatorHas(*properties, "default_deal_ticket_id")) {
      const std::string id = textAt(*properties, "default_deal_ticket_id");
      if (walk.ticketIds.count(id) == 0) {
        walk.error(fmt::format("default_deal_ticket_id \"{}\" does not match any declared deal ticket ID.", id));
      }
    }
  }

  if (const auto reasons = copy.find("strategy_reasons"); reasons != copy.end() && reasons->is_array()) {
    for (Json& entry : *reasons) {
      if (entry.is_object()) walk.reasonEntry(entry);
    }
  }

  // Each trigger function carries its own list of reasons. A trigger that is not a map, or has no
  // such list, is passed over without an error.
  if (const auto triggers = copy.find("trigger_functions"); triggers != copy.end() && triggers->is_array()) {
    for (Json& trigger : *triggers) {
      if (!trigger.is_object()) continue;
      const auto reasons = trigger.find("strategy_reasons");
      if (reasons == trigger.end() || !reasons->is_array()) continue;
      for (Json& entry : *reasons) {
        if (entry.is_object()) walk.triggerReasonEntry(entry);
      }
    }
  }

  StrategyValidationResult result;
  // Corrections do not affect validity: a strategy with three repairs and no errors is valid. The
  // corrected map is returned in either case, so with errors present it holds the repairs next to
  // the parts that could not be resolved.
  result.isValid = walk.errors.empty();
  result.errors = std::move(walk.errors);
  result.corrections = std::move(walk.corrections);
  result.correctedStrategy = std::move(copy);
  return result;
}

}  // namespace zedevid
