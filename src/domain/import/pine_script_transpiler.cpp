#include "domain/import/pine_script_transpiler.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "domain/core/number_text.h"
#include "domain/core/regex.h"
#include "domain/core/text.h"
#include "domain/import/pine_script_optimizer.h"
#include "domain/import/pine_text.h"
#include "domain/validation/input_limits.h"
#include "domain/validation/strategy_validator.h"

namespace zedevid {
namespace {

using Opts = Regex::Options;
constexpr Opts kCi{true, false, false};

// Possessive runs keep each attempt from giving characters back; the groups are trimmed afterwards,
// so white space inside a run changes nothing.
const Regex& loopRegex() {
  static const Regex r("\\b(?:for|while)\\b");
  return r;
}
const Regex& arrayRegex() {
  static const Regex r("\\b(?:array\\.|matrix\\.)");
  return r;
}
const Regex& securityRegex() {
  static const Regex r("\\b(?:request\\.security|request\\.seed)\\b");
  return r;
}
const Regex& functionDefRegex() {
  static const Regex r("^[a-zA-Z_][a-zA-Z0-9_]*+\\s*+\\([^)]*+\\)\\s*+=>");
  return r;
}
const Regex& crossoverRegex() {
  static const Regex r("crossover\\s*+\\(([^,\\)]++),([^,\\)]++)\\)");
  return r;
}
const Regex& crossunderRegex() {
  static const Regex r("crossunder\\s*+\\(([^,\\)]++),([^,\\)]++)\\)");
  return r;
}
const Regex& compareOpRegex() {
  static const Regex r("^([a-zA-Z0-9_\\.]++)\\s*+(>=|<=|>|<|==)\\s*+([a-zA-Z0-9_\\.]++)$");
  return r;
}
const Regex& stopLossRegex() {
  static const Regex r("(?:loss|stop)\\s*=\\s*([0-9]+(?:\\.[0-9]+)?)");
  return r;
}
const Regex& takeProfitRegex() {
  static const Regex r("(?:profit|limit)\\s*=\\s*([0-9]+(?:\\.[0-9]+)?)");
  return r;
}
const Regex& definitionRegex() {
  static const Regex r("^(?:\\[([a-zA-Z0-9_,\\s]++)\\]|([a-zA-Z_][a-zA-Z0-9_]*+))\\s*+[:=]++\\s*+(.*)$");
  return r;
}

struct Extracted {
  std::int64_t id;
  std::string variableName;
  std::string indicatorName;
  // Input title to value, in order; `type` names the stored input type.
  struct Input {
    std::string title;
    Json value;
  };
  std::vector<Input> inputs;
  std::string curveName;
};

std::string jsonText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_number_float()) return formatDouble(v.get<double>());
  return encodeJson(v);
}

// What the indicator's own inputs need in order to read the value: a whole number, a real, a candle
// source or a plain text.
std::string inputType(const std::string& title, const Json& value) {
  if (title == "source" || title == "candleSource") return "candleSource";
  if (value.is_number_integer()) return "integer";
  if (value.is_number_float()) return "double";
  if (value.is_boolean()) return "boolean";
  return "string";
}

Json settingMap(const Extracted& e) {
  Json m = Json::object();
  m["id"] = e.id;
  m["indicatorName"] = e.indicatorName;
  Json inputs = Json::array();
  for (const auto& in : e.inputs) {
    Json i = Json::object();
    i["title"] = in.title;
    i["value"] = jsonText(in.value);
    i["type"] = inputType(in.title, in.value);
    inputs.push_back(std::move(i));
  }
  m["inputIndicators"] = std::move(inputs);
  return m;
}

std::optional<Json> resolveValue(std::string_view text, const Json& inputs) {
  if (auto i = tryParseInt(text)) return Json(*i);
  if (!text.empty() && text == trim(text)) {
    if (auto d = tryParseDouble(text)) {
      if (std::isfinite(*d)) return Json(*d);
    }
  }
  if (equalsIgnoreCaseAscii(text, "true")) return Json(true);
  if (equalsIgnoreCaseAscii(text, "false")) return Json(false);
  const auto it = inputs.find(text);
  if (it != inputs.end()) return *it;
  return std::nullopt;
}

Json valueOr(std::string_view text, const Json& inputs, Json fallback) {
  auto v = resolveValue(trim(text), inputs);
  return v ? *v : fallback;
}

std::vector<std::string> tupleNames(std::string_view group) {
  std::vector<std::string> out;
  for (const std::string& n : split(group, ",")) out.emplace_back(trim(n));
  return out;
}

Json cutToInteger(const Json& v, std::int64_t fallback) {
  if (v.is_number_integer()) return v;
  if (v.is_number_float()) return static_cast<std::int64_t>(v.get<double>());
  return fallback;
}

std::vector<Extracted> parseIndicatorDefinition(std::string_view line, std::int64_t id, const Json& inputs) {
  const auto m = definitionRegex().firstMatch(line);
  if (!m) return {};
  const bool tuple = m->matched(1);
  const std::vector<std::string> names = tuple ? tupleNames(m->group(1)) : std::vector<std::string>{};
  const std::string single = tuple ? std::string() : std::string(trim(m->group(2)));
  const std::string_view expr = trim(m->group(3));

  struct Pattern {
    std::string_view kind;
    Regex regex;
  };
  static const std::vector<Pattern> kPatterns = [] {
    std::vector<Pattern> p;
    p.push_back({"ema", Regex("ema\\s*+\\(([^,]++),([^,\\)]++)\\)")});
    p.push_back({"sma", Regex("sma\\s*+\\(([^,]++),([^,\\)]++)\\)")});
    p.push_back({"rsi", Regex("rsi\\s*+\\(([^,]++),([^,\\)]++)\\)")});
    p.push_back({"atr", Regex("atr\\s*+\\(([^,\\)]++)\\)")});
    p.push_back({"macd", Regex("macd\\s*+\\(([^,]++),([^,]++),([^,]++),([^,\\)]++)\\)")});
    p.push_back({"supertrend", Regex("supertrend\\s*+\\(([^,]++),([^,\\)]++)\\)")});
    p.push_back({"bb", Regex("bb\\s*+\\(([^,]++),([^,]++),([^,\\)]++)\\)")});
    p.push_back({"vwap", Regex("vwap(?:\\s*+\\(\\s*+[^)]*+\\))?")});
    return p;
  }();

  for (const Pattern& p : kPatterns) {
    const bool needsSingle = p.kind == "ema" || p.kind == "sma" || p.kind == "rsi" || p.kind == "atr" || p.kind == "vwap";
    const bool needsTuple = p.kind == "macd" || p.kind == "bb";
    if (needsSingle && tuple) continue;
    if (needsTuple && !tuple) continue;
    const auto g = p.regex.firstMatch(expr);
    if (!g) continue;
    auto one = [&](std::string variable, std::string indicator, std::string curve, std::vector<Extracted::Input> in) {
      return Extracted{id, std::move(variable), std::move(indicator), std::move(in), std::move(curve)};
    };
    const std::string source(trim(g->group(1)));
    if (p.kind == "ema" || p.kind == "sma") {
      const Json period = valueOr(g->group(2), inputs, Json(std::int64_t{p.kind == "ema" ? 9 : 21}));
      // "length" and a typed "source" are the titles the average itself reads.
      return {one(single, p.kind == "ema" ? "exponentialMovingAverage" : "simpleMovingAverage",
                  p.kind == "ema" ? "EMA" : "SMA",
                  {{"period", period}, {"source", source}, {"length", period}})};
    }
    if (p.kind == "rsi") {
      const Json length = valueOr(g->group(2), inputs, Json(std::int64_t{14}));
      return {one(single, "relativeStrengthIndex", "RSI",
                  {{"rsiLength", length}, {"source", source}, {"candleSource", source}})};
    }
    if (p.kind == "atr") {
      const Json period = valueOr(g->group(1), inputs, Json(std::int64_t{14}));
      return {one(single, "atr", "ATR", {{"period", period}, {"length", period}})};
    }
    if (p.kind == "macd") {
      const std::vector<Extracted::Input> in{
          {"fastLength", valueOr(g->group(2), inputs, Json(std::int64_t{12}))},
          {"slowLength", valueOr(g->group(3), inputs, Json(std::int64_t{26}))},
          {"signalSmoothing", valueOr(g->group(4), inputs, Json(std::int64_t{9}))}};
      const std::string first = names.empty() ? std::string() : names[0];
      const std::string second = names.size() >= 2 ? names[1] : std::string("signalLine");
      return {one(first, "macd", "MACD", in), one(second, "macd", "Signal", in)};
    }
    if (p.kind == "supertrend") {
      const std::string variable = !tuple ? single : (!names.empty() ? names[0] : std::string("supertrend"));
      return {one(variable, "superTrend", "Up Trend",
                  {{"factor", valueOr(g->group(1), inputs, Json(3.0))},
                   {"atrPeriod", valueOr(g->group(2), inputs, Json(std::int64_t{10}))}})};
    }
    if (p.kind == "bb") {
      const std::vector<Extracted::Input> in{
          {"length", cutToInteger(valueOr(g->group(2), inputs, Json()), 20)},
          {"stdDev", cutToInteger(valueOr(g->group(3), inputs, Json()), 2)}};
      const std::string basis = names.empty() ? std::string() : names[0];
      const std::string upper = names.size() >= 2 ? names[1] : std::string("upper");
      const std::string lower = names.size() >= 3 ? names[2] : std::string("lower");
      return {one(basis, "bollingerBands", "basis", in), one(upper, "bollingerBands", "upper", in),
              one(lower, "bollingerBands", "lower", in)};
    }
    return {one(single, "rollingVwap", "VWAP", {{"rvwapLength", Json(std::int64_t{60})}})};
  }
  return {};
}

using IndicatorMap = std::vector<std::pair<std::string, Extracted>>;

const Extracted* findIndicator(const IndicatorMap& indicators, std::string_view name) {
  for (const auto& [n, e] : indicators) {
    if (n == name) return &e;
  }
  return nullptr;
}

// Operand keys for one side: the stored-row keys first, then the ones the compare-values condition
// reads ("IndicatorChannel" for the curve, "Value" for a constant).
bool writeOperand(Json& params, std::string_view side, std::string_view text, const IndicatorMap& indicators,
                  const Json& inputs) {
  const std::string s(side);
  if (const Extracted* e = findIndicator(indicators, text)) {
    params[s + "SourceType"] = "Indicator";
    params[s + "IndicatorId"] = std::to_string(e->id);
    params[s + "IndicatorCurve"] = e->curveName;
    params[s + "IndicatorChannel"] = e->curveName;
    return true;
  }
  if (text == "close" || text == "open" || text == "high" || text == "low") {
    params[s + "SourceType"] = "Price";
    params[s + "PriceField"] = std::string(text);
    return true;
  }
  if (auto v = resolveValue(text, inputs)) {
    params[s + "SourceType"] = "Constant";
    params[s + "ConstantValue"] = jsonText(*v);
    params[s + "Value"] = jsonText(*v);
    return true;
  }
  return false;
}

std::optional<Json> buildCompareValuesCondition(std::string_view left, std::string_view op, std::string_view right,
                                                const IndicatorMap& indicators, const Json& inputs) {
  Json params = Json::object();
  params["operator"] = std::string(op);
  if (!writeOperand(params, "left", left, indicators, inputs)) return std::nullopt;
  if (!writeOperand(params, "right", right, indicators, inputs)) return std::nullopt;
  Json c = Json::object();
  c["name"] = "CompareValuesCondition";
  c["params"] = std::move(params);
  return c;
}

// Removes parentheses that enclose the whole clause, one pair at a time.
std::string_view stripEnclosing(std::string_view clause) {
  clause = trim(clause);
  while (clause.size() >= 2 && clause.front() == '(' && clause.back() == ')') {
    int depth = 0;
    bool encloses = true;
    for (std::size_t i = 0; i < clause.size(); ++i) {
      if (clause[i] == '(') ++depth;
      if (clause[i] == ')') --depth;
      if (depth == 0 && i + 1 < clause.size()) {
        encloses = false;
        break;
      }
    }
    if (!encloses) break;
    clause = trim(clause.substr(1, clause.size() - 2));
  }
  return clause;
}

std::optional<Json> parseClause(std::string_view clause, const IndicatorMap& indicators, const Json& inputs) {
  if (auto m = crossoverRegex().firstMatch(clause)) {
    return buildCompareValuesCondition(trim(m->group(1)), "crossover", trim(m->group(2)), indicators, inputs);
  }
  if (auto m = crossunderRegex().firstMatch(clause)) {
    return buildCompareValuesCondition(trim(m->group(1)), "crossunder", trim(m->group(2)), indicators, inputs);
  }
  if (auto m = compareOpRegex().firstMatch(clause)) {
    const std::string_view sym = m->group(2);
    const std::string_view op = sym == ">"    ? "greaterThan"
                                : sym == "<"  ? "lessThan"
                                : sym == ">=" ? "greaterThanOrEqual"
                                : sym == "<=" ? "lessThanOrEqual"
                                              : "equal";
    return buildCompareValuesCondition(trim(m->group(1)), op, trim(m->group(3)), indicators, inputs);
  }
  return std::nullopt;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Splits at " and " (any case, white space around it) and at "&&" (white space optional), as
// "\s+and\s+|\s*&&\s*" does, in one pass.
std::vector<std::string_view> splitClauses(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t clauseStart = 0;
  std::size_t i = 0;
  auto cut = [&](std::size_t matchStart, std::size_t matchEnd) {
    out.push_back(text.substr(clauseStart, matchStart - clauseStart));
    std::size_t e = matchEnd;
    while (e < text.size() && isSpace(text[e])) ++e;
    clauseStart = i = e;
  };
  while (i < text.size()) {
    if (isSpace(text[i])) {
      std::size_t j = i;
      while (j < text.size() && isSpace(text[j])) ++j;
      if (text.substr(j, 2) == "&&") {
        cut(i, j + 2);
      } else if (text.size() - j > 3 && equalsIgnoreCaseAscii(text.substr(j, 3), "and") && isSpace(text[j + 3])) {
        cut(i, j + 3);
      } else {
        i = j;
      }
      continue;
    }
    if (text.substr(i, 2) == "&&") {
      cut(i, i + 2);
      continue;
    }
    ++i;
  }
  out.push_back(text.substr(clauseStart));
  return out;
}

std::vector<Json> extractConditionsForSignal(std::string_view script, const IndicatorMap& indicators,
                                             const Json& inputs, bool isLong) {
  const std::string side = isLong ? "long" : "short";
  std::optional<std::string> condition;
  static const Regex longNamed("^(?:longCondition|longSig|buySignal|longEntry|enterLong)\\s*=\\s*([^\\n]*)", kCi);
  static const Regex shortNamed("^(?:shortCondition|shortSig|sellSignal|shortEntry|enterShort)\\s*=\\s*([^\\n]*)",
                                kCi);
  if (auto m = pine_text::findAtLineStart(script, isLong ? longNamed : shortNamed)) {
    condition = std::string(trim(m->tail.group(1)));
  }
  if (!condition) {
    std::string pattern("strategy\\.entry\\s*+\\([^,]++,\\s*+strategy\\.");
    pattern += side;
    pattern += "(?:\\s*,[^)]*when\\s*=\\s*([^\\)]+))?";
    const Regex entry(pattern, kCi);
    if (auto m = entry.firstMatch(script); m && m->matched(1)) condition = std::string(trim(m->group(1)));
  }
  if (!condition) {
    std::string pattern("if\\s+(.*?)\\s*\\n+\\s*strategy\\.entry\\s*+\\([^,]++,\\s*+strategy\\.");
    pattern += side;
    const Regex branch(pattern, kCi);
    if (auto m = branch.firstMatch(script)) condition = std::string(trim(m->group(1)));
  }
  if (!condition) return {};

  std::string_view inner = trim(*condition);
  if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')') inner = inner.substr(1, inner.size() - 2);
  inner = trim(inner);
  static const Regex identifier("^[a-zA-Z_][a-zA-Z0-9_]*+$");
  if (identifier.hasMatch(inner)) {
    std::string pattern("^");
    pattern += inner;
    pattern += "\\s*=\\s*([^\\n]*)";
    const Regex assigns(pattern);
    if (auto m = pine_text::findAtLineStart(script, assigns)) condition = std::string(trim(m->tail.group(1)));
  }

  std::vector<Json> out;
  for (std::string_view clause : splitClauses(*condition)) {
    if (auto c = parseClause(stripEnclosing(clause), indicators, inputs)) out.push_back(std::move(*c));
  }
  return out;
}

Json compositeMap(std::string id, std::string name, std::string expression, Json children) {
  Json c = Json::object();
  c["id"] = std::move(id);
  c["name"] = std::move(name);
  c["expression_string"] = std::move(expression);
  c["children"] = std::move(children);
  return c;
}

Json atomicMap(std::string name, Json params) {
  Json a = Json::object();
  a["name"] = std::move(name);
  a["params"] = std::move(params);
  return a;
}

Json reasonEntry(bool buy, const std::vector<Json>& conditions) {
  const std::string side = buy ? "buy" : "sell";
  Json key = Json::object();
  key["id"] = side + "_reason";
  key["reason"] = buy ? "PineScript Buy Signal" : "PineScript Sell Signal";
  key["category"] = side;
  key["deal_ticket_id"] = "default";
  key["isEnable"] = true;

  Json logicChildren = Json::object();
  std::string expression = "(";
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    logicChildren[std::to_string(i)] = conditions[i];
    if (i > 0) expression += " AND ";
    expression += std::to_string(i);
  }
  expression += ")";

  Json fullTime = Json::object();
  fullTime["0"] = atomicMap("CandleXTimePassed", Json{{"value", "1"}});
  fullTime["1"] = atomicMap("CompositeConditionIsMet", Json{{"previous_index", "1"}});
  Json noDeal = Json::object();
  noDeal["0"] = atomicMap("CurrentDealDirectionIs", Json{{"direction", "NO_DEAL"}});

  Json value = Json::array();
  value.push_back(compositeMap(side + "_logic_comp", "Logic", expression, std::move(logicChildren)));
  value.push_back(compositeMap(side + "_fulltime_comp", "FullTimePassed", "0 OR 1", std::move(fullTime)));
  value.push_back(compositeMap(side + "_nodeal_comp", "NO Deal", "(0)", std::move(noDeal)));

  Json entry = Json::object();
  entry["key"] = std::move(key);
  entry["value"] = std::move(value);
  return entry;
}

std::string microsecondsNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

PineScriptTranspiler::MapOutcome refuse(std::string reason) { return {std::nullopt, std::move(reason)}; }

}  // namespace

PineScriptTranspileResult PineScriptTranspileResult::success(StrategyByMarket strategy) {
  PineScriptTranspileResult r;
  r.strategy_ = std::move(strategy);
  return r;
}

PineScriptTranspileResult PineScriptTranspileResult::fallback(std::string reason) {
  PineScriptTranspileResult r;
  r.reason_ = std::move(reason);
  return r;
}

PineScriptTranspiler::MapOutcome PineScriptTranspiler::buildStrategyMap(std::string_view script,
                                                                        const PineScriptTranspileOptions& options) {
  const PineScriptOptimizationResult optimized = PineScriptOptimizer::optimize(script);
  const std::string& text = optimized.optimizedScript;
  const PineScriptMetadata& md = optimized.metadata;
  const std::vector<std::string> lines = split(text, "\n");

  if (loopRegex().hasMatch(text)) return refuse("The script uses a loop (for or while).");
  if (arrayRegex().hasMatch(text)) return refuse("The script uses arrays or matrices.");
  if (securityRegex().hasMatch(text)) return refuse("The script requests data of another symbol or timeframe.");
  for (const std::string& line : lines) {
    if (functionDefRegex().hasMatch(trim(line))) return refuse("The script defines its own functions.");
  }
  const std::string lower = toLowerAscii(text);
  if (!contains(lower, "strategy.entry") && !contains(lower, "strategy.order")) {
    return refuse("The script places no orders (no strategy.entry or strategy.order call).");
  }

  IndicatorMap indicators;
  std::int64_t nextId = 100;
  for (const std::string& line : lines) {
    std::vector<Extracted> found = parseIndicatorDefinition(trim(line), nextId, md.inputs);
    nextId += static_cast<std::int64_t>(found.size());
    for (Extracted& e : found) {
      bool replaced = false;
      for (auto& [name, existing] : indicators) {
        if (name == e.variableName) {
          existing = e;
          replaced = true;
          break;
        }
      }
      if (!replaced) indicators.emplace_back(e.variableName, e);
    }
  }
  if (indicators.empty()) return refuse("The script defines none of the indicators that can be translated.");

  const std::vector<Json> buy = extractConditionsForSignal(text, indicators, md.inputs, true);
  const std::vector<Json> sell = extractConditionsForSignal(text, indicators, md.inputs, false);
  if (buy.empty() && sell.empty()) return refuse("No entry condition could be translated.");

  std::optional<double> stop;
  std::optional<double> profit;
  if (auto m = stopLossRegex().firstMatch(text)) stop = tryParseDouble(m->group(1));
  if (auto m = takeProfitRegex().firstMatch(text)) profit = tryParseDouble(m->group(1));

  const double contractSize = md.defaultQtyValue.value_or(1.0);
  Json map = Json::object();
  std::string id("pinescript_");
  id += microsecondsNow();
  map["id"] = options.strategyId ? *options.strategyId : id;
  map["name"] = md.strategyName && !md.strategyName->empty() ? *md.strategyName : "PineScript Transpiled Strategy";
  map["epic"] = options.epic ? *options.epic : std::string("EURUSD");
  map["resolutions"] = Json::array({std::string(enumName(options.resolution.value_or(Resolution::MINUTE)))});
  map["max_consecutive_loss"] = 3;
  map["contract_size"] = contractSize;
  map["author_id"] = options.userId ? *options.userId : std::string();
  map["status"] = "stopped";
  map["price_domain"] = "mid";
  Json settings = Json::array();
  for (const auto& [name, e] : indicators) settings.push_back(settingMap(e));
  map["indicator_settings"] = std::move(settings);

  Json ticket = Json::object();
  ticket["id"] = "default";
  ticket["name"] = "Default Ticket";
  ticket["contract_size"] = contractSize;
  ticket["stop_loss_type"] = stop ? "fixedPips" : "atrBands";
  ticket["fixed_stop_loss_pips"] = stop.value_or(50.0);
  ticket["take_profit_type"] = profit ? "fixedPips" : "atrBands";
  ticket["fixed_take_profit_pips"] = profit.value_or(75.0);
  Json properties = Json::object();
  properties["initial_capital"] = md.initialCapital.value_or(10000.0);
  properties["pyramiding"] = md.pyramiding.value_or(0);
  properties["commission"] = md.commissionValue.value_or(0.04);
  properties["commission_type"] = "percent";
  properties["slippage"] = md.slippage.value_or(2);
  properties["default_deal_ticket_id"] = "default";
  properties["deal_tickets"] = Json::array({std::move(ticket)});
  map["properties"] = std::move(properties);

  Json reasons = Json::array();
  if (!buy.empty()) reasons.push_back(reasonEntry(true, buy));
  if (!sell.empty()) reasons.push_back(reasonEntry(false, sell));
  map["strategy_reasons"] = std::move(reasons);
  return {std::move(map), {}};
}

PineScriptTranspileResult PineScriptTranspiler::tryTranspile(std::string_view script,
                                                            const PineScriptTranspileOptions& options) {
  try {
    MapOutcome built = buildStrategyMap(script, options);
    if (!built.map) return PineScriptTranspileResult::fallback(std::move(built.reason));
    const StrategyValidationResult checked = StrategyValidator::validate(*built.map);
    if (!checked.isValid) {
      return PineScriptTranspileResult::fallback("The translated strategy did not pass validation: " +
                                                 checked.errors.front());
    }
    return PineScriptTranspileResult::success(StrategyByMarket::fromMap(checked.correctedStrategy));
  } catch (const InputLimitError& e) {
    return PineScriptTranspileResult::fallback(e.what());
  } catch (const RegexLimitError&) {
    return PineScriptTranspileResult::fallback("The script is too tangled to scan for a translation.");
  } catch (const std::exception& e) {
    return PineScriptTranspileResult::fallback(std::string("The translated strategy could not be read: ") + e.what());
  }
}

}  // namespace zedevid
